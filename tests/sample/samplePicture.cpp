// Screenshots read back and measured.
#include "samplePicture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Half open: x0 and y0 lie inside, x1 and y1 just outside, so x1 - x0 is the width in pixels.
struct PixelBounds {
    std::uint32_t x0, y0, x1, y1;
};

// Cuts fractions down to whole pixels: 0.45 to 0.55 of a width of 800 gives x from 360 up to 440.
// Nothing is clamped, so fractions must stay within 0 and 1 for the offsets to fall inside rgb.
PixelBounds boundsOf(const Picture& picture, const PictureArea& area) {
    return {std::uint32_t(area.left * picture.width), std::uint32_t(area.top * picture.height),
            std::uint32_t(area.right * picture.width), std::uint32_t(area.bottom * picture.height)};
}

// Index of a pixel's red byte, green and blue following; at width 800, pixel (2, 1) starts at (800
// + 2) * 3 = 2406.
std::size_t offsetOf(const Picture& picture, std::uint32_t x, std::uint32_t y) {
    return (std::size_t(y) * picture.width + x) * 3;
}

} // namespace

bool readPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 packs the rows without padding, as offsetOf expects.
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

std::uint32_t colourCount(const Picture& picture) {
    std::set<std::uint32_t> colours;
    // Adding to i, not subtracting from the unsigned size, keeps an empty picture from wrapping.
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        colours.insert(std::uint32_t(picture.rgb[i]) << 16 | std::uint32_t(picture.rgb[i + 1]) << 8 |
                       picture.rgb[i + 2]);
    }
    return std::uint32_t(colours.size());
}

MeanColour meanColour(const Picture& picture, const PictureArea& area) {
    const PixelBounds bounds = boundsOf(picture, area);
    double sums[3] = {0.0, 0.0, 0.0};
    std::size_t count = 0;
    for (std::uint32_t y = bounds.y0; y < bounds.y1; ++y) {
        for (std::uint32_t x = bounds.x0; x < bounds.x1; ++x, ++count) {
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += picture.rgb[offsetOf(picture, x, y) + channel];
            }
        }
    }
    // An empty area gives zeros instead of dividing by zero.
    if (count == 0) {
        return {};
    }
    return {sums[0] / count, sums[1] / count, sums[2] / count};
}

std::uint32_t changedPixels(const Picture& before, const Picture& after, const PictureArea& area,
                            int tolerance) {
    const PixelBounds bounds = boundsOf(before, area);
    // Settled before the loops, since offsets worked out from one size don't fit the other.
    if (before.width != after.width || before.height != after.height) {
        return (bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0);
    }
    std::uint32_t changed = 0;
    for (std::uint32_t y = bounds.y0; y < bounds.y1; ++y) {
        for (std::uint32_t x = bounds.x0; x < bounds.x1; ++x) {
            const std::size_t at = offsetOf(before, x, y);
            for (int channel = 0; channel < 3; ++channel) {
                // Strictly more: at tolerance 40, 100 against 140 is unchanged, 141 is changed.
                if (std::abs(int(before.rgb[at + channel]) - int(after.rgb[at + channel])) >
                    tolerance) {
                    ++changed;
                    // One channel is enough; going on could count the pixel again.
                    break;
                }
            }
        }
    }
    return changed;
}

std::string describe(const MeanColour& colour) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%.0f, %.0f, %.0f)", colour.red, colour.green,
                  colour.blue);
    return text;
}
