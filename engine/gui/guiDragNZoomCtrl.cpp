// GuiDragNZoomCtrl: zooming about an anchor, covering the parent, centring, the pan and zoom
// input and the script methods.
#include "gui/guiDragNZoomCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "gui/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/inputEvent.h"

#include <cstdio>
#include <cstdlib>

// Pans and zooms a control inside its parent by changing its position and extent. Panning input
// ends in movePositionQuiet and zooming input in zoomAbout; both are followed by coverParent,
// which closes gaps at the parent's edges when noSmallerThanParent is set. Left and right drags
// share one last mouse point, set by beginDrag and advanced by each drag event. After drawing,
// render centres on the chosen control again, so while one is set it overrides a pan.
IMPLEMENT_CONOBJECT(GuiDragNZoomCtrl);

GuiDragNZoomCtrl::GuiDragNZoomCtrl() : mMaxExtent(1024, 1024) {
    // Without this flag onKeyDown claims keys but does nothing with them.
    mActive = true;
}

void GuiDragNZoomCtrl::registerFields() {
    typedef GuiDragNZoomCtrl C;
    Parent::registerFields();
    declareScalarField("maxExtent", TypePoint2I, Offset(mMaxExtent, C));
    declareScalarField("noSmallerThanParent", TypeBool, Offset(mNoSmallerThanParent, C));
    declareScalarField("zoomFactor", TypeF32, Offset(mZoomFactor, C));
    declareScalarField("canDrag", TypeBool, Offset(mCanDrag, C));
    declareScalarField("canZoom", TypeBool, Offset(mCanZoom, C));
    declareScalarField("rmbZoom", TypeBool, Offset(mRmbZoom, C));
}

// ---- Zoom, cover and centre ----------------------------------------------------------------

void GuiDragNZoomCtrl::zoomAbout(F32 scale, const Point2I& anchor) {
    GuiControl* parent = getParent();
    // The minimum extent is taken afresh from the parent at each zoom, as the parent may have been
    // resized. It has to be set before the resize: coverParent only moves the control and cannot
    // fill a gap left by too small a size.
    if (mNoSmallerThanParent && parent) {
        mMinExtent = parent->getExtent();
    }
    resizeKeepAspect(scale, anchor, &mMaxExtent);
    coverParent();
}

void GuiDragNZoomCtrl::coverParent() {
    GuiControl* parent = getParent();
    if (!mNoSmallerThanParent || !parent) {
        return;
    }
    // Each axis: a gap on the near side closes first, else one on the far side.
    auto shift = [](S32 position, S32 size, S32 parentSize) {
        // For a parent 100 wide and a control 200 wide: position 20 gives a shift of -20; position
        // -150 leaves a far gap of 100 - 200 + 150 = 50 and gives 50; position -50 gives 100 - 200
        // + 50 = -50, which is no gap, so 0.
        if (position > 0) {
            return -position;
        }
        const S32 farGap = parentSize - size - position;
        return farGap > 0 ? farGap : 0;
    };
    const Point2I& parentExtent = parent->getExtent();
    const S32 dx = shift(mBounds.point.x, mBounds.extent.x, parentExtent.x);
    const S32 dy = shift(mBounds.point.y, mBounds.extent.y, parentExtent.y);
    if (dx != 0 || dy != 0) {
        movePositionQuiet(Point2I(mBounds.point.x + dx, mBounds.point.y + dy));
    }
}

void GuiDragNZoomCtrl::centerOn(GuiControl* control) {
    GuiControl* parent = getParent();
    if (!control || !parent) {
        return;
    }
    const Point2I& extent = control->getExtent();
    // Both centres are taken in canvas coordinates, because the control may lie several levels
    // below this one. Their difference is the move needed: a parent centre at x 400 and a control
    // centre at 350 move this control 50 to the right.
    const Point2I controlCenter = control->toCanvasPoint(Point2I(extent.x / 2, extent.y / 2));
    const Point2I& parentExtent = parent->getExtent();
    const Point2I parentCenter =
        parent->toCanvasPoint(Point2I(parentExtent.x / 2, parentExtent.y / 2));
    movePositionQuiet(mBounds.point + parentCenter - controlCenter);
    // Covering comes last and wins, so a control near the edge can stay off centre where centring
    // it would open a gap.
    coverParent();
}

bool GuiDragNZoomCtrl::parentCenterLocal(Point2I& center) const {
    GuiControl* parent = getParent();
    if (!parent) {
        return false;
    }
    const Point2I& parentExtent = parent->getExtent();
    center = toLocalPoint(parent->toCanvasPoint(Point2I(parentExtent.x / 2, parentExtent.y / 2)));
    return true;
}

Point2I GuiDragNZoomCtrl::defaultZoomAnchor() const {
    if (GuiControl* control = mCenterOn.getObject()) {
        const Point2I& extent = control->getExtent();
        return control->getPosition() + Point2I(extent.x / 2, extent.y / 2);
    }
    return Point2I(mBounds.extent.x / 2, mBounds.extent.y / 2);
}

F32 GuiDragNZoomCtrl::zoomStep() {
    // A zero factor would make the division in 1 / factor infinite. The field itself is changed,
    // and a factor of 1 keeps the size.
    if (mZoomFactor == 0.0f) {
        mZoomFactor = 1.0f;
    }
    return mZoomFactor;
}

void GuiDragNZoomCtrl::render(const Point2I& offset, const RectI& updateRect) {
    Parent::render(offset, updateRect);
    // The move shows from the next frame on.
    centerOn(mCenterOn.getObject());
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiDragNZoomCtrl::beginDrag(const GuiEvent& event) {
    markDirty();
    mLastMousePoint = event.mousePoint;
    // Capture keeps the drag events coming here when the pointer leaves the control; the button's
    // up handler releases it.
    captureMouse();
}

void GuiDragNZoomCtrl::onMouseDown(const GuiEvent& event) {
    if (mCanDrag) {
        beginDrag(event);
    }
}

void GuiDragNZoomCtrl::onMouseUp(const GuiEvent&) {
    if (mCanDrag) {
        releaseMouse();
    }
}

void GuiDragNZoomCtrl::onMouseDragged(const GuiEvent& event) {
    if (!mCanDrag || !getRoot() || !getParent()) {
        return;
    }
    // Moves by the step since the last event, not since the press, so the next event does not undo
    // a shift made by coverParent.
    movePositionQuiet(mBounds.point + event.mousePoint - mLastMousePoint);
    mLastMousePoint = event.mousePoint;
    coverParent();
}

void GuiDragNZoomCtrl::onRightMouseDown(const GuiEvent& event) {
    if (mCanZoom && mRmbZoom) {
        beginDrag(event);
    }
}

void GuiDragNZoomCtrl::onRightMouseUp(const GuiEvent&) {
    if (mCanZoom && mRmbZoom) {
        releaseMouse();
    }
}

void GuiDragNZoomCtrl::onRightMouseDragged(const GuiEvent& event) {
    if (!mCanZoom || !mRmbZoom || !getRoot() || !getParent()) {
        return;
    }
    // Only the sign of dy matters, not its size: each event zooms by one step, and an upward move
    // zooms in. The default factor of 1.05 gives a step of 0.05 * 0.3 + 1 = 1.015.
    const S32 dy = event.mousePoint.y - mLastMousePoint.y;
    mLastMousePoint = event.mousePoint;
    // A drag zooms in gentler steps than the wheel.
    const F32 step = (zoomStep() - 1.0f) * 0.3f + 1.0f;
    Point2I anchor;
    parentCenterLocal(anchor);
    zoomAbout(dy < 0 ? step : 1.0f / step, anchor);
}

bool GuiDragNZoomCtrl::onWheelUp(const GuiEvent& event) {
    if (!mCanZoom) {
        return false;
    }
    // The wheel zooms about the pointer, whereas keys and right drags zoom about the parent's
    // centre.
    zoomAbout(mZoomFactor, toLocalPoint(event.mousePoint));
    return true;
}

bool GuiDragNZoomCtrl::onWheelDown(const GuiEvent& event) {
    if (!mCanZoom) {
        return false;
    }
    zoomAbout(1.0f / zoomStep(), toLocalPoint(event.mousePoint));
    return true;
}

// ---- Keys ----------------------------------------------------------------------------------

bool GuiDragNZoomCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    const F32 factor = zoomStep();
    F32 zoom = 1.0f;
    switch (event.keyCode) {
    case InputEvent::KeyPageDown:
        zoom = 1.0f / factor;
        break;
    case InputEvent::KeyPageUp:
        zoom = factor;
        break;
    case InputEvent::KeyLeft:
        // The control moves against the direction of view: Left shifts it 2 pixels to the right
        // and so uncovers more of its left side. The step stays set until onKeyUp clears it.
        mLeftStep = 2;
        break;
    case InputEvent::KeyUp:
        mUpStep = 2;
        break;
    case InputEvent::KeyRight:
        mRightStep = -2;
        break;
    case InputEvent::KeyDown:
        mDownStep = -2;
        break;
    default:
        return false;
    }
    // Steps of arrow keys still held count too: opposite keys cancel.
    const Point2I pan(mLeftStep + mRightStep, mUpStep + mDownStep);
    // Left held while Up goes down pans by (2, 2); Left and Right together give 2 - 2 = 0 and no
    // move. Page Up or Page Down pressed during a held arrow key pans as well.
    if (mCanDrag && (pan.x != 0 || pan.y != 0)) {
        movePositionQuiet(mBounds.point + pan);
        coverParent();
    }
    Point2I anchor;
    // Arrow keys leave zoom at 1, which this band filters out along with factors within one
    // percent of 1, such as 1.005. The anchor is fetched after the pan, since moving the control
    // changes which of its points lies at the parent's centre.
    if (mCanZoom && (zoom < 0.99f || zoom > 1.01f) && parentCenterLocal(anchor)) {
        zoomAbout(zoom, anchor);
    }
    return true;
}

// Zeroes the released key's step alone, so an opposite key still held takes effect at its next
// key-down.
bool GuiDragNZoomCtrl::onKeyUp(const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyLeft:
        mLeftStep = 0;
        return true;
    case InputEvent::KeyUp:
        mUpStep = 0;
        return true;
    case InputEvent::KeyRight:
        mRightStep = 0;
        return true;
    case InputEvent::KeyDown:
        mDownStep = 0;
        return true;
    default:
        return false;
    }
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiDragNZoomCtrl, setCenterOnCtrl, void, 3, 3, "(control)") {
    // An argument that names no control stores null, which ends the centring.
    object->setCenterOnCtrl(dynamic_cast<GuiControl*>(Sim::lookupObject(argv[2])));
}

ConsoleMethod(GuiDragNZoomCtrl, getCenterOnCtrl, S32, 2, 2, "()") {
    GuiControl* control = object->getCenterOnCtrl();
    return control ? S32(control->getId()) : 0;
}

ConsoleMethod(GuiDragNZoomCtrl, doScale, void, 3, 4, "(scale, [point])") {
    Point2I anchor = object->defaultZoomAnchor();
    if (argc == 4) {
        // Starting from 0 0 gives a coordinate that cannot be parsed a defined value: "12" yields
        // (12, 0).
        anchor = Point2I(0, 0);
        std::sscanf(argv[3], "%d %d", &anchor.x, &anchor.y);
    }
    object->zoomAbout(F32(std::atof(argv[2])), anchor);
}
