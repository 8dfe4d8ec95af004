// The canvas's life and platform hooks, its update regions, the mouse capture, the focus,
// the accelerator list and the cursor.
#include "gui/guiCanvas.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "platform/platformInput.h"

// The platform calls static handlers and hooks, which pass each event to whichever canvas the
// global Canvas names and do nothing harmful when it is null. Capture, hover and focus are held as
// object pointers that the functions here switch, telling the affected control as they do. The
// order of switching and telling matters, because a handler can ask the canvas for its current
// state.
IMPLEMENT_CONOBJECT(GuiCanvas);

GuiCanvas* Canvas = nullptr;
S32 GuiCanvas::smFrameCount = 0;

namespace {

// Offsets of a mouse-move record's body.
constexpr U32 MouseXOffset = 4;
constexpr U32 MouseYOffset = 8;
constexpr U32 MouseModifierOffset = 12;

const CanvasHooks gCanvasHooks = {
    [] {
        if (Canvas) {
            Canvas->resetUpdateRegions();
        }
    },
    [](const DropEvent& event) { return Canvas && Canvas->dispatchDrop(event); },
};

} // namespace

GuiCanvas::GuiCanvas() {
    mBounds = RectI(0, 0, 640, 480);
    // The root has no parent to wake it, so it starts awake.
    mAwake = true;
}

GuiCanvas::~GuiCanvas() {
    if (Canvas == this) {
        Canvas = nullptr;
    }
}

void GuiCanvas::registerGlobals() {
    Con::bindNativeVariable("Canvas::frameCount", TypeS32, &smFrameCount);
}

bool GuiCanvas::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The canvas registered last becomes the current one and receives the platform's events.
    Canvas = this;
    GameInterface::setEventHandler(GameInterface::EventRoute::Canvas, routeInputEvent);
    GameInterface::setEventHandler(GameInterface::EventRoute::CanvasMouseMove,
                                   routeMousePosition);
    setCanvasHooks(&gCanvasHooks);
    return true;
}

void GuiCanvas::onRemove() {
    // A canvas that has been replaced must not unhook its successor, so only the current one
    // clears the handlers.
    if (Canvas == this) {
        Canvas = nullptr;
        GameInterface::setEventHandler(GameInterface::EventRoute::Canvas, nullptr);
        GameInterface::setEventHandler(GameInterface::EventRoute::CanvasMouseMove, nullptr);
        setCanvasHooks(nullptr);
    }
    Parent::onRemove();
}

bool GuiCanvas::routeInputEvent(const PlatformEvent& event) {
    return Canvas && Canvas->dispatchInputEvent(readInputEvent(event));
}

bool GuiCanvas::routeMousePosition(const PlatformEvent& event) {
    if (Canvas) {
        Canvas->dispatchMousePosition(S32(event.u32At(MouseXOffset)),
                                      S32(event.u32At(MouseYOffset)),
                                      event.byteAt(MouseModifierOffset), 0);
    }
    // The record counts as consumed even while there is no canvas.
    return true;
}

// ---- Update regions -----------------------------------------------------------------------

void GuiCanvas::resetUpdateRegions() {
    // Every tracker covers the whole canvas, so their union in getUpdateRegion does too.
    for (RectI& tracker : mUpdateTrackers) {
        tracker = mBounds;
    }
}

void GuiCanvas::addUpdateRegion(const Point2I& point, const Point2I& extent) {
    // Slot 2 gathers new regions, and a width of 0 marks it empty. Adding 10 by 10 areas at (0, 0)
    // and (20, 20) leaves one region of 30 by 30, including the space between them.
    RectI& collecting = mUpdateTrackers[2];
    if (collecting.extent.x == 0) {
        collecting = RectI(point, extent);
    } else {
        collecting.growToInclude(RectI(point, extent));
    }
}

RectI GuiCanvas::getUpdateRegion() const {
    RectI region = mUpdateTrackers[0];
    region.growToInclude(mUpdateTrackers[1]);
    region.growToInclude(mUpdateTrackers[2]);
    return region;
}

// ---- Mouse capture ------------------------------------------------------------------------

GuiEvent GuiCanvas::eventAtCursor() {
    GuiEvent event = mLastEvent;
    event.mousePoint = getCursorPoint();
    return event;
}

Point2I GuiCanvas::getCursorPoint() const {
    return Point2I(S32(mCursorPoint.x), S32(mCursorPoint.y));
}

void GuiCanvas::mouseLock(GuiControl* control) {
    // The first holder keeps the mouse; a later request is ignored until the holder unlocks.
    if (mMouseCapturedControl) {
        return;
    }
    mMouseCapturedControl = control;
    // The capture is already set when the hovered control hears that the mouse left it.
    // mMouseOverControl itself is not changed.
    GuiControl* over = mMouseOverControl.getObject();
    if (over && over != control) {
        over->onMouseLeave(eventAtCursor());
    }
}

void GuiCanvas::mouseUnlock(GuiControl* control) {
    // Only the holder can release the capture.
    if (!control || mMouseCapturedControl.getObject() != control) {
        return;
    }
    // If the cursor ended up over another control, that one becomes the hovered one and gets its
    // enter event. The capture is cleared last, so during that event getMouseCapturedControl still
    // returns the old holder.
    GuiControl* hit = hitTest(getCursorPoint(), -1, HitKind::Modal);
    if (hit != control) {
        mMouseOverControl = hit;
        if (hit) {
            hit->onMouseEnter(eventAtCursor());
        }
    }
    mMouseCapturedControl = nullptr;
}

void GuiCanvas::onMouseUp(const GuiEvent&) {
    mouseUnlock(this);
}

void GuiCanvas::setCursorEnabled(bool on) {
    mCursorOn = on;
    if (!on) {
        // The hovered control is forgotten without an onMouseLeave.
        mMouseOverControl = nullptr;
    }
}

// ---- Focus and accelerators ---------------------------------------------------------------

void GuiCanvas::setFirstResponder(GuiControl* child, bool automatic) {
    // Read before the parent call, which may replace mFirstResponder; the loser is told only if
    // the focus really moved.
    GuiControl* previous = mFirstResponder.getObject();
    Parent::setFirstResponder(child, automatic);
    GuiControl* now = mFirstResponder.getObject();
    if (previous && previous != now) {
        previous->onFocusLost();
    }
}

void GuiCanvas::changeFocus(GuiControl* focus) {
    GuiControl* previous = mFirstResponder.getObject();
    // Switched before onFocusLost, so that handler already sees the new focus.
    mFirstResponder = focus;
    if (previous && previous != focus) {
        previous->onFocusLost();
    }
}

void GuiCanvas::addAcceleratorKey(GuiControl* control, U32 index, U32 keyCode, U32 modifier) {
    if (control && keyCode != 0) {
        mAccelerators.pushBack({control, index, keyCode, modifier});
    }
}

GuiCanvas::AcceleratorKey* GuiCanvas::findAccelerator(U32 keyCode, U32 modifier) {
    for (AcceleratorKey& key : mAccelerators) {
        // The modifier must match exactly, and the earliest live entry wins; entries whose control
        // is gone are skipped.
        if (key.control && key.keyCode == keyCode && key.modifier == modifier) {
            return &key;
        }
    }
    return nullptr;
}

// Walks from the top layer down, so upper layers register first. With allModalLayers it goes on
// through the first modal layer and stops there: with a non-modal dialog over a modal one over the
// content, both dialogs register and the content does not. Without it, only the top layer
// registers.
void GuiCanvas::rebuildAccelerators(bool allModalLayers) {
    mAccelerators.clear();
    for (S32 i = S32(size()) - 1; i >= 0; --i) {
        GuiControl* layer = childAt(U32(i));
        layer->registerAccelerators();
        if (!allModalLayers || layer->isModalTarget()) {
            break;
        }
    }
}

// ---- Cursor -------------------------------------------------------------------------------

void GuiCanvas::updateCursor() {
    GuiCursor* cursor = nullptr;
    bool show = true;
    // The control holding the mouse decides the cursor, even when another lies under it.
    GuiControl* asked = mMouseCapturedControl ? mMouseCapturedControl.getObject()
                                              : mMouseOverControl.getObject();
    if (asked) {
        asked->queryCursor(cursor, show, mLastEvent);
    }
    // With neither an answer nor a default cursor, nothing is applied.
    if (!cursor) {
        cursor = mDefaultCursor.getObject();
    }
    if (cursor) {
        cursor->apply();
    }
}
