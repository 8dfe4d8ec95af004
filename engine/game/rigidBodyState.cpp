// StateDelta (placement, correction ticks, the spread of a correction and the blend) and
// BodyState (checks and both stream forms).
#include "game/rigidBodyState.h"

#include "core/bitStream.h"
#include "math/mFinite.h"

#include <cmath>

namespace {

// Writer and reader must use the same scale, or packed positions decode wrongly.
const F32 RigidBodyStatePositionScale = 0.01f;
// How far a body is taken to travel in half a tick per unit of speed.
const F32 HalfTickSeconds = 0.016f;
const F32 MaxWarpTicks = 3.0f;

} // namespace

// ---- StateDelta ---------------------------------------------------------------------------

void StateDelta::place(const Point3F& position, const Quat4F& orientation) {
    // A zero fraction means the body is shown exactly at pos, so a correction that follows has no
    // unfinished blend to adjust.
    dt = 0.0f;
    pos = position;
    posVec.set(0.0f, 0.0f, 0.0f);
    rot[0] = rot[1] = orientation;
    warpTicks = warpCount = 0;
}

bool StateDelta::warpStep(const Point3F& shownPosition) {
    if (warpCount >= warpTicks) {
        return false;
    }
    // Counting before the blend makes the last step land on the target: three ticks use 1/3, 2/3
    // and 3/3.
    ++warpCount;
    pos = shownPosition + warpOffset;
    rot[0] = rot[1];
    rot[1].sphericalBlend(warpRot[0], warpRot[1], F32(warpCount) / F32(warpTicks));
    // The vector leads back to where the tick began, so blending from 1 down to 0 moves the body
    // smoothly onto pos.
    posVec = -warpOffset;
    return true;
}

void StateDelta::spreadCorrection(const Point3F& position, const Quat4F& orientation, F32 newSpeed,
                                  F32 oldSpeed) {
    // The point last drawn, not pos, is where the correction has to start, or the body would jump.
    const Point3F shown = pos + posVec * dt;
    warpOffset = position - shown;
    // Half a tick at each of the two speeds gives the distance covered in one tick at their
    // average. Speeds of 10 and 10 reach 0.32, so a jump of 0.64 needs d = 2 ticks.
    const F32 reach = (newSpeed + oldSpeed) * HalfTickSeconds;
    const F32 distance = warpOffset.length();
    F32 ticks = dt + MaxWarpTicks;
    if (reach != 0.0f && distance / reach <= MaxWarpTicks) {
        const F32 d = distance / reach;
        // With d = 2 and dt = 0.5 this gives ceil(1.5) + 0.5 = 2.5 ticks, the half being the rest
        // of the current blend. A jump that fits within that rest takes no more than dt. A body
        // without speed, or a longer jump, keeps the full three extra ticks.
        ticks = d <= dt ? dt : std::ceil(d - dt) + dt;
    }
    if (dt != 0.0f) {
        // The rest of the current blend is stretched back to start from where it is shown.
        pos = shown + warpOffset * (dt / ticks);
        // Chosen so that pos + posVec * dt is still the shown point. In the example pos moves 0.5
        // / 2.5 of 0.64, or 0.128, and posVec is 0.256 long.
        posVec = (shown - pos) * (1.0f / dt);
        Quat4F current;
        // The shown orientation must be taken before rot[1] is overwritten; rot[0] is then rebuilt
        // from both so that the turn also continues from what is shown.
        current.sphericalBlend(rot[1], rot[0], dt);
        rot[1].sphericalBlend(current, orientation, dt / ticks);
        rot[0].projectForward(rot[1], current, dt);
    }
    warpCount = 0;
    // The fraction belonged to the current blend, so 2.5 leaves 2 whole ticks. They share what
    // remains from the adjusted pos: 0.512 / 2 = 0.256 each. At zero ticks no warp runs and the
    // offsets are not used.
    warpTicks = S32(std::floor(ticks));
    if (warpTicks != 0) {
        warpOffset = (position - pos) * (1.0f / F32(warpTicks));
        warpRot[0] = rot[1];
        warpRot[1] = orientation;
    }
}

void StateDelta::blend(F32 fraction, Matrix44F& out) {
    Point3F position = pos;
    Quat4F rotation = rot[1];
    if (fraction != 0.0f) {
        rotation.sphericalBlend(rot[1], rot[0], fraction);
        position = pos + posVec * fraction;
    }
    rotation.toMatrix(out);
    out.setColumn(3, position);
    // Kept for spreadCorrection, which needs the fraction at which the body was last drawn.
    dt = fraction;
}

// ---- BodyState ----------------------------------------------------------------------------

void BodyState::takeFrom(const RigidBody& body) {
    position = body.linPosition;
    orientation = body.angPosition;
    linMomentum = body.linMomentum;
    angMomentum = body.angMomentum;
    atRest = body.atRest;
}

bool BodyState::isSound() const {
    // A zero quaternion is finite but describes no rotation, so its squared length is tested as
    // well.
    return isFinite(position) && isFinite(orientation) && isFinite(linMomentum) &&
           isFinite(angMomentum) && orientation.dot(orientation) > 0.0f;
}

void BodyState::applyTo(RigidBody& body) const {
    body.linPosition = position;
    body.angPosition = orientation;
    body.linMomentum = linMomentum;
    body.angMomentum = angMomentum;
    body.atRest = atRest;
    // The order matters: the angular velocity is derived from the world inertia, which depends on
    // the orientation just set. The centre of mass follows from the new pose.
    body.updateInertialTensor();
    body.refreshVelocities();
    body.updateCenterOfMass();
}

void BodyState::writePacked(BitStream* stream) const {
    // The position is rounded and relative to the stream's origin, so readPacked needs the same
    // origin set. The momenta go unrounded, as the receiver derives its velocities from them.
    stream->writePackedPoint(position, RigidBodyStatePositionScale);
    writeQuaternion(*stream, orientation);
    stream->writePoint3F(linMomentum);
    stream->writePoint3F(angMomentum);
    stream->writeBool(atRest);
}

void BodyState::readPacked(BitStream* stream) {
    stream->readPackedPoint(position, RigidBodyStatePositionScale);
    readQuaternion(*stream, orientation);
    stream->readPoint3F(&linMomentum);
    stream->readPoint3F(&angMomentum);
    atRest = stream->readBool();
}

void BodyState::writeRaw(BitStream* stream) const {
    // Nothing here depends on the pack origin, which lets the control state set that origin from
    // this position afterwards.
    stream->writePoint3F(position);
    writeQuaternion(*stream, orientation);
    stream->writePoint3F(linMomentum);
    stream->writePoint3F(angMomentum);
    stream->writeBool(atRest);
}

void BodyState::readRaw(BitStream* stream) {
    stream->readPoint3F(&position);
    readQuaternion(*stream, orientation);
    stream->readPoint3F(&linMomentum);
    stream->readPoint3F(&angMomentum);
    atRest = stream->readBool();
}
