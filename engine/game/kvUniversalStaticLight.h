// kvUniversalStaticLight: the lighting add-on's placeable light. An animated light that can
// also be a static light lit into the scene (and then, optionally, a dynamic light for
// shapes as well), a point or a spot, with the add-on's lighting model, shadow and zone
// options; it can follow a mount point of the shape it is attached to and take its colour
// from the particles of a named emitter node.
//
// Ghost update, after the fxLight part: a flag (mask 0x1) and ParticleColorAttenuation; a
// flag (mask 0x4) and the emitter node's ghost index (a flag, 14 bits); a flag (mask 0x2)
// and the attachment (a flag for an object, a flag for its ghost, its index in 14 bits).
#pragma once

#include "game/fxLight.h"
#include "game/kvUniversalStaticLightData.h"

class ParticleEmitter;

class kvUniversalStaticLight : public fxLight {
public:
    DECLARE_CONOBJECT(kvUniversalStaticLight, fxLight);

    enum kvUniversalStaticLightMask : U32 {
        EmitterMask = 0x4,
    };
    static constexpr U32 GhostIndexBits = 14;

    kvUniversalStaticLight();
    static void registerFields();

    bool onAdd() override;
    void inspectPostApply() override;
    void onDeleteNotify(SimObject* object) override;
    void registerLights(LightManager* manager, bool lightingScene) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    // Only with a flare or while editing: the fxLight drawing, then the editor's guide lines.
    void renderObject(SceneRenderPass* pass) override;

    // The named emitter node's ghost index on the connection (none: only whether it
    // exists).
    void resolveEmitter(NetConnection* connection);

    kvUniversalStaticLightData* staticLightData() const { return mStaticData; }
    // Enabled, static and on: what a shape's light group takes.
    bool isLightGroupLight() const;
    LightDescription* light() { return &mLight; }
    S32 emitterIndex() const { return mEmitterIndex; }
    bool isEmitterFound() const { return mEmitterFound; }
    ParticleEmitter* emitter() const { return mEmitter; }
    S32 cachedZone() const { return mCachedZone; }

    F32 particleColorAttenuation = 1.0f;
    StringTableEntry particleEmitterName;

private:
    // In world space: a green line out to the radius along the object's z axis and four
    // yellow lines along the spot cone's edges.
    void drawGuideLines(SceneRenderPass* pass);
    // The description's zone and second zone; the zone is looked up once per placement.
    void fillZones();
    // Client: the emitter run by the node of the received ghost index, found once.
    ParticleEmitter* resolvedEmitter();

    kvUniversalStaticLightData* mStaticData = nullptr;
    bool mEmitterFound = false;
    S32 mEmitterIndex = -1;
    ParticleEmitter* mEmitter = nullptr;
    S32 mCachedZone = -1;
};
