// TSStatic: a shape file placed in the mission as scenery. It draws the shape, collides
// through the shape's "Collision-%d" details, may be an advert surface, carries an activation
// range and an on switch for scripts, and takes a catalogue swatch on its "base0" texture on
// the clients. Every client always receives it; TSDynamic is the same object scoped like any
// other, so a swatch can be sent per object.
#pragma once

#include "collision/convex.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "sim/sceneObject.h"
#include "ts/tsShape.h"

#include <memory>

class ShapeInstanceDetail;
class SkuItem;
class TSShapeInstance;

class TSStatic : public SceneObject {
public:
    DECLARE_CONOBJECT(TSStatic, SceneObject);

    enum TSStaticMask : U32 {
        LightingMask = 0x2,
        SkuMask = 0x4,
        NextFreeMask = 0x8,
    };
    // Pending work of an unpack, run once the update is read.
    static constexpr U32 PendingSku = 0x4;
    static constexpr U32 CollisionDetailCount = TSShape::CollisionDetailCount;

    TSStatic();
    ~TSStatic() override;

    static void registerFields();

    bool isClassTSStatic() const override { return true; }
    bool onAdd() override;
    void onRemove() override;
    // NetObject's text, "-" and the file part of the shape name.
    const char* debugString() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void cleanDirtyUnpackMasks() override;

    bool hasCollisionGeometry() override { return true; }
    void collectConvexes(const Box3F& query, Convex* querier) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // Lit from the lighting record, as static shapes are.
    void setupLights() override;
    void resetLights() override;

    // Stores the swatch number after its checks; a server sends it (not when scope-always),
    // a registered ghost shows it on its "base0" texture. False when refused.
    bool setActiveSku(S32 sku);
    S32 activeSku() const { return mActiveSku; }
    bool getAmOn() const { return mAmOn; }
    // On the server every block but the lighting one is sent again.
    void setAmOn(bool on);
    F32 activateRange() const { return mActivateRange; }
    bool isAdvert() const { return mAdvert; }
    StringTableEntry shapeName() const { return mShapeName; }
    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    S32 collisionDetail(U32 index) const { return mCollisionDetails[index]; }
    // The shape's material names, joined by tabs; empty without an instance.
    const char* baseTextureNames() const;

protected:
    // Applies a swatch received in an update, or found pending when preparing to draw.
    void applyPendingSku();

private:
    TSShape* shape() const { return static_cast<TSShape*>(mShapeHandle.getInstance()); }
    // A ghost's retexturing for the swatch item (none: the shape's own texture back).
    void showSwatch(SkuItem* item);
    void findCollisionDetails();

    static bool setActiveSkuField(ConsoleObject* object, const char* data);
    static const char* getActiveSkuField(ConsoleObject* object, const char* data);

    StringTableEntry mShapeName = "";
    bool mAdvert = false;
    F32 mActivateRange = 5.0f;
    bool mAmOn = true;
    S32 mActiveSku = 0;
    U32 mSortKey = 0;
    ResourceHandle mShapeHandle;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    std::unique_ptr<ShapeInstanceDetail> mShapeDetail; // the instance for the quality manager
    S32 mCollisionDetails[CollisionDetailCount];
    S32 mLOSDetails[CollisionDetailCount];
    Convex mConvexList;
};

class TSDynamic : public TSStatic {
public:
    DECLARE_CONOBJECT(TSDynamic, TSStatic);

    TSDynamic();
    static void registerFields();
};
