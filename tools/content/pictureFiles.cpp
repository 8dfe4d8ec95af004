// Painted pictures and repeating value noise.
#include "content/pictureFiles.h"

#include <algorithm>
#include <cmath>

namespace PictureFiles {

namespace {

// A lattice value in 0..1 for the whole point (x, y) of the seed's lattice.
F32 latticeValue(S32 x, S32 y, U32 seed) {
    // Unsigned arithmetic wraps on overflow, so negative coordinates and large products are well
    // defined. The shifts carry high bits down into the 24 that are kept.
    U32 h = U32(x) * 374761393u + U32(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return F32(h & 0xFFFFFF) / F32(0xFFFFFF);
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease; 0.25 gives 0.15625.
F32 smooth(F32 t) {
    return t * t * (3.0f - 2.0f * t);
}

// The remainder in C++ takes the sign of the value: -1 with period 4 gives -1, then 3.
S32 wrap(S32 value, U32 period) {
    const S32 p = S32(period);
    return ((value % p) + p) % p;
}

} // namespace

GBitmap paint(U32 width, U32 height, GBitmap::BitmapFormat format,
              const std::function<ColorI(U32 x, U32 y)>& colorAt) {
    GBitmap picture(width, height, false, format);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            picture.writePixel(x, y, colorAt(x, y));
        }
    }
    return picture;
}

F32 valueNoise(F32 x, F32 y, U32 period, U32 seed) {
    // A period of 0 would make wrap divide by zero.
    period = std::max<U32>(period, 1);
    // A plain cast would round towards zero; floor puts -0.25 in cell -1, at 0.75 of its width.
    const F32 fx = std::floor(x);
    const F32 fy = std::floor(y);
    const S32 x0 = S32(fx);
    const S32 y0 = S32(fy);
    const F32 tx = smooth(x - fx);
    const F32 ty = smooth(y - fy);
    auto at = [&](S32 dx, S32 dy) {
        return latticeValue(wrap(x0 + dx, period), wrap(y0 + dy, period), seed);
    };
    const F32 bottom = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const F32 top = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return bottom + (top - bottom) * ty;
}

F32 fractalNoise(F32 x, F32 y, U32 period, U32 octaves, U32 seed) {
    F32 sum = 0.0f;
    F32 weight = 0.5f;
    F32 total = 0.0f;
    for (U32 i = 0; i < octaves; ++i) {
        const F32 scale = F32(1u << i);
        // Octave i scales position and period alike, so each octave repeats over the same
        // distance.
        sum += weight * valueNoise(x * scale, y * scale, period << i, seed + i * 7919u);
        total += weight;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.875 together; the division restores the range 0..1.
    return total > 0.0f ? sum / total : 0.0f;
}

ColorI mixColors(const ColorI& a, const ColorI& b, F32 t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](U8 from, U8 to) {
        return U8(std::lround(F32(from) + (F32(to) - F32(from)) * t));
    };
    return ColorI(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                  channel(a.alpha, b.alpha));
}

} // namespace PictureFiles
