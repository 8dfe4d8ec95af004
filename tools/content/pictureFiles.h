// Pictures for generated content: painted from a colour function, and the smooth, repeating
// value noise that procedural textures are made from.
#pragma once

#include "dgl/gBitmap.h"
#include "math/mColor.h"
#include "platform/types.h"

#include <functional>

namespace PictureFiles {

// A picture of the size in the format (RGB or RGBA), each pixel the colour of its position.
GBitmap paint(U32 width, U32 height, GBitmap::BitmapFormat format,
              const std::function<ColorI(U32 x, U32 y)>& colorAt);

// Value noise in 0..1 at (x, y), smooth between whole lattice points, repeating every
// period units in x and y; the seed picks the lattice.
F32 valueNoise(F32 x, F32 y, U32 period, U32 seed);
// Octaves of value noise at doubling frequencies and halving weights, still in 0..1 and still
// repeating every period units (the period is doubled with each octave).
F32 fractalNoise(F32 x, F32 y, U32 period, U32 octaves, U32 seed);

// a + (b - a) t channel by channel, t clamped to 0..1.
ColorI mixColors(const ColorI& a, const ColorI& b, F32 t);

} // namespace PictureFiles
