// GuiFilterCtrl: the wanted point count, dragging points, drawing and the script methods.
#include "gui/guiFilterCtrl.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Draws a curve with a red handle per control point and lets the mouse or script reshape it. A
// press picks the nearest column, drags change that point's value, and release runs the console
// command. The controlPoints field is a request: onWake and frameUpdate compare it with the
// curve's size and rebuild the curve as a ramp when they differ, losing its shape. Code that
// changes the number of points must therefore keep the two equal, as setPoints does.
IMPLEMENT_CONOBJECT(GuiFilterCtrl);

GuiFilterCtrl::GuiFilterCtrl() {
    mFilter.setSize(U32(mControlPoints));
    mFilter.setIdentity();
}

void GuiFilterCtrl::registerFields() {
    typedef GuiFilterCtrl C;
    Parent::registerFields();
    declareScalarField("controlPoints", TypeS32, Offset(mControlPoints, C));
    declareScalarField("filter", TypeF32Vector, Offset(mFilter, C));
}

bool GuiFilterCtrl::matchPointCount() {
    const U32 wanted = U32(std::max(mControlPoints, 0));
    // Without this early exit the reset below would wipe the user's edits on the next frame.
    if (wanted == mFilter.size()) {
        return false;
    }
    mFilter.setSize(wanted);
    mFilter.setIdentity();
    return true;
}

bool GuiFilterCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    matchPointCount();
    return true;
}

void GuiFilterCtrl::frameUpdate() {
    if (matchPointCount()) {
        markDirty();
    }
}

const char* GuiFilterCtrl::getPointsText() const {
    constexpr size_t Size = 512;
    std::string text;
    for (F32 point : mFilter) {
        char piece[64];
        const S32 length = std::snprintf(piece, sizeof(piece), "%1.5f ", F64(point));
        // A point that would bring the text to 512 characters is left out whole, together with
        // those after it, so no number is cut short. At eight characters each, as in "0.50000 ",
        // 63 points fit.
        if (length < 0 || text.size() + size_t(length) >= Size) {
            break;
        }
        text += piece;
    }
    return Con::copyToReturnText(text.c_str(), Size);
}

void GuiFilterCtrl::setPoints(S32 argc, const char* const* argv) {
    mFilter.parse(argc, argv);
    // Taking over the parsed count stops matchPointCount from resetting the new values at the next
    // frame.
    mControlPoints = S32(mFilter.size());
    markDirty();
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiFilterCtrl::dragTo(const GuiEvent& event) {
    const Point2I local = toLocalPoint(event.mousePoint);
    const S32 height = mBounds.extent.y;
    // The index dates from the last press, and the curve may have shrunk since. Height is the
    // divisor below.
    if (mDragIndex < 0 || U32(mDragIndex) >= mFilter.size() || height <= 0) {
        return;
    }
    // The top edge is 1 and the bottom 0. In a control 100 high, y = 25 gives 0.75, and positions
    // above or below it give 1 or 0.
    mFilter[U32(mDragIndex)] = 1.0f - F32(std::min(height, std::max(local.y, 0))) / F32(height);
    markDirty();
}

void GuiFilterCtrl::onMouseDown(const GuiEvent& event) {
    captureMouse();
    becomeFirstResponder(false);
    const S32 count = S32(mFilter.size());
    if (count == 0) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    // With one point, or no width, the only column is the first.
    const F32 step = count > 1 ? F32(mBounds.extent.x - 4) / F32(count - 1) : 0.0f;
    // Adding half a step rounds to the nearest column. With seven points and a width of 184 the
    // step is 30, so x = 44 gives 1 and x = 45 gives 2. The clamp then handles presses near or
    // past the edges.
    S32 index = step > 0.0f ? S32((step * 0.5f + F32(local.x)) / step) : 0;
    mDragIndex = std::clamp(index, 0, count - 1);
    dragTo(event);
}

void GuiFilterCtrl::onMouseDragged(const GuiEvent& event) {
    captureMouse();
    becomeFirstResponder(false);
    dragTo(event);
}

void GuiFilterCtrl::onMouseUp(const GuiEvent&) {
    releaseMouse();
    if (mConsoleCommand && *mConsoleCommand) {
        Con::evaluateScript(mConsoleCommand, false, nullptr);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiFilterCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const RectI bounds(offset, mBounds.extent);
    Draw2D::solidRect(bounds, ColorI(255, 255, 255, 255));
    Draw2D::frameRect(bounds, ColorI(0, 0, 0, 255));
    const S32 w = mBounds.extent.x - 4;
    const S32 h = mBounds.extent.y - 4;
    const S32 x0 = offset.x + 2;
    const S32 y0 = offset.y + 2;
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.9f, 0.9f, 0.9f);
    glBegin(GL_LINES);
    glVertex2f(F32(x0), F32(y0 + h));
    glVertex2f(F32(x0 + w), F32(y0));
    glEnd();
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GL_LINE_STRIP);
    for (S32 i = 0; i < w; ++i) {
        // One sample per pixel; a width of zero or less skips the loop, so nothing is divided by
        // it.
        const F32 value = mFilter.sample(F32(i) / F32(w));
        glVertex2f(F32(x0 + i), F32(y0 + S32((1.0f - value) * F32(h))));
    }
    glEnd();
    const U32 count = mFilter.size();
    const F32 step = count > 1 ? F32(w) / F32(count - 1) : 0.0f;
    for (U32 i = 0; i < count; ++i) {
        // Measured from offset and not from x0 and y0: the two pixels of difference put the middle
        // of the 5 by 5 handle on its point.
        const Point2I corner(offset.x + S32(step * F32(i)),
                             offset.y + S32(F32(h) - F32(h) * mFilter[i]));
        Draw2D::solidRect(RectI(corner, Point2I(5, 5)), ColorI(255, 0, 0, 255));
    }
    renderChildren(offset, updateRect);
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiFilterCtrl, getValue, const char*, 2, 2, "()") {
    return object->getPointsText();
}

ConsoleMethod(GuiFilterCtrl, setValue, void, 3, 20, "(f1, f2, ...)") {
    // The first two arguments are not values, so a call carries one to eighteen points.
    object->setPoints(argc - 2, argv + 2);
}

ConsoleMethod(GuiFilterCtrl, identity, void, 2, 2, "()") {
    object->identity();
}
