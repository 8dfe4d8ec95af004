// The pond's textures: the rippled surface, the shore foam, the reflections seen from above
// and below, and the specular mask.
#include "groundContent.h"

#include "content/pictureBytes.h"
#include "content/pictureFiles.h"

#include <cmath>
#include <string>

namespace Ground {

namespace {

// The ripples need a side that is a multiple of 32 and equals 8 noise cells of 16 pixels, or the
// edges no longer meet.
constexpr U32 Side = 128;

GBitmap ripples(const ColorI& deep, const ColorI& light, U32 seed, GBitmap::BitmapFormat format) {
    return PictureFiles::paint(Side, Side, format, [&](U32 x, U32 y) {
        const F32 n = PictureFiles::fractalNoise(x / 16.0f, y / 16.0f, 8, 3, seed);
        // The factor is 2 pi / 32, so a wave spans 32 pixels of x + y and four whole waves cross
        // the picture. The noise shifts the phase by up to 6 radians, which bends the straight
        // diagonal lines.
        const F32 wave = 0.5f + 0.5f * std::sin((x + y) * 0.1963495f + n * 6.0f);
        // The shares add up to 1, which keeps the mix between the two colours.
        return PictureFiles::mixColors(deep, light, 0.6f * n + 0.4f * wave);
    });
}

} // namespace

bool writeWater(SampleOutput& out) {
    const struct {
        const char* name;
        GBitmap picture;
    } pictures[] = {
        {"water", ripples({28, 72, 112, 190}, {70, 130, 170, 210}, 81, GBitmap::RGBA)},
        {"shore", ripples({200, 210, 205, 0}, {240, 245, 240, 160}, 82, GBitmap::RGBA)},
        {"envover", ripples({150, 180, 215, 255}, {215, 228, 240, 255}, 83, GBitmap::RGB)},
        {"envunder", ripples({10, 40, 60, 255}, {40, 80, 100, 255}, 84, GBitmap::RGB)},
        {"specmask", ripples({60, 60, 60, 255}, {255, 255, 255, 255}, 85, GBitmap::RGB)},
    };
    // All five pictures are already painted here, and the first failure ends the loop without
    // removing earlier files.
    for (const auto& entry : pictures) {
        const std::string bytes = PictureBytes::pngOf(entry.picture);
        if (bytes.empty() ||
            !out.writeFile(std::string(WaterFolder) + "/" + entry.name + ".png", bytes)) {
            return false;
        }
    }
    return true;
}

} // namespace Ground
