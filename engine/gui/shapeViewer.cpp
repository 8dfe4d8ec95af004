// The shape viewer's camera state and movement, its bound variables and ShowTSCtrl.
#include "gui/shapeViewer.h"

#include "console/simSet.h"
#include "gui/showTSShape.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "game/gameFrame.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>

// Moves the viewer's camera and current shape once per rendered frame and gives the 3-D view its
// camera. ShowTSCtrl::render measures the time since its last call and hands it to
// advanceShapeViewer, which plays the shapes, updates the dialog, turns or moves the current shape
// and then steps the camera; queryCamera later copies the result for the view. Script supplies the
// input, through variables bound to gMoves, gMovementSpeed and the camera's angles or through the
// show functions. The camera is one shared static, so two ShowTSCtrl views would step the same
// one.
IMPLEMENT_CONOBJECT(ShowTSCtrl);

namespace {

ShapeViewerMoves gMoves;
F32 gMovementSpeed = 1.0f;

// Scale from milliseconds and speed to movement units.
constexpr F32 MoveScale = 0.025f;

// The limit must not be negative, or the two bounds would cross.
F32 clampStep(F32 step, F32 limit) {
    return std::min(std::max(step, -limit), limit);
}

// asin of a value that may have left -1 .. 1 through a large step.
F32 safeAsin(F32 value) {
    return std::asin(std::min(std::max(value, -1.0f), 1.0f));
}

void orbitStep(ShapeViewerCamera& camera, const ShapeViewerMoves& moves, F32 t) {
    camera.orbitDistance -= t * (moves.forward - moves.backward);
    camera.orbitDistance = std::max(camera.orbitDistance, camera.minOrbitDistance);
    // Sideways travel of t units becomes an angle of asin(t / distance), so the camera covers
    // similar ground at any distance until the step limit cuts in. With t = 0.4, distance 10 gives
    // about 0.04 radians; distance 1 gives 0.41, cut to maxAngleStep, 0.2.
    const F32 r = camera.orbitDistance > 0.001f ? 1.0f / camera.orbitDistance : 0.0f;
    camera.yaw += clampStep(safeAsin(t * r * (moves.left - moves.right)), camera.maxAngleStep);
    camera.pitch += clampStep(safeAsin(t * r * (moves.up - moves.down)), camera.maxAngleStep);
    camera.rebuildTransform();
    // Must follow rebuildTransform, since axis(1) has to be the new forward direction: the camera
    // is set back along it so that the target stays straight ahead.
    camera.position = camera.orbitTarget - camera.axis(1) * camera.orbitDistance;
}

} // namespace

void ShapeViewerCamera::rebuildTransform() {
    Matrix44F yawTurn;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, yaw), yawTurn);
    Matrix44F pitchTurn;
    MathBackend::eulerToMatrix(Point3F(pitch, 0.0f, 0.0f), pitchTurn);
    // Yaw comes first in the product, so pitch tilts about the already turned x axis and the
    // horizon stays level.
    yawTurn.postMultiply(pitchTurn);
    transform = yawTurn;
}

// Column 0 points right, 1 forward and 2 up. The answer is only as fresh as the last
// rebuildTransform.
Point3F ShapeViewerCamera::axis(U32 column) const {
    Point3F out;
    transform.getColumn(column, out);
    return out;
}

ShapeViewerCamera& shapeViewerCamera() {
    static ShapeViewerCamera camera;
    return camera;
}

void stepShapeViewerCamera(ShapeViewerCamera& camera, const ShapeViewerMoves& moves, F32 t) {
    if (camera.orbiting) {
        orbitStep(camera, moves, t);
        return;
    }
    // Free flight uses the axes of the last rebuildTransform; it does not rebuild them itself.
    camera.position = camera.position + camera.axis(0) * (t * (moves.right - moves.left)) +
                      camera.axis(1) * (t * (moves.forward - moves.backward)) +
                      camera.axis(2) * (t * (moves.up - moves.down));
}

void advanceShapeViewer(U32 elapsedMs) {
    if (SimSet* set = shapeViewerSet()) {
        for (SimObject* member : *set) {
            if (auto* shape = dynamic_cast<ShowTSShape*>(member)) {
                shape->advance(elapsedMs);
            }
        }
    }
    updateShapeViewerDialog();

    ShapeViewerCamera& camera = shapeViewerCamera();
    // A 20 ms frame at speed 1 gives t = 0.5, so a held forward key moves the camera half a unit.
    const F32 t = gMovementSpeed * F32(elapsedMs) * MoveScale;
    ShowTSShape* current = currentShowShape();
    if (current) {
        current->turn((camera.turnRight - camera.turnLeft) * t * 0.1f);
    }
    if (current && camera.keyboardMovesShape) {
        // The shape moves along the camera's horizontal axes; a free camera follows it.
        camera.rebuildTransform();
        Point3F across = camera.axis(0);
        Point3F ahead = camera.axis(1);
        // Dropping z keeps the shape level when the camera is pitched; normalizing afterwards
        // stops the pitch from slowing it.
        across.z = 0.0f;
        ahead.z = 0.0f;
        across.normalizeIfLong();
        ahead.normalizeIfLong();
        const Point3F step =
            (across * (gMoves.right - gMoves.left) + ahead * (gMoves.forward - gMoves.backward) +
             Point3F(0.0f, 0.0f, 1.0f) * (gMoves.up - gMoves.down)) *
            t;
        Point3F at;
        current->objectTransform().getColumn(3, at);
        current->place(at + step);
        if (!camera.orbiting) {
            // The camera takes the same step as the shape and so keeps its distance, apart from
            // any height that place takes from the terrain.
            camera.position = camera.position + step;
            return;
        }
    }
    if (camera.orbiting) {
        // Read after the shape has been placed, so the orbit centres on this frame's position and
        // not the last one's.
        if (ShowTSShape* target = shapeViewerScene().orbitTarget) {
            camera.orbitTarget = target->centrePoint();
        }
        // While the keys move the shape the orbit only follows it.
        stepShapeViewerCamera(
            camera, camera.keyboardMovesShape && current ? ShapeViewerMoves() : gMoves, t);
        return;
    }
    stepShapeViewerCamera(camera, gMoves, t);
}

void registerShapeViewerVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerShapeViewerVariables");
    // The bindings keep addresses, so the variables must live as long as the console: gMoves,
    // gMovementSpeed and the camera are all static.
    ShapeViewerCamera& camera = shapeViewerCamera();
    Con::bindNativeVariable("showForwardAction", TypeF32, &gMoves.forward);
    Con::bindNativeVariable("showBackwardAction", TypeF32, &gMoves.backward);
    Con::bindNativeVariable("showUpAction", TypeF32, &gMoves.up);
    Con::bindNativeVariable("showDownAction", TypeF32, &gMoves.down);
    Con::bindNativeVariable("showLeftAction", TypeF32, &gMoves.left);
    Con::bindNativeVariable("showRightAction", TypeF32, &gMoves.right);
    Con::bindNativeVariable("showMovementSpeed", TypeF32, &gMovementSpeed);
    Con::bindNativeVariable("showPitch", TypeF32, &camera.pitch);
    Con::bindNativeVariable("showYaw", TypeF32, &camera.yaw);
}

// ---- ShowTSCtrl ----------------------------------------------------------------------------

void ShowTSCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const U32 now = getAccumulatedTimeMs();
    // The first frame counts as 0 ms, because mLastFrameMs holds no earlier time yet and the
    // difference would be the whole clock. Later differences stay right when the unsigned counter
    // wraps.
    advanceShapeViewer(mFirstFrame ? 0 : now - mLastFrameMs);
    mFirstFrame = false;
    mLastFrameMs = now;
    glDisable(GL_DEPTH_TEST);
    Draw2D::solidRect(updateRect, ColorI(0, 0, 0, 255));
    Parent::render(offset, updateRect);
}

bool ShowTSCtrl::queryCamera(CameraQuery* query) {
    ShapeViewerCamera& camera = shapeViewerCamera();
    camera.rebuildTransform();
    query->object = nullptr;
    query->nearPlane = NearPlane;
    query->farPlane = FarPlane;
    query->fov = FieldOfView;
    query->cameraMatrix = camera.transform;
    // The transform holds rotation only, so the position is added to the copy here.
    query->cameraMatrix.setColumn(3, camera.position);
    return true;
}

void ShowTSCtrl::drawWorld(const RectI& updateRect) {
    renderWorld();
    Draw2D::setViewArea(updateRect);
}

// ---- Script functions ----------------------------------------------------------------------

ConsoleFunction(showSetCamera, void, 2, 2, "(mode)") {
    // Orbiting needs a shape to orbit; without one the camera flies free.
    ShapeViewerCamera& camera = shapeViewerCamera();
    // Only the first letter counts: "true" and "T" switch orbiting on, anything else, "1"
    // included, switches it off.
    const bool orbit = argv[1][0] == 't' || argv[1][0] == 'T';
    if (orbit && currentShowShape()) {
        orbitShowShape(currentShowShape());
    }
    camera.orbiting = orbit && camera.hasOrbitTarget;
}

ConsoleFunction(showSetKeyboard, void, 2, 2, "(mode)") {
    shapeViewerCamera().keyboardMovesShape = argv[1][0] == 't' || argv[1][0] == 'T';
}

ConsoleFunction(showTurnLeft, void, 2, 2, "(amount)") {
    // The amount stays in force until the next call; each frame turns the shape by the difference
    // of right and left.
    shapeViewerCamera().turnLeft = stringToFloat(argv[1]);
}

ConsoleFunction(showTurnRight, void, 2, 2, "(amount)") {
    shapeViewerCamera().turnRight = stringToFloat(argv[1]);
}

ConsoleFunction(showSetLightDirection, void, 1, 1, "()") {
    ShapeViewerCamera& camera = shapeViewerCamera();
    camera.rebuildTransform();
    // Points back from the view, so the light shines from where the camera stands now. It stays
    // there when the camera moves on, until the next call.
    camera.lightDirection = -camera.axis(1);
}
