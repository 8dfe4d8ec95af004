// The self view's camera, its shortened drawing and its script methods.
#include "gui/gameTSViewCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "dgl/draw2D.h"
#include "game/advancedCamera.h"
#include "game/cameraZoom.h"
#include "game/gameConnection.h"
#include "game/gameFrame.h"
#include "game/player.h"
#include "lighting/lightingPreferences.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"

#include <cmath>

// Renders the own avatar as in a looking-glass, in a single pass through renderGamePass. Each
// frame queryCamera replaces the matrix from the control object with that of an AdvancedCamera
// tied to the player, and drawWorld shortens the view distances around renderWorld. The reflection
// switch, the scene graph's distances and the shadow detail are shared with other drawing, so each
// is changed just for the draw and then put back.
IMPLEMENT_CONOBJECT(GameTSViewCtrl);

const Point3F GameTSViewCtrl::ThirdPersonOffset(0.0f, 1.6f, 1.3f);
const Point3F GameTSViewCtrl::LookAtOffset(0.0f, 0.0f, 0.9f);

namespace {

// "$Settings::selfviewmodifier".
F32 gSelfViewModifier = 10.0f;

// The camera's step each frame, seconds.
constexpr F32 CameraStepSeconds = 1.0f;

} // namespace

GameTSViewCtrl::GameTSViewCtrl() : mCamera(std::make_unique<AdvancedCamera>()) {
    mCamera->setThirdPersonOffset(ThirdPersonOffset);
    mCamera->setLookAtOffset(LookAtOffset);
    // The bound variable is one value at file scope, so it outlives the control and every self
    // view uses the same divisor.
    Con::bindNativeVariable("Settings::selfviewmodifier", TypeF32, &gSelfViewModifier);
}

GameTSViewCtrl::~GameTSViewCtrl() = default;

F32 GameTSViewCtrl::distanceDivisor() {
    // With the initial 10 a visible distance of 500 becomes 50. Zero, negative, infinite and NaN
    // settings give 1, which leaves the distances unchanged and keeps the division valid.
    return std::isfinite(gSelfViewModifier) && gSelfViewModifier > 0.0f ? gSelfViewModifier : 1.0f;
}

void GameTSViewCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // The water in this view uses no reflection picture.
    const bool water = findReflectingWater() != nullptr;
    // The switch is touched only if a reflecting block was found, so reflections that were already
    // off are not turned on afterwards.
    if (water) {
        WaterBlock::smDynamicReflections = false;
    }
    renderGamePass(offset, updateRect);
    if (water) {
        WaterBlock::smDynamicReflections = true;
    }
}

bool GameTSViewCtrl::queryCamera(CameraQuery* query) {
    CameraZoom::update(F32(getAccumulatedTimeMs()));
    const bool ok = processCameraQuery(query);
    GameConnection* connection = GameConnection::getConnectionToServer();
    Player* player = connection ? connection->getPlayerObject() : nullptr;
    // Without a player the camera from processCameraQuery stands, unmirrored.
    if (player) {
        mCamera->setPlayerObject(player);
        mCamera->setTargetObject(player);
        mCamera->advanceFrame(CameraStepSeconds);
        // The camera's x axis negated: the picture as in a looking-glass.
        Matrix44F mirror;
        mirror(0, 0) = -1.0f;
        // Only the matrix is replaced; whatever else processCameraQuery put into the query stays.
        // The mirror is multiplied in afterwards, as the assignment would overwrite it.
        query->cameraMatrix = mCamera->getTransform();
        query->cameraMatrix.postMultiply(mirror);
    }
    return ok;
}

void GameTSViewCtrl::drawWorld(const RectI& updateRect) {
    SceneGraph* graph = gClientSceneGraph;
    if (graph) {
        graph->setSelfViewRender(true);
        // The old distances are kept to be set again after the draw. Otherwise each frame would
        // divide the last result: 500, 50, 5 and so on.
        const F32 visible = graph->getVisibleDistance();
        const F32 fog = graph->getFogDistance();
        const F32 divisor = distanceDivisor();
        graph->setVisibleDistance(visible / divisor);
        graph->setFogDistance(fog / divisor);
        const S32 shadowDetail = gLightingPreferences.kvShadowDetailSize;
        gLightingPreferences.kvShadowDetailSize = SelfViewShadowDetail;
        renderWorld();
        gLightingPreferences.kvShadowDetailSize = shadowDetail;
        graph->setVisibleDistance(visible);
        graph->setFogDistance(fog);
        graph->setSelfViewRender(false);
    }
    Draw2D::setViewArea(updateRect);
}

// Since this reports no hit, a right press in this view goes straight to mouse-look and clicks
// send "0" with a zero direction.
bool GameTSViewCtrl::pickObject(const Point2I& point, Point3F* direction) {
    direction->set(0.0f, 0.0f, 0.0f);
    return false;
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GameTSViewCtrl, getMousePos, const char*, 2, 2, "()") {
    // Two S32 values with signs, the space and the terminator need at most 24 characters, so 64 is
    // ample.
    return Con::formatReturnText(64, "%d %d", object->lastMousePoint().x,
                                 object->lastMousePoint().y);
}

ConsoleMethod(GameTSViewCtrl, setRMBDragThresh, void, 3, 3, "(pixels)") {
    object->setRMBDragThresh(stringToInt(argv[2]));
}

ConsoleMethod(GameTSViewCtrl, getRMBDragThresh, S32, 2, 2, "()") {
    return object->getRMBDragThresh();
}
