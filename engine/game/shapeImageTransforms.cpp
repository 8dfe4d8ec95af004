// ShapeBase: where mount points, mounted images and their nodes, muzzles and retraction
// points sit in the world, plain and as drawn, the muzzle's aim corrected toward what the
// eye looks at, and the repair point AI aims at.
#include "game/shapeBase.h"

#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

// The mount node's current transform with its translation scaled by the object's scale,
// and (render twin) its three axes too; false when the shape has no such mount node.
bool ShapeBase::scaledMountNodeTransform(U32 mountPoint, bool scaleAxes, Matrix44F& out) const {
    if (mountPoint >= ShapeBaseData::MountPointCount || !mShapeData || !mShapeInstance) {
        return false;
    }
    const S32 node = mShapeData->mountPointNode[mountPoint];
    if (node < 0 || U32(node) >= mShapeInstance->nodeTransforms.size()) {
        return false;
    }
    out = mShapeInstance->nodeTransforms[U32(node)];
    const Point3F& scale = getScale();
    const F32 factors[3] = {scale.x, scale.y, scale.z};
    for (U32 row = 0; row < 3; ++row) {
        out(row, 3) *= factors[row];
        for (U32 column = 0; scaleAxes && column < 3; ++column) {
            out(row, column) *= factors[column];
        }
    }
    return true;
}

void ShapeBase::getMountTransform(U32 mountPoint, Matrix44F* out) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, false, node)) {
        *out = getTransform();
        return;
    }
    MathBackend::matrixMultiply(getTransform(), node, *out);
}

void ShapeBase::getRenderMountTransform(U32 mountPoint, Matrix44F* transform) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, true, node)) {
        *transform = getRenderTransform();
        return;
    }
    MathBackend::matrixMultiply(getRenderTransform(), node, *transform);
}

Point3F ShapeBase::getAIRepairPoint() {
    Point3F point(0.0f, 0.0f, 0.0f);
    if (mShapeData && mShapeData->mountPointNode[AIRepairMountNode] >= 0) {
        Matrix44F mount;
        getMountTransform(AIRepairMountNode, &mount);
        mount.getColumn(3, point);
    }
    return point;
}

// ---- Images ------------------------------------------------------------------------------

namespace {

// The mount point an image names; past the mount points when it names none.
U32 mountPointOf(const ShapeBaseImageData& image) {
    return image.mountPoint >= 0 ? U32(image.mountPoint) : ShapeBaseData::MountPointCount;
}

} // namespace

// At the eye in first person for images with an eye offset; otherwise on the mount point,
// moved by the image's mount transform.
void ShapeBase::imageTransform(U32 slot, bool render, Matrix44F* out) {
    const ShapeBaseImageData* image = slot < MaxMountedImages ? getMountedImage(slot) : nullptr;
    if (!image) {
        *out = render ? getRenderTransform() : getTransform();
        return;
    }
    Matrix44F base;
    if (image->useEyeOffset && isFirstPersonView()) {
        render ? getRenderEyeTransform(&base) : getEyeTransform(&base);
        MathBackend::matrixMultiply(base, image->eyeOffset, *out);
        return;
    }
    const U32 mountPoint = mountPointOf(*image);
    render ? getRenderMountTransform(mountPoint, &base) : getMountTransform(mountPoint, &base);
    MathBackend::matrixMultiply(base, image->mountTransform, *out);
}

// A node of the image shape at its current transform; node -1 (or one the image's shape
// lacks) is the image itself.
void ShapeBase::imageNodeTransform(U32 slot, S32 node, bool render, Matrix44F* out) {
    if (slot >= MaxMountedImages || !getMountedImage(slot)) {
        *out = render ? getRenderTransform() : getTransform();
        return;
    }
    const TSShapeInstance* instance = mMountedImages[slot].shapeInstance;
    Matrix44F image;
    imageTransform(slot, render, &image);
    if (!instance || node < 0 || U32(node) >= instance->nodeTransforms.size()) {
        *out = image;
        return;
    }
    MathBackend::matrixMultiply(image, instance->nodeTransforms[U32(node)], *out);
}

void ShapeBase::getImageTransform(U32 slot, Matrix44F* transform) {
    imageTransform(slot, false, transform);
}

void ShapeBase::getImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    imageNodeTransform(slot, node, false, transform);
}

void ShapeBase::getImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform) {
    imageNodeTransform(slot, findImageNode(slot, nodeName), false, transform);
}

void ShapeBase::getRenderImageTransform(U32 slot, Matrix44F* transform) {
    imageTransform(slot, true, transform);
}

void ShapeBase::getRenderImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    imageNodeTransform(slot, node, true, transform);
}

void ShapeBase::getRenderImageTransform(U32 slot, StringTableEntry nodeName,
                                        Matrix44F* transform) {
    imageNodeTransform(slot, findImageNode(slot, nodeName), true, transform);
}

S32 ShapeBase::findImageNode(U32 slot, const char* nodeName) const {
    if (slot >= MaxMountedImages || !nodeName || !nodeName[0]) {
        return -1;
    }
    return getNodeIndex(slot, internString(nodeName));
}

void ShapeBase::getImageNodeTransform(U32 slot, S32 node, Matrix44F* transform) {
    getImageTransform(slot, node, transform);
}

// ---- Muzzle and retraction ----------------------------------------------------------------

namespace {

S32 muzzleNodeOf(const ShapeBaseImageData* image) {
    return image ? image->muzzleNode : -1;
}

// The retraction point, or the muzzle when the image has none.
S32 retractionNodeOf(const ShapeBaseImageData* image) {
    return image && image->retractNode >= 0 ? image->retractNode : muzzleNodeOf(image);
}

} // namespace

void ShapeBase::getMuzzleTransform(U32 slot, Matrix44F* transform) {
    imageNodeTransform(slot, muzzleNodeOf(getMountedImage(slot)), false, transform);
}

void ShapeBase::getRenderMuzzleTransform(U32 slot, Matrix44F* transform) {
    imageNodeTransform(slot, muzzleNodeOf(getMountedImage(slot)), true, transform);
}

void ShapeBase::getRetractionTransform(U32 slot, Matrix44F* transform) {
    imageNodeTransform(slot, retractionNodeOf(getMountedImage(slot)), false, transform);
}

void ShapeBase::getRenderRetractionTransform(U32 slot, Matrix44F* transform) {
    imageNodeTransform(slot, retractionNodeOf(getMountedImage(slot)), true, transform);
}

void ShapeBase::getMuzzlePoint(U32 slot, Point3F* point) {
    Matrix44F muzzle;
    getMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(3, *point);
}

void ShapeBase::getRenderMuzzlePoint(U32 slot, Point3F* point) {
    Matrix44F muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(3, *point);
}

// ---- Aim ----------------------------------------------------------------------------------

namespace {

constexpr F32 AimRange = 500.0f;
// A target nearer than this is moved out to it, so a muzzle beside the eye still converges.
constexpr F32 MinAimDistance = 6.0f;
constexpr F32 AimTooCloseSquared = 0.04f;

} // namespace

// Only a member looking through the eye, not a bot, aims at what the eye sees.
bool ShapeBase::correctsAim(U32 slot) const {
    const ShapeBaseImageData* image = getMountedImage(slot);
    const GameConnection* connection = mControllingClient;
    return image && image->correctMuzzleVector && connection && connection->cameraPos() == 0.0f &&
           !connection->isAIControlled();
}

void ShapeBase::muzzleVector(U32 slot, bool render, Point3F* vector) {
    Matrix44F muzzle;
    render ? getRenderMuzzleTransform(slot, &muzzle) : getMuzzleTransform(slot, &muzzle);
    if (slot < MaxMountedImages && correctsAim(slot) && getCorrectedAim(muzzle, vector)) {
        return;
    }
    muzzle.getColumn(1, *vector);
}

void ShapeBase::getMuzzleVector(U32 slot, Point3F* vector) {
    muzzleVector(slot, false, vector);
}

void ShapeBase::getRenderMuzzleVector(U32 slot, Point3F* vector) {
    muzzleVector(slot, true, vector);
}

bool ShapeBase::getCorrectedAim(const Matrix44F& muzzle, Point3F* vector) {
    Matrix44F eye;
    getEyeTransform(&eye);
    Point3F start;
    Point3F forward;
    eye.getColumn(3, start);
    eye.getColumn(1, forward);
    Point3F target = start + forward * AimRange;
    suspendCollision();
    RayHitInfo hit;
    hit.clearForCast();
    Container* container = getContainer();
    if (container && container->rayCast(start, target, 0xFFFFFFFFu, &hit)) {
        target = hit.point;
    }
    resumeCollision();
    const Point3F along = target - start;
    const F32 distanceSquared = along.lengthSquared();
    if (distanceSquared < MinAimDistance * MinAimDistance && distanceSquared > AimTooCloseSquared) {
        target = start + along * (MinAimDistance / std::sqrt(distanceSquared));
    }
    Point3F muzzlePoint;
    muzzle.getColumn(3, muzzlePoint);
    Point3F aim = target - muzzlePoint;
    if (aim.lengthSquared() <= AimTooCloseSquared) {
        return false;
    }
    aim.normalize();
    *vector = aim;
    return true;
}
