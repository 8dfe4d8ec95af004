// RigidShape: a shape that moves by rigid-body physics (a crate or ball that falls, slides,
// bounces off the world, floats and comes to rest), with its datablock RigidShapeData. The
// server simulates it in 32 ms ticks of integration sub-steps; clients take its body state
// from ghost updates, predict with the last move and spread corrections over a few ticks.
// Files: rigidShapeData.cpp (the datablock), rigidShape.cpp (life, placement, camera),
// rigidShapeRender.cpp (the debug drawing), rigidShapePhysics.cpp (the tick, forces, contacts, touched objects, blending),
// rigidShapePacking.cpp (the ghost update and the control state).
#pragma once

#include "collision/contactList.h"
#include "console/dataBlockPtrType.h"
#include "game/moveManager.h"
#include "game/rigidBody.h"
#include "game/rigidBodyState.h"
#include "game/rigidBodySteps.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "math/mQuat.h"

class AudioProfile;
class ParticleEmitter;
class ParticleEmitterData;

class RigidShapeData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(RigidShapeData, ShapeBaseData);

    // The water sounds travel with the datablock but nothing here plays them.
    enum WaterSound : U32 {
        ExitWater = 0,
        ImpactWaterEasy = 1,
        ImpactWaterMedium = 2,
        ImpactWaterHard = 3,
        WaterWake = 4,
        WaterSoundCount = 5,
    };

    RigidShapeData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    Point3F massCenter = Point3F(0.0f, 0.0f, 0.0f);
    Point3F massBox = Point3F(0.0f, 0.0f, 0.0f);
    F32 bodyRestitution = 1.0f;
    F32 bodyFriction = 0.0f;
    AudioProfile* softImpactSound = nullptr;
    AudioProfile* hardImpactSound = nullptr;
    // Received ids until preload resolves them.
    SimObjectId softImpactSoundId = 0;
    SimObjectId hardImpactSoundId = 0;
    // Scripts normally set it; a tick's change of gravity keeps quiet by default.
    F32 minImpactSpeed = 25.0f;
    F32 softImpactSpeed = 25.0f;
    F32 hardImpactSpeed = 50.0f;
    S32 integration = 1;
    F32 collisionTol = 0.1f;
    F32 contactTol = 0.1f;
    bool cameraRoll = true;
    F32 cameraLag = 0.0f;
    F32 cameraDecay = 0.0f;
    F32 cameraOffset = 0.0f;
    AudioProfile* waterSound[WaterSoundCount] = {};
    F32 dragForce = 0.0f;
    ParticleEmitterData* particleTrailEmitter = nullptr;
    SimObjectId particleTrailEmitterId = 0;
    F32 gravityScale = 1.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(RigidShapeData);

class RigidShape : public ShapeBase {
public:
    DECLARE_CONOBJECT(RigidShape, ShapeBase);

    static constexpr U32 PositionMask = 0x400000;
    static constexpr U32 EnergyMask = 0x800000;
    static constexpr U32 NextFreeMask = 0x1000000;
    // What the body collides with: terrain, interiors, static shapes, avatars, vehicles and
    // rigid shapes, vehicle blockers and static TS objects.
    static constexpr U32 CollisionMask = 0x103600C;
    // Triggers, items and corpses the body touches.
    static constexpr U32 TouchMask = 0x108020;
    static constexpr S32 PredictionTicks = 30;
    static constexpr S32 RestSubSteps = 10;
    static constexpr U32 EnergyBits = 8;
    static constexpr F32 InWaterCoverage = 0.8f;

    RigidShape();

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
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
    void cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                              Matrix44F* rotation) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    // The impulse at a world point.
    void applyImpulse(const Point3F& position, const Point3F& impulse) override;
    // The shape, then with "GameBase::boundingBox" set the centre of mass, the contacts and
    // the collision polygons.
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;

    RigidShapeData* rigidData() const { return mRigidData; }
    RigidBody& body() { return mRigid; }
    const RigidBody& body() const { return mRigid; }
    const StateDelta& delta() const { return mDelta; }
    const ContactList& collisionList() const { return mCollisionList; }
    ParticleEmitter* trailEmitter() const { return mTrailEmitter; }
    bool hasBeenHit() const { return mHasBeenHit; }
    bool isInWater() const { return mInWater; }
    S32 restCount() const { return mRestCount; }
    S32 predictionCount() const { return mPredictionCount; }
    const Point3F& cameraLagOffset() const { return mCameraOffset; }

protected:
    // ---- rigidShapePhysics.cpp ----
    void updateWorkingCollisionSet();
    // One integration sub-step; false when a script it called deleted this object.
    bool updatePos(F32 dt);
    void updateForces();
    bool updateCollision(F32 dt);
    void reportTouchedObjects();
    void reportLiquid();
    void playImpactSound(F32 speed);
    bool runWarpTick();

    // ---- rigidShapePacking.cpp ----

    void createTrailEmitter();

    RigidShapeData* mRigidData = nullptr;
    ParticleEmitter* mTrailEmitter = nullptr;
    StateDelta mDelta;
    S32 mPredictionCount = 0;
    bool mInWater = false;
    Point3F mCameraOffset;
    bool mDisableMove = false;
    ContactList mCollisionList;
    // Kept empty: cleared on construction, on every transform set and by the control state.
    ContactList mContacts;
    RigidBody mRigid;
    RigidBodyConvex mConvex;
    S32 mRestCount = 0;
    bool mHasBeenHit = false;
    bool mEnableOnlyMoveOnHit = false;
    S32 mTrailEmitterId = 0;
};
