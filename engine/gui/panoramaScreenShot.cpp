// The "panoramaScreenShot" script function: a row of screenshots of the game camera's view,
// each turned about the vertical axis by three quarters of the field of view from the last,
// centred on the current view, written as "%s-%d.png".
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "game/gameFrame.h"
#include "game/gameFunctions.h"
#include "gui/guiCanvas.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"
#include "sceneGraph/cameraQuery.h"
#include "sim/sceneObject.h"

namespace {

constexpr F32 TurnPerShotOfFov = 0.75f;
constexpr U32 MaxNameLength = 1024;

} // namespace

// The camera's object is turned for each shot and keeps the last turn, as the shots leave it.
ConsoleFunction(panoramaScreenShot, void, 3, 3, "(file, count)") {
    const S32 count = stringToInt(argv[2]);
    GuiCanvas* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    CameraQuery query;
    if (!canvas || !processCameraQuery(&query)) {
        return;
    }
    SceneObject* object = query.object;
    if (!object) {
        return;
    }
    const F32 step = query.fov * TurnPerShotOfFov;
    for (S32 i = 0; i < count; ++i) {
        Matrix44F turn;
        MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, F32(-count / 2 + i) * step), turn);
        Matrix44F turned;
        MathBackend::matrixMultiply(query.cameraMatrix, turn, turned);
        // The views draw from the render transform, so both turn.
        object->setTransform(turned);
        object->applyRenderTransform(turned);
        canvas->renderScreen(false);
        char name[MaxNameLength];
        formatBuffer(name, sizeof(name), "%s-%d.png", argv[1], i);
        if (!writeScreenshot(name, "PNG", false, true)) {
            return;
        }
    }
}
