// GuiControl's drawing: the fill and border of the profile, the children clipped to the
// update rectangle, and text justified, and turned, within a rectangle.
#include "gui/guiControl.h"

#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "platform/glEntryTable.h"

// Draws a control from back to front: fill and border from its profile, then its children, so they
// cover both. Offsets are added up on the way down the tree, and each child gets its rectangle
// already clipped to what its parent may draw. A control without a profile draws only its
// children. The text methods add justified or turned text on request and draw nothing when the
// profile has no font.
void GuiControl::render(const Point2I& offset, const RectI& updateRect) {
    const RectI bounds(offset, mBounds.extent);
    if (GuiControlProfile* profile = getProfile()) {
        if (profile->opaque) {
            Draw2D::solidRect(bounds, profile->fillColor);
        }
        if (profile->border != 0) {
            drawProfileBorder(bounds, *profile, false);
        }
    }
    renderChildren(offset, updateRect);
}

void GuiControl::renderChildren(const Point2I& offset, const RectI& updateRect) {
    Vector<SimObjectPtr<SimObject>> children;
    // Works on a copy of the child list, so a child that changes the list while drawing does not
    // upset the loop; pointers that no longer lead to an object are skipped below.
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        auto* child = static_cast<GuiControl*>(member.getObject());
        if (!child || !child->mVisible) {
            continue;
        }
        // Called for a visible child even if clipping then leaves nothing of it to draw.
        child->beforeChildRender();
        const Point2I childOffset = offset + child->mBounds.point;
        RectI clipped(childOffset, child->mBounds.extent);
        if (clipped.clipTo(updateRect)) {
            // Not set back after the loop, so drawing that follows renderChildren starts with the
            // view area left by the last child.
            Draw2D::setViewArea(clipped);
            glDisable(GL_CULL_FACE);
            child->render(childOffset, clipped);
        }
    }
}

void GuiControl::renderJustifiedText(const Point2I& offset, const Point2I& extent,
                                     const char* text) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font) {
        return;
    }
    // With an extent of 100 and a text width of 60, dx becomes 0 for left, 40 for right and 20 for
    // centre.
    const S32 width = S32(font->widthOf(text));
    S32 dx = 0;
    if (profile->justify == GuiControlProfile::RightJustify) {
        dx = extent.x - width;
    } else if (profile->justify == GuiControlProfile::CenterJustify) {
        dx = (extent.x - width) / 2;
    }
    // Text too wide for the rectangle starts at its left edge, and textOffset.x is dropped as
    // well, so the beginning stays visible.
    dx = width > extent.x ? 0 : dx + profile->textOffset.x;
    const S32 dy = profile->textOffset.y + (extent.y - S32(font->fontHeight)) / 2;
    Draw2D::text(font, Point2I(offset.x + dx, offset.y + dy), text, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, profile->drawShadow, 0.0f);
}

namespace {

// The start of a text of width w turned by angle, before the offsets: L is the extent along
// the text, C across it, h the font height; justify already falls back to left when w > L.
Point2I rotatedTextStart(S32 angle, S32 justify, S32 w, S32 along, S32 across, S32 h) {
    const S32 c = (across - h) / 2;
    const bool right = justify == GuiControlProfile::RightJustify;
    const bool center = justify == GuiControlProfile::CenterJustify;
    switch (angle) {
    // At 90 the text runs upward, so left justification starts at the bottom. With along = 100 and
    // w = 60, y is 100 for left, 60 for right and 80 for centre.
    case 90:
        return Point2I(c, right ? w : center ? (along + w) / 2 : along);
    case 180:
        return Point2I(right ? w : center ? (along + w) / 2 : along, c + h);
    // At 270 the text runs downward, so the same numbers give 0, 40 and 20. The added h moves the
    // start across by the font height, as at 180.
    case 270:
        return Point2I(c + h, right ? along - w : center ? (along - w) / 2 : 0);
    default:
        return Point2I(right ? along - w : center ? (along - w) / 2 : 0, c);
    }
}

} // namespace

void GuiControl::renderJustifiedTextRotated(const Point2I& offset, const Point2I& extent,
                                            const char* text, S32 angle) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font) {
        return;
    }
    Point2I start(0, 0);
    // Other angles get no justification: the text is turned about the offset plus textOffset.
    if (angle == 0 || angle == 90 || angle == 180 || angle == 270) {
        // Turned a quarter, the text runs along the height of the rectangle, so the two extents
        // change roles.
        const bool sideways = angle == 90 || angle == 270;
        const S32 along = sideways ? extent.y : extent.x;
        const S32 across = sideways ? extent.x : extent.y;
        const S32 width = S32(font->widthOf(text));
        const S32 justify = width > along ? S32(GuiControlProfile::LeftJustify) : profile->justify;
        start = rotatedTextStart(angle, justify, width, along, across, S32(font->fontHeight));
    }
    Draw2D::text(font, offset + profile->textOffset + start, text, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, profile->drawShadow, F32(angle));
}
