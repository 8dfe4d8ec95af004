// Draw2D: immediate-mode drawing for the interface, HUDs and editors over the GL entry table:
// the 2-D view area, lines, rectangles, triangles and circles, textured rectangles with flips,
// rotation and tiling, and text with in-string colour codes and shadows; with a few small 3-D
// shapes (wire box, squares, wave rings). Main thread only, inside a frame.
//
// In the view area x grows to the right and y downwards; (x, y) names a pixel's top-left
// corner. Lines and outlines pass through pixel centres (x + 0.5, y + 0.5); filled shapes and
// textured quads use the integer corners. A RectI covers point .. point + extent - 1.
#pragma once

#include "math/mColor.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"

class GFont;
class TextureHandle;

namespace Draw2D {

// Flip flags of the bitmap calls.
enum Flip : U32 {
    FlipX = 1,
    FlipY = 2,
};

// Text bytes that change the colour: 1-7, 11, 12 and 14 select colour table entries 0-9;
// 15 restores the anchor colour; 16 saves the current colour, 17 restores it.
enum TextCode : U8 {
    RestoreAnchorCode = 15,
    PushColorCode = 16,
    PopColorCode = 17,
};
// The colour table entry a byte selects, or -1.
S32 colorIndexOfCode(U8 byte);

// Tint of bitmaps and text, the colour text code 15 returns to, and the saved colour.
void setTint(const ColorF& tint);
void setTextAnchorColor(const ColorF& color);
void clearTint();
ColorI getTint();
ColorI getTextAnchorColor();
ColorI getStackColor();
// Where the text codes leave the tint and the saved colour.
void setTextColors(const ColorI& modulation, const ColorI& stack);

void setViewArea(const RectI& area);
RectI viewArea();

void line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color);
void line(const Point2I& a, const Point2I& b, const ColorI& color);
// Shaded from colourA to colourB; the end pixel is always lit.
void line2(const Point2I& a, const Point2I& b, const ColorI& colorA, const ColorI& colorB);
void line2(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& colorA, const ColorI& colorB);
void rect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
void frameRect(const RectI& area, const ColorI& color);
void solidRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
void solidRect(const RectI& area, const ColorI& color);
void triangle(const Point2I& a, const Point2I& b, const Point2I& c, const ColorI& color);
// In the current GL colour.
void solidCircle(const Point2I& centre, F32 radius);

// The base of all bitmap drawing: the source rectangle of the texture into the destination,
// flipped, and turned by angle (radians) about the centre when one is given.
void bitmapRegionStretched(const TextureHandle& texture, const RectI& destination,
                           const RectI& source, U32 flips = 0, F32 angle = 0.0f,
                           const Point2I* centre = nullptr);
void bitmapStretched(const TextureHandle& texture, const RectI& destination, U32 flips = 0,
                     F32 angle = 0.0f, const Point2I* centre = nullptr);
void bitmapAt(const TextureHandle& texture, const Point2I& at, U32 flips = 0);
void bitmapRegion(const TextureHandle& texture, const Point2I& at, const RectI& source,
                  U32 flips = 0);
// The source region repeated over the destination; a partial last tile shows the whole source
// squeezed. An empty source draws nothing.
void bitmapTiled(const TextureHandle& texture, const RectI& destination, const RectI& source,
                 bool fromBottomRight = false);
// The texture at 1:1 texel size, repeating beyond its stored size.
void bitmapRepeat(const TextureHandle& texture, const RectI& destination);

// Draws length bytes of text with its top-left at the point and returns the advance. colors
// is a table whose entries 0..lastIndex the colour codes may select; angle is in degrees.
U32 textN(GFont* font, const Point2I& at, const char* text, U32 length,
          const ColorI* colors = nullptr, U32 lastIndex = 0, bool shadow = false,
          F32 angleDegrees = 0.0f, bool linearFiltering = false);
U32 text(GFont* font, const Point2I& at, const char* text, const ColorI* colors = nullptr,
         U32 lastIndex = 0, bool shadow = false, F32 angleDegrees = 0.0f,
         bool linearFiltering = false);
// textN that also gives the corners of the box around every quad it emitted.
U32 textBounds(GFont* font, const Point2I& at, const char* text, U32 length, const ColorI* colors,
               U32 lastIndex, bool shadow, F32 angleDegrees, bool linearFiltering,
               Point2F& boundsMin, Point2F& boundsMax);

// With the currently bound texture: a square of side size turned by angle (radians) about z,
// and the same in the x-z plane turned about y and facing the camera.
void rotatedSquare(const Point2F& centre, F32 size, F32 angle);
void facingSquare(const Point3F& centre, F32 size, F32 angle);
// Wavy shapes around the origin in the x-z plane, radius 1 + amplitude x wave(time, angle).
void waveDisc(F32 amplitude, F32 time);
void waveRing(F32 amplitude, F32 time);

} // namespace Draw2D

// Six line loops of the box centre +- halfExtents, in the current GL colour.
void drawWireBox(const Point3F& halfExtents, const Point3F& centre);
