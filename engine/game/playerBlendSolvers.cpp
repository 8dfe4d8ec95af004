// Player: the solvers that aim the face-object and dance slots at the looked-at avatar: the
// face solver turns the head and upper body toward it once per network update, the dance
// solver follows its eye height and offset every frame.
#include "game/player.h"

#include "math/mScalar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr U32 FaceYawSlot = 28;
constexpr U32 FacePitchSlot = 27;
constexpr U32 FaceYawCompanion = 18;
constexpr U32 FacePitchCompanion = 19;
constexpr U32 DanceHeightSlot = 20;
constexpr U32 DanceOffsetSlot = 22;

Point3F renderEye(ShapeBase* object) {
    Matrix44F eye;
    object->getRenderEyeTransform(&eye);
    Point3F position;
    eye.getColumn(3, position);
    return position;
}

// The horizontal part of a direction, of unit length; zero when it has none.
Point3F horizontal(Point3F direction) {
    direction.z = 0.0f;
    const F32 length = direction.length();
    return length > 0.0f ? direction * (1.0f / length) : Point3F(0.0f, 0.0f, 0.0f);
}

} // namespace

// Both eyes and the avatar's horizontal forward axis, or false without a looked-at shape.
bool Player::lookAtEyes(Point3F* own, Point3F* other, Point3F* forward) {
    ShapeBase* target = dynamic_cast<ShapeBase*>(mLookAtObject.getObject());
    if (!target) {
        return false;
    }
    *own = renderEye(this);
    *other = renderEye(target);
    Point3F axis;
    getTransform().getColumn(1, axis);
    *forward = horizontal(axis);
    return true;
}

void Player::solveFaceObject() {
    Point3F own;
    Point3F other;
    Point3F forward;
    if (!lookAtEyes(&own, &other, &forward)) {
        return;
    }
    mFaceSolved = true;
    BlendSlot& yaw = mBlendSlots[FaceYawSlot];
    BlendSlot& yawCompanion = mBlendSlots[FaceYawCompanion];
    const Point3F toward = horizontal(other - own);
    const F32 angle = std::acos(std::clamp(mDot(forward, toward), -1.0f, 1.0f));
    const F32 cross = forward.x * toward.y - forward.y * toward.x;
    F32 sign = 0.0f;
    F32 step = 0.0f;
    if (angle > 0.0f && angle < Math::Pi) {
        if (std::fabs(cross) <= 0.01f) {
            yaw.stopFinding = true;
        } else {
            sign = cross > 0.0f ? -1.0f : 1.0f;
            step = sign * 0.25f * std::fabs(cross);
        }
        yaw.targetPosition = yaw.stopFinding ? yaw.position : yaw.position + step;
        yawCompanion.targetPosition = yaw.stopFinding ? yawCompanion.position : 2.0f * step + 0.5f;
    }
    BlendSlot& pitch = mBlendSlots[FacePitchSlot];
    BlendSlot& pitchCompanion = mBlendSlots[FacePitchCompanion];
    const F32 rise = std::fabs(own.z - other.z);
    if (rise < 0.1f) {
        pitch.stopFinding = true;
    }
    if (pitch.stopFinding) {
        pitch.targetPosition = pitch.position;
        pitchCompanion.targetPosition = pitchCompanion.position;
    } else if (own.z > other.z) {
        pitch.targetPosition = rise * sign * 0.7f + 0.5f;
        pitchCompanion.targetPosition = 0.5f - 2.0f * rise;
    } else {
        pitch.targetPosition = 0.5f;
        pitchCompanion.targetPosition = 2.0f * rise + 0.5f;
    }
}

// Slot 20's attack time keeps the dance phase; the blend offsets of 20 and 22 keep the eye
// height and offset of the previous frame.
void Player::solveDance(F32 nowMs) {
    Point3F own;
    Point3F other;
    Point3F forward;
    if (!lookAtEyes(&own, &other, &forward)) {
        return;
    }
    BlendSlot& height = mBlendSlots[DanceHeightSlot];
    BlendSlot& offset = mBlendSlots[DanceOffsetSlot];
    const F32 elapsed = mDanceUpdateMs < 0.0f ? 0.0f : (nowMs - mDanceUpdateMs) * 0.001f;
    mDanceUpdateMs = nowMs;
    height.attackTime = std::fmod(height.attackTime + 2.0f * elapsed, Math::TwoPi);
    const F32 rise = own.z - other.z;
    Point3F apart = other - own;
    apart.z = 0.0f;
    const F32 distance = apart.length();
    height.position += std::clamp((rise - height.blendOffset) * 3.5f, -0.03f, 0.03f);
    offset.position += std::clamp((distance - offset.blendOffset) * 2.5f, -0.03f, 0.03f);
    height.blendOffset = rise;
    offset.blendOffset = distance;
}
