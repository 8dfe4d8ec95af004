// kvDecalProjector: a placed object that projects one decal along its z axis onto
// terrain or an interior. The server casts the ray and replicates the hit; each client lays
// the decal through the decal manager, owned by the projector so that it goes when the
// projector moves, changes or leaves. While the world editor is on, a green line shows the
// projection's direction.
//
// Ghost update, after the GameBase part: the transform (16 raw f32), a flag for a hit and,
// with it, the hit point and the hit normal (six raw f32).
#pragma once

#include "game/gameBase.h"
#include "math/mPoint.h"

class DecalData;

class kvDecalProjector : public GameBase {
public:
    DECLARE_CONOBJECT(kvDecalProjector, GameBase);

    // How far below the projector (along its z axis) the ray looks for a surface.
    static constexpr F32 ProjectionLength = 100.0f;
    // The editor line's length along the z axis.
    static constexpr F32 EditorLineLength = 10.0f;

    kvDecalProjector();

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void setTransform(const Matrix44F& transform) override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Server: casts the ray again and sends the result; a client only forgets its hit.
    void project();

    bool isDropped() const { return mDropped; }
    const Point3F& hitPoint() const { return mPoint; }
    const Point3F& hitNormal() const { return mNormal; }
    DecalData* decalData() const { return mDecalData; }

private:
    // Client: the projector's decal laid anew from the received hit.
    void refreshDecal();
    void removeDecals();

    DecalData* mDecalData = nullptr;
    bool mDropped = false;
    Point3F mPoint{0.0f, 0.0f, 0.0f};
    Point3F mNormal{0.0f, 0.0f, 0.0f};
    bool mProjectionPending = true;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
