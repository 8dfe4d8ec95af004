// AntiPortal: an occluder, a rectangle in the world behind which whole objects are culled.
// For each view the scene pass builds its five-plane volume from the camera and asks it
// whether an object's box lies inside.
#pragma once

#include "game/gameBase.h"
#include "game/gameBaseData.h"
#include "math/mPlane.h"
#include "sceneGraph/sceneEnvironment.h"

class AntiPortalData : public GameBaseData {
public:
    DECLARE_CONOBJECT(AntiPortalData, GameBaseData);
};

class AntiPortal : public GameBase, public SceneAntiPortal {
public:
    DECLARE_CONOBJECT(AntiPortal, GameBase);

    AntiPortal();

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void setTransform(const Matrix44F& transform) override;
    U32 nextFreeMask() const override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // The face plane and the four planes through the camera and the rectangle's edges,
    // negated when the camera is behind the face.
    void buildPlanes(const Point3F& camera);
    // Whether the oriented box lies behind all five planes; never on the server.
    bool occludesBox(const Point3F& centre, const Point3F& a1, const Point3F& a2,
                     const Point3F& a3) const;
    const Plane3F& plane(U32 index) const { return mPlanes[index]; }

    // SceneAntiPortal, for the scene pass.
    void buildOcclusionVolume(const Point3F& camera) override { buildPlanes(camera); }
    bool occludes(SceneRenderPass* pass, SceneObject* object) override;

private:
    Plane3F mPlanes[5];
};
