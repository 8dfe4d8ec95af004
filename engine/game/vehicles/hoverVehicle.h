// HoverVehicle: the vehicle that floats over ground and water on two stabiliser springs at
// its front and back, pushed by main, reverse and strafe thrusters (a turbo multiplies
// them), aligned with the ground below or with the vertical, and braked when slow and
// without input. Clients animate the back nozzles, emit jet particles and a dust trail and
// play jet, engine and float sounds.
// Files: hoverVehicleData.cpp (the datablock), hoverVehicle.cpp (life, move, forces,
// replication), hoverVehicleEffects.cpp (the client frame).
#pragma once

#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicleJets.h"

class HoverVehicleData : public VehicleData {
public:
    DECLARE_CONOBJECT(HoverVehicleData, VehicleData);

    enum Sound : U32 { JetSound = 0, EngineSound = 1, FloatSound = 2, SoundCount = 3 };
    enum Jet : U32 { ForwardJet = 0, BackwardJet = 1, DownwardJet = 2, JetCount = 3 };
    // Pairs: forward, backward, downward.
    static constexpr U32 JetNodeCount = 6;

    HoverVehicleData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    F32 dragForce = 0.0f;
    F32 vertFactor = 0.25f;
    F32 floatingThrustFactor = 0.15f;
    F32 mainThrustForce = 0.0f;
    F32 reverseThrustForce = 0.0f;
    F32 strafeThrustForce = 0.0f;
    F32 turboFactor = 1.0f;
    F32 stabLenMin = 0.5f;
    F32 stabLenMax = 2.0f;
    F32 stabSpringConstant = 30.0f;
    F32 stabDampingConstant = 10.0f;
    F32 gyroDrag = 10.0f;
    F32 normalForce = 30.0f;
    F32 restorativeForce = 10.0f;
    F32 steeringForce = 25.0f;
    F32 rollForce = 2.5f;
    F32 pitchForce = 2.5f;
    AudioProfile* sound[SoundCount] = {};
    SimObjectId soundId[SoundCount] = {};
    ParticleEmitterData* dustTrailEmitter = nullptr;
    SimObjectId dustTrailEmitterId = 0;
    Point3F dustTrailOffset = Point3F(0.0f, 0.0f, 0.0f);
    F32 triggerTrailHeight = 2.5f;
    F32 dustTrailFreqMod = 15.0f;
    F32 floatingGravMag = 1.0f;
    F32 brakingForce = 0.0f;
    F32 brakingActivationSpeed = 0.0f;
    // Only the forward emitter has a field; the others arrive only by stream.
    ParticleEmitterData* jetEmitter[JetCount] = {};
    SimObjectId jetEmitterId[JetCount] = {};
    // Filled by preload: the jet nodes (-1 when absent) and the top thrust speed.
    S32 jetNode[JetNodeCount];
    F32 maxThrustSpeed = 0.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(HoverVehicleData);

class HoverVehicle : public Vehicle {
public:
    DECLARE_CONOBJECT(HoverVehicle, Vehicle);

    // Terrain, interiors, static shapes, avatars, vehicles, vehicle blockers and static TS
    // objects.
    static constexpr U32 CollisionMask = 0x103600C;
    // What the stabilisers stand on: terrain, interiors and water.
    static constexpr U32 StabilizerMask = 0x1C;
    static constexpr U32 DirectionBits = 3;
    enum Direction : U32 { Forward = 0, Backward = 1, None = 2 };

    HoverVehicle();

    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    void applyMove(const MoveCommand* move) override;
    void updateForces(F32 dt) override;
    U32 getCollisionMask() const override { return CollisionMask; }

    // From stabLenMin at rest to stabLenMax at the top thrust speed.
    F32 stabilizerLength() const;

    HoverVehicleData* hoverData() const { return mHoverData; }
    bool isFloating() const { return mFloating; }
    F32 thrustLevel() const { return mThrustLevel; }
    U32 thrustDirection() const { return mThrustDirection; }
    U32 soundHandle(U32 sound) const { return mSound[sound]; }
    ParticleEmitter* dustTrail() const { return mDustTrailEmitter; }

protected:
    // ---- hoverVehicleEffects.cpp ----
    void updateJet(F32 dt);
    void updateDustTrail(F32 dt);

    HoverVehicleData* mHoverData = nullptr;
    ParticleEmitter* mDustTrailEmitter = nullptr;
    bool mFloating = false;
    F32 mThrustLevel = 0.0f;
    F32 mForwardThrust = 0.0f;
    F32 mReverseThrust = 0.0f;
    F32 mLeftThrust = 0.0f;
    F32 mRightThrust = 0.0f;
    U32 mThrustDirection = None;
    VehicleJets::NozzleAnimation mBackNozzles;
    ParticleEmitter* mJetEmitter[HoverVehicleData::JetNodeCount] = {};
    U32 mSound[HoverVehicleData::SoundCount] = {};
};
