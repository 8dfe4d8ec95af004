// RigidBodyShape: what the shapes that move by a RigidBody (the rigid shape and the
// vehicles) share, a C++ base only: script sees both as children of ShapeBase, and their
// datablocks, whose shared members RigidBodyShapeData holds, as children of ShapeBaseData.
// It keeps the body, its box convex, the contacts and the client's correction record, and
// gives its kinds the placement and collision overrides, the working set, collisions and
// touched objects, liquid callbacks, the chase camera and its lag, the debug drawing and
// the parts of the ghost update and control state that both write alike.
// Files: rigidBodyShape.cpp (life, placement, physics steps, camera), rigidBodyShapePacking.cpp
// (the ghost update's body part, the correction and the control state's body part),
// rigidShapeData.cpp (the datablocks' water sounds).
#pragma once

#include "collision/contactList.h"
#include "console/dataBlockFields.h"
#include "game/rigidBody.h"
#include "game/rigidBodyState.h"
#include "game/rigidBodySteps.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "math/mPoint.h"

class AudioProfile;

// The members the rigid shape's and the vehicles' datablocks share; each registers and
// streams them itself, in its own order.
class RigidBodyShapeData : public ShapeBaseData {
public:
    typedef ShapeBaseData Parent;

    // The water sounds.
    enum WaterSound : U32 {
        ExitWater = 0,
        ImpactWaterEasy = 1,
        ImpactWaterMedium = 2,
        ImpactWaterHard = 3,
        WaterWake = 4,
        WaterSoundCount = 5,
    };

    Point3F massCenter = Point3F(0.0f, 0.0f, 0.0f);
    Point3F massBox = Point3F(0.0f, 0.0f, 0.0f);
    F32 bodyRestitution = 1.0f;
    F32 bodyFriction = 0.0f;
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
    // The water sounds' ids as received, until takeReceivedWaterSounds takes them up.
    SimObjectId waterSoundId[WaterSoundCount] = {};

    // After unpacking: each water sound received is looked up at once, and its id cleared,
    // so that a sound no client has packs again as none.
    void takeReceivedWaterSounds();
    // The field record of a water sound, sent at step as a reference.
    static DataBlockField waterSoundField(U32 index, U8 step);
};

class RigidBodyShape : public ShapeBase {
public:
    typedef ShapeBase Parent;

    static constexpr U32 PositionMask = 0x400000;
    static constexpr U32 EnergyMask = 0x800000;
    static constexpr U32 NextFreeMask = 0x1000000;
    // Triggers, items and corpses the body touches.
    static constexpr U32 TouchMask = 0x108020;
    static constexpr S32 PredictionTicks = 30;
    static constexpr S32 RestSubSteps = 10;
    static constexpr U32 EnergyBits = 8;
    // From this coverage the body counts as in water for its client sounds.
    static constexpr F32 InWaterCoverage = 0.8f;

    U32 nextFreeMask() const override { return NextFreeMask; }
    void suspendCollision() override;
    U32 resumeCollision() override;
    void setTransform(const Matrix44F& transform) override;
    void blendTicks(F32 fraction) override;
    Point3F getVelocity() const override { return mRigid.linVelocity; }
    void setEnergyLevel(F32 energy) override;
    void cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                              Matrix44F* rotation) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    // The impulse at a world point.
    void applyImpulse(const Point3F& position, const Point3F& impulse) override;
    // The shape, then with "GameBase::boundingBox" set the centre of mass, the contacts and
    // the collision polygons.
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;

    RigidBody& body() { return mRigid; }
    const RigidBody& body() const { return mRigid; }
    const StateDelta& delta() const { return mDelta; }
    const ContactList& collisionList() const { return mCollisionList; }
    S32 restCount() const { return mRestCount; }
    S32 predictionCount() const { return mPredictionCount; }
    const Point3F& cameraLagOffset() const { return mCameraOffset; }

protected:
    // The body part of the control state, as read, before any of it is applied.
    struct BodyControl {
        BodyState state;
        bool noContacts = false;
        bool disableMove = false;
    };

    RigidBodyShape();

    // ---- rigidBodyShape.cpp ----
    // The datablock's body: mass, friction, restitution, centre of mass, sphere inertia.
    void takeBodyData(RigidBodyShapeData* data);
    // At add: the body, the correction record and the convex take the object's transform.
    void placeBody();
    // A tick of a spread correction: no physics. False when none runs.
    bool runWarpTick();
    // The objects of mask within a tick's reach of the body, the body's riders left out.
    void updateWorkingCollisionSet(U32 mask);
    // The contacts at the body's transform, within the datablock's tolerance.
    void gatherContacts();
    // The contacts' collision impulses (each collision with a shape remembered on the
    // server) and resting forces over dt; true when an impulse was taken.
    bool resolveContacts(F32 dt);
    void reportTouchedObjects();
    // Server: the datablock's "onEnterLiquid" and "onLeaveLiquid" as the coverage changes.
    void reportLiquid();
    // Server, after a sub-step whose velocity changed by change: the touched objects, the
    // collision callbacks, an impact faster than the datablock's least, the liquid. False
    // when a script deleted the shape.
    bool reportStep(bool collided, const Point3F& change);
    // The chase camera's lag offset follows the velocity and decays.
    void updateCameraLag(F32 seconds);

    // ---- rigidBodyShapePacking.cpp ----
    // The receiver drives this shape and the update is not its first.
    bool receiverControls(NetConnection* connection, U32 mask) const;
    // The last move, the body state behind PositionMask and the energy for a rider the
    // receiver controls (when the receiver does not control this shape).
    void packMoveAndBody(NetConnection* connection, U32 mask, BitStream* stream);
    // A received body state, checked: prediction restarts and the shown pose is placed or
    // corrected towards it.
    void applyBodyUpdate(const BodyState& state);
    // The energy that packMoveAndBody wrote, when it did.
    void unpackEnergy(BitStream* stream);
    void writeBodyControl(BitStream* stream);
    static void readBodyControl(BitStream* stream, BodyControl* control);
    void applyBodyControl(const BodyControl& control, BitStream* stream);

    RigidBodyShapeData* mBodyData = nullptr;
    RigidBody mRigid;
    RigidBodyConvex mConvex;
    ContactList mCollisionList;
    // Kept empty: cleared on every transform set and by the control state; only its
    // emptiness crosses the network.
    ContactList mContacts;
    StateDelta mDelta;
    S32 mRestCount = 0;
    S32 mPredictionCount = 0;
    Point3F mCameraOffset;
    bool mDisableMove = false;
    bool mInLiquid = false;
};
