// GuiTreeViewCtrl's drawing: the hit test of a point against a row's indent, expander and
// text, each row's tree lines, expander, icons and text, and the drop marker of a drag.
#include "gui/guiTreeViewCtrl.h"

#include "console/simGroup.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiControlProfile.h"
#include "platform/glEntryTable.h"

#include <string>

namespace {

// Highest colour-table index the row text may switch to.
constexpr U32 LastTextColor = 9;
// Icons of the class-icon slots chosen while drawing.
constexpr S32 IconGroupOpen = 1;
constexpr S32 IconGroupClosed = 2;
constexpr S32 IconInstantOpen = 3;
constexpr S32 IconInstantClosed = 4;
constexpr S32 IconHidden = 11;
constexpr S32 IconLocked = 14;

constexpr S32 DropLineLength = 250;
constexpr S32 DropMarkerSize = 6;

// Yields 0 for a missing profile or a slice index past the array, so hitTest gives the expander no
// width instead of reading out of bounds.
S32 rectWidth(const GuiControlProfile* profile, U32 index) {
    if (!profile || index >= profile->bitmapArrayRects.size()) {
        return 0;
    }
    return profile->bitmapArrayRects[index].extent.x;
}

bool isGroup(SimObject* object) {
    return dynamic_cast<SimGroup*>(object) != nullptr;
}

} // namespace

// ---- Hit test ------------------------------------------------------------------------------

bool GuiTreeViewCtrl::hitTest(const Point2I& canvasPoint, Item*& item, U32& flags) const {
    item = nullptr;
    flags = 0;
    const Point2I local = toLocalPoint(canvasPoint);
    // Negative coordinates must go before the division below, which rounds toward zero: y = -5
    // with 20-pixel rows would otherwise land on row 0. The cell size check keeps that division
    // from dividing by zero.
    if (local.x < 0 || local.y < 0 || mCellSize.x < 1 || mCellSize.y < 1) {
        return false;
    }
    const Point2I cell(local.x / mCellSize.x, local.y / mCellSize.y);
    if (cell.x >= mSize.x || cell.y >= mSize.y) {
        return false;
    }
    // Set before the row lookup, so a point inside the grid but below the last listed item returns
    // false with OnRow set and item still null.
    flags |= OnRow;
    if (cell.y >= S32(mVisibleItems.size())) {
        return false;
    }
    item = mVisibleItems[U32(cell.y)];
    // The edge moves rightwards zone by zone: with tabLevel 2 and a tab size of 16 it starts at
    // 32, so x = 31 is OnIndent and x = 32 belongs to the expander or what follows it.
    S32 edge = S32(item->tabLevel) * mTabSize;
    if (local.x < edge) {
        flags |= OnIndent;
        return true;
    }
    U32 expander = 0;
    if (item->isInspectorData()) {
        expander = item->isExpanded() ? BmpExpanded : BmpCollapsed;
    } else {
        expander = item->isExpanded() ? item->expandedImage : item->normalImage;
    }
    edge += rectWidth(getProfile(), expander);
    if (local.x < edge) {
        flags |= OnImage;
        return true;
    }
    GFont* font = getFont();
    const S32 textWidth = font ? S32(font->widthOf(item->getDisplayText().c_str())) : 0;
    // A point to the right of the text still returns true with the item set, but flags then holds
    // OnRow alone.
    if (local.x < edge + mTextOffset + textWidth) {
        flags |= OnText;
    }
    return true;
}

// ---- Rows ----------------------------------------------------------------------------------

U32 GuiTreeViewCtrl::connectorIndex(const Item* item) {
    if (!item->isParent()) {
        return item->next ? BmpLeaf : BmpFirstLeaf;
    }
    const U32 base = item->isExpanded() ? BmpExpanded : BmpCollapsed;
    // The base slice must be followed by three variants: +0 for a first top-level item standing
    // alone, +1 for one with a next sibling, +2 for another item that is last among its siblings,
    // +3 for one with more below. An expanded child with a next sibling thus draws BmpExpanded +
    // 3.
    if (!item->parent && !item->previous) {
        return base + (item->next ? 1 : 0);
    }
    return base + (item->next ? 3 : 2);
}

void GuiTreeViewCtrl::drawConnector(const TextureHandle& texture, U32 index, const Point2I& at,
                                    S32* width) const {
    const GuiControlProfile* profile = getProfile();
    // On this early return *width is left untouched, so the caller has to initialise it, as
    // renderCell does with 0.
    if (!profile || index >= profile->bitmapArrayRects.size()) {
        return;
    }
    const RectI& source = profile->bitmapArrayRects[index];
    if (width) {
        *width = source.extent.x;
    }
    Draw2D::bitmapRegion(texture, at, source);
}

bool GuiTreeViewCtrl::drawIcon(S32 icon, S32& x, S32 top) {
    // Index 0 and below means no icon. A refused index, or a slot without a texture entry, leaves
    // x where it was.
    if (icon <= 0 || icon >= S32(IconCount)) {
        return false;
    }
    const TextureHandle& texture = mIconTable[icon];
    const TextureEntry* entry = texture.getEntry();
    if (!entry) {
        return false;
    }
    const S32 height = S32(entry->bitmapHeight);
    // x moves before the drawing, so the icon lands one icon width to the right of the x passed
    // in, and x ends at its left edge. With x = 32 and a 16-pixel icon, it is drawn at 48 and x
    // stays 48 for the next icon.
    x += S32(entry->bitmapWidth);
    // Centres a shorter icon in the row: 16 pixels in a 20-pixel row start 2 below the top. An
    // icon as tall as the row or taller starts at the top.
    const S32 y = mItemHeight > height ? top + (mItemHeight - height) / 2 : top;
    Draw2D::bitmapAt(texture, Point2I(x, y));
    return true;
}

void GuiTreeViewCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool, bool) {
    if (cell.y < 0 || cell.y >= S32(mVisibleItems.size())) {
        return;
    }
    Item* item = mVisibleItems[U32(cell.y)];
    SimObject* shown = item->shownObject();
    // An InspectorData row with no object to show stays blank, without even its tree lines.
    if (item->isInspectorData() && !shown) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    const TextureHandle& sheet = profile->textureHandle;
    Draw2D::clearTint();

    if (mFlags & ShowTreeLines) {
        // An ancestor with a next sibling gets a vertical line in its own indent column, because
        // its branch goes on below this row. The column of a last sibling stays empty.
        for (const Item* ancestor = item->parent; ancestor; ancestor = ancestor->parent) {
            if (ancestor->next) {
                drawConnector(sheet, BmpLine,
                              Point2I(offset.x + S32(ancestor->tabLevel) * mTabSize, offset.y));
            }
        }
    }
    S32 x = offset.x + S32(item->tabLevel) * mTabSize;
    // Drawn ahead of the connector, so that the connector comes out on top of the hover bitmap.
    if (item->isParent() && (item->state & Item::MouseOverBmp)) {
        drawConnector(sheet, BmpMouseOver, Point2I(x, offset.y));
    }
    S32 connectorWidth = 0;
    drawConnector(sheet, connectorIndex(item), Point2I(x, offset.y), &connectorWidth);

    if (shown) {
        if (shown->isLocked()) {
            drawIcon(IconLocked, x, offset.y);
        }
        if (shown->isNoShow()) {
            drawIcon(IconHidden, x, offset.y);
        }
        // The icon chosen here is written back to the item and worked out again at the next
        // drawing. A parent whose object is not a SimGroup gets the closed icon even while
        // expanded.
        if (item->isParent()) {
            item->icon = isGroup(shown) && item->isExpanded() ? IconGroupOpen : IconGroupClosed;
        }
        // Comes after the parent test so that the instant group's icon replaces the ordinary group
        // icon.
        if (item->id == mInstantGroup && isGroup(shown)) {
            item->icon = item->isExpanded() ? IconInstantOpen : IconInstantClosed;
        }
        drawIcon(item->icon, x, offset.y);
    } else {
        drawIcon(item->isExpanded() ? item->expandedImage : item->normalImage, x, offset.y);
    }
    // The icons were advanced from the connector's left edge, so its width is added now. With a
    // connector and one icon of 16 pixels each and x = 32, the icon sits at 48 and the text area
    // starts at 64.
    x += connectorWidth;

    GFont* font = getFont();
    if (!font) {
        return;
    }
    const std::string text = item->getDisplayText();
    const S32 textWidth = S32(font->widthOf(text.c_str()));
    const RectI highlight(x, offset.y, textWidth + 2 * mTextOffset, mCellSize.y);
    const bool overText = (item->state & Item::MouseOverText) != 0;
    if (item->isSelected() && !mTexSelected.isNull()) {
        Draw2D::bitmapStretched(mTexSelected, highlight);
    } else if (overText && !mTexRollover.isNull()) {
        Draw2D::bitmapStretched(mTexRollover, highlight);
    }
    x += mTextOffset;

    ColorI color = profile->fontColors[GuiControlProfile::BaseColor];
    // Selection wins over hover for both fill and text colour; the instant group's colour, set
    // afterwards, overrides either.
    if (item->isSelected()) {
        Draw2D::solidRect(highlight, profile->fillColorHL);
        color = profile->fontColors[GuiControlProfile::ColorSEL];
    } else if (overText) {
        Draw2D::solidRect(highlight, profile->fontColors[GuiControlProfile::ColorNA]);
        color = profile->fontColors[GuiControlProfile::ColorHL];
    }
    if (item->id == mInstantGroup) {
        color = profile->fontColors[GuiControlProfile::ColorHL];
    }
    const S32 fontHeight = S32(font->fontHeight);
    const S32 y = mItemHeight > fontHeight ? offset.y + (mItemHeight - fontHeight) / 2 : offset.y;
    Draw2D::setTint(color.toColorF());
    Draw2D::text(font, Point2I(x + 2, y), text.c_str(), profile->fontColors, LastTextColor);
    Draw2D::clearTint();
}

// ---- The control ---------------------------------------------------------------------------

void GuiTreeViewCtrl::render(const Point2I& offset, const RectI& updateRect) {
    Parent::render(offset, updateRect);
    if (!mDragging || !mSupportMouseDragging || mDropPosition == DropPosition::Onto) {
        return;
    }
    // The line lies on the top edge of the row for Above and on its bottom edge otherwise: for
    // mDragRow 3 and 20-pixel rows that is 60 or 80 below the offset.
    const S32 row = mDropPosition == DropPosition::Above ? mDragRow : mDragRow + 1;
    const Point2I from(offset.x, offset.y + row * mItemHeight);
    const ColorI grey(128, 128, 128, 255);
    // The rows may be narrower than the line: it is clipped to the parent, not the rows.
    GuiControl* parent = getParent();
    Draw2D::setViewArea(parent ? RectI(parent->toCanvasPoint(Point2I(0, 0)), parent->getExtent())
                               : updateRect);
    glLineWidth(2.0f);
    Draw2D::line(from, Point2I(from.x + DropLineLength, from.y), grey);
    const Point2I centre(from.x + DropLineLength / 2, from.y);
    Draw2D::solidRect(RectI(centre.x - DropMarkerSize / 2, centre.y - DropMarkerSize / 2,
                            DropMarkerSize, DropMarkerSize),
                      grey);
    // Line width is OpenGL state that outlives this call, so it goes back to 1 to keep later lines
    // thin.
    glLineWidth(1.0f);
}
