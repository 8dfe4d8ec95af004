// ParticleEmitterNode: a placed, networked particle effect. The server object carries the
// settings and replicates them; each client's ghost runs one ParticleEmitter and feeds it
// every frame from the node's position along the node's z axis.
//
// Ghost update, after the GameBase part: the transform (16 raw f32), the scale (three raw
// f32), a flag and the emitter datablock's id - 3 in 12 bits, then a flag for the state bit
// (0x20) and, when set, the active flag.
#pragma once

#include "game/gameBase.h"
#include "game/gameBaseData.h"

class ParticleEmitter;
class ParticleEmitterData;

class ParticleEmitterNodeData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ParticleEmitterNodeData, GameBaseData);

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();

    // Speed-up of the node's emission clock, 0.01 to 100.
    F32 timeMultiple = 1.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(ParticleEmitterNodeData);

class ParticleEmitterNode : public GameBase {
public:
    DECLARE_CONOBJECT(ParticleEmitterNode, GameBase);

    static constexpr U32 StateMask = 0x20;

    ParticleEmitterNode();
    ~ParticleEmitterNode() override;

    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
    U32 nextFreeMask() const override { return StateMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;

    // On a node that runs an emitter: a new one from the datablock replaces it, the old one
    // dying out. Nothing on the server.
    void setEmitterDataBlock(ParticleEmitterData* data);
    void setActive(bool active);
    bool isActive() const { return mActive; }
    ParticleEmitterData* emitterDataBlock() const { return mEmitterDatablock; }
    // The client's running emitter; null on the server.
    ParticleEmitter* emitter() const { return mEmitter; }

    static void registerFields();
    static void registerGlobals();

    // "ParticleEmitter::deleteParticlesOnRemove": a removed client node clears its
    // particles at once instead of letting them die out.
    static bool smDeleteParticlesOnRemove;

private:
    // A registered emitter of the datablock, or null after the warning.
    ParticleEmitter* createEmitter(ParticleEmitterData* data);

    ParticleEmitterNodeData* mNodeData = nullptr;
    ParticleEmitterData* mEmitterDatablock = nullptr;
    SimObjectId mEmitterDatablockId = 0;
    F32 mVelocity = 1.0f;
    ParticleEmitter* mEmitter = nullptr;
    bool mActive = true;
};
