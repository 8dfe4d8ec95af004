// Camera: construction, registration, modes, the tick and frame updates and the pull-back.
#include "game/camera.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "game/gameVariables.h"
#include "game/moveManager.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cmath>

// Moves a viewpoint either freely or around an orbit point, which may follow a linked object. tick
// applies a move to the angles and position; on a ghost it also stores the new state and the
// difference back to the old one, which blendTicks uses for frames between ticks. In the orbit
// modes both first place the camera at the orbit point and then let pullBack slide it backwards,
// short of obstacles. setPosition keeps mRotation and the transform in step, and linkOrbitObject
// does the same for the orbit object, its tick order and its delete watch.
IMPLEMENT_CO_DATABLOCK(CameraData);
IMPLEMENT_CO_NETOBJECT(Camera);

F32 Camera::smMovementSpeed = 40.0f;

namespace {

constexpr F32 TickSeconds = 0.032f;
// The ray reaches past the wanted distance because a slanted surface just beyond it can still
// shorten the pull-back through the margin.
constexpr F32 PullBackReach = 2.5f;
constexpr F32 PullBackMargin = 0.2f;
constexpr F32 FaceZoomRaise = 0.65f;
constexpr F32 StillSpeedSquared = 0.1f;
constexpr F32 EyeDrop = 0.1f;
constexpr F32 EyeWeight = 0.02f;

F32 clampPitch(F32 pitch) {
    return pitch < -Camera::MaxPitch ? -Camera::MaxPitch
                                     : (pitch > Camera::MaxPitch ? Camera::MaxPitch : pitch);
}

Point3F eyePosition(ShapeBase* shape) {
    Matrix44F eye;
    shape->getRenderEyeTransform(&eye);
    Point3F position;
    eye.getColumn(3, position);
    return position;
}

} // namespace

Camera::Camera() {
    clearNetFlags(Ghostable);
    addTypeMask(CameraObjectType);
    Matrix44F transform;
    transform.setColumn(3, Point3F(0.0f, 0.0f, 100.0f));
    SceneObject::setTransform(transform);
}

void Camera::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("Camera::movementSpeed", TypeF32, &smMovementSpeed);
}

bool Camera::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    const Point3F& scale = getScale();
    setObjBox(Box3F(-scale, scale));
    recomputeWorldBox();
    addToWorld();
    return true;
}

void Camera::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

void Camera::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    // Drops the link to the deleted object. The mode falls back to the last orbit point, so the
    // camera keeps circling the same place.
    if (mOrbitObject.getId() != 0 && object->getId() == mOrbitObject.getId()) {
        mOrbitObject = nullptr;
        if (mMode == OrbitObjectMode) {
            mMode = OrbitPointMode;
        }
    }
}

void Camera::onEditorEnable() {
    setNetFlags(Ghostable);
}

void Camera::onEditorDisable() {
    clearNetFlags(Ghostable);
}

// The rotation is yaw about z times pitch about x; the y column looks forward.
void Camera::setPosition(const Point3F& position, const Point3F& rotation) {
    Matrix44F yaw;
    Matrix44F pitch;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, rotation.z), yaw);
    MathBackend::eulerToMatrix(Point3F(rotation.x, 0.0f, 0.0f), pitch);
    yaw.postMultiply(pitch);
    yaw.setColumn(3, position);
    SceneObject::setTransform(yaw);
    // Kept beside the matrix because tick works from the angles; the y angle is stored but has no
    // part in the matrix.
    mRotation = rotation;
}

void Camera::setTransform(const Matrix44F& transform) {
    Point3F direction;
    Point3F position;
    transform.getColumn(1, direction);
    transform.getColumn(3, position);
    Point3F rotation;
    // The angles come from the forward column alone, so roll is lost. Looking along +x gives yaw
    // pi/2 and pitch 0; looking up gives a negative pitch.
    rotation.x = -std::atan2(direction.z, std::sqrt(direction.x * direction.x +
                                                    direction.y * direction.y));
    rotation.z = -std::atan2(-direction.x, direction.y);
    setPosition(position, rotation);
}

void Camera::linkOrbitObject(GameBase* object) {
    GameBase* old = mOrbitObject.getObject();
    if (old == object) {
        return;
    }
    if (old) {
        clearTickAfter();
        removeDeleteWatch(old);
    }
    mOrbitObject = object;
    if (object) {
        // The object ticks first, so the camera reads its position for the current tick.
        tickAfter(object);
        addDeleteWatch(object);
    }
}

void Camera::setOrbitMode(GameBase* object, const Point3F& position, const AngleAxis4F& rotation,
                          F32 minDistance, F32 maxDistance, F32 curDistance, bool locked) {
    mLocked = locked ? 1 : 0;
    linkOrbitObject(object);
    if (object) {
        mOrbitPoint = object->getWorldBox().center();
        mMode = OrbitObjectMode;
    } else {
        mOrbitPoint = position;
        mMode = OrbitPointMode;
    }
    // setPosition takes Euler angles, so the angle-axis rotation goes through a quaternion and a
    // matrix to reach them.
    Quat4F quat;
    quat.setFromAngleAxis(rotation);
    Matrix44F matrix;
    quat.toMatrix(matrix);
    Point3F angles;
    matrix.toEulerAngles(angles);
    setPosition(mOrbitPoint, angles);
    mMinOrbitDist = minDistance;
    mMaxOrbitDist = maxDistance;
    mCurOrbitDist = curDistance;
}

void Camera::setFlyMode() {
    mMode = FlyMode;
    linkOrbitObject(nullptr);
}

// Needs an orbit object that exists, since the second branch uses it directly; tick and blendTicks
// test for it before calling.
void Camera::updateOrbitPointFromObject() {
    GameBase* object = mOrbitObject.getObject();
    if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object)) {
        mOrbitPoint = eyePosition(shape);
    } else {
        mOrbitPoint = object->getWorldBox().center();
    }
}

void Camera::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (!move) {
        return;
    }
    if (isEditorActive() && mMode != FlyMode) {
        setFlyMode();
    }
    // Saved before anything moves; a ghost turns them into differences below.
    mRotationStep = mRotation;
    mPositionStep = getPosition();
    Point3F rotation = mRotation;
    rotation.x = clampPitch(rotation.x + move->pitch);
    rotation.z += move->yaw;

    Point3F position;
    if ((mMode == OrbitObjectMode || mMode == OrbitPointMode)) {
        if (mMode == OrbitObjectMode && mOrbitObject.getObject()) {
            updateOrbitPointFromObject();
        }
        // Starts from the orbit point again each tick; pulling back from the last pulled-back
        // position would move the camera further away every time.
        setPosition(mOrbitPoint, rotation);
        pullBack(GameVariables::cameraDist, mObjToWorld);
        position = getPosition();
    } else {
        const bool fast = move->trigger[0] || move->trigger[1];
        // At the default speed, 40 units a second over 0.032 seconds is 1.28 units a tick, or 2.56
        // with either trigger held.
        const F32 step = smMovementSpeed * (fast ? 2.0f : 1.0f) * TickSeconds;
        Point3F axisX, axisY, axisZ;
        getTransform().getColumn(0, axisX);
        getTransform().getColumn(1, axisY);
        getTransform().getColumn(2, axisZ);
        position = getPosition() +
                   (axisX * move->x + axisY * move->y + axisZ * move->z) * step;
        setPosition(position, rotation);
    }
    if (isGhost()) {
        mTickPosition = position;
        mTickRotation = mRotation;
        // The steps run from new to old: a move from 10 to 12 stores -2, so blendTicks gives 12 at
        // fraction 0, 11.5 at 0.25 and 10 at 1.
        mPositionStep = mPositionStep - mTickPosition;
        mRotationStep = mRotationStep - mTickRotation;
    }
    markDirty(MoveMask);
    // A controlled camera feels the liquids and zones it flies through, like an avatar.
    if (getControllingClient() && getContainer()) {
        updateWaterCoverage();
    }
}

void Camera::pullBack(F32 factor, Matrix44F& transform) {
    if (factor == 0.0f) {
        return;
    }
    const F32 distance = factor * (mMaxOrbitDist - mMinOrbitDist);
    Point3F direction;
    Point3F start;
    transform.getColumn(1, direction);
    transform.getColumn(3, start);
    GameBase* orbit = mOrbitObject.getObject();
    // The orbited object or the camera itself could otherwise stop the ray. Each suspension needs
    // its resume below, so no return may come between them.
    if (orbit) {
        orbit->suspendCollision();
    }
    suspendCollision();
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    RayHitInfo hit;
    hit.clearForCast();
    Point3F end = start - direction * distance;
    if (container.rayCast(start, start - direction * (PullBackReach * distance), PullBackMask,
                          &hit)) {
        const F32 d = direction.x * hit.normal.x + direction.y * hit.normal.y +
                      direction.z * hit.normal.z;
        // d is the cosine between the view direction and the surface normal. Surfaces nearly
        // parallel to the ray are ignored, which also keeps the division below from growing huge.
        if (d > 0.01f) {
            const Point3F toStart = start - hit.point;
            // Dividing the margin by d aims for 0.2 units of clearance measured straight out from
            // the surface: a hit 3 units back leaves 2.8 when the wall is square to the view and
            // 2.6 at d = 0.5.
            F32 reach = direction.x * toStart.x + direction.y * toStart.y +
                        direction.z * toStart.z - PullBackMargin / d;
            reach = reach > distance ? distance : (reach < 0.0f ? 0.0f : reach);
            end = start - direction * reach;
        }
    }
    transform.setColumn(3, end);
    resumeCollision();
    if (orbit) {
        orbit->resumeCollision();
    }
}

// Near an avatar standing still the orbit centre slides from the body towards the face as
// the zoom distance shrinks.
void Camera::faceZoomOrbitPoint(ShapeBase* avatar) {
    const Box3F& box = avatar->getWorldBox();
    mOrbitPoint = avatar->renderPosition();
    mOrbitPoint.z += FaceZoomRaise * (box.max.z - box.min.z);
    const F32 distMin = Con::getVariableFloat("gCameraDistMin", 0.5f);
    const F32 distFace = Con::getVariableFloat("gCameraDistStartFaceZoom", 1.0f);
    const F32 dist = GameVariables::cameraDist;
    if (!(dist < distFace)) {
        return;
    }
    // With the default limits a distance of 0.75 gives t 0.5 and eased 0.75, so the orbit point is
    // three quarters body and one quarter eye.
    const F32 t = Math::clampUnit((dist - distMin) / (distFace - distMin));
    const F32 eased = 1.0f - (1.0f - t) * (1.0f - t);
    Point3F eye = eyePosition(avatar);
    eye.z -= EyeDrop;
    const F32 e = (eye - mSmoothedEye).lengthSquared();
    // When it is more than 2 units off, the smoothed eye snaps to the real one instead of drifting
    // across.
    if (e > 4.0f) {
        mSmoothedEye = eye;
        mEyeTarget = eye;
    }
    // The target moves only once the eye is off by about 0.22 units at the closest zoom, rising to
    // 0.5 at the far end, so small head movements don't shake the view.
    if (e > (0.2f + 0.8f * eased) * 0.25f) {
        mEyeTarget = eye;
    }
    // Closes 2 percent of the remaining gap on each call.
    mSmoothedEye = mEyeTarget * EyeWeight + mSmoothedEye * (1.0f - EyeWeight);
    mOrbitPoint = mSmoothedEye * (1.0f - eased) + mOrbitPoint * eased;
}

void Camera::blendTicks(F32 fraction) {
    Parent::blendTicks(fraction);
    const Point3F rotation = mTickRotation + mRotationStep * fraction;
    if (mMode != OrbitObjectMode && mMode != OrbitPointMode) {
        setPosition(mTickPosition + mPositionStep * fraction, rotation);
        return;
    }
    GameBase* object = mOrbitObject.getObject();
    if (mMode == OrbitObjectMode && object) {
        ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
        if (shape && shape->isClassPlayer() &&
            shape->getVelocity().lengthSquared() < StillSpeedSquared) {
            faceZoomOrbitPoint(shape);
        } else {
            updateOrbitPointFromObject();
        }
    }
    setPosition(mOrbitPoint, rotation);
    pullBack(GameVariables::cameraDist, mObjToWorld);
}

// A null orbit object casts to null, so callers need just one test; the mode isn't checked.
ShapeBase* Camera::observedShape() const {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(mOrbitObject.getObject());
    return shape && shape->shapeData() && shape->shapeData()->observeThroughObject ? shape
                                                                                   : nullptr;
}

void Camera::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    if (ShapeBase* shape = observedShape()) {
        shape->getCameraTransform(zoomPosition, transform);
        return;
    }
    getEyeTransform(transform);
}

F32 Camera::getDamageFlash() const {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(mOrbitObject.getObject());
    // Only a server camera in object orbit borrows the shape's flash; observeThroughObject isn't
    // consulted here, unlike in the field-of-view methods.
    if (mMode == OrbitObjectMode && isServerObject() && shape) {
        return shape->getDamageFlash();
    }
    return Parent::getDamageFlash();
}

F32 Camera::getWhiteOut() const {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(mOrbitObject.getObject());
    if (mMode == OrbitObjectMode && isServerObject() && shape) {
        return shape->getWhiteOut();
    }
    return Parent::getWhiteOut();
}

F32 Camera::getCameraFov() {
    ShapeBase* shape = observedShape();
    return shape ? shape->getCameraFov() : Parent::getCameraFov();
}

F32 Camera::getDefaultCameraFov() {
    ShapeBase* shape = observedShape();
    return shape ? shape->getDefaultCameraFov() : Parent::getDefaultCameraFov();
}

void Camera::setCameraFov(F32 degrees) {
    if (ShapeBase* shape = observedShape()) {
        // Changes the observed shape's angle and leaves the camera's own alone, matching the
        // getters, which read the same shape.
        shape->setCameraFov(degrees);
        return;
    }
    Parent::setCameraFov(degrees);
}

bool Camera::isValidCameraFov(F32 degrees) {
    ShapeBase* shape = observedShape();
    return shape ? shape->isValidCameraFov(degrees) : Parent::isValidCameraFov(degrees);
}
