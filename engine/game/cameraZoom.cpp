// The zoom's process-wide state and its per-frame step.
#include "game/cameraZoom.h"

#include "game/gameConnection.h"
#include "game/gameVariables.h"

namespace {

// Keeps one field of view for the whole process and moves it at a steady rate towards a target.
// Setters change only the stored values; update, run once a frame, takes the step, offers the
// result to the control camera and publishes it in GameVariables.
constexpr F32 StartFov = 90.0f;
constexpr S32 StartSpeedMs = 500;

F32 clampFov(F32 degrees) {
    return degrees < CameraZoom::MinFov ? CameraZoom::MinFov
                                        : (degrees > CameraZoom::MaxFov ? CameraZoom::MaxFov
                                                                        : degrees);
}

} // namespace

F32 CameraZoom::smDefaultFov = StartFov;
F32 CameraZoom::smCurrentFov = StartFov;
F32 CameraZoom::smTargetFov = StartFov;
S32 CameraZoom::smSpeedMs = StartSpeedMs;
F32 CameraZoom::smLastZoomTimeMs = 0.0f;

void CameraZoom::setDefaultFov(F32 degrees) {
    smDefaultFov = clampFov(degrees);
    // Equal values mean no zoom is running. Only the target changes, so the view glides to the new
    // default in later updates.
    if (smCurrentFov == smTargetFov) {
        smTargetFov = smDefaultFov;
    }
}

void CameraZoom::setSpeedMs(S32 ms) {
    smSpeedMs = ms < 0 ? 0 : (ms > MaxSpeedMs ? MaxSpeedMs : ms);
}

void CameraZoom::setTargetFov(F32 degrees) {
    smTargetFov = clampFov(degrees);
}

// Takes the value as given, without the clamp the other setters apply.
void CameraZoom::jumpTo(F32 degrees) {
    smCurrentFov = degrees;
    smTargetFov = degrees;
}

void CameraZoom::reset() {
    smDefaultFov = smCurrentFov = smTargetFov = StartFov;
    smSpeedMs = StartSpeedMs;
    smLastZoomTimeMs = 0.0f;
}

// A camera that refuses the value gives its own, which the zoom then holds.
void CameraZoom::update(F32 nowMs) {
    if (smCurrentFov != smTargetFov) {
        const F32 elapsedMs = nowMs - smLastZoomTimeMs;
        // Zero speed would divide by zero below, and a clock that has not advanced gives no step;
        // both go straight to the target.
        if (smSpeedMs == 0 || elapsedMs <= 0.0f) {
            smCurrentFov = smTargetFov;
        } else {
            // At speed 500, a 20 ms frame moves 20 / 500 * 90 = 3.6 degrees.
            const F32 step = elapsedMs / F32(smSpeedMs) * SpeedDegrees;
            const F32 delta = smTargetFov - smCurrentFov;
            // A step that would reach or pass the target lands exactly on it, so the inequality
            // test above ends the zoom.
            smCurrentFov = step >= (delta < 0 ? -delta : delta)
                               ? smTargetFov
                               : smCurrentFov + (delta < 0 ? -step : step);
        }
    }
    if (GameConnection* connection = GameConnection::getConnectionToServer()) {
        if (!connection->isValidControlCameraFov(smCurrentFov)) {
            F32 fov = 0.0f;
            if (connection->setControlCameraFov(smCurrentFov) &&
                connection->getControlCameraFov(&fov)) {
                // Setting the target too ends the zoom at the camera's own value.
                smCurrentFov = smTargetFov = GameVariables::cameraFov = fov;
            }
            smLastZoomTimeMs = nowMs;
            return;
        }
        connection->setControlCameraFov(smCurrentFov);
    }
    GameVariables::cameraFov = smCurrentFov;
    // Stamped on idle frames too, so a new zoom's first step covers one frame and not the time
    // spent idle.
    smLastZoomTimeMs = nowMs;
}
