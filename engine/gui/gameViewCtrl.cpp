// The game views' mouse: hover, clicks and mouse-look, and the reflecting water block.
#include "gui/gameViewCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypeText.h"
#include "console/consoleVariables.h"
#include "core/vector.h"
#include "dgl/viewGL.h"
#include "game/gameConnection.h"
#include "game/gameFrame.h"
#include "gui/guiCanvas.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"

#include <cmath>
#include <cstdio>
#include <limits>

// Turns mouse events on a game view into script callbacks and mouse-look, and runs the drawing
// pass that both views share. Events pick through the virtual pickObject, which leaves its hit in
// mRayInfo for the callbacks to read. A press stores mPressPoint, drags measure their distance
// from it, and startMouseLook takes the input until the release handlers give it back.
// renderGamePass draws the world, then calls afterWorld, then lays the filters on top.
bool GameViewCtrl::smPickingSuppressed = false;

namespace {

// Each number is padded to at least eight characters, so 1.5 is sent with three leading spaces as
// "   1.500".
Con::PointText pointText(const Point3F& point) {
    return Con::PointText(point, "%8.3f %8.3f %8.3f");
}

Con::IdText idText(S32 id) {
    return Con::IdText(id);
}

// A flash, white-out or blackout of 1 or more covers the world.
bool worldCovered(GameConnection* connection) {
    // The tests are written as "not below 1" so that a NaN also counts as covered. Without a
    // connection there is no world to draw.
    return !connection || !(connection->damageFlash() < 1.0f) || !(connection->whiteOut() < 1.0f) ||
           !(connection->getBlackOut() < 1.0f);
}

bool onMacPlatform() {
    return stringCompareNoCase(Con::getVariableValue("$platform"), "macos") == 0;
}

} // namespace

// ---- Threshold -----------------------------------------------------------------------------

void GameViewCtrl::setRMBDragThresh(S32 pixels) {
    // The product is taken in 64 bits because 50000 squared is 2500000000, beyond an S32; it is
    // then held at 2147483647. The sign is lost, so -10 acts like 10.
    const S64 square = S64(pixels) * S64(pixels);
    mRmbDragThreshSq =
        square > std::numeric_limits<S32>::max() ? std::numeric_limits<S32>::max() : S32(square);
}

S32 GameViewCtrl::getRMBDragThresh() const {
    // A threshold held at the limit reads back as 46340, not as the number that was set.
    return S32(std::sqrt(F64(mRmbDragThreshSq)));
}

bool GameViewCtrl::pastThreshold(const Point2I& point) const {
    const S64 dx = S64(point.x) - mPressPoint.x;
    const S64 dy = S64(point.y) - mPressPoint.y;
    // Comparing squares avoids a root, and reaching the threshold is enough: with the default 100,
    // a move of 6 across and 8 down gives 36 + 64 and passes.
    return dx * dx + dy * dy >= mRmbDragThreshSq;
}

// ---- Callbacks -----------------------------------------------------------------------------

void GameViewCtrl::reportClick(const char* callback, const Point2I& point) {
    Point3F direction;
    mLastPickHit = pickObject(point, &direction);
    const Con::PointText directionText = pointText(direction);
    // A hit that carries no object is reported as a miss, since objectSpaceHit would have nothing
    // to convert with. The direction is sent either way.
    if (!mLastPickHit || !mRayInfo.object) {
        Con::executeObjectMethod(this, 4, callback, "0", "0 0 0", directionText.text);
        return;
    }
    Con::executeObjectMethod(this, 4, callback, idText(smObjSelLastMouseOver).text,
                             pointText(objectSpaceHit()).text, directionText.text);
}

// Needs mRayInfo.object to be set; the callers test it first.
Point3F GameViewCtrl::objectSpaceHit() const {
    Point3F objectPoint;
    mRayInfo.object->getWorldTransform().transformPointTo(mRayInfo.point, objectPoint);
    return objectPoint;
}

// With markActive false the view takes the mouse but the press may still turn out to be a click: a
// later drag past the threshold calls this again with true, and a release before that still
// reports the hovered id.
void GameViewCtrl::startMouseLook(bool hideSystemCursor, bool markActive, const char* callback) {
    if (markActive) {
        mMouseLookActive = true;
    }
    applyMouseLock(true);
    GuiCanvas* canvas = getRoot();
    if (canvas) {
        canvas->setCursorEnabled(false);
    }
    if (hideSystemCursor && ownsSystemCursor()) {
        showCursor(false);
    }
    releaseFirstResponder(true);
    becomeFirstResponder(true);
    if (canvas) {
        // The release handlers clear this again; until then the canvas keeps feeding raw input to
        // this view.
        canvas->setInputConsumer(this);
    }
    Con::executeObjectMethod(this, 3, callback, "0", "0 0 0");
}

// ---- Mouse events --------------------------------------------------------------------------

void GameViewCtrl::onMouseMove(const GuiEvent& event) {
    mLastMousePoint = event.mousePoint;
    Point3F direction;
    mLastPickHit = pickObject(event.mousePoint, &direction);
    if (mLastPickHit && mRayInfo.object) {
        const S32 id = S32(mRayInfo.object->getId());
        // Unless smObjSelContinuous is set, script hears of an object once on entry, not on every
        // move across it. Leaving it sends a single "0", because the stored id is then 0.
        if (smObjSelContinuous == 0 && id == smObjSelLastMouseOver) {
            return;
        }
        Con::executeObjectMethod(this, 2, "onMouseOver", idText(id).text);
        smObjSelLastMouseOver = id;
    } else if (smObjSelLastMouseOver != 0) {
        Con::executeObjectMethod(this, 2, "onMouseOver", "0");
        smObjSelLastMouseOver = 0;
    }
}

void GameViewCtrl::onMouseDown(const GuiEvent& event) {
    mLastMousePoint = mPressPoint = event.mousePoint;
    reportClick("onMouseDownObj", event.mousePoint);
}

void GameViewCtrl::onMouseUp(const GuiEvent& event) {
    mLastMousePoint = mPressPoint = event.mousePoint;
    if (GuiCanvas* canvas = getRoot()) {
        canvas->setInputConsumer(nullptr);
    }
    reportClick("onMouseUp", event.mousePoint);
    mMouseLookActive = false;
}

void GameViewCtrl::onMouseDragged(const GuiEvent& event) {
    // On other platforms a left drag never starts mouse-look here; it goes to the base class as a
    // press.
    if (!onMacPlatform()) {
        GuiControl::onMouseDown(event);
        return;
    }
    mLastMousePoint = event.mousePoint;
    if (mMouseLookActive || !pastThreshold(event.mousePoint)) {
        return;
    }
    // The system cursor is left alone because onMouseUp, unlike the right release, does not show
    // it again.
    startMouseLook(false, true, "onMouseDown");
}

void GameViewCtrl::onRightMouseDown(const GuiEvent& event) {
    mLastMousePoint = mPressPoint = event.mousePoint;
    mMouseLookActive = false;
    mRightPressSeen = true;
    Point3F direction;
    if (pickObject(event.mousePoint, &direction) && mRayInfo.object) {
        Con::executeObjectMethod(this, 3, "onRightMouseDown", idText(smObjSelLastMouseOver).text,
                                 pointText(objectSpaceHit()).text);
        return;
    }
    startMouseLook(true, false, "onRightMouseDown");
}

void GameViewCtrl::onRightMouseDragged(const GuiEvent& event) {
    mLastMousePoint = event.mousePoint;
    // A drag can arrive without its press. This point then stands in for the press, so the
    // threshold counts from here, and the hover is brought up to date.
    if (!mRightPressSeen) {
        mPressPoint = event.mousePoint;
        mRightPressSeen = true;
        onMouseMove(event);
    }
    if (mMouseLookActive || !pastThreshold(event.mousePoint)) {
        return;
    }
    startMouseLook(true, true, "onRightMouseDown");
}

void GameViewCtrl::onRightMouseUp(const GuiEvent& event) {
    if (GuiCanvas* canvas = getRoot()) {
        canvas->setInputConsumer(nullptr);
    }
    // Without a press seen, the hover id may be stale, so it is refreshed before it is reported.
    if (!mRightPressSeen) {
        mPressPoint = event.mousePoint;
        onMouseMove(event);
    }
    // "0" after a mouse-look tells script that the button was used to turn, not to click an
    // object.
    Con::executeObjectMethod(this, 2, "onRightMouseUp",
                             mMouseLookActive ? "0" : idText(smObjSelLastMouseOver).text);
    mMouseLookActive = false;
    mRightPressSeen = false;
    if (ownsSystemCursor()) {
        showCursor(true);
    }
}

// ---- Water ---------------------------------------------------------------------------------

WaterBlock* GameViewCtrl::findReflectingWater() {
    // A null result makes the callers draw without a reflection, so having no scene or no active
    // reflections needs no handling there.
    if (!gClientSceneGraph || !WaterBlock::dynamicReflectionsActive()) {
        return nullptr;
    }
    Vector<SceneObject*> water;
    gClientSceneGraph->copyWaterObjects(water);
    for (SceneObject* object : water) {
        if (auto* block = dynamic_cast<WaterBlock*>(object)) {
            return block;
        }
    }
    return nullptr;
}

// ---- Drawing -------------------------------------------------------------------------------

void GameViewCtrl::renderGamePass(const Point2I& offset, const RectI& updateRect) {
    if (!worldCovered(GameConnection::getConnectionToServer())) {
        GuiTSCtrl::render(offset, updateRect);
    }
    // Set even when the world was skipped, since afterWorld and the filters still work on this
    // region.
    ViewGL::setViewportRect(updateRect);
    afterWorld(updateRect);
    // A second query is made because the filters must also run when the world was covered, a full
    // flash included. It bypasses queryCamera, so it holds neither the water mirror nor the self
    // view's camera.
    CameraQuery query;
    if (processCameraQuery(&query)) {
        renderFilters(query);
    }
}
