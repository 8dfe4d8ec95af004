// Player: the splash of a plunge into water, the bubble trail after it and the wake the
// avatar leaves at the surface while it moves through water.
#include "game/player.h"

#include "audio/audio.h"
#include "game/playerData.h"
#include "game/splash.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cmath>

namespace {
constexpr F32 SamePosition = 0.0001f;
const Point3F Up(0.0f, 0.0f, 1.0f);

// Compares axis by axis, so the tolerance is a small box and not a distance.
bool samePoint(const Point3F& a, const Point3F& b) {
    return std::fabs(a.x - b.x) <= SamePosition && std::fabs(a.y - b.y) <= SamePosition &&
           std::fabs(a.z - b.z) <= SamePosition;
}
} // namespace

// Detects the frame in which a client avatar enters water. It relies on mLastFramePosition still
// holding the previous frame's position, which advanceFrame overwrites after this call.
void Player::checkSplash() {
    if (!isGhost() || !mPlayerData) {
        return;
    }
    const F32 speed = mVelocity.length();
    if (speed < mPlayerData->splashVelocity || getObjectMount()) {
        return;
    }
    const Point3F position = getPosition();
    // In water now and out of it last frame means the surface was crossed in between. An avatar
    // that stays submerged therefore does not splash again.
    if (samePoint(position, mLastFramePosition) || !isPointInWater(position) ||
        isPointInWater(mLastFramePosition)) {
        return;
    }
    // Normalized, direction.z is -1 for a straight fall and 0 for level movement. A splashAngle of
    // 45 gives 45 / 360 = 0.125, so direction.z must be -0.125 or lower.
    Point3F direction = mVelocity;
    direction.normalize();
    // The fall must be steep enough.
    if (mPlayerData->splashAngle / 360.0f > -direction.z) {
        return;
    }
    Container* container = getContainer();
    RayHitInfo hit;
    hit.clearForCast();
    // The ray along this frame's path finds where the surface was met, and the splash is placed
    // there.
    if (container && container->rayCast(mLastFramePosition, position, WaterObjectType, &hit)) {
        playSplash(hit.point, speed);
        // Restarting the timer opens the bubble period that updateSplashEmitters measures against
        // bubbleEmitTime.
        mBubbleTimer = 0.0f;
    }
}

void Player::playSplash(const Point3F& point, F32 speed) {
    PlayerData::SoundIndex sound = PlayerData::ImpactWaterEasySound;
    // The higher threshold is tested first; in the other order a hard impact would already be
    // taken as a medium one.
    if (speed >= mPlayerData->hardSplashSoundVelocity) {
        sound = PlayerData::ImpactWaterHardSound;
    } else if (speed >= mPlayerData->mediumSplashSoundVelocity) {
        sound = PlayerData::ImpactWaterMediumSound;
    }
    if (AudioProfile* profile = mPlayerData->sound[sound]) {
        alxPlay(profile, &getTransform());
    }
    if (!mPlayerData->splash) {
        return;
    }
    auto* splash = new Splash;
    splash->setDataBlock(mPlayerData->splash);
    // The splash keeps the avatar's rotation but moves to the point of impact.
    Matrix44F transform = getTransform();
    transform.setColumn(3, point);
    splash->setTransform(transform);
    splash->placeAt(point, Up, 1.0f);
    // If registration fails nothing else takes the splash over, so it is deleted here.
    if (!splash->addToSim()) {
        delete splash;
    }
}

void Player::updateSplashEmitters(F32 dt) {
    if (!isGhost() || !mPlayerData) {
        return;
    }
    const Point3F position = getPosition();
    mBubbleTimer += dt;
    ParticleEmitter* bubbles = mSplashEmitter[2];
    if (mBubbleTimer < mPlayerData->bubbleEmitTime && bubbles) {
        // Emitters take milliseconds: a dt of 0.25 becomes 250. The trail spans last frame's
        // position to the present one, which leaves no gaps at speed.
        bubbles->emitParticles(mLastFramePosition, position, Up, mVelocity, U32(S32(dt * 1000.0f)));
    }
    Point3F surface;
    if (!findWaterSurface(&surface)) {
        // Without a surface the wake point follows the avatar, so the next wake starts near it and
        // not at the place where the last one ended.
        mWakePoint = mLastFramePosition;
        return;
    }
    F32 speed = mVelocity.length();
    if (speed < mPlayerData->splashVelEpsilon) {
        speed = 0.0f;
    }
    // Emission time grows with speed: dt 0.25, speed 4 and splashFreqMod 500 give 500 ms. Below
    // splashVelEpsilon the speed was set to 0, so the time is 0 too.
    const U32 ms = U32(S32(dt * speed * mPlayerData->splashFreqMod));
    // Slots 0 and 1 hold the wake emitters; slot 2 is the bubble emitter used above.
    for (U32 i = 0; i < 2; ++i) {
        if (ParticleEmitter* wake = mSplashEmitter[i]) {
            wake->emitParticles(mWakePoint, surface, Up, mVelocity, ms);
        }
    }
    mWakePoint = surface;
}
