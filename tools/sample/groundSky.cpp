// The sample world's sky: four side faces fading from a clear blue zenith to a pale haze at
// the horizon, the top and bottom faces, the environment picture and two cloud layers, named
// by the sky's material list.
#include "groundContent.h"

#include "content/materialListFiles.h"
#include "content/pictureBytes.h"
#include "content/pictureFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Ground {

namespace {

constexpr U32 FaceSide = 256;
constexpr U32 CloudSide = 256;
const ColorI Zenith(68, 118, 198);
const ColorI Horizon(190, 210, 230); // the mission's fog colour
const ColorI Ground(150, 160, 150);

// Row 0 is up. The upper half of a side face is above the horizon.
ColorI sideColor(U32 x, U32 y, U32 seed) {
    const F32 up = 1.0f - F32(y) / F32(FaceSide / 2);
    const F32 haze = PictureFiles::fractalNoise(x / 64.0f, y / 64.0f, 4, 3, seed) * 0.08f;
    if (up <= 0.0f) {
        return PictureFiles::mixColors(Horizon, Ground, std::min(1.0f, -up * 2.0f));
    }
    return PictureFiles::mixColors(Horizon, Zenith, up * (1.1f - haze));
}

// White where the noise rises above a threshold, clear elsewhere; repeats across the sky.
GBitmap cloudPicture(U32 seed, F32 threshold) {
    return PictureFiles::paint(CloudSide, CloudSide, GBitmap::RGBA, [&](U32 x, U32 y) {
        const F32 n = PictureFiles::fractalNoise(x / 32.0f, y / 32.0f, 8, 5, seed);
        const F32 alpha = std::clamp((n - threshold) * 3.5f, 0.0f, 1.0f);
        const U8 shade = U8(255 - U8(alpha * 30.0f));
        return ColorI(shade, shade, U8(std::min(255, shade + 6)), U8(alpha * 230.0f));
    });
}

struct SkyPicture {
    const char* name;
    GBitmap picture;
};

} // namespace

bool writeSky(SampleOutput& out) {
    auto side = [](U32 seed) {
        return PictureFiles::paint(FaceSide, FaceSide, GBitmap::RGB,
                                   [seed](U32 x, U32 y) { return sideColor(x, y, seed); });
    };
    auto solid = [](const ColorI& color) {
        return PictureFiles::paint(FaceSide, FaceSide, GBitmap::RGB,
                                   [color](U32, U32) { return color; });
    };
    // Material list order: four sides, top, bottom, the environment, then the clouds.
    const std::vector<SkyPicture> pictures = {
        {"sky_south", side(1)},
        {"sky_east", side(2)},
        {"sky_north", side(3)},
        {"sky_west", side(4)},
        {"sky_top", solid(Zenith)},
        {"sky_bottom", solid(Ground)},
        {"sky_env", side(5)},
        {"cloud_high", cloudPicture(61, 0.52f)},
        {"cloud_low", cloudPicture(71, 0.48f)},
    };
    std::vector<std::string> names;
    for (const SkyPicture& entry : pictures) {
        const std::string bytes = PictureBytes::pngOf(entry.picture);
        if (bytes.empty() ||
            !out.writeFile(std::string(SkyFolder) + "/" + entry.name + ".png", bytes)) {
            return false;
        }
        names.push_back(entry.name);
    }
    return out.writeFile(std::string(SkyFolder) + "/sky.dml",
                         MaterialListFiles::buildMaterialListFile(names));
}

} // namespace Ground
