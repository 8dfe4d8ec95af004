// Player: placing the avatar in the world and on its mount, its render transform, its eye
// and muzzle, and the camera's distance limits.
#include "game/player.h"

#include "game/playerData.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {
// Callers supply the translation themselves, either by setting column 3 or by multiplying the turn
// onto a mount node.
Matrix44F yawMatrix(F32 yaw) {
    Matrix44F turn;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, yaw), turn);
    return turn;
}
} // namespace

// Only the yaw turns the body; the head keeps its own rotation.
void Player::setPosition(const Point3F& position, const Point3F& rotation) {
    Matrix44F transform = yawMatrix(rotation.z);
    // While mounted the position argument is ignored: the mount's node gives the place, and the
    // yaw is applied relative to that node.
    if (ShapeBase* mount = getObjectMount()) {
        Matrix44F node;
        mount->getMountTransform(U32(getMountNode()), &node);
        node.postMultiply(transform);
        transform = node;
    } else {
        transform.setColumn(3, position);
    }
    // The qualified call goes straight to the base implementation and bypasses overrides in
    // derived classes.
    SceneObject::setTransform(transform);
    mRotation.z = rotation.z;
}

void Player::setRenderPosition(const Point3F& position, const Point3F& rotation, F32 blend) {
    Matrix44F transform = yawMatrix(rotation.z);
    if (ShapeBase* mount = getObjectMount()) {
        Matrix44F node;
        // Uses the mount's render transform where setPosition uses its tick transform, so the
        // rider moves smoothly with the mount between ticks.
        mount->getRenderMountTransform(U32(getMountNode()), &node);
        node.postMultiply(transform);
        transform = node;
    } else {
        transform.setColumn(3, position);
        if (rootMotionActive()) {
            // Half the box width goes to the ground alignment: a boundingBox.x of 1.2 gives 0.6,
            // and without a datablock 0.5 is used.
            const F32 halfWidth = mPlayerData ? mPlayerData->boundingBox.x * 0.5f : 0.5f;
            Matrix44F tilted;
            // When no tilted transform is produced, the upright one built above stays in use.
            if (groundAlignTransform(blend, position, rotation.z, halfWidth, &tilted)) {
                transform = tilted;
            }
        } else {
            // Resets the ground normal to straight up and the offset to 0, so that an earlier tilt
            // does not linger once root motion stops.
            mRootMotion.normal.set(0.0f, 0.0f, 1.0f);
            mRootMotion.offset = 0.0f;
        }
    }
    applyRenderTransform(transform);
}

namespace {
// The base turned by the head (yaw, then pitch) at the eye node, scaled with the object;
// the base itself without an eye node.
Matrix44F eyeOn(const Matrix44F& base, const Point3F& head, const TSShapeInstance* instance,
                S32 eyeNode, const Point3F& scale) {
    // An eyeNode of -1 also covers a missing datablock. The size check keeps the index inside the
    // instance's nodes before it is used.
    if (!instance || eyeNode < 0 || U32(eyeNode) >= instance->nodeTransforms.size()) {
        return base;
    }
    Matrix44F pitch;
    MathBackend::eulerToMatrix(Point3F(head.x, 0.0f, 0.0f), pitch);
    Matrix44F turn = yawMatrix(head.z);
    // Multiplying yaw by pitch makes the head nod about its own turned axis. In the other order a
    // turned head would roll when it looks up or down.
    turn.postMultiply(pitch);
    Point3F eye;
    instance->nodeTransforms[U32(eyeNode)].getColumn(3, eye);
    // The node position is scaled axis by axis: an eye at height 2 on an object scaled by 1.5 sits
    // at 3.
    turn.setColumn(3, Point3F(eye.x * scale.x, eye.y * scale.y, eye.z * scale.z));
    Matrix44F result = base;
    result.postMultiply(turn);
    return result;
}
} // namespace

void Player::getEyeTransform(Matrix44F* transform) {
    *transform = eyeOn(getTransform(), mHeadRotation, mShapeInstance,
                       mPlayerData ? mPlayerData->eyeNode : -1, getScale());
}

void Player::getRenderEyeTransform(Matrix44F* transform) {
    *transform = eyeOn(getRenderTransform(), mHeadRotation, mShapeInstance,
                       mPlayerData ? mPlayerData->eyeNode : -1, getScale());
}

void Player::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                  Matrix44F* rotation) {
    ShapeBase* mount = getObjectMount();
    // Only an avatar that controls its mount takes the mount's camera limits. A passenger falls
    // through to its own datablock.
    if (mount && getControlObject() == mount) {
        mount->cameraDistanceLimits(minDistance, maxDistance, offset, rotation);
        return;
    }
    // The Y scale alone stretches the distances: a cameraMaxDist of 4 at scale 1.5 becomes 6.
    // Without a datablock both limits are 0.
    const F32 scale = getScale().y;
    *minDistance = mPlayerData ? mPlayerData->cameraMinDist * scale : 0.0f;
    *maxDistance = mPlayerData ? mPlayerData->cameraMaxDist * scale : 0.0f;
    *offset = Point3F(0.0f, 0.0f, 0.0f);
    rotation->initIdentityOrZero(true);
}

void Player::onUnmount(ShapeBase* mount, S32 node) {
    // Starts the first mapped move animation in place of whatever was playing on the mount.
    setActionThread(getMappedMoveAnimation(0), true, false, false, false, true, -1.0f, -1.0f);
    const Matrix44F& transform = getTransform();
    // Takes just the heading from the current transform, so a tilt inherited from the mount is
    // dropped. With elements (0,1) = 1 and (1,1) = 0 the result is a quarter turn, pi / 2.
    const F32 yaw = -std::atan2(-transform(0, 1), transform(1, 1));
    setPosition(getPosition(), Point3F(0.0f, 0.0f, yaw));
    Parent::onUnmount(mount, node);
}

void Player::getMuzzleTransform(U32 slot, Matrix44F* transform) {
    muzzleTransform(slot, false, transform);
}

void Player::getRenderMuzzleTransform(U32 slot, Matrix44F* transform) {
    muzzleTransform(slot, true, transform);
}

// Finds the muzzle in either tick or render space. A ray runs from the image's mount point to its
// retraction point, and a hit pulls the muzzle back to the obstacle so that it does not end up
// behind a wall.
void Player::muzzleTransform(U32 slot, bool render, Matrix44F* transform) {
    Matrix44F muzzle;
    Matrix44F mount;
    if (render) {
        getRenderRetractionTransform(slot, &muzzle);
        getRenderImageTransform(slot, &mount);
    } else {
        getRetractionTransform(slot, &muzzle);
        getImageTransform(slot, &mount);
    }
    // The avatar's own body never stops the ray.
    suspendCollision();
    RayHitInfo hit;
    hit.clearForCast();
    Container* container = getContainer();
    Point3F from;
    Point3F to;
    mount.getColumn(3, from);
    muzzle.getColumn(3, to);
    // The mask accepts objects of every type. A dead avatar skips the ray and takes the base class
    // result.
    if (!isDead() && container && container->rayCast(from, to, 0xFFFFFFFFu, &hit)) {
        muzzle.setColumn(3, hit.point);
    } else if (render) {
        // The qualified call is needed: Player's own override leads back to muzzleTransform and
        // would recurse without end.
        ShapeBase::getRenderMuzzleTransform(slot, &muzzle);
    } else {
        ShapeBase::getMuzzleTransform(slot, &muzzle);
    }
    // Restores the collision suspended above. It stands before the return below so that both ways
    // out pass through it.
    resumeCollision();
    // Without an action, or with one that is not a move, the muzzle keeps the orientation found
    // above. During a move animation it is aimed by body and head instead.
    if (mActionAnimation.action == NoAnimation ||
        moveIndexOfAction(mActionAnimation.action) == NoAnimation) {
        *transform = muzzle;
        return;
    }
    // Builds the aim from the avatar's rotation and the head's pitch, then puts the muzzle point
    // back, so only the direction changes.
    Matrix44F pitch;
    MathBackend::eulerToMatrix(Point3F(mHeadRotation.x, 0.0f, 0.0f), pitch);
    Point3F point;
    muzzle.getColumn(3, point);
    *transform = render ? getRenderTransform() : getTransform();
    transform->postMultiply(pitch);
    // Must come last, because the transform still holds the avatar's own position until here.
    transform->setColumn(3, point);
}
