// Player: placing a ghost at the position and yaw of a received move block, at once or
// spread over a few warp ticks that the tick code applies, so corrections do not jump.
#include "game/player.h"

#include "game/playerNetState.h"

#include <cmath>

using namespace PlayerNet;

namespace {

// The angle wrapped into [-pi, pi] by one turn.
F32 playerPackingWarpWrapHalfTurn(F32 angle) {
    if (angle > Pi) {
        return angle - TwoPi;
    }
    if (angle < -Pi) {
        return angle + TwoPi;
    }
    return angle;
}

} // namespace

S32 Player::warpTicksFor(F32 distance, F32 speedSum) {
    const F32 span = speedSum * 0.016f;
    const F32 ticks = span > 0.00001f ? distance / span : F32(smMaxWarpTicks);
    if (!(ticks > smMinWarpTicks)) {
        return 0;
    }
    // Rounded after the cap, so a huge count cannot overflow.
    const S32 rounded = S32(std::floor(std::fmin(ticks, F32(smMaxWarpTicks)) + 0.5f));
    return rounded < 1 ? 1 : rounded;
}

void Player::smoothToward(const Point3F& position, F32 yaw, F32 previousSpeed) {
    const Point3F offset = position - mDelta.position;
    const S32 ticks = warpTicksFor(offset.length(), mVelocity.length() + previousSpeed);
    if (ticks > 0) {
        const F32 share = 1.0f / F32(ticks);
        mDelta.warpTicks = ticks;
        mDelta.warpOffset = offset * share;
        mDelta.warpRotation = Point3F(-mDelta.rotation.x, -mDelta.rotation.y,
                                      playerPackingWarpWrapHalfTurn(yaw - mDelta.rotation.z)) *
                              share;
        return;
    }
    if (mLastBlend == 0.0f) {
        mDelta.positionVector = Point3F(0.0f, 0.0f, 0.0f);
        mDelta.rotationVector = Point3F(0.0f, 0.0f, 0.0f);
    } else {
        const Point3F current = mDelta.position + mDelta.positionVector * mLastBlend;
        mDelta.positionVector = (current - position) * (1.0f / mLastBlend);
        mDelta.rotationVector.z = playerPackingWarpWrapHalfTurn(mRotation.z - yaw) / mLastBlend;
    }
    mDelta.position = position;
    mDelta.rotation = Point3F(0.0f, 0.0f, yaw);
    setPosition(position, mDelta.rotation);
}

void Player::placeAt(const Point3F& position, F32 yaw) {
    mDelta.position = position;
    mDelta.rotation = Point3F(0.0f, 0.0f, yaw);
    mDelta.positionVector = Point3F(0.0f, 0.0f, 0.0f);
    mDelta.rotationVector = Point3F(0.0f, 0.0f, 0.0f);
    mDelta.warpTicks = 0;
    mLastBlend = 0.0f;
    setPosition(position, mDelta.rotation);
}
