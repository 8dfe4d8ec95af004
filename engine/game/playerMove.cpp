// Player move input: one tick of a move turned into look angles and a velocity change
// (running along the ground, air control, jumping, gravity, resistance, buoyancy and drag),
// and the liquid callbacks.
#include "game/player.h"

#include "audio/audio.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "math/mScalar.h"
#include "platform/platformString.h"
#include "game/gameConnection.h"
#include "game/playerData.h"
#include "math/mathBackend.h"

#include <cmath>

namespace {
// Advances the avatar's look and velocity by one fixed tick of player input. applyMoveInput drives
// the order: look angles first, since the new yaw turns the input into a world direction, then
// contact, run force or air control, and the jump. These add to one acceleration, already a
// velocity change per tick, which is added to mVelocity before resistance, buoyancy and drag act
// on it. Liquid state is updated last from the resulting speed. mContactTimer and mJumpDelay carry
// jump permission from tick to tick.
const F32 PlayerMoveTickSeconds = 0.032f;
const F32 PlayerMoveGravity = -20.0f;
// PlayerMoveGravity into a run surface is cancelled with this much to spare, so the avatar rests.
const F32 RestLift = 0.002f;
const F32 JumpContactTicks = 8;
const F32 FallingSpeed = -10.0f;
const F32 UnderwaterCoverage = 0.9f;

F32 clampTo(F32 value, F32 low, F32 high) {
    return value < low ? low : (value > high ? high : value);
}

// An angle change above half a turn is the same turn the other way.
F32 wrapChange(F32 angle) {
    // Three quarters of a turn, 1.5 pi, becomes -0.5 pi. Only the upper side is wrapped, so
    // negative input passes unchanged.
    return angle > Math::Pi ? angle - Math::TwoPi : angle;
}

F32 wrapHalfTurn(F32 angle) {
    while (angle > Math::Pi) {
        angle -= Math::TwoPi;
    }
    while (angle < -Math::Pi) {
        angle += Math::TwoPi;
    }
    return angle;
}

F32 horizontalLength(const Point3F& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A zero vector has no direction to scale and is returned as it is, which avoids a division by
// zero.
Point3F scaledTo(Point3F v, F32 length) {
    const F32 current = v.length();
    return current > 0.0f ? v * (length / current) : v;
}
} // namespace

// mContactTimer counts ticks since the last jump surface, so a jump is still allowed for a few
// ticks after leaving the ground.
bool Player::canJump() const {
    return mMoveState == MoveState && !isDead() && !getObjectMount() && mJumpDelay == 0 &&
           getEnergyLevel() >= mPlayerData->minJumpEnergy && mContactTimer < JumpContactTicks;
}

void Player::applyLook(const MoveCommand* move) {
    const F32 pitch = wrapChange(move->pitch);
    const F32 yaw = wrapChange(move->yaw);
    const F32 oldYaw = mRotation.z;
    const Point3F oldHead = mHeadRotation;

    mHeadRotation.x =
        clampTo(mHeadRotation.x + pitch, mPlayerData->minLookAngle, mPlayerData->maxLookAngle);
    GameConnection* client = getControllingClient();
    // Free look needs a mount at node 0, or a controlling client that is not in first person.
    // Otherwise the yaw turns the body even if freeLook is set.
    const bool freeLookAllowed =
        (getObjectMount() && getMountNode() == 0) || (client && !GameConnection::smFirstPerson);
    if (move->freeLook && freeLookAllowed) {
        mHeadRotation.z = clampTo(mHeadRotation.z + yaw, -mPlayerData->maxFreelookAngle,
                                  mPlayerData->maxFreelookAngle);
    } else {
        mRotation.z += yaw;
        // Without free look the head swings back to the front by halves: 0.4, then 0.2, then 0.1.
        mHeadRotation.z *= 0.5f;
        if (getControlObject()) {
            mHeadRotation.x *= 0.5f;
        }
    }
    if (mRotation.z < 0.0f) {
        mRotation.z += Math::TwoPi;
    } else if (mRotation.z > Math::TwoPi) {
        mRotation.z -= Math::TwoPi;
    }

    mDelta.rotation = mRotation;
    // The vectors run from new to old, for blending back toward the previous tick. Wrapping keeps
    // the short way round zero: from 6.2 to 0.1 the raw difference of 6.1 becomes about -0.18.
    mDelta.rotationVector.set(0.0f, 0.0f, wrapHalfTurn(oldYaw - mRotation.z));
    mDelta.head = mHeadRotation;
    mDelta.headVector = oldHead - mHeadRotation;
}

void Player::desiredMotion(const MoveCommand* move, Point3F* moveVector, F32* maxSpeed) {
    const PlayerData& data = *mPlayerData;
    F32 forwardSpeed = data.minForwardSpeed;
    if (move->y != 0.0f) {
        // Forward speed grows with mForwardSpeedScale: with a minimum of 4, a maximum of 10 and a
        // scale of 0.5 it is 7. Without forward or backward input the scale starts over from 0.
        forwardSpeed += (data.maxForwardSpeed - data.minForwardSpeed) * mForwardSpeedScale;
    } else {
        mForwardSpeedScale = 0.0f;
    }
    moveVector->set(0.0f, 0.0f, 0.0f);
    *maxSpeed = 0.0f;
    if (mMoveState != MoveState || isDead() || isAnimationLocked()) {
        return;
    }
    Matrix44F yaw;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, mRotation.z), yaw);
    yaw.rotateVectorTo(Point3F(move->x, move->y, 0.0f), *moveVector);

    const bool underwater = mWaterCoverage >= UnderwaterCoverage;
    // The larger of the two speeds becomes the limit, not their sum, so moving diagonally is no
    // faster than the faster axis alone.
    const F32 along =
        move->y > 0.0f
            ? move->y * (underwater ? data.maxUnderwaterForwardSpeed : forwardSpeed)
            : -move->y * (underwater ? data.maxUnderwaterBackwardSpeed : data.maxBackwardSpeed);
    const F32 side =
        std::fabs(move->x) * (underwater ? data.maxUnderwaterSideSpeed : data.maxSideSpeed);
    *maxSpeed = along > side ? along : side;
    if (!moveVector->isNearlyZero() && !isMovingAction(RunAnimation, StandJumpAnimation)) {
        mActionAnimation.action = NoAnimation;
    }
}

// The range includes last and depends on the order of the animation constants, so inserting one
// between first and last changes what matches.
bool Player::isMovingAction(U32 first, U32 last) {
    for (U32 index = first; index <= last; ++index) {
        if (mActionAnimation.action == getMappedMoveAnimation(S32(index))) {
            return true;
        }
    }
    return false;
}

// The run vector follows the slope; the change toward it is limited by the run force.
void Player::applyRunForce(const Point3F& normal, const Point3F& moveVector, F32 maxSpeed,
                           Point3F* acceleration) {
    const PlayerData& data = *mPlayerData;
    mRunContactTimer = 0;
    // Only the z part is used because at this point acceleration holds nothing but gravity; run
    // force must therefore be applied before the jump. On flat ground -0.64 gives an into of 0.642
    // and leaves 0.002.
    F32 into = -(normal.z * acceleration->z);
    if (into > 0.0f) {
        into += RestLift;
        acceleration->set(normal.x * into, normal.y * into, acceleration->z + normal.z * into);
        if (acceleration->length() < 0.0001f) {
            acceleration->set(0.0f, 0.0f, 0.0f);
        }
    }

    Point3F run;
    if (getEnergyLevel() >= data.minRunEnergy) {
        // Energy is drained only when a speed is asked for, so standing still on a run surface
        // costs nothing.
        if (maxSpeed != 0.0f) {
            setEnergyLevel(getEnergyLevel() - data.runEnergyDrain);
        }
        run = moveVector;
    }
    const F32 runLength = run.length();
    if (runLength > 0.0f) {
        const Point3F side = Point3F(run.y, -run.x, 0.0f) * (1.0f / runLength);
        // Removing the sideways part of the normal bends the run up or down without changing its
        // heading. A run of (1, 0, 0) against normal (-0.6, 0, 0.8) becomes (0.64, 0, 0.48), and
        // at maxSpeed 10 it is (8, 0, 6).
        const Point3F slope = normal - side * mDot(side, normal);
        run = run - slope * mDot(run, slope);
        run = scaledTo(run, maxSpeed);
    }

    // k is the share of the current velocity that the run force corrects. At 0.005, with no speed
    // asked for, almost none of it is braked and the avatar glides on.
    F32 k = 1.0f;
    if (mSkating) {
        k = maxSpeed != 0.0f ? 0.5f : 0.005f;
    } else if (mSwimming) {
        k = maxSpeed != 0.0f ? 0.985f : 0.005f;
    }
    Point3F change = run - (*acceleration + mVelocity * k);
    // The limit is a velocity change per tick: a runForce of 4000 at mass 100 allows 4000 * 0.01 *
    // 0.032 = 1.28.
    F32 maxChange = data.runForce * mOneOverMass * PlayerMoveTickSeconds;
    if (mMoveState == RecoverState) {
        maxChange *= data.recoverRunForceScale;
    }
    if (change.length() > maxChange) {
        change = scaledTo(change, maxChange);
    }
    *acceleration = *acceleration + change;
    if (isMovingAction(JumpAnimation, StandJumpAnimation)) {
        mActionAnimation.action = NoAnimation;
    }
}

void Player::applyAirControl(const Point3F& moveVector, F32 maxSpeed, Point3F* acceleration) {
    const PlayerData& data = *mPlayerData;
    const Point3F wanted = scaledTo(moveVector, maxSpeed);
    Point3F change((wanted.x - mVelocity.x) * data.airControl,
                   (wanted.y - mVelocity.y) * data.airControl, 0.0f);
    // airControl scales both the wanted change and its limit. The z part of the change is 0, so
    // steering in the air does not affect the fall.
    const F32 maxChange = data.airControl * data.runForce * mOneOverMass * PlayerMoveTickSeconds;
    if (change.length() > maxChange) {
        change = scaledTo(change, maxChange);
    }
    *acceleration = *acceleration + change;
}

// The lift falls off from full at minJumpSpeed to none at maxJumpSpeed.
void Player::applyJump(const MoveCommand* move, bool jumpSurface, const Point3F& moveVector,
                       Point3F* acceleration) {
    const PlayerData& data = *mPlayerData;
    const bool wanted = move->trigger[2] && !getObjectMount() && canJump() && !isAnimationLocked();
    if (wanted && mVelocity.z <= data.maxJumpSpeed) {
        F32 factor = 1.0f;
        if (mVelocity.z > data.minJumpSpeed) {
            // With minJumpSpeed 20 and maxJumpSpeed 30, rising at 25 gives half the lift. The two
            // tests above guarantee that the divisor is positive here.
            factor = 1.0f - (mVelocity.z - data.minJumpSpeed) /
                                (data.maxJumpSpeed - data.minJumpSpeed);
        }
        Point3F direction = moveVector;
        direction.normalizeIfLong();
        const F32 along = mDot(direction, mJumpSurfaceNormal);
        const F32 force = data.jumpForce * mOneOverMass;
        // Only a move that heads the way the surface normal leans, which is downhill, gets a
        // horizontal push.
        if (along > 0.0f) {
            acceleration->x += along * direction.x * force;
            acceleration->y += along * direction.y * force;
        }
        acceleration->z +=
            force * mJumpSurfaceNormal.z * (0.75f + 0.25f * getScale().z) * factor;
        mJumpDelay = data.jumpDelay;
        setEnergyLevel(getEnergyLevel() - data.jumpEnergyDrain);
        const U32 jump = mVelocity.lengthSquared() < 0.25f ? StandJumpAnimation : JumpAnimation;
        setActionThread(getMappedMoveAnimation(S32(jump)), true, false, true, false, false,
                        DefaultTransitionTime, 0.0f);
        // Setting the timer to its limit makes canJump fail until a jump surface resets it to 0,
        // so the ticks of grace after leaving the ground cannot give a second jump.
        mContactTimer = S32(JumpContactTicks);
        return;
    }
    // A jump that was allowed but rising too fast leaves both the delay and the contact timer as
    // they were.
    if (wanted) {
        return;
    }
    if (jumpSurface) {
        // The delay counts down only while on a jump surface, not in the air.
        mJumpDelay = mJumpDelay > 0 ? mJumpDelay - 1 : 0;
        mContactTimer = 0;
    } else {
        ++mContactTimer;
    }
}

void Player::applyResistance(bool runSurface) {
    const PlayerData& data = *mPlayerData;
    const F32 horizontal = horizontalLength(mVelocity);
    if (horizontal > data.horizResistSpeed) {
        // The speed is cut to the maximum first and then eased toward the resist speed. At 60,
        // with resist speed 40, maximum 50 and factor 0.5, it becomes 50 - 10 * 0.5 * 0.032 =
        // 49.84.
        const F32 capped = horizontal < data.horizMaxSpeed ? horizontal : data.horizMaxSpeed;
        const F32 factor = (capped - (capped - data.horizResistSpeed) * data.horizResistFactor *
                                         PlayerMoveTickSeconds) /
                           horizontal;
        mVelocity.x *= factor;
        mVelocity.y *= factor;
    }
    if (mVelocity.z > data.upResistSpeed) {
        mVelocity.z = mVelocity.z < data.upMaxSpeed ? mVelocity.z : data.upMaxSpeed;
        mVelocity.z -=
            (mVelocity.z - data.upResistSpeed) * data.upResistFactor * PlayerMoveTickSeconds;
    }
    // Gravity is negative, so subtracting it lifts: a buoyancy of 1 cancels the tick's gravity
    // exactly. On a run surface only a buoyancy above 1 acts.
    if (mBuoyancy != 0.0f && (mBuoyancy > 1.0f || !runSurface)) {
        mVelocity.z -=
            mBuoyancy * mGravityModifier * mGravityMod * PlayerMoveGravity * PlayerMoveTickSeconds;
    }
    mVelocity = mVelocity - mVelocity * (mDrag * PlayerMoveTickSeconds);
}

void Player::updateLiquidState(const MoveCommand* move) {
    if (!isGhost()) {
        const Con::NumberText id{S32(getId())};
        if (move->trigger[2] && getObjectMount()) {
            Con::executeObjectMethod(mPlayerData, 2, "doDismount", id.text);
        }
        const Con::NumberText type{S32(mLiquidType)};
        if (!mInLiquid && mWaterCoverage != 0.0f) {
            const Con::NumberText coverage{mWaterCoverage, "%f"};
            // The count includes the method name along with the arguments that follow it.
            Con::executeObjectMethod(mPlayerData, 4, "onEnterLiquid", id.text, coverage.text,
                                     type.text);
            mInLiquid = true;
        } else if (mInLiquid && mWaterCoverage == 0.0f) {
            Con::executeObjectMethod(mPlayerData, 3, "onLeaveLiquid", id.text, type.text);
            mInLiquid = false;
        }
        return;
    }
    // A ghost enters at full coverage and leaves only below 0.8, so bobbing between the two does
    // not repeat the exit sound.
    if (!mInLiquid && mWaterCoverage >= 1.0f) {
        mInLiquid = true;
    } else if (mInLiquid && mWaterCoverage < 0.8f) {
        mInLiquid = false;
        AudioProfile* exiting = mPlayerData->sound[PlayerData::ExitingWaterSound];
        if (exiting && !getObjectMount() &&
            mVelocity.length() >= mPlayerData->exitSplashSoundVelocity) {
            alxPlay(exiting, &getTransform());
        }
    }
}

void Player::applyMoveInput(const MoveCommand* move) {
    mLastMove = *move;
    // A dead avatar ignores look and triggers, but gravity, contact and resistance below still
    // move it.
    if (!isDead()) {
        setImageTrigger(0, move->trigger[0] != 0);
        setImageTrigger(1, move->trigger[1] != 0);
        applyLook(move);
    }
    Point3F moveVector;
    F32 maxSpeed = 0.0f;
    desiredMotion(move, &moveVector, &maxSpeed);

    Point3F acceleration(
        0.0f, 0.0f, PlayerMoveGravity * mGravityModifier * mGravityMod * PlayerMoveTickSeconds);
    bool runSurface = false;
    bool jumpSurface = false;
    Point3F contactNormal;
    if (!getObjectMount()) {
        findContact(&runSurface, &jumpSurface, &contactNormal);
    }
    // The normal is kept in a member because a jump shortly after leaving the surface still pushes
    // off from it.
    if (jumpSurface) {
        mJumpSurfaceNormal = contactNormal;
    }
    if (runSurface) {
        applyRunForce(contactNormal, moveVector, maxSpeed, &acceleration);
    } else {
        ++mRunContactTimer;
        if (mPlayerData->airControl > 0.0f && contactNormal.isNearlyZero()) {
            applyAirControl(moveVector, maxSpeed, &acceleration);
        }
    }
    applyJump(move, jumpSurface, moveVector, &acceleration);

    mVelocity = mVelocity + acceleration + mAppliedForce * (mOneOverMass * PlayerMoveTickSeconds);
    applyResistance(runSurface);

    Point3F local;
    getWorldTransform().rotateVectorTo(mVelocity, local);
    mFalling = !runSurface && !mSitting && local.z < FallingSpeed;

    updateLiquidState(move);
    for (U32 axis = 0; axis < 3; ++axis) {
        if (std::fabs(mVelocity[axis]) < 0.0001f) {
            mVelocity[axis] = 0.0f;
        }
    }
    // Comes last so that sitting overrides every force added above.
    if (mSitting) {
        mVelocity.set(0.0f, 0.0f, 0.0f);
    }
}

void Player::setGravityMod(F32 mod) {
    // A negative value turns gravity upward: at -2, with mGravityMod 1, each tick adds 1.28
    // instead of -0.64.
    mGravityModifier = clampTo(mod, -2.0f, 2.0f);
}
