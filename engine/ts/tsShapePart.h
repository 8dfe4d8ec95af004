// ShapePart: a piece of a broken shape instance (the debris of a destroyed object): some of
// its mesh objects and their decals, with bounds, a detail choice and drawing of their own.
// breakShape splits one subshape of an instance into such pieces.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsShapeInstance.h"

class ShapePart {
public:
    explicit ShapePart(TSShapeInstance* source);
    ShapePart(const ShapePart&) = delete;
    ShapePart& operator=(const ShapePart&) = delete;

    // Splits the subshape's node tree into parts appended to the list, which owns them.
    // shatter and breakProbs hold one probability per tree level used (depth levels); a node
    // shatters (each of its objects a part of its own) with the shatter probability, and
    // otherwise joins its parent's part unless it breaks off with the break probability.
    // Without shatter probabilities every object becomes its own part. Parts without mesh
    // objects are dropped; the others have their bounds computed.
    static void breakShape(TSShapeInstance* instance, S32 subShape, Vector<ShapePart*>& parts,
                           const F32* shatter, const F32* breakProbs, S32 depth);

    // Adds the object (nothing when it is hidden) and the decals lying on it.
    void addObject(S32 objectIndex);
    // The union of the objects' first-detail mesh bounds in shape space, under the source
    // instance's node transforms, with its centre and radius.
    void computeBounds();
    // The source instance's detail for the distance, copied as the part's; the detail.
    S32 selectDetail(F32 distance);
    // Triangles the part draws at a detail; 0 outside 0 .. the smallest visible detail.
    S32 polyCount(S32 detail);
    // Draws the part's objects at the detail with the source instance's materials.
    void render(S32 detail, const Point3F* scale);
    // Draws at the current detail; nothing while it is -1.
    void renderCurrent(const Point3F* scale) { render(currentDetail, scale); }
    void setCurrentDetail(S32 detail, F32 fraction) {
        currentDetail = detail;
        intraDetail = fraction;
    }

    TSShapeInstance* sourceInstance;
    Box3F bounds;
    Point3F center;
    F32 radius = 0.0f;
    S32 currentDetail = -1;
    F32 intraDetail = 1.0f;
    Vector<TSShapeInstance::MeshObjectInstance*> meshObjects;
    Vector<TSShapeInstance::DecalObjectInstance*> decalObjects;

private:
    // The object detail a shape detail draws; -1 when it draws no objects.
    S32 objectDetailOf(S32 detail) const;
    void buildPolyCounts();
    void renderMeshes(S32 objectDetail,
                      void (TSShapeInstance::MeshObjectInstance::*pass)(S32, TSMaterialList*));
    void renderFog(S32 objectDetail);

    Vector<S32> mPolyCounts;
    bool mPolyCountsBuilt = false;
};
