// Vehicle: the common base of the drivable vehicles. A shape whose motion comes from a
// RigidBody: each 32 ms tick it takes the driver's move, lets its kind set the force and
// moment (updateForces), integrates in sub-steps, resolves collisions and resting contacts,
// reports impacts and liquid, and replicates the body; clients predict the driven vehicle
// and smooth the others. What it shares with the rigid shape is in RigidBodyShape
// (game/rigidBodyShape.h).
// Files: vehicle.cpp (life, datablock, placement, mounting, camera), vehiclePhysics.cpp
// (the move, the tick, sub-steps, contacts, triggers, impacts and liquid),
// vehiclePacking.cpp (ghost update, control state, correction, blend), vehicleEffects.cpp
// (client dust, damage smoke, froth and wake, camera lag).
#pragma once

#include "game/moveManager.h"
#include "game/rigidBodyShape.h"
#include "game/vehicles/vehicleData.h"
#include "math/mPoint.h"

class ParticleEmitter;

class Vehicle : public RigidBodyShape {
public:
    DECLARE_CONOBJECT(Vehicle, RigidBodyShape);

    static constexpr U32 SteeringBits = 9;
    static constexpr U32 DamageEmitterCount = VehicleData::DamageEmitterCount;
    static constexpr U32 SplashEmitterCount = VehicleData::SplashEmitterCount;

    Vehicle();
    ~Vehicle() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    void mountObject(ShapeBase* object, U32 node) override;

    // Takes one move: fire triggers, throttle, steering and the jet.
    virtual void applyMove(const MoveCommand* move);
    // Fills the body's force and moment for one sub-step; each kind supplies its own.
    virtual void updateForces(F32 dt) {}
    // The types of objects the vehicle collides with.
    virtual U32 getCollisionMask() const { return 0; }

    VehicleData* vehicleData() const { return mVehicleData; }
    const Point2F& steering() const { return mSteering; }
    F32 throttle() const { return mThrottle; }
    bool isJetting() const { return mJetting; }
    bool isInLiquid() const { return mInLiquid; }
    ParticleEmitter* dustEmitter() const { return mDustEmitter; }
    ParticleEmitter* damageEmitter(U32 i) const { return mDamageEmitter[i]; }
    ParticleEmitter* splashEmitter(U32 i) const { return mSplashEmitter[i]; }
    U32 wakeSound() const { return mWakeSound; }

protected:
    // ---- vehiclePhysics.cpp ----
    // False when a script of the step deleted the vehicle.
    bool updatePos(F32 dt);
    bool updateCollision(F32 dt);
    void playClientSounds(bool collided, F32 impactSpeed);

    // ---- vehicleEffects.cpp ----
    void createEmitters();
    void deleteEmitters();
    void updateDustTrail(F32 dt);
    void updateDamageSmoke(F32 dt);
    void updateFroth(F32 dt);
    // Where a ray from the box's height above the vehicle down to it meets water.
    bool waterSurfacePoint(Point3F& point);

    VehicleData* mVehicleData = nullptr;
    // x from move yaw, y from move pitch.
    Point2F mSteering;
    F32 mThrottle = 0.0f;
    bool mJetting = false;
    // The last update read was one for the driver: nothing of the vehicle's state followed.
    bool mLastUpdateForDriver = false;
    ParticleEmitter* mDustEmitter = nullptr;
    ParticleEmitter* mDamageEmitter[DamageEmitterCount] = {};
    ParticleEmitter* mSplashEmitter[SplashEmitterCount] = {};
    U32 mWakeSound = 0;
};
