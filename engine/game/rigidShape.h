// RigidShape: a shape that moves by rigid-body physics (a crate or ball that falls, slides,
// bounces off the world, floats and comes to rest), with its datablock RigidShapeData. The
// server simulates it in 32 ms ticks of integration sub-steps; clients take its body state
// from ghost updates, predict with the last move and spread corrections over a few ticks.
// What it shares with the vehicles is in RigidBodyShape (game/rigidBodyShape.h).
// Files: rigidShapeData.cpp (the datablock), rigidShape.cpp (life, the trail emitter),
// rigidShapePhysics.cpp (the tick, forces, contacts, impact sounds), rigidShapePacking.cpp
// (the ghost update and the control state).
#pragma once

#include "console/dataBlockPtrType.h"
#include "game/moveManager.h"
#include "game/rigidBodyShape.h"

class AudioProfile;
class ParticleEmitter;
class ParticleEmitterData;

class RigidShapeData : public RigidBodyShapeData {
public:
    DECLARE_CONOBJECT(RigidShapeData, RigidBodyShapeData);

    RigidShapeData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    AudioProfile* softImpactSound = nullptr;
    AudioProfile* hardImpactSound = nullptr;
    // Received ids until preload resolves them.
    SimObjectId softImpactSoundId = 0;
    SimObjectId hardImpactSoundId = 0;
    F32 dragForce = 0.0f;
    ParticleEmitterData* particleTrailEmitter = nullptr;
    SimObjectId particleTrailEmitterId = 0;
    F32 gravityScale = 1.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(RigidShapeData);

class RigidShape : public RigidBodyShape {
public:
    DECLARE_CONOBJECT(RigidShape, RigidBodyShape);

    // What the body collides with: terrain, interiors, static shapes, avatars, vehicles and
    // rigid shapes, vehicle blockers and static TS objects.
    static constexpr U32 CollisionMask = 0x103600C;

    RigidShape();

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;

    RigidShapeData* rigidData() const { return mRigidData; }
    ParticleEmitter* trailEmitter() const { return mTrailEmitter; }
    bool hasBeenHit() const { return mHasBeenHit; }
    bool isInWater() const { return mInLiquid; }

protected:
    // ---- rigidShapePhysics.cpp ----
    // One integration sub-step; false when a script it called deleted this object.
    bool updatePos(F32 dt);
    void updateForces();
    bool updateCollision(F32 dt);
    void playImpactSound(F32 speed);

    void createTrailEmitter();

    RigidShapeData* mRigidData = nullptr;
    ParticleEmitter* mTrailEmitter = nullptr;
    bool mHasBeenHit = false;
    bool mEnableOnlyMoveOnHit = false;
    S32 mTrailEmitterId = 0;
};
