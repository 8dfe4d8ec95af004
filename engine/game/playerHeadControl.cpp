// Player head controls: the head slots turned toward the looked-at object, the point-at
// target, and node modulation, which aims a shape node at a target through the shape
// instance's aim sets (the aimed nodes, and those whose target is in the pelvis frame).
#include "game/player.h"

#include "ts/tsShapeInstance.h"

namespace {
const U32 PlayerHeadControlHeadYawSlot = 0;
const U32 PlayerHeadControlHeadPitchSlot = 1;
// A disabled node's aim weight; it fades back to the animation as the weight rises to 0.
const F32 ReleaseWeight = -1.0f;

Point3F renderEyePosition(SceneObject* object) {
    Matrix44F eye = object->getRenderTransform();
    if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object)) {
        shape->getRenderEyeTransform(&eye);
    }
    Point3F position;
    eye.getColumn(3, position);
    return position;
}

Point3F flattened(const Point3F& v) {
    Point3F flat(v.x, v.y, 0.0f);
    flat.normalize();
    return flat;
}
} // namespace

void Player::updateHeadTurn() {
    if (!mHighFidelityVisible || viewState() != InView) {
        return;
    }
    BlendSlot& yaw = mBlendSlots[PlayerHeadControlHeadYawSlot];
    BlendSlot& pitch = mBlendSlots[PlayerHeadControlHeadPitchSlot];
    SceneObject* target = mLookAtObject.getObject();
    if (target) {
        Point3F toTarget = renderEyePosition(target) - renderEyePosition(this);
        const Point3F across = flattened(toTarget);
        Point3F facing;
        getTransform().getColumn(1, facing);
        facing = flattened(facing);
        const F32 c = mDot(facing, across);
        if (c >= 0.0f) {
            const bool left = across.x * facing.y - across.y * facing.x >= 0.0f;
            yaw.holdPosition = left ? 0.5f - (1.0f - c) * 0.5f : 0.5f + (1.0f - c) * 0.5f;
            toTarget.normalize();
            const F32 k = (1.0f - mDot(toTarget, across)) * 0.5f;
            pitch.holdPosition = toTarget.z >= 0.0f ? 0.5f + k : 0.5f - k;
        } else {
            // Behind the avatar: the look ends.
            target = nullptr;
            setLookAtObject(0);
        }
    }
    for (BlendSlot* slot : {&yaw, &pitch}) {
        if (!target) {
            slot->holdPosition = slot->defaultPosition;
        }
        slot->doAnim = true;
        if (slot->thread && mShapeInstance) {
            mShapeInstance->setThreadPlaying(slot->thread, true);
        }
    }
}

Point3F Player::pointAtTarget() {
    ShapeBase* object = mPointAtObject.getObject();
    if (!object) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    Point3F target;
    getRenderWorldTransform().transformPointTo(renderEyePosition(object), target);
    const Point3F& scale = getScale();
    return Point3F(target.x / scale.x, target.y / scale.y, target.z / scale.z);
}

void Player::modulateNode(S32 node, const Point3F& target, bool enable, bool localFrame) {
    if (!mShapeInstance || node < 0 || U32(node) >= mShapeInstance->nodeExtras.size()) {
        return;
    }
    const U32 index = U32(node);
    TSShape::NodeExtra& extra = mShapeInstance->nodeExtras[index];
    if (localFrame) {
        mShapeInstance->aimLocalNodes.set(index);
    } else {
        mShapeInstance->aimLocalNodes.clear(index);
    }
    if (enable) {
        // A node not yet aimed fades in from its animation, whatever a release left.
        if (!mShapeInstance->aimNodes.test(index)) {
            extra.weight = 0.0f;
            extra.full = false;
        }
        mShapeInstance->aimNodes.set(index);
        extra.targetPoint = target;
        extra.release = false;
    } else if (isGhost()) {
        extra.release = true;
        extra.weight = ReleaseWeight;
    }
}

bool Player::isNodeModulated(S32 node) const {
    return mShapeInstance && node >= 0 && mShapeInstance->aimNodes.test(U32(node));
}

bool Player::isNodeModulatedLocally(S32 node) const {
    return mShapeInstance && node >= 0 && mShapeInstance->aimLocalNodes.test(U32(node));
}

Point3F Player::nodeModulationTarget(S32 node) const {
    if (!mShapeInstance || node < 0 || U32(node) >= mShapeInstance->nodeExtras.size()) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    return mShapeInstance->nodeExtras[U32(node)].targetPoint;
}

void Player::setNodeModulationTarget(S32 node, const Point3F& target) {
    if (mShapeInstance && node >= 0 && U32(node) < mShapeInstance->nodeExtras.size()) {
        mShapeInstance->nodeExtras[U32(node)].targetPoint = target;
    }
}
