// The border styles and box shapes as tables of lines over the rectangle's corner (x, y)
// and its last column R and row B.
#include "gui/guiBorders.h"

#include "dgl/draw2D.h"
#include "gui/guiControlProfile.h"

#include <iterator>

namespace {

// Draws control borders and boxes from tables, each row giving a line's colour role and its two
// ends relative to the rectangle. drawLines walks a table in order, resolve turns the ends into
// pixels and inkColor takes the colour from the profile or the two constants here.
// drawProfileBorder picks a table by the profile's border number and fills nothing, while the box
// functions each have a fixed table and fill first. A new look therefore needs a new table and a
// caller, not new drawing code.
const ColorI White(255, 255, 255, 255);
const ColorI Black(0, 0, 0, 255);

// Which colour a line takes.
enum class Ink { White, Black, Fill, Border, BorderHL, BorderNA };

// One line: each end is the corner plus an offset, from the left/top (x, y) or from the
// right/bottom (R, B) edge.
struct Edge {
    // The same type serves both axes: in a y slot, false means the top and true the bottom.
    bool fromRight;
    S32 offset;
};
struct Line {
    Ink ink;
    Edge x1, y1, x2, y2;
};

// L and R give the near and far edge on either axis, so R(-2) in a y slot is two rows above the
// last row.
constexpr Edge L(S32 offset) { return {false, offset}; }
constexpr Edge R(S32 offset) { return {true, offset}; }

// Two nested outlines in opposite colours: the outer one is BorderNA at left and top and BorderHL
// at right and bottom, the inner one the reverse, which gives an etched groove.
const Line Style2[] = {
    {Ink::BorderHL, L(1), L(1), L(1), R(-2)}, {Ink::BorderHL, L(2), L(1), R(-2), L(1)},
    {Ink::BorderHL, R(0), L(0), R(0), R(0)},  {Ink::BorderHL, L(0), R(0), R(-1), R(0)},
    {Ink::BorderNA, L(0), L(0), R(-1), L(0)}, {Ink::BorderNA, L(0), L(1), L(0), R(-1)},
    {Ink::BorderNA, L(1), R(-1), R(-1), R(-1)}, {Ink::BorderNA, R(-1), L(1), R(-1), R(-2)},
};
// White at the right and bottom with dark lines at the left and top makes the area look sunken.
const Line Style3[] = {
    {Ink::White, L(0), R(0), R(0), R(0)},      {Ink::White, R(0), L(0), R(0), R(-1)},
    {Ink::Fill, L(1), R(-1), R(-1), R(-1)},    {Ink::Fill, R(-1), L(1), R(-1), R(-2)},
    {Ink::BorderNA, L(0), L(0), L(0), R(-1)},  {Ink::BorderNA, L(1), L(0), R(-1), L(0)},
    {Ink::Black, L(1), L(1), L(1), R(-2)},     {Ink::Black, L(2), L(1), R(-2), L(1)},
};
const Line Style4[] = {
    {Ink::White, L(0), L(0), L(0), R(-1)},     {Ink::White, L(1), L(0), R(0), L(0)},
    {Ink::Black, L(0), R(0), R(0), R(0)},      {Ink::Black, R(0), L(1), R(0), R(-1)},
    {Ink::Border, L(1), R(-1), R(-1), R(-1)},  {Ink::Border, R(-1), L(1), R(-1), R(-2)},
};
// Close to Style4, but the top line stops one pixel short and the right line runs up to the first
// row, so the top right pixel is black here and white there.
const Line RaisedBox[] = {
    {Ink::White, L(0), L(0), L(0), R(-1)},     {Ink::White, L(0), L(0), R(-1), L(0)},
    {Ink::Black, L(0), R(0), R(0), R(0)},      {Ink::Black, R(0), R(-1), R(0), L(0)},
    {Ink::Border, L(1), R(-1), R(-1), R(-1)},  {Ink::Border, R(-1), R(-2), R(-1), L(1)},
};
// The inner Border lines lie at the top and left, where RaisedBox has them at the bottom and
// right.
const Line LoweredBox[] = {
    {Ink::White, L(0), R(0), R(0), R(0)},      {Ink::White, R(0), R(-1), R(0), L(0)},
    {Ink::Black, L(0), L(0), R(-1), L(0)},     {Ink::Black, L(0), L(1), L(0), R(-1)},
    {Ink::Border, L(1), L(1), R(-2), L(1)},    {Ink::Border, L(1), L(2), L(1), R(-2)},
};
// One pixel deep, with both colours from the profile. BorderHL takes the two corners where the
// colours meet, here and in BevelIn.
const Line BevelOut[] = {
    {Ink::Border, L(1), R(0), R(0), R(0)},     {Ink::Border, R(0), L(1), R(0), R(-1)},
    {Ink::BorderHL, L(0), L(0), L(0), R(0)},   {Ink::BorderHL, L(0), L(0), R(0), L(0)},
};
const Line BevelIn[] = {
    {Ink::BorderHL, L(0), R(0), R(0), R(0)},   {Ink::BorderHL, R(0), L(0), R(0), R(-1)},
    {Ink::Border, L(0), L(0), L(0), R(-1)},    {Ink::Border, L(1), L(0), R(-1), L(0)},
};

ColorI inkColor(Ink ink, const GuiControlProfile& profile) {
    switch (ink) {
    case Ink::White:
        return White;
    case Ink::Black:
        return Black;
    case Ink::Fill:
        return profile.fillColor;
    case Ink::Border:
        return profile.borderColor;
    case Ink::BorderHL:
        return profile.borderColorHL;
    case Ink::BorderNA:
        return profile.borderColorNA;
    }
    // Reached only for a value outside the enumerators, as all six have a case above.
    return Black;
}

// For x 10 and width 20 the last column is 29, so R(-2) gives 27 and L(2) gives 12.
S32 resolve(const Edge& edge, S32 start, S32 last) {
    return (edge.fromRight ? last : start) + edge.offset;
}

void drawLines(const Line* lines, size_t count, const RectI& bounds,
               const GuiControlProfile& profile) {
    const S32 x = bounds.point.x;
    const S32 y = bounds.point.y;
    // The last column and row lie inside the rectangle, hence the minus one. A line from L(2) to
    // R(-2) needs a width of at least 5 to run forwards; at 5 both ends fall on the same column.
    const S32 right = x + bounds.extent.x - 1;
    const S32 bottom = y + bounds.extent.y - 1;
    for (const Line* line = lines; line != lines + count; ++line) {
        Draw2D::line(resolve(line->x1, x, right), resolve(line->y1, y, bottom),
                     resolve(line->x2, x, right), resolve(line->y2, y, bottom),
                     inkColor(line->ink, profile));
    }
}

void drawFilledBox(const Line* lines, size_t count, const RectI& bounds,
                   const GuiControlProfile& profile) {
    // The fill covers the whole rectangle, so it must come before the lines. The border number
    // only switches the lines on or off here; it does not choose a style.
    Draw2D::solidRect(bounds, profile.fillColor);
    if (profile.border != 0) {
        drawLines(lines, count, bounds, profile);
    }
}

} // namespace

// The highlighted flag changes style 1 only; the other styles take their colours from their
// tables. Border 0, or a number with no case, draws nothing.
void drawProfileBorder(const RectI& bounds, const GuiControlProfile& profile, bool highlighted) {
    switch (profile.border) {
    case 1:
        Draw2D::frameRect(bounds, highlighted ? profile.borderColorHL : profile.borderColor);
        break;
    case 2:
        drawLines(Style2, std::size(Style2), bounds, profile);
        break;
    case 3:
        drawLines(Style3, std::size(Style3), bounds, profile);
        break;
    case 4:
        drawLines(Style4, std::size(Style4), bounds, profile);
        break;
    default:
        break;
    }
}

void drawRaisedBox(const RectI& bounds, const GuiControlProfile& profile) {
    drawFilledBox(RaisedBox, std::size(RaisedBox), bounds, profile);
}

void drawLoweredBox(const RectI& bounds, const GuiControlProfile& profile) {
    drawFilledBox(LoweredBox, std::size(LoweredBox), bounds, profile);
}

void drawBevelOut(const RectI& bounds, const GuiControlProfile& profile) {
    drawFilledBox(BevelOut, std::size(BevelOut), bounds, profile);
}

void drawBevelIn(const RectI& bounds, const GuiControlProfile& profile) {
    drawFilledBox(BevelIn, std::size(BevelIn), bounds, profile);
}

void drawOutlinedFill(const RectI& bounds, const ColorI& outline, const ColorI& fill) {
    Draw2D::frameRect(bounds, outline);
    // The fill is one pixel in from each side to leave the outline visible: bounds of 20 by 10 at
    // 5 5 are filled from 6 6 over 18 by 8.
    Draw2D::solidRect(RectI(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 2,
                            bounds.extent.y - 2),
                      fill);
}

// The profile's border number is not looked at, so the outline is drawn even when it is 0.
void drawProfileOutlinedFill(const RectI& bounds, const GuiControlProfile& profile) {
    drawOutlinedFill(bounds, profile.borderColor, profile.fillColor);
}
