// Animation clip and lock, script event, damage, camera shake, machine gun and zodiac
// adapters.
#include "spk/spkEA_Actions.h"

#include "spk/spkChoreographer.h"
#include "spk/spkConstraint.h"
#include "spk/spkEA_Objects.h"
#include "spk/spkEase.h"
#include "spk/spkProjectile.h"
#include "spk/spkResidueMgr.h"
#include "spk/spkZodiacList.h"

#include "console/consoleTypes.h"
#include "core/log.h"
#include "game/projectile.h"
#include "game/shapeBase.h"
#include "math/mathUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- Animation clip ----

void spkEA_AnimClip::bindEffectData(SimDataBlock* effect) {
    // A datablock of another class casts to null, which ea_start reports and refuses; ea_update
    // relies on that and does not test the pointer again.
    mClipData = dynamic_cast<spkAnimClipData*>(effect);
}

bool spkEA_AnimClip::ea_start() {
    if (!mClipData) {
        Con::logError("spkEA_AnimClip::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    // A finite lifetime is the length the start position wraps on; an endless effect takes the
    // duration of the clip itself from its constraint.
    mClipLength = lifeStop();
    if (mClipLength == Forever) {
        if (spkConstraint* constraint = positionConstraint()) {
            mClipLength = constraint->getAnimClipDuration(mClipData->clipName);
        }
    }
    // A zero tag means nothing to undo: releaseEffectObject skips the reset or unlock for it.
    mClipTag = 0;
    mLockTag = 0;
    return true;
}

bool spkEA_AnimClip::ea_update(F32) {
    // The clip is set once. After that the constraint reads as null here; while no constraint
    // exists, mStarted stays false and the next update tries again.
    spkConstraint* constraint = mStarted ? nullptr : positionConstraint();
    if (!constraint) {
        return true;
    }
    mStarted = true;
    const S32 state = constraint->getDamageState();
    // State 0 is barred by ignoreEnabled and state 1 by ignoreDisabled; other states play
    // regardless. The state is looked at once, as mStarted is already set, so a barred clip is not
    // retried before release.
    const bool plays = (state == 0 && !mClipData->ignoreEnabled) ||
                       (state == 1 && !mClipData->ignoreDisabled) || (state != 0 && state != 1);
    if (!plays) {
        return true;
    }
    // A clip of no length starts at its beginning rather than at a division by zero.
    F32 position = 0.0f;
    if (mClipLength > 0.0f) {
        // Puts an effect that is already under way at the matching point of the clip: 5 elapsed on
        // a length of 2 leaves 1, so position 0.5.
        position = std::fmod(lifeElapsed(), mClipLength) / mClipLength;
    }
    // A clip with a negative rate runs from its end, so the position is mirrored: 0.25 becomes
    // 0.75, and 0 becomes 1.
    if (mClipData->rate < 0.0f) {
        position = 1.0f - position;
    }
    // A larger time factor slows the clip: rate 1 with factor 2 plays at 0.5.
    const F32 rate = mClipData->rate / propagatedTimeFactor();
    mClipTag = constraint->setAnimClip(mClipData->clipName, position, rate,
                                       mClipData->transitionTime, mClipData->treatAsDeathAnim);
    if (mClipData->lockAnimation) {
        mLockTag = constraint->lockAnimation();
    }
    return true;
}

void spkEA_AnimClip::releaseEffectObject(bool) {
    if (spkConstraint* constraint = positionConstraint()) {
        if (mClipTag) {
            constraint->resetAnimation(mClipTag, mClipData && mClipData->treatAsDeathAnim);
        }
        if (mLockTag) {
            constraint->unlockAnimation(mLockTag);
        }
    }
    mClipTag = 0;
    mLockTag = 0;
    // Lets the same adapter set its clip again after a release.
    mStarted = false;
}

// ---- Animation lock ----

bool spkEA_AnimLock::ea_update(F32) {
    if (mLocked) {
        return true;
    }
    if (spkConstraint* constraint = positionConstraint()) {
        mLockTag = constraint->lockAnimation();
        // The flag, not the tag, records that the lock was taken, so release passes back whatever
        // tag was given, even zero.
        mLocked = true;
    }
    return true;
}

void spkEA_AnimLock::releaseEffectObject(bool) {
    if (mLocked) {
        if (spkConstraint* constraint = positionConstraint()) {
            constraint->unlockAnimation(mLockTag);
        }
    }
    mLocked = false;
    mLockTag = 0;
}

// ---- Script event ----

void spkEA_ScriptEvent::bindEffectData(SimDataBlock* effect) {
    mEventData = dynamic_cast<spkScriptEventData*>(effect);
}

bool spkEA_ScriptEvent::ea_start() {
    if (!mEventData) {
        Con::logError("spkEA_ScriptEvent::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    if (!mEventData->methodName || !mEventData->methodName[0]) {
        // Marks the event as done before it runs, so an empty method name is not an error and
        // ea_update makes no call.
        mDone = true;
    }
    return true;
}

bool spkEA_ScriptEvent::ea_update(F32) {
    // Without a choreographer mDone stays false, so the call is tried again at the next update;
    // once made, it is not repeated.
    if (mDone || !choreographer()) {
        return true;
    }
    choreographer()->callScriptWithTransform(mEventData->methodName, positionConstraint(),
                                             lastOrientation(),
                                             mEventData->scriptData ? mEventData->scriptData : "");
    mDone = true;
    return true;
}

// ---- Damage ----

void spkEA_Damage::bindEffectData(SimDataBlock* effect) {
    mDamageData = dynamic_cast<spkDamageData*>(effect);
}

bool spkEA_Damage::isDone() {
    // Missing data counts as done, so this can be asked before ea_start has checked the datablock.
    return !mDamageData || mRepeatCount >= mDamageData->directDamageRepeats;
}

bool spkEA_Damage::ea_start() {
    if (!mDamageData) {
        Con::logError("spkEA_Damage::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    const U32 repeats = mDamageData->directDamageRepeats;
    if (repeats > 1) {
        // Spreads the hits from start to end of the lifetime, hence one interval fewer than hits:
        // a lifetime of 8 with 5 repeats gives 2, so hits at 0, 2, 4, 6 and 8. The cast drops any
        // fraction.
        mRepeatInterval = U32(lifeStop() / F32(repeats - 1));
        mNextRepeat = mRepeatInterval;
    }
    return true;
}

void spkEA_Damage::report(bool withArea) {
    if (!choreographer()) {
        return;
    }
    const spkDamageData& data = *mDamageData;
    // Area damage, radius and impulse go out with the first hit only; repeats pass zeros, so the
    // area is not hit again. The repeat count is sent as it stands before the caller raises it.
    choreographer()->reportDamage(
        data.label ? data.label : "", data.flavor ? data.flavor : "", mTargetId, data.directDamage,
        mRepeatCount, withArea ? data.areaDamage : 0.0f, withArea ? data.areaDamageRadius : 0.0f,
        mImpactPosition, withArea ? data.areaDamageImpulse : 0.0f);
}

bool spkEA_Damage::ea_update(F32) {
    const U32 repeats = mDamageData->directDamageRepeats;
    if (!mStarted) {
        mStarted = true;
        // Impact position and target id are taken once, at the first hit, and reused by the later
        // ones even if the constraints move on. The id is 0 when there is no aim object.
        if (spkConstraint* constraint = positionConstraint()) {
            constraint->getPosition(mImpactPosition, 0.0f);
        }
        spkConstraint* aim = aimConstraint();
        SceneObject* target = aim ? aim->getSceneObject() : nullptr;
        mTargetId = target ? target->getId() : 0;
        report(true);
        mRepeatCount = 1;
        return true;
    }
    // Catches up on each hit that came due since the last update: with an interval of 2, an update
    // at 5 after one at 1 reports the hits of 2 and 4 and leaves 6 as next. The repeat limit ends
    // the loop even with an interval of 0.
    while (mRepeatCount < repeats && lifeElapsed() >= F32(mNextRepeat)) {
        report(false);
        mNextRepeat += mRepeatInterval;
        ++mRepeatCount;
    }
    return true;
}

void spkEA_Damage::releaseEffectObject(bool) {
    // Reports a hit that came due after the last update, such as the one at the very end of the
    // lifetime. At most one is sent here. Testing mStarted first also keeps a missing datablock
    // from being read.
    if (mStarted && mRepeatCount < mDamageData->directDamageRepeats &&
        lifeElapsed() >= F32(mNextRepeat)) {
        report(false);
    }
    mStarted = false;
}

// ---- Camera shake ----

void spkEA_CameraShake::bindEffectData(SimDataBlock* effect) {
    mShakeData = dynamic_cast<spkCameraShakeData*>(effect);
}

bool spkEA_CameraShake::ea_start() {
    if (!mShakeData) {
        Con::logError("spkEA_CameraShake::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    spkConstraint* position = positionConstraint();
    spkConstraint* aim = aimConstraint();
    if (!position || !aim) {
        // Returning true without a shake keeps the effect running; ea_update does nothing while
        // mShake is null. The same holds below for an aim object that is not a ShapeBase or is out
        // of range.
        return true;
    }
    if (lifeStop() <= 0.0f || lifeStop() == Forever) {
        Con::logError("spkEA_CameraShake::ea_start() --  effect requires a finite lifetime.");
        return false;
    }
    ShapeBase* shaken = dynamic_cast<ShapeBase*>(aim->getSceneObject());
    if (!shaken) {
        return true;
    }
    Point3F centre;
    position->getPosition(centre);
    const F32 distance = (shaken->getPosition() - centre).length();
    const F32 radius = mShakeData->radius;
    // Also guards the division below: a distance is never negative, so passing this test means the
    // radius is above zero.
    if (distance >= radius) {
        return true;
    }
    // The strength falls off steeply: 1 at the centre, 1/36 at half the radius (10 * 0.5 + 1 = 6,
    // squared) and close to 1/121 at the edge.
    const F32 near = 10.0f * distance / radius + 1.0f;
    const F32 strength = 1.0f / (near * near);
    mShake = std::make_unique<CameraShake>();
    mShake->setDuration(lifeStop());
    mShake->setFrequency(mShakeData->frequency);
    mShake->setAmplitude(mShakeData->amplitude * strength);
    mShake->setFalloff(mShakeData->falloff);
    mShake->randomizePhases();
    return true;
}

bool spkEA_CameraShake::ea_update(F32 dt) {
    spkConstraint* aim = aimConstraint();
    if (!mShake || !aim) {
        return true;
    }
    mShake->update(dt);
    if (ShapeBase* shaken = dynamic_cast<ShapeBase*>(aim->getSceneObject())) {
        Matrix44F shaking = shaken->getRenderTransform();
        // The shake is combined with the object's render transform, but only the resulting
        // position is applied; the rotation in the product is dropped.
        shaking.postMultiply(mShake->transform());
        Point3F moved;
        shaking.getColumn(3, moved);
        shaken->setPosition(moved);
    }
    return true;
}

void spkEA_CameraShake::releaseEffectObject(bool) {
    mShake.reset();
}

// ---- Machine gun ----

void spkEA_MachineGun::bindEffectData(SimDataBlock* effect) {
    mGunData = dynamic_cast<spkMachineGunData*>(effect);
}

bool spkEA_MachineGun::ea_start() {
    if (!mGunData) {
        Con::logError("spkEA_MachineGun::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    if (mGunData->roundsPerMinute > 0) {
        // Turns a rate into the time between shots: 600 rounds per minute give 0.1.
        mShotInterval = 60.0f / F32(mGunData->roundsPerMinute);
    }
    return true;
}

bool spkEA_MachineGun::ea_update(F32) {
    if (!mStarted) {
        mStarted = true;
        // The first update only fixes the start of the schedule; the first shot falls due one
        // interval later.
        mStartTime = elapsed();
        mShots = 0;
        return true;
    }
    // Due times are computed from the shot count rather than added up, so rounding errors do not
    // build up: start 2, interval 0.1 and 4 shots counted put the next at 2.5.
    F32 due = F32(mShots + 1) * mShotInterval + mStartTime;
    U32 launched = 0;
    while (due < elapsed()) {
        if (launched == MaxShotsPerUpdate) {
            // A rate too high to follow: the shots beyond the cap are skipped, as shots out
            // of scope are, so the schedule stays where time is.
            const F64 behind = F64(elapsed() - mStartTime) / F64(mShotInterval);
            // Counts the shots due strictly before now, matching the loop's test: 7.5 intervals
            // give 7, and exactly 8 also give 7. The upper limit keeps the value within a U32.
            const F64 dueCount = std::min(std::ceil(behind) - 1.0, F64(0xFFFFFFF0u));
            if (dueCount > F64(mShots)) {
                mShots = U32(dueCount);
            }
            break;
        }
        // A shot out of scope is still counted below, so coming back into scope does not release a
        // burst of missed shots.
        if (isInScope()) {
            launchProjectile();
        }
        ++launched;
        ++mShots;
        due = F32(mShots + 1) * mShotInterval + mStartTime;
    }
    return true;
}

void spkEA_MachineGun::launchProjectile() {
    ProjectileData* projectileData = mGunData->projectile;
    if (!projectileData) {
        return;
    }
    spkProjectile* projectile = new spkProjectile;
    // The datablock is set before the projectile is handed to spkLaunchProjectile, which also gets
    // the text for a failed registration.
    projectile->setDataBlock(projectileData);
    spkLaunchProjectile(this, projectile, projectileData,
                        "spkEA_MachineGun::launch_projectile() -- projectile failed to register.");
}

// ---- Zodiac ----

IMPLEMENT_CONOBJECT(spkEA_Zodiac);

void spkEA_Zodiac::registerFields() {
    Parent::registerFields();
    // Both fields are read afresh in ea_update, so a change shows at the next update.
    declareScalarField("liveColorFactor", TypeF32, Offset(liveColorFactor, spkEA_Zodiac));
    declareScalarField("liveColor", TypeColorF, Offset(liveColor, spkEA_Zodiac));
}

void spkEA_Zodiac::bindEffectData(SimDataBlock* effect) {
    mZodiacData = dynamic_cast<spkZodiacData*>(effect);
}

F32 spkEA_Zodiac::headingOf(const Matrix44F& transform) {
    Point3F forward;
    transform.getColumn(1, forward);
    // Dropping the vertical part makes the heading depend on the horizontal direction alone,
    // however the object is pitched.
    forward.z = 0.0f;
    forward.normalize();
    F32 yaw = 0.0f;
    F32 pitch = 0.0f;
    mYawPitchFromDirection(forward, yaw, pitch);
    return yaw * 180.0f / F32(M_PI);
}

bool spkEA_Zodiac::ea_start() {
    if (!mZodiacData) {
        Con::logError("spkEA_Zodiac::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    Matrix44F orientation;
    if (spkConstraint* constraint = orientConstraint()) {
        constraint->getTransform(orientation);
    }
    // This heading stays for the whole run unless the datablock tracks the orient constraint, in
    // which case ea_update replaces it.
    mHeadingOffset = headingOf(orientation);
    return true;
}

bool spkEA_Zodiac::ea_update(F32) {
    // The zodiac is added to spkZodiacList anew by each update, so an early return here or below
    // leaves it out for that update. The members keep the last look that was added.
    if (!isInScope()) {
        return true;
    }
    const spkZodiacData& data = *mZodiacData;
    ColorF colour = data.color;
    if (liveColorFactor > 0.0f) {
        const F32 f = liveColorFactor;
        // A linear blend towards the live colour: factor 0.25 with red 0.8 and live red 0.4 gives
        // 0.6 + 0.1 = 0.7.
        colour.red = colour.red * (1.0f - f) + liveColor.red * f;
        colour.green = colour.green * (1.0f - f) + liveColor.green * f;
        colour.blue = colour.blue * (1.0f - f) + liveColor.blue * f;
        colour.alpha = colour.alpha * (1.0f - f) + liveColor.alpha * f;
    }
    if (fadesEnabled()) {
        if (fadeValue() < 0.01f) {
            return true;
        }
        const F32 k = fadeValue() * liveFadeFactor;
        // Subtractive zodiacs have their colour channels faded as well as alpha; the other blends
        // fade through alpha alone.
        if (data.blend == spkZodiacData::BlendSubtractive) {
            colour.red *= k;
            colour.green *= k;
            colour.blue *= k;
        }
        colour.alpha *= k;
    }
    if (colour.alpha < 0.01f) {
        return true;
    }

    const F32 life = lifeElapsed();
    // Scale applies to the datablock's radius but not to growth: radius 2, scale 1.5 and growth
    // 0.5 over 4 give 3 + 2 = 5.
    F32 radius = data.radius * lastScale().x + data.growthRate * life;
    // The strict test keeps a grow-in time of zero from being divided by. While growing in, the
    // shrink-out is not considered, so growth wins where the two overlap.
    if (life < data.growInTime) {
        radius = spkEase::eval(life / data.growInTime, 0.001f, radius, 0.2f, 0.8f);
    } else {
        const F32 left = lifeStop() - life;
        if (left < data.shrinkOutTime) {
            radius = spkEase::eval(left / data.shrinkOutTime, 0.001f, radius, 0.0f, 0.9f);
        }
    }
    // Applied after growing and shrinking, so it scales the finished radius, and the vertical
    // range below follows it too.
    radius *= liveScaleFactor;
    if (radius < 0.001f) {
        return true;
    }

    Point2F range = data.verticalRange;
    if (data.scaleVerticalRange && data.radius != 0.0f) {
        // Keeps the range in proportion to the drawn radius: a datablock radius of 2 drawn at 3
        // stretches both ends by 1.5. The test above avoids dividing by a zero radius.
        const F32 stretch = radius / data.radius;
        range.x *= stretch;
        range.y *= stretch;
    }
    if (data.trackOrientConstraint && orientConstraint()) {
        mHeadingOffset = headingOf(lastOrientation());
    }
    const F32 speed = mData->rateFactor / propagatedTimeFactor();
    // Rotation 90 over a life of 5 at speed 1 from angle 30 gives 480, wrapped to 120. fmod keeps
    // the sign, so a negative rotation yields negative angles.
    const F32 spin = std::fmod(data.rotationRate * life * speed + data.startAngle, 360.0f);

    mZodiacPosition = lastPosition();
    mRadius = radius;
    mVerticalRange = range;
    mColour = colour;
    // Wrapped again because adding the heading can pass a full turn: 120 + 300 becomes 60.
    mAngle = std::fmod(spin + mHeadingOffset, 360.0f);
    // Tells releaseEffectObject that the members hold a real look; an effect that was never
    // visible leaves no residue.
    mHasLook = true;
    spkZodiacList::add(mZodiacPosition, mRadius, mVerticalRange, mColour, mAngle, &data.texture(),
                       data.zodiacFlags());
    return true;
}

void spkEA_Zodiac::releaseEffectObject(bool) {
    // The residue continues the last look drawn, so it needs one, a positive residue lifetime and
    // an effect still in scope.
    if (!mZodiacData || !mHasLook || !isInScope() || residueLifetime() <= 0.0f) {
        return;
    }
    ColorF colour = mColour;
    if (fadesEnabled()) {
        if (fadeValue() < 0.01f) {
            return;
        }
        colour.alpha *= fadeValue();
    }
    spkResidueMgr::ZodiacLook look;
    // The look carries pointers to the datablock and its texture, while position, radius, range,
    // colour and angle come from the members saved by ea_update.
    look.data = mZodiacData;
    look.texture = &mZodiacData->texture();
    look.flags = mZodiacData->zodiacFlags();
    spkResidueMgr::addZodiacResidue(residueLifetime(), residueFade(), look, mZodiacPosition,
                                    mRadius, mVerticalRange, colour, mAngle);
}
