// ShapeBase: the controlling client, the eye and camera transforms and the field of view.
#include "game/shapeBase.h"

#include <algorithm>

void ShapeBase::setControllingClient(GameConnection* connection) {
    mControllingClient = connection;
    markDirty(CloakMask);
}

void ShapeBase::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                     Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    *offset = Point3F(0.0f, 0.0f, 0.0f);
    rotation->initIdentityOrZero(true);
}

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


void ShapeBase::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    *transform = getRenderTransform();
}
void ShapeBase::getEyeTransform(Matrix44F* transform) {
    *transform = getTransform();
}
void ShapeBase::getRenderEyeTransform(Matrix44F* transform) {
    *transform = getRenderTransform();
}
