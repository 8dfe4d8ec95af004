// What the shapes that move by a RigidBody (rigid shapes and vehicles) share on clients:
// the interpolation and correction record (StateDelta) and the body state their ghost
// updates and control-state packets carry (BodyState).
#pragma once

#include "game/moveManager.h"
#include "game/rigidBody.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mQuat.h"

class BitStream;

// The client's interpolation and correction record.
struct StateDelta {
    MoveCommand move;
    // Fraction of a tick already blended.
    F32 dt = 1.0f;
    Point3F pos;
    // From the new position back to the old one.
    Point3F posVec;
    // 0 the old, 1 the new orientation.
    Quat4F rot[2];
    S32 warpTicks = 0;
    S32 warpCount = 0;
    // Per-tick correction.
    Point3F warpOffset;
    Quat4F warpRot[2];
    Point3F cameraOffset;
    Point3F cameraVec;
    Point3F cameraRot;
    Point3F cameraRotVec;

    // Placed without smoothing: no step, no correction running.
    void place(const Point3F& position, const Quat4F& orientation);
    // One tick of a running correction from the shown position (no physics runs in it);
    // false when none runs. The new pose is pos and rot[1].
    bool warpStep(const Point3F& shownPosition);
    // Spreads the jump from where the client shows the body to the server's position over
    // about as many ticks as the body needs to cover it at its speeds, at most three more
    // than the part of the tick already blended.
    void spreadCorrection(const Point3F& position, const Quat4F& orientation, F32 newSpeed,
                          F32 oldSpeed);
    // The pose at the blend fraction (1 the tick's start, 0 its end); the fraction is kept.
    void blend(F32 fraction, Matrix44F& out);
};

// The body state as both packets carry it, checked before any of it is applied.
struct BodyState {
    Point3F position;
    Quat4F orientation;
    Point3F linMomentum;
    Point3F angMomentum;
    bool atRest = false;

    void takeFrom(const RigidBody& body);
    // Finite values and an orientation that is not zero.
    bool isSound() const;
    // Applies the state and refreshes the inertia, the velocities and the centre of mass.
    void applyTo(RigidBody& body) const;
    // The ghost update's form: the position packed against the stream's origin.
    void writePacked(BitStream* stream) const;
    void readPacked(BitStream* stream);
    // The control state's form: every value raw.
    void writeRaw(BitStream* stream) const;
    void readRaw(BitStream* stream);
};
