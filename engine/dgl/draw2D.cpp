// Draw2D's colours, view area, untextured primitives and bitmap drawing.
#include "dgl/draw2D.h"

#include "dgl/textureHandle.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"

#include <cmath>

namespace {

// Draws flat shapes and textured quads in immediate mode, with a tint, a text anchor colour and a
// saved colour held here as shared state. setViewArea comes first, since it sets up the projection
// that makes one unit one pixel. The untextured shapes, except the circle, pass through
// beginUntextured. Bitmap calls work out a source and a destination and end in
// bitmapRegionStretched, while bitmapRepeat emits its own quad; both bracket the drawing with
// beginTextured and endTextured.
ColorI gBitmapModulation(255, 255, 255, 255);
ColorI gTextAnchorColor(255, 255, 255, 255);
ColorI gStackColor(255, 255, 255, 255);
// Written only by setViewArea, so it does not follow a viewport changed by other means.
RectI gCurrentViewArea;

ColorI clampedColor(ColorF color) {
    // Components are brought into 0 to 1 before they become bytes, so a red of 1.5 counts as 1.
    color.clampToUnit();
    return color.toColorI();
}

// Sets the state it needs and restores nothing: blending stays on and texturing off after the
// shape is drawn.
void beginUntextured(const ColorI& color) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(color.red, color.green, color.blue, color.alpha);
}

// Binds the texture for a modulated, blended quad in the tint; false when it has no GL
// texture to show.
bool beginTextured(const TextureHandle& texture) {
    const TextureEntry* entry = texture.getEntry();
    // Tested before any GL state changes, so a false result needs no endTextured. The size test
    // also protects the callers, which divide by the texture's width and height.
    if (!entry || texture.glName() == 0 || entry->textureWidth == 0 || entry->textureHeight == 0) {
        return false;
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(gBitmapModulation.red, gBitmapModulation.green, gBitmapModulation.blue,
               gBitmapModulation.alpha);
    return true;
}

// Call only after beginTextured returned true. Blending ends up off even if it was on before.
void endTextured() {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

void pixelCentre(S32 x, S32 y) {
    glVertex2f(F32(x) + 0.5f, F32(y) + 0.5f);
}

// The rotation about z by angle around the centre, as a GL matrix:
// x' = cx + cos (x - cx) + sin (y - cy), y' = cy - sin (x - cx) + cos (y - cy).
void multiplyByRotationAbout(const Point2I& centre, F32 angle) {
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    const F32 cx = F32(centre.x);
    const F32 cy = F32(centre.y);
    // GL reads this column by column, so the last four numbers are the translation that keeps the
    // centre fixed. With a quarter turn about (10, 10), the point (12, 10) goes to (10, 8):
    // positive angles turn counter-clockwise on a screen whose y runs down.
    const GLfloat matrix[16] = {
        c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, cx - c * cx - s * cy, cy + s * cx - c * cy, 0, 1,
    };
    glMultMatrixf(matrix);
}

// The tile of a row or column: whole, or the last part of one (at least 0).
S32 tileSize(F32 count, S32 index, S32 whole) {
    // Callers keep index below count, so left is above 0. With count 2.5 and whole 32, tiles 0 and
    // 1 are 32 and tile 2 is 16; a very thin rest truncates to 0.
    const F32 left = count - F32(index);
    return left >= 1.0f ? whole : S32(left * F32(whole));
}

} // namespace

namespace Draw2D {

// ---- Colours -------------------------------------------------------------------------------

S32 colorIndexOfCode(U8 byte) {
    // Bytes 1 to 7 give entries 0 to 6, and 11, 12 and 14 continue with 7 to 9. Tab (9), newline
    // (10) and carriage return (13) fall in the gaps, so the text walk can still treat a tab as
    // spacing.
    if (byte >= 1 && byte <= 7) {
        return byte - 1;
    }
    switch (byte) {
    case 11:
        return 7;
    case 12:
        return 8;
    case 14:
        return 9;
    default:
        return -1;
    }
}

void setTint(const ColorF& tint) {
    gBitmapModulation = clampedColor(tint);
    // The anchor follows the tint, so a caller wanting a different anchor must call
    // setTextAnchorColor after this.
    gTextAnchorColor = gBitmapModulation;
}

void setTextAnchorColor(const ColorF& color) {
    gTextAnchorColor = clampedColor(color);
}

// Resets only the tint; the anchor stays, so text code 15 still returns to the earlier anchor
// colour.
void clearTint() {
    gBitmapModulation = ColorI(255, 255, 255, 255);
}

ColorI getTint() {
    return gBitmapModulation;
}

ColorI getTextAnchorColor() {
    return gTextAnchorColor;
}

ColorI getStackColor() {
    return gStackColor;
}

// The text drawing changes the tint and the saved colour as its codes say.
void setTextColors(const ColorI& modulation, const ColorI& stack) {
    gBitmapModulation = modulation;
    gStackColor = stack;
}

// ---- View area -----------------------------------------------------------------------------

void setViewArea(const RectI& area) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is given as the height and top as 0, which makes y grow downwards. The translation
    // then moves the area's own top to 0: for point (10, 20) and extent (100, 50), x runs from 10
    // to 110, and y 20 lands on the top edge and y 70 on the bottom.
    glOrtho(area.point.x, area.point.x + area.extent.x, area.extent.y, 0, 0, 1);
    glTranslatef(0, F32(-area.point.y), 0);
    // Modelview is left as the current matrix, which the push and rotation in
    // bitmapRegionStretched rely on.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ViewGL::setViewportRect(area);
    gCurrentViewArea = area;
}

RectI viewArea() {
    return gCurrentViewArea;
}

// ---- Untextured primitives -----------------------------------------------------------------

void line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color) {
    beginUntextured(color);
    glBegin(GL_LINES);
    pixelCentre(x1, y1);
    pixelCentre(x2, y2);
    glEnd();
}

void line(const Point2I& a, const Point2I& b, const ColorI& color) {
    line(a.x, a.y, b.x, b.y, color);
}

void line2(const Point2I& a, const Point2I& b, const ColorI& colorA, const ColorI& colorB) {
    beginUntextured(colorA);
    glBegin(GL_LINES);
    pixelCentre(a.x, a.y);
    glColor4ub(colorB.red, colorB.green, colorB.blue, colorB.alpha);
    pixelCentre(b.x, b.y);
    glEnd();
    // GL may leave out the last pixel of a line, so the end is drawn again as a point, still in
    // colorB.
    glBegin(GL_POINTS);
    pixelCentre(b.x, b.y);
    glEnd();
}

void line2(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& colorA, const ColorI& colorB) {
    line2(Point2I(x1, y1), Point2I(x2, y2), colorA, colorB);
}

// Both corners are pixels of the outline, unlike solidRect, whose lower right corner lies just
// outside the fill.
void rect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color) {
    beginUntextured(color);
    glBegin(GL_LINE_LOOP);
    pixelCentre(upperLeft.x, upperLeft.y);
    pixelCentre(lowerRight.x, upperLeft.y);
    pixelCentre(lowerRight.x, lowerRight.y);
    pixelCentre(upperLeft.x, lowerRight.y);
    glEnd();
}

void frameRect(const RectI& area, const ColorI& color) {
    // The last pixel is point + extent - 1: an area at 10 with width 5 has its right side on pixel
    // 14.
    rect(area.point, Point2I(area.point.x + area.extent.x - 1, area.point.y + area.extent.y - 1),
         color);
}

void solidRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color) {
    beginUntextured(color);
    glRecti(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

void solidRect(const RectI& area, const ColorI& color) {
    // No 1 is taken off here, because a fill is bounded by pixel edges: edges 10 and 15 cover
    // pixels 10 to 14.
    solidRect(area.point, Point2I(area.point.x + area.extent.x, area.point.y + area.extent.y),
              color);
}

void triangle(const Point2I& a, const Point2I& b, const Point2I& c, const ColorI& color) {
    beginUntextured(color);
    glBegin(GL_POLYGON);
    glVertex2i(a.x, a.y);
    glVertex2i(b.x, b.y);
    glVertex2i(c.x, c.y);
    glEnd();
}

// Skips beginUntextured, so both the colour and the blending are whatever the caller has set.
void solidCircle(const Point2I& centre, F32 radius) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(F32(centre.x), F32(centre.y));
    for (U32 degree = 0; degree <= 360; ++degree) {
        // Step 360 wraps to angle 0, so the last rim point equals the first exactly and the fan
        // closes without a rounding gap.
        const F32 angle = F32(degree % 360) * F32(M_PI) / 180.0f;
        glVertex2f(radius * std::cos(angle) + F32(centre.x),
                   radius * std::sin(angle) + F32(centre.y));
    }
    glEnd();
}

// ---- Bitmaps -------------------------------------------------------------------------------

void bitmapRegionStretched(const TextureHandle& texture, const RectI& destination,
                           const RectI& source, U32 flips, F32 angle, const Point2I* centre) {
    // beginTextured stands last so that an empty destination returns before any state is touched;
    // once it succeeds, the entry below cannot be null.
    if (destination.extent.x < 1 || destination.extent.y < 1 || !beginTextured(texture)) {
        return;
    }
    const TextureEntry* entry = texture.getEntry();
    // Wrap mode stays with the texture, and bitmapRepeat leaves it at GL_REPEAT, so it is stated
    // again for each draw.
    TextureManager::applyWrap(GL_TEXTURE_2D, true);
    const F32 width = F32(entry->textureWidth);
    const F32 height = F32(entry->textureHeight);
    // Texels are divided by the stored texture size, not the bitmap size: x 32 with width 32 in a
    // 128-wide texture gives 0.25 to 0.5. A flip swaps the two ends and leaves the destination
    // alone.
    F32 s0 = F32(source.point.x) / width;
    F32 s1 = F32(source.point.x + source.extent.x) / width;
    F32 t0 = F32(source.point.y) / height;
    F32 t1 = F32(source.point.y + source.extent.y) / height;
    if (flips & FlipX) {
        std::swap(s0, s1);
    }
    if (flips & FlipY) {
        std::swap(t0, t1);
    }
    // Without a centre the angle is ignored. The push is undone after glEnd, as matrix calls are
    // not allowed between glBegin and glEnd.
    if (centre) {
        glPushMatrix();
        multiplyByRotationAbout(*centre, angle);
    }
    const F32 left = F32(destination.point.x);
    const F32 top = F32(destination.point.y);
    const F32 right = left + F32(destination.extent.x);
    const F32 bottom = top + F32(destination.extent.y);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glEnd();
    if (centre) {
        glPopMatrix();
    }
    endTextured();
}

void bitmapStretched(const TextureHandle& texture, const RectI& destination, U32 flips, F32 angle,
                     const Point2I* centre) {
    const TextureEntry* entry = texture.getEntry();
    if (!entry) {
        return;
    }
    // The bitmap's own size is used, so padding in a larger texture stays hidden: a 100-wide
    // bitmap in a 128-wide texture stops at s = 0.78125.
    const RectI whole(0, 0, S32(entry->bitmapWidth), S32(entry->bitmapHeight));
    bitmapRegionStretched(texture, destination, whole, flips, angle, centre);
}

void bitmapAt(const TextureHandle& texture, const Point2I& at, U32 flips) {
    const TextureEntry* entry = texture.getEntry();
    if (!entry) {
        return;
    }
    const Point2I size(S32(entry->bitmapWidth), S32(entry->bitmapHeight));
    bitmapRegionStretched(texture, RectI(at, size), RectI(Point2I(0, 0), size), flips);
}

void bitmapRegion(const TextureHandle& texture, const Point2I& at, const RectI& source, U32 flips) {
    // Taking the destination's size from the source keeps the scale at one texel to one pixel.
    bitmapRegionStretched(texture, RectI(at, source.extent), source, flips);
}

void bitmapTiled(const TextureHandle& texture, const RectI& destination, const RectI& source,
                 bool fromBottomRight) {
    // Guards the divisions below. An empty destination needs no test, as the counts are then not
    // above 0 and the loops do not run.
    if (source.extent.x <= 0 || source.extent.y <= 0) {
        return;
    }
    const F32 columns = F32(destination.extent.x) / F32(source.extent.x);
    const F32 rows = F32(destination.extent.y) / F32(source.extent.y);
    for (S32 row = 0; F32(row) < rows; ++row) {
        const S32 tileHeight = tileSize(rows, row, source.extent.y);
        for (S32 column = 0; F32(column) < columns; ++column) {
            const S32 tileWidth = tileSize(columns, column, source.extent.x);
            // From the bottom-right a partial tile ends where the whole tile before it began.
            Point2I at(destination.point.x + column * source.extent.x,
                       destination.point.y + row * source.extent.y);
            if (fromBottomRight) {
                // For a destination from 0 to 80 and tiles of 32, the columns start at 48, 16 and
                // 0, the last being 16 wide.
                at.x = destination.point.x + destination.extent.x - column * source.extent.x -
                       tileWidth;
                at.y =
                    destination.point.y + destination.extent.y - row * source.extent.y - tileHeight;
            }
            // A tile truncated to size 0 is rejected by the extent test in the callee.
            bitmapRegionStretched(texture, RectI(at, Point2I(tileWidth, tileHeight)), source);
        }
    }
}

void bitmapRepeat(const TextureHandle& texture, const RectI& destination) {
    if (destination.extent.x < 1 || destination.extent.y < 1 || !beginTextured(texture)) {
        return;
    }
    const TextureEntry* entry = texture.getEntry();
    // Must follow the bind in beginTextured, since it changes the texture bound at that moment.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Coordinates above 1 cause the repeats: 640 pixels over a 256-wide texture give 2.5. They
    // start from 0, so the pattern is anchored at the destination's top-left, and any padding in
    // the texture repeats with it.
    const F32 s1 = F32(destination.extent.x) / F32(entry->textureWidth);
    const F32 t1 = F32(destination.extent.y) / F32(entry->textureHeight);
    const F32 left = F32(destination.point.x);
    const F32 top = F32(destination.point.y);
    const F32 right = left + F32(destination.extent.x);
    const F32 bottom = top + F32(destination.extent.y);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, t1);
    glVertex2f(left, bottom);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s1, 0);
    glVertex2f(right, top);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glEnd();
    endTextured();
}

} // namespace Draw2D
