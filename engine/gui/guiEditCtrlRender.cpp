// GuiEditCtrl's drawing (the add set's frames, the guide lines and knobs of each selected
// control, the rubber band) and GuiEditorRuler's scale.
#include "gui/guiEditCtrl.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "dgl/draw2D.h"
#include "gui/guiScrollCtrl.h"

IMPLEMENT_CONOBJECT(GuiEditorRuler);

namespace {

constexpr U8 FrameAlpha = 140;
constexpr U8 NearGuideAlpha = 153;
constexpr U8 FarGuideAlpha = 77;
const ColorI GuiEditCtrlRenderWhite(255, 255, 255, 255);
const ColorI GuiEditCtrlRenderBlack(0, 0, 0, 255);
const ColorI Grey(128, 128, 128, 255);

// A negative amount shrinks: 10,10 of 20 by 20 becomes 8,8 of 24 by 24 with 2, and 11,11 of 18 by
// 18 with -1.
RectI grown(const RectI& rect, S32 by) {
    return RectI(rect.point.x - by, rect.point.y - by, rect.extent.x + 2 * by,
                 rect.extent.y + 2 * by);
}

void drawKnob(S32 x, S32 y, const ColorI& fill, const ColorI& outline) {
    // The outline spans 3 pixels either side of the point, the same square that knobAt accepts
    // through KnobReach. Change both together, or clicks will no longer match what is drawn.
    Draw2D::solidRect(RectI(x - 2, y - 2, 5, 5), fill);
    Draw2D::frameRect(RectI(x - 3, y - 3, 7, 7), outline);
}

} // namespace

void GuiEditCtrl::render(const Point2I& offset, const RectI& updateRect) {
    if (!mActive) {
        Parent::render(offset, updateRect);
        return;
    }
    renderAddSetFrame();
    const Point2I farCorner = toCanvasPoint(getExtent());
    // selection() is called ahead of the loop because it leaves only living controls, and
    // renderSelected uses its control without a null test.
    const bool single = selection().size() == 1;
    for (const SimObjectPtr<GuiControl>& c : mSelection) {
        renderSelected(c.getObject(), farCorner, single);
    }
    if (mMouseMode == DragSelecting) {
        const RectI band = dragBand();
        // The band is in the editor's coordinates and needs the offset; the frames and guides are
        // computed in canvas coordinates already.
        Draw2D::frameRect(RectI(band.point + offset, band.extent), GuiEditCtrlRenderWhite);
    }
    // Children come last and so are drawn over the frames, guides, knobs and band.
    renderChildren(offset, updateRect);
}

// Five frames from two pixels outside the add set to two inside.
void GuiEditCtrl::renderAddSetFrame() {
    GuiControl* addSet = mCurrentAddSet.getObject();
    if (!addSet) {
        return;
    }
    const RectI bounds(addSet->toCanvasPoint(Point2I(0, 0)), addSet->getExtent());
    const ColorI blue(0, 0, 128, FrameAlpha);
    const ColorI green(0, 255, 0, FrameAlpha);
    const ColorI yellow(255, 255, 0, FrameAlpha);
    Draw2D::frameRect(grown(bounds, 2), blue);
    Draw2D::frameRect(grown(bounds, 1), blue);
    Draw2D::frameRect(bounds, green);
    Draw2D::frameRect(grown(bounds, -1), yellow);
    Draw2D::frameRect(grown(bounds, -2), yellow);
}

// Guide lines from the control's corners to the editor's edges (the near ones brighter),
// then the eight knobs.
void GuiEditCtrl::renderSelected(GuiControl* control, const Point2I& farCorner, bool single) {
    const Point2I corner = control->toCanvasPoint(Point2I(0, 0));
    const S32 x = corner.x;
    const S32 y = corner.y;
    // These edges and the middles below use the same formulas as knobAt, which keeps each drawn
    // knob on the point that is tested.
    const S32 r = x + control->getExtent().x - 1;
    const S32 b = y + control->getExtent().y - 1;
    const S32 fx = farCorner.x;
    const S32 fy = farCorner.y;
    const ColorI nearGuide(0, 255, 0, NearGuideAlpha);
    const ColorI farGuide(0, 255, 0, FarGuideAlpha);
    // Near lines start at canvas coordinate 0 and far lines end at farCorner. The top left corner
    // gets two near lines, the bottom right two far ones, and the other two corners one of each;
    // the conditions drop lines that would have no length or run backwards.
    if (x > 0 && y > 0) {
        Draw2D::line(0, y, x, y, nearGuide);
        Draw2D::line(x, 0, x, y, nearGuide);
    }
    if (x > 0 && b > 0) {
        Draw2D::line(0, b, x, b, nearGuide);
    }
    if (r > 0 && y > 0) {
        Draw2D::line(r, 0, r, y, nearGuide);
    }
    if (x < fx && b < fy) {
        Draw2D::line(x, b, x, fy, farGuide);
    }
    if (r < fx && b < fy) {
        Draw2D::line(r, b, r, fy, farGuide);
        Draw2D::line(r, b, fx, b, farGuide);
    }
    if (r < fx && y < fy) {
        Draw2D::line(r, y, fx, y, farGuide);
    }
    const ColorI outline = single ? GuiEditCtrlRenderWhite : GuiEditCtrlRenderBlack;
    // Grey fill shows that the editor lacks the keyboard focus. With focus, a single control has
    // black knobs outlined in white, and several have the reverse; the outline tells them apart
    // even without focus.
    const ColorI fill = !isFirstResponder() ? Grey
                        : single            ? GuiEditCtrlRenderBlack
                                            : GuiEditCtrlRenderWhite;
    const S32 cx = (x + r) >> 1;
    const S32 cy = (y + b) >> 1;
    const Point2I knobs[] = {{x, y}, {x, cy}, {x, b}, {r, y}, {r, cy}, {r, b}, {cx, y}, {cx, b}};
    for (const Point2I& knob : knobs) {
        drawKnob(knob.x, knob.y, fill, outline);
    }
}

// ---- Ruler ---------------------------------------------------------------------------------

void GuiEditorRuler::registerFields() {
    Parent::registerFields();
    // The field holds a name, looked up at every render, so the scroll control may be created or
    // replaced after the ruler.
    declareScalarField("refCtrl", TypeString, Offset(mRefCtrl, GuiEditorRuler));
}

// A tick every 10 pixels of the scrolled scale: 9 pixels long at hundreds, 6 at twenties,
// else 4.
void GuiEditorRuler::render(const Point2I& offset, const RectI& updateRect) {
    Draw2D::solidRect(updateRect, GuiEditCtrlRenderWhite);
    Point2I scroll(0, 0);
    auto* ref = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject(mRefCtrl ? mRefCtrl : ""));
    // When the lookup finds nothing, or something other than a scroll control, the scale starts at
    // 0.
    if (ref) {
        scroll = ref->getScrollPosition();
    }
    const Point2I& extent = getExtent();
    // A square ruler counts as vertical.
    const bool horizontal = extent.x > extent.y;
    const S32 length = horizontal ? extent.x : extent.y;
    for (S32 i = 0; i < length; ++i) {
        // A scroll of -30 makes pixel 0 read 30, and the first long tick falls at pixel 70, where
        // v is 100. Negative values work too, since the remainder of a multiple of 10 is 0 for
        // either sign.
        const S32 v = i - (horizontal ? scroll.x : scroll.y);
        if (v % 10 != 0) {
            continue;
        }
        // Ticks share the end at 10 and differ in their start. Hundreds are tested first because
        // they are multiples of 20 as well: 100 starts at 1, 40 at 4 and 30 at 6.
        const S32 start = v % 100 == 0 ? 1 : v % 20 == 0 ? 4 : 6;
        if (horizontal) {
            Draw2D::line(offset.x + i, offset.y + start, offset.x + i, offset.y + 10,
                         GuiEditCtrlRenderBlack);
        } else {
            Draw2D::line(offset.x + start, offset.y + i, offset.x + 10, offset.y + i,
                         GuiEditCtrlRenderBlack);
        }
    }
}
