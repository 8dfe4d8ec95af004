// FlyingVehicle: the aircraft-like vehicle: a hover jet that nearly cancels gravity,
// manoeuvring jets on the move axes, a turbo jet forward, backward or upward by the
// throttle's sign, steering and roll moments, surface damping, low-speed self-levelling and
// a thrust fade above the mission's flight ceiling. Clients animate the nozzles, emit jet
// and contrail particles at named nodes and play engine and jet sounds.
// Files: flyingVehicleData.cpp (the datablock), flyingVehicle.cpp (life, move, forces,
// replication), flyingVehicleJets.cpp (the client frame).
#pragma once

#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicleJets.h"

class FlyingVehicleData : public VehicleData {
public:
    DECLARE_CONOBJECT(FlyingVehicleData, VehicleData);

    enum Sound : U32 { JetSound = 0, EngineSound = 1, SoundCount = 2 };
    enum Jet : U32 { ForwardJet = 0, BackwardJet = 1, DownwardJet = 2, TrailJet = 3, JetCount = 4 };
    // Nodes 0-1 forward, 2-3 backward, 4-5 downward, 6-9 contrails.
    static constexpr U32 JetNodeCount = 10;
    static constexpr U32 FirstTrailNode = 6;
    static constexpr U32 TrailNodeCount = 4;

    FlyingVehicleData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    AudioProfile* sound[SoundCount] = {};
    SimObjectId soundId[SoundCount] = {};
    ParticleEmitterData* jetEmitter[JetCount] = {};
    SimObjectId jetEmitterId[JetCount] = {};
    F32 maneuveringForce = 0.0f;
    F32 horizontalSurfaceForce = 0.0f;
    F32 verticalSurfaceForce = 0.0f;
    F32 autoInputDamping = 1.0f;
    F32 steeringForce = 1.0f;
    F32 steeringRollForce = 1.0f;
    F32 rollForce = 1.0f;
    F32 autoAngularForce = 0.0f;
    F32 rotationalDrag = 0.0f;
    F32 autoLinearForce = 0.0f;
    F32 maxAutoSpeed = 0.0f;
    F32 hoverHeight = 2.0f;
    F32 createHoverHeight = 2.0f;
    F32 minTrailSpeed = 1.0f;
    F32 vertThrustMultiple = 1.0f;
    // Filled by preload: the jet nodes (-1 when absent) and maneuveringForce / minDrag (0
    // when minDrag is 0: the contrails then have no upper bound).
    S32 jetNode[JetNodeCount];
    F32 maxSpeed = 100.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(FlyingVehicleData);

class FlyingVehicle : public Vehicle {
public:
    DECLARE_CONOBJECT(FlyingVehicle, Vehicle);

    // Terrain, interiors, water, static shapes, avatars, vehicles, vehicle blockers and
    // static TS objects.
    static constexpr U32 CollisionMask = 0x103601C;
    static constexpr U32 DirectionBits = 3;
    enum Direction : U32 { Forward = 0, Backward = 1, Upward = 2 };

    FlyingVehicle();

    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    void applyMove(const MoveCommand* move) override;
    void updateForces(F32 dt) override;
    U32 getCollisionMask() const override { return CollisionMask; }

    // The height term of the hover jet: 0 at the hover height, below 0 under it, 1 with
    // nothing within reach.
    F32 getHeight();
    void useCreateHeight(bool on);

    FlyingVehicleData* flyingData() const { return mFlyingData; }
    bool createHeightOn() const { return mCreateHeight; }
    F32 ceilingFactor() const { return mCeilingFactor; }
    const Point2F& thrust() const { return mThrust; }
    U32 thrustDirection() const { return mThrustDirection; }
    U32 jetSoundHandle() const { return mSound[FlyingVehicleData::JetSound]; }
    ParticleEmitter* jetEmitter(U32 node) const { return mJetEmitter[node]; }

protected:
    // ---- flyingVehicleJets.cpp ----
    void updateJet(F32 dt);

    FlyingVehicleData* mFlyingData = nullptr;
    bool mCreateHeight = false;
    F32 mCeilingFactor = 1.0f;
    Point2F mThrust;
    U32 mThrustDirection = Forward;
    VehicleJets::NozzleAnimation mBackNozzles;
    VehicleJets::NozzleAnimation mBottomNozzles;
    ParticleEmitter* mJetEmitter[FlyingVehicleData::JetNodeCount] = {};
    U32 mSound[FlyingVehicleData::SoundCount] = {};
};
