// Player: the root motion of a death action and the tilt of its render transform to the
// ground below, smoothed from tick to tick.
#include "game/player.h"

#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {
// Computes how far a death animation has carried the avatar, and a transform that leans it onto
// the ground. updateGroundAlignment turns thread progress into a displacement, while
// groundAlignTransform moves a stored normal and offset toward what its rays find. Both use
// mRootMotion, which updateGroundAlignment resets when no death action is running on a thread.
const U32 GroundMask = StaticObjectType | TerrainObjectType | InteriorObjectType |
                       StaticShapeObjectType;
const F32 TickRate = 0.032f;
// A whole tick moves a normal component by at most 0.032 * 0.25 = 0.008, and the offset by at most
// 0.032 * 0.15 = 0.0048.
const F32 NormalRate = 0.25f;
const F32 OffsetRate = 0.15f;
// Beyond this height above the ground, no tilt.
const F32 MaxGroundHeight = 2.2f;
// Above this normal z the ground counts as level, and three more rays refine it.
const F32 LevelNormalZ = 0.995f;
const F32 Lift = 0.1f;

// Stops exactly at target instead of stepping past it: from 0.995 toward 1 with step 0.008 the
// result is 1.
F32 playerGroundAlignApproach(F32 value, F32 target, F32 step) {
    if (value < target) {
        return value + step < target ? value + step : target;
    }
    return value - step > target ? value - step : target;
}

bool castDown(Container& container, const Point3F& from, const Point3F& to, RayHitInfo* hit) {
    hit->clearForCast();
    return container.rayCast(from, to, GroundMask, hit);
}

// The normal of the plane through the ground under three corners of the avatar's square;
// false when a ray misses.
bool threePointNormal(Container& container, const Point3F& position, F32 halfWidth,
                      Point3F* normal) {
    const Point3F corners[3] = {{position.x - halfWidth, position.y - halfWidth, 0.0f},
                                {position.x + halfWidth, position.y - halfWidth, 0.0f},
                                {position.x - halfWidth, position.y + halfWidth, 0.0f}};
    Point3F hits[3];
    for (U32 i = 0; i < 3; ++i) {
        RayHitInfo hit;
        const Point3F& c = corners[i];
        if (!castDown(container, Point3F(c.x, c.y, position.z + 1.0f),
                      Point3F(c.x, c.y, position.z - 4.0f), &hit)) {
            return false;
        }
        hits[i] = hit.point;
    }
    // The corner order makes the product point up: on flat ground with half width w the edges are
    // (2w, 0, 0) and (-2w, 2w, 0), and their cross product is (0, 0, 4w * w).
    mCrossProduct(hits[1] - hits[0], hits[2] - hits[1], *normal);
    normal->normalize();
    return true;
}

bool nearlyZero(const Point3F& v) {
    return v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f;
}
} // namespace

bool Player::rootMotionActive() const {
    return isDeathAction() && mActionAnimation.thread != nullptr;
}

void Player::updateGroundAlignment() {
    if (!rootMotionActive() || !mShapeInstance) {
        mRootMotion = RootMotion();
        return;
    }
    TSAnimThread* thread = mActionAnimation.thread;
    const F32 position = mShapeInstance->threadPosition(thread);
    Matrix44F ground;
    // Covers only the motion since the previous call, so lastPosition may be advanced only after
    // it has been used here.
    mShapeInstance->groundTransformOf(thread, mRootMotion.lastPosition, position, ground);
    ground.getColumn(3, mRootMotion.displacement);
    mRootMotion.lastPosition = position;
}

bool Player::groundAlignTransform(F32 blend, const Point3F& position, F32 yaw, F32 halfWidth,
                                  Matrix44F* out) {
    Container* container = getContainer();
    RayHitInfo hit;
    if (!container || !castDown(*container, position + Point3F(0.0f, 0.0f, Lift),
                                position - Point3F(0.0f, 0.0f, 4.0f), &hit)) {
        return false;
    }
    const F32 height = position.z - hit.point.z;
    Point3F target = hit.normal;
    // A blend of zero or more previews part of a tick, 0.5 giving a rate of 0.016, and stores
    // nothing. A negative blend is the full tick whose result is kept at the end.
    const F32 rate = blend >= 0.0f ? blend * TickRate : TickRate;
    bool threePoint = false;
    if (hit.normal.z > LevelNormalZ) {
        Point3F refined;
        threePoint = threePointNormal(*container, position, halfWidth, &refined);
        target = threePoint ? refined : target;
    }

    Point3F normal = mRootMotion.normal;
    for (U32 axis = 0; axis < 3; ++axis) {
        normal[axis] = playerGroundAlignApproach(normal[axis], target[axis], rate * NormalRate);
    }
    // Has to come before the normalize and the division by target.z below, which need a nonzero
    // normal and a positive z. A false return leaves out and mRootMotion unchanged.
    if (std::fabs(height) >= MaxGroundHeight || nearlyZero(normal) || target.z <= 0.01f) {
        return false;
    }

    Point3F up = normal;
    up.normalize();
    Matrix44F turn;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, yaw), turn);
    Point3F forward;
    turn.getColumn(1, forward);
    Point3F side;
    mCrossProduct(forward, up, side);
    side.normalize();
    Point3F ahead;
    mCrossProduct(up, side, ahead);
    // This is halfWidth times the tangent of the slope: a target of (0.6, 0, 0.8) with halfWidth
    // 0.5 gives 0.375, or 0.1875 when three rays set the target.
    F32 sink = halfWidth * std::sqrt(target.x * target.x + target.y * target.y) / target.z;
    sink = threePoint ? sink * 0.5f : sink;
    const F32 offset = playerGroundAlignApproach(mRootMotion.offset, sink, rate * OffsetRate);

    out->initIdentityOrZero(true);
    out->setColumn(0, side);
    out->setColumn(1, ahead);
    out->setColumn(2, up);
    out->setColumn(3, Point3F(position.x, position.y, position.z + Lift - offset));
    if (blend < 0.0f) {
        mRootMotion.normal = normal;
        mRootMotion.offset = offset;
    }
    return true;
}
