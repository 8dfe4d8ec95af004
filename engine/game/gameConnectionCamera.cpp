// GameConnection: the client's view (view object, first/third-person blend, the delayed
// chase camera, field of view) and the blackout fade.
#include "game/gameConnection.h"

#include "console/simEvent.h"
#include "game/cameraZoom.h"
#include "game/gameVariables.h"
#include "game/shapeBaseData.h"

#include <memory>

namespace {

constexpr F32 MinFov = 1.0f;
constexpr F32 MaxFov = 179.0f;

// The delayed camera: views written at the write index, shown from the read index, so the
// shown view lags by up to size - 1 updates.
struct ChaseRing {
    S32 size = 0;
    S32 writeIndex = 0;
    S32 readIndex = 0;
    std::unique_ptr<Matrix44F[]> views;
};

ChaseRing gChase;

// The camera's field of view belongs to the topmost object the view object is mounted on.
ShapeBase* topmostMount(ShapeBase* object) {
    while (ShapeBase* mount = object->getObjectMount()) {
        object = mount;
    }
    return object;
}

bool dataFlag(ShapeBase* object, bool ShapeBaseData::*flag) {
    return object->shapeData() && object->shapeData()->*flag;
}

} // namespace

ShapeBase* GameConnection::viewObject() const {
    ShapeBase* control = getControlObject();
    ShapeBase* camera = getCameraObject();
    if (!control || (camera && !smFirstPerson)) {
        return camera;
    }
    return control;
}

void GameConnection::setCameraObject(ShapeBase* object) {
    mCameraObject = object;
    if (object && isConnectionToServer()) {
        CameraZoom::jumpTo(object->getDefaultCameraFov());
    }
}

bool GameConnection::getControlCameraTransform(F32 dt, Matrix44F* transform) {
    ShapeBase* view = viewObject();
    if (!view) {
        return false;
    }
    // A mount that uses its eye point for the camera becomes the view.
    for (ShapeBase* mount = view->getObjectMount(); mount; mount = mount->getObjectMount()) {
        if (mount->usesEyePoint()) {
            view = mount;
        }
    }
    const bool firstPerson = smFirstPerson != 0 || dataFlag(view, &ShapeBaseData::firstPersonOnly);
    if (dt != 0.0f) {
        const F32 step = dt * mCameraSpeed;
        mCameraPos = firstPerson ? (mCameraPos - step < 0.0f ? 0.0f : mCameraPos - step)
                                 : (mCameraPos + step > 1.0f ? 1.0f : mCameraPos + step);
    }
    F32 distance = mCameraPos * GameVariables::cameraDist;
    if (gChase.size == 0 || firstPerson) {
        view->getCameraTransform(&distance, transform);
        return true;
    }
    view->getCameraTransform(&distance, &gChase.views[gChase.writeIndex]);
    *transform = gChase.views[gChase.readIndex];
    if (dt != 0.0f) {
        gChase.writeIndex = (gChase.writeIndex + 1) % gChase.size;
        if (gChase.writeIndex == gChase.readIndex) {
            gChase.readIndex = (gChase.readIndex + 1) % gChase.size;
        }
    }
    return true;
}

bool GameConnection::getControlCameraVelocity(Point3F* velocity) {
    ShapeBase* view = viewObject();
    if (!view) {
        return false;
    }
    *velocity = view->getVelocity();
    return true;
}

bool GameConnection::getControlCameraFov(F32* degrees) {
    ShapeBase* view = viewObject();
    if (!view) {
        return false;
    }
    *degrees = topmostMount(view)->getCameraFov();
    return true;
}

bool GameConnection::setControlCameraFov(F32 degrees) {
    ShapeBase* view = viewObject();
    if (!view) {
        return false;
    }
    ShapeBase* top = topmostMount(view);
    top->setCameraFov(degrees < MinFov ? MinFov : (degrees > MaxFov ? MaxFov : degrees));
    const F32 fov = top->getCameraFov();
    if (S32(fov) != S32(mLastFov)) {
        mFovDirty = true;
    }
    mLastFov = fov;
    return true;
}

bool GameConnection::isValidControlCameraFov(F32 degrees) {
    ShapeBase* view = viewObject();
    return view && topmostMount(view)->isValidCameraFov(degrees);
}

// A ring that cannot hold the size is refused, never half made.
bool GameConnection::setChaseCamSize(S32 size) {
    if (size == gChase.size || size < 0 || size > MaxChaseCamSize) {
        return false;
    }
    gChase.views.reset(size ? new Matrix44F[size] : nullptr);
    gChase.size = size;
    gChase.writeIndex = 0;
    gChase.readIndex = 0;
    return size != 0;
}

// ---- Blackout -----------------------------------------------------------------------------

void GameConnection::setBlackOut(bool toBlack, S32 ms) {
    mBlackoutToBlack = toBlack;
    mBlackoutStartMs = Sim::currentTime();
    mBlackoutDurationMs = ms;
}

F32 GameConnection::getBlackOut() const {
    const U32 now = Sim::currentTime();
    if (mBlackoutDurationMs > 0 && now - mBlackoutStartMs < U32(mBlackoutDurationMs)) {
        const F32 done = F32(now - mBlackoutStartMs) / F32(mBlackoutDurationMs);
        return mBlackoutToBlack ? done : 1.0f - done;
    }
    return mBlackoutToBlack ? 1.0f : 0.0f;
}
