// Vehicle: the common base of the drivable vehicles. A shape whose motion comes from a
// RigidBody: each 32 ms tick it takes the driver's move, lets its kind set the force and
// moment (updateForces), integrates in sub-steps, resolves collisions and resting contacts,
// reports impacts and liquid, and replicates the body; clients predict the driven vehicle
// and smooth the others.
// Files: vehicle.cpp (life, datablock, placement, mounting, camera), vehiclePhysics.cpp
// (the move, the tick, sub-steps, contacts, triggers, impacts and liquid),
// vehiclePacking.cpp (ghost update, control state, correction, blend), vehicleEffects.cpp
// (client dust, damage smoke, froth and wake, camera lag).
#pragma once

#include "collision/contactList.h"
#include "game/moveManager.h"
#include "game/rigidBody.h"
#include "game/rigidBodyState.h"
#include "game/rigidBodySteps.h"
#include "game/shapeBase.h"
#include "game/vehicles/vehicleData.h"
#include "math/mPoint.h"

class ParticleEmitter;

class Vehicle : public ShapeBase {
public:
    DECLARE_CONOBJECT(Vehicle, ShapeBase);

    static constexpr U32 PositionMask = 0x400000;
    static constexpr U32 EnergyMask = 0x800000;
    static constexpr U32 NextFreeMask = 0x1000000;
    // Triggers, items and corpses the vehicle touches.
    static constexpr U32 TouchMask = 0x108020;
    static constexpr S32 PredictionTicks = 30;
    static constexpr S32 RestSubSteps = 10;
    static constexpr U32 EnergyBits = 8;
    static constexpr U32 SteeringBits = 9;
    // Client water sounds count the vehicle in water from this coverage.
    static constexpr F32 InWaterCoverage = 0.8f;
    static constexpr U32 DamageEmitterCount = VehicleData::DamageEmitterCount;
    static constexpr U32 SplashEmitterCount = VehicleData::SplashEmitterCount;

    Vehicle();
    ~Vehicle() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void suspendCollision() override;
    U32 resumeCollision() override;
    void setTransform(const Matrix44F& transform) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    void advanceFrame(F32 seconds) override;
    Point3F getVelocity() const override { return mRigid.linVelocity; }
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    void setEnergyLevel(F32 energy) override;
    void mountObject(ShapeBase* object, U32 node) override;
    void cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                              Matrix44F* rotation) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    // The impulse at a world point.
    void applyImpulse(const Point3F& position, const Point3F& impulse) override;
    // The shape, then with "GameBase::boundingBox" set the centre of mass, the contacts and
    // the collision polygons.
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Takes one move: fire triggers, throttle, steering and the jet.
    virtual void applyMove(const MoveCommand* move);
    // Fills the body's force and moment for one sub-step; each kind supplies its own.
    virtual void updateForces(F32 dt) {}
    // The types of objects the vehicle collides with.
    virtual U32 getCollisionMask() const { return 0; }

    VehicleData* vehicleData() const { return mVehicleData; }
    RigidBody& body() { return mRigid; }
    const RigidBody& body() const { return mRigid; }
    const StateDelta& delta() const { return mDelta; }
    const ContactList& collisionList() const { return mCollisionList; }
    const Point2F& steering() const { return mSteering; }
    F32 throttle() const { return mThrottle; }
    bool isJetting() const { return mJetting; }
    bool isInLiquid() const { return mInLiquid; }
    S32 restCount() const { return mRestCount; }
    S32 predictionCount() const { return mPredictionCount; }
    const Point3F& cameraLagOffset() const { return mCameraOffset; }
    ParticleEmitter* dustEmitter() const { return mDustEmitter; }
    ParticleEmitter* damageEmitter(U32 i) const { return mDamageEmitter[i]; }
    ParticleEmitter* splashEmitter(U32 i) const { return mSplashEmitter[i]; }
    U32 wakeSound() const { return mWakeSound; }

protected:
    // ---- vehiclePhysics.cpp ----
    void updateWorkingCollisionSet(U32 mask);
    // False when a script of the step deleted the vehicle.
    bool updatePos(F32 dt);
    bool updateCollision(F32 dt);
    void checkTriggers();
    void reportLiquid();
    void playClientSounds(bool collided, F32 impactSpeed);
    bool runCatchUpTick();

    // ---- vehicleEffects.cpp ----
    void createEmitters();
    void deleteEmitters();
    void updateDustTrail(F32 dt);
    void updateDamageSmoke(F32 dt);
    void updateFroth(F32 dt);
    // Where a ray from the box's height above the vehicle down to it meets water.
    bool waterSurfacePoint(Point3F& point);

    // ---- vehiclePacking.cpp ----
    // The receiver drives this vehicle and the update is not its first.
    bool receiverControls(NetConnection* connection, U32 mask) const;

    VehicleData* mVehicleData = nullptr;
    RigidBody mRigid;
    RigidBodyConvex mConvex;
    ContactList mCollisionList;
    // Only its emptiness crosses the network.
    ContactList mContacts;
    StateDelta mDelta;
    // x from move yaw, y from move pitch.
    Point2F mSteering;
    F32 mThrottle = 0.0f;
    bool mJetting = false;
    bool mDisableMove = false;
    bool mInLiquid = false;
    S32 mRestCount = 0;
    S32 mPredictionCount = 0;
    // The last update read was one for the driver: nothing of the vehicle's state followed.
    bool mLastUpdateForDriver = false;
    Point3F mCameraOffset;
    ParticleEmitter* mDustEmitter = nullptr;
    ParticleEmitter* mDamageEmitter[DamageEmitterCount] = {};
    ParticleEmitter* mSplashEmitter[SplashEmitterCount] = {};
    U32 mWakeSound = 0;
};
