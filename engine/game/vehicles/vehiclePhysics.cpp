// Vehicle: the move (fire triggers, throttle, steering, jet), the tick with its catch-up
// and prediction, the sub-steps, the rest rule, impacts and the client's sounds.
#include "game/vehicles/vehicle.h"

#include "audio/audio.h"
#include "console/simObjectPtr.h"

namespace {

using RigidBodySteps::Gravity;
using RigidBodySteps::TickSeconds;

F32 clampSteering(F32 value, F32 limit) {
    return value < -limit ? -limit : (value > limit ? limit : value);
}

} // namespace

// ---- The move ---------------------------------------------------------------------------

void Vehicle::applyMove(const MoveCommand* move) {
    // Kept so that a ghost's tick can repeat this move when no new one arrives.
    mDelta.move = *move;
    if (mDamageState == Enabled) {
        setImageTrigger(0, move->trigger[0] != 0);
        setImageTrigger(1, move->trigger[1] != 0);
    }
    if (!mDisableMove) {
        mThrottle = move->y;
    }
    const F32 limit = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
    // The test is on the address, not the contents: only the shared neutral move centres the
    // steering, while a player's move of all zeros keeps the current angle.
    if (move == &MoveCommand::neutralMove) {
        mSteering.set(0.0f, 0.0f);
    } else {
        // Yaw and pitch are added to the angle held so far. With a limit of 0.8, an angle of 0.7
        // and a yaw of 0.3 end at 0.8.
        mSteering.x = clampSteering(mSteering.x + move->yaw, limit);
        mSteering.y = clampSteering(mSteering.y + move->pitch, limit);
    }

    if (!move->trigger[3]) {
        mJetting = false;
        return;
    }
    // The minimum energy is asked for only when the jet starts. Once lit it may burn below that
    // level, until a drain would take the energy under zero.
    if (!mJetting && mVehicleData) {
        mJetting = getEnergyLevel() >= mVehicleData->minJetEnergy;
    }
    if (!mJetting || !mVehicleData) {
        return;
    }
    // One drain per tick, whatever the sub-step count.
    F32 energy = getEnergyLevel() - mVehicleData->jetEnergyDrain;
    // With a drain of 2, an energy of 5 goes to 3, then 1, then is held at 0 with the jet off;
    // lighting it again needs minJetEnergy.
    if (energy < 0.0f) {
        energy = 0.0f;
        mJetting = false;
    }
    setEnergyLevel(energy);
}

// ---- The tick ---------------------------------------------------------------------------

void Vehicle::tick(const MoveCommand* move) {
    // Scripts called from the tick may delete this object; it stops at once then.
    SimObjectPtr<Vehicle> self(this);
    Parent::tick(move);
    // The null test must come first, because runWarpTick would use a deleted object. A tick taken
    // by the warp runs no move or physics.
    if (self.isNull() || runWarpTick()) {
        return;
    }
    if (!move) {
        if (isGhost()) {
            // A ghost without a move repeats its last one for a limited time. A count of 3 allows
            // two predicted ticks and stops at the third.
            if (--mPredictionCount <= 0) {
                return;
            }
            move = &mDelta.move;
        } else {
            move = &MoveCommand::neutralMove;
        }
    }
    // The ghost's last move is copied over itself.
    const MoveCommand taken = *move;
    // The neutral move is passed by its own address, since applyMove recognises it by pointer and
    // a copy would no longer centre the steering.
    applyMove(move == &MoveCommand::neutralMove ? move : &taken);

    const Point3F before = mRigid.linPosition;
    mDelta.rot[0] = mRigid.angPosition;
    updateWorkingCollisionSet(getCollisionMask());
    // Without a datablock there are no sub-steps and the body stays where it is.
    const S32 steps = mVehicleData ? mVehicleData->integration : 0;
    for (S32 i = 0; i < steps; ++i) {
        // False ends the tick at once, before any member is touched again.
        if (!updatePos(TickSeconds / F32(steps))) {
            return;
        }
    }

    mDelta.pos = mRigid.linPosition;
    // The vector points from the new position back to the old one: a move from 10 to 12 stores
    // position 12 and vector -2.
    mDelta.posVec = before - mRigid.linPosition;
    mDelta.rot[1] = mRigid.angPosition;
    setPositionRotation(mRigid.linPosition, mRigid.angPosition);
    markDirty(PositionMask);
    updateWaterCoverage();
}

bool Vehicle::updatePos(F32 dt) {
    const Point3F before = mRigid.linVelocity;
    mRigid.clearForces();
    updateForces(dt);

    bool collided = false;
    if (!mRigid.atRest) {
        collided = updateCollision(dt);
        if (mCollisionList.count > 0) {
            const F32 g = Gravity * dt;
            // This is the kinetic energy one sub-step of free fall gives the body. With a mass of
            // 2 and g = 0.6 it is 0.36, so the body counts as slow below 0.18.
            const F32 restEnergy = 0.5f * mRigid.mass * g * g;
            // The short circuit counts only slow sub-steps with contacts. Rest needs more than
            // RestSubSteps of them, and a sub-step without contacts starts the count again.
            if (mRigid.getKineticEnergy() < 0.5f * restEnergy && ++mRestCount > RestSubSteps) {
                mRigid.setAtRest();
            }
        } else {
            mRestCount = 0;
        }
    }
    // Tested a second time because the rest rule above may just have put the body to rest.
    if (!mRigid.atRest) {
        mRigid.integrate(dt);
    }

    // Covers both the collision response and the integration, so it is the whole velocity change
    // of the sub-step.
    const Point3F change = mRigid.linVelocity - before;
    if (isGhost()) {
        playClientSounds(collided, change.length());
        return true;
    }
    return reportStep(collided, change);
}

bool Vehicle::updateCollision(F32 dt) {
    if (!mVehicleData) {
        // An empty list makes the rest rule in updatePos see no contacts, rather than those of an
        // earlier sub-step.
        mCollisionList.clear();
        return false;
    }
    gatherContacts();
    return resolveContacts(dt);
}

// ---- Client sounds ------------------------------------------------------------------------

void Vehicle::playClientSounds(bool collided, F32 impactSpeed) {
    if (!mVehicleData) {
        return;
    }
    const VehicleData& data = *mVehicleData;
    const Matrix44F& transform = getTransform();
    if (collided) {
        AudioProfile* sound = nullptr;
        // The thresholds are tried from the highest down, so one impact plays at most one sound; a
        // change below softImpactSpeed is silent.
        if (impactSpeed >= data.hardImpactSpeed) {
            sound = data.body[VehicleData::HardImpactSound];
        } else if (impactSpeed >= data.softImpactSpeed) {
            sound = data.body[VehicleData::SoftImpactSound];
        }
        if (sound) {
            alxPlay(sound, &transform);
        }
    }
    const F32 speed = mRigid.linVelocity.length();
    // mInLiquid remembers the side of the threshold last seen, so a splash plays once per entry
    // and not on each sub-step spent in the water.
    if (!mInLiquid && mWaterCoverage >= InWaterCoverage) {
        AudioProfile* sound = nullptr;
        if (speed >= data.hardSplashSoundVelocity) {
            sound = data.waterSound[VehicleData::ImpactWaterHard];
        } else if (speed >= data.mediumSplashSoundVelocity) {
            sound = data.waterSound[VehicleData::ImpactWaterMedium];
        } else if (speed >= data.softSplashSoundVelocity) {
            sound = data.waterSound[VehicleData::ImpactWaterEasy];
        }
        if (sound) {
            alxPlay(sound, &transform);
        }
        // Set even when the entry was too slow for a sound, so that speeding up under water does
        // not play a late splash.
        mInLiquid = true;
    } else if (mInLiquid && mWaterCoverage < InWaterCoverage) {
        AudioProfile* sound = data.waterSound[VehicleData::ExitWater];
        if (sound && speed >= data.exitSplashSoundVelocity) {
            alxPlay(sound, &transform);
        }
        mInLiquid = false;
    }
}
