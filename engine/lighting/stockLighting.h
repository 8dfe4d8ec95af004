// What the interior and terrain proxies of scene lighting share in the stock stage, where
// they light with the sun ("Vector" lights) and measure shadows through a
// ShadowVolumeTree: the shadow hull of a box, occluder insertion, and the static shapes
// that cast shadows.
#pragma once

#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "sceneGraph/shadowVolumeTree.h"

#include <memory>
#include <vector>

class SceneObject;
struct LightDescription;

// A box face or static-shape polygon faces the light when n . direction < 0.01.
constexpr F32 StockFacingLimit = 0.01f;

// The light-facing faces of a placed box for one sun light, their shadow volumes, and the
// two regions they bound (a region: the points in front of all its planes): the shadow
// hull, where the box can cast shadow, and the occluder hull, where something can shadow
// the box.
class BoxLightHull {
public:
    struct Face {
        Point3F points[4];
        Plane3F plane; // the face's plane negated: facing into the box and its shadow
    };

    // Builds the hull of the object box placed by transform and scale. False for a light
    // that is not "Vector" (nothing is built).
    bool build(const Box3F& objectBox, const Matrix44F& transform, const Point3F& scale,
               const LightDescription& light);
    void clear();

    void shadowHull(std::vector<Plane3F>& out) const;
    void occluderHull(std::vector<Plane3F>& out) const;
    // Whether some part of one of this hull's faces lies in the other's box shadow.
    bool facesInShadowOf(BoxLightHull& other);

    bool built() const { return mBoxShadow != nullptr; }
    const std::vector<Face>& faces() const { return mBoxFaces; }
    const std::vector<Plane3F>& silhouettePlanes() const { return mSilhouettePlanes; }
    const std::vector<Plane3F>& backPlanes() const { return mBoxBackPlanes; }

private:
    std::unique_ptr<ShadowVolumeTree> mBoxShadow;
    std::vector<Face> mBoxFaces;
    std::vector<Plane3F> mBoxBackPlanes;
    std::vector<Plane3F> mSilhouettePlanes;
};

// Whether the box lies wholly behind one of the planes (then it is outside the region).
bool boxOutsideRegion(const Box3F& box, const std::vector<Plane3F>& region);

// Inserts a polygon (at most 128 points) as an occluder of the light: its volume is built
// and the tree takes it. surface: the lit surface it belongs to, or null.
void insertOccluder(ShadowVolumeTree& tree, const Point3F* points, U32 count, const Plane3F& plane,
                    const LightDescription& light,
                    ShadowVolumeTree::SurfaceInfo* surface = nullptr);

// The static shapes that cast shadows (TSStatic and StaticShape objects of the client
// container with the static shadow caster bit) whose world box is not outside the region
// (an empty region takes every one).
void staticShapeShadowCasters(const std::vector<Plane3F>& region, std::vector<SceneObject*>& out);
// Inserts the shape's polygons that face the light, each with its plane negated.
void insertShapeOccluders(ShadowVolumeTree& tree, SceneObject* shape,
                          const LightDescription& light);

// What a proxy of another kind gives an interior's sun lighting as occluders: its polygons
// facing the light that lie in the region.
class StockOccluderSource {
public:
    virtual void insertOccludersInRegion(ShadowVolumeTree& tree, const std::vector<Plane3F>& region,
                                         const LightDescription& light) = 0;

protected:
    ~StockOccluderSource() = default;
};

// clamp01(value) per channel.
ColorF clampColour(const ColorF& value);
