// ShapeBase: the controlling client and object, the eye and the third-person camera with
// its pull-back against the world, and the field of view.
#include "game/shapeBase.h"

#include "game/gameConnection.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace {

// What stops the camera's pull-back.
constexpr U32 CameraBlockMask = TerrainObjectType | InteriorObjectType | StaticShapeObjectType |
                                ItemObjectType | VehicleObjectType | StaticTSObjectType;
// The camera backs away by this part of the gap per call and comes in at once.
constexpr F32 CameraBackOffRate = 0.04f;
// How far in front of what it meets the camera stops: a tenth of the pull-back, less for
// long pull-backs, more where the pull-back grazes the surface.
constexpr F32 WallMarginScale = 0.1f;
constexpr F32 WallMarginFalloff = 0.00877193f;

} // namespace

void ShapeBase::setControllingClient(GameConnection* connection) {
    mControllingClient = connection;
    markDirty(CloakMask);
}

void ShapeBase::setControllingObject(ShapeBase* object) {
    if (object) {
        setProcessTick(false);
        tickAfter(object);
    } else {
        setProcessTick(true);
        clearTickAfter();
        // A rider that let go of its mount ticks after it again.
        ShapeBase* previous = mControllingObject;
        if (previous && previous->getObjectMount() == this) {
            previous->tickAfter(this);
        }
    }
    mControllingObject = object;
}

bool ShapeBase::isFirstPersonView() const {
    if (!isGhost()) {
        return true;
    }
    const GameConnection* connection = mControllingClient;
    return connection && connection->getControlObject() == this && connection->cameraPos() == 0.0f;
}

bool ShapeBase::usesEyePoint() const {
    return mShapeData && mShapeData->useEyePoint;
}

// ---- Eye ----------------------------------------------------------------------------------

namespace {

// The base turned and moved by the eye node's current transform; the base without one.
void eyeOn(const Matrix44F& base, const ShapeBaseData* data, const TSShapeInstance* instance,
           Matrix44F* out) {
    const S32 eye = data ? data->eyeNode : -1;
    if (!instance || eye < 0 || U32(eye) >= instance->nodeTransforms.size()) {
        *out = base;
        return;
    }
    MathBackend::matrixMultiply(base, instance->nodeTransforms[U32(eye)], *out);
}

} // namespace

void ShapeBase::getEyeTransform(Matrix44F* transform) {
    eyeOn(getTransform(), mShapeData, mShapeInstance, transform);
}

void ShapeBase::getRenderEyeTransform(Matrix44F* transform) {
    eyeOn(getRenderTransform(), mShapeData, mShapeInstance, transform);
}

// ---- Third-person camera ------------------------------------------------------------------

void ShapeBase::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                     Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    *offset = Point3F(0.0f, 0.0f, 0.0f);
    rotation->initIdentityOrZero(true);
}

// The camera node (with the look-at offset, scaled with the object) as drawn; the drawn
// position without a camera node.
Point3F ShapeBase::cameraStartPoint() const {
    const S32 node = mShapeData ? mShapeData->cameraNode : -1;
    if (!mShapeInstance || node < 0 || U32(node) >= mShapeInstance->nodeTransforms.size()) {
        Point3F position;
        getRenderTransform().getColumn(3, position);
        return position;
    }
    Point3F local;
    mShapeInstance->nodeTransforms[U32(node)].getColumn(3, local);
    local.addInPlace(mShapeData->cameraLookatOffset);
    const Point3F& scale = getScale();
    local.set(local.x * scale.x, local.y * scale.y, local.z * scale.z);
    Point3F world;
    getRenderTransform().transformPointTo(local, world);
    return world;
}

// The part of the pull-back the camera may use: short of the first blocker the ray from the
// start meets, the whole of it in the open; backing away slowly from the last call's.
F32 ShapeBase::freeCameraDistance(const Point3F& start, const Point3F& pull,
                                  const Point3F& offset) {
    const F32 pullSquared = mDot(pull, pull);
    const Point3F end = start + pull + offset;
    suspendCollisionWithMount();
    RayHitInfo hit;
    hit.clearForCast();
    Container* container = getContainer();
    F32 distance = 0.0f;
    if (container && container->rayCast(start, end, CameraBlockMask, &hit)) {
        const F32 margin = mDot(pull, hit.normal) * (-1.0f / pullSquared) *
                           (2.0f - pullSquared * WallMarginFalloff) * WallMarginScale;
        distance = std::max(hit.t - margin, 0.0f);
    } else {
        distance = (end - start - offset).length() / std::sqrt(pullSquared);
    }
    resumeCollisionWithMount();
    if (distance > mCameraDistance) {
        distance = mCameraDistance * (1.0f - CameraBackOffRate) + distance * CameraBackOffRate;
    }
    mCameraDistance = distance;
    return distance;
}

// Zoom 0 is the eye itself; otherwise the eye's frame pulled back along its forward axis by
// the zoom's share of the distance limits, as far as the world allows.
void ShapeBase::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    if (!isGhost() && mShapeInstance) {
        mShapeInstance->updateDirtyTransforms(false);
    }
    Matrix44F eye;
    getRenderEyeTransform(&eye);
    const F32 zoom = zoomPosition ? *zoomPosition : 0.0f;
    if (zoom == 0.0f) {
        *transform = eye;
        return;
    }
    F32 minDistance = 0.0f;
    F32 maxDistance = 0.0f;
    Point3F offset;
    Matrix44F rotation;
    cameraDistanceLimits(&minDistance, &maxDistance, &offset, &rotation);
    MathBackend::matrixMultiply(eye, rotation, *transform);
    Point3F forward;
    eye.getColumn(1, forward);
    const Point3F pull = forward * (-(maxDistance - minDistance) * zoom);
    Point3F position;
    eye.getColumn(3, position);
    // Without a pull-back range the camera stays at the eye.
    if (mDot(pull, pull) == 0.0f) {
        mCameraDistance = 0.0f;
        transform->setColumn(3, position);
        return;
    }
    const Point3F start = cameraStartPoint();
    const F32 distance = freeCameraDistance(start, pull, offset);
    if (distance != 0.0f) {
        position = start + offset + pull * distance;
    }
    transform->setColumn(3, position);
}

// ---- Field of view ------------------------------------------------------------------------

F32 ShapeBase::getDefaultCameraFov() {
    return mShapeData ? mShapeData->cameraDefaultFov : 90.0f;
}

bool ShapeBase::isValidCameraFov(F32 degrees) {
    return !mShapeData ||
           (degrees >= mShapeData->cameraMinFov && degrees <= mShapeData->cameraMaxFov);
}

void ShapeBase::setCameraFov(F32 degrees) {
    mCameraFov =
        mShapeData ? std::min(std::max(degrees, mShapeData->cameraMinFov), mShapeData->cameraMaxFov)
                   : degrees;
}
