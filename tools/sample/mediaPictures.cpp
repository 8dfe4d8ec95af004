// The media part's pictures: the faces of the screen's panel, the speaker and the station,
// the picture the screen shows until its video plays, and the station's eight cells.
#include "mediaContent.h"

#include "content/pngFiles.h"
#include "dgl/gBitmap.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

typedef std::function<ColorI(U32 x, U32 y)> Painter;

GBitmap paint(U32 side, bool alpha, const Painter& painter) {
    GBitmap picture(side, side, false, alpha ? GBitmap::RGBA : GBitmap::RGB);
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            picture.writePixel(x, y, painter(x, y));
        }
    }
    return picture;
}

bool writePicture(SampleOutput& out, const std::string& path, U32 side, const Painter& painter,
                  bool alpha = false) {
    const std::string bytes = PngFiles::pngOf(paint(side, alpha, painter));
    return !bytes.empty() && out.writeFile(path, bytes);
}

ColorI shade(const ColorI& colour, F32 factor) {
    auto channel = [&](U8 value) { return U8(std::clamp(F32(value) * factor, 0.0f, 255.0f)); };
    return ColorI(channel(colour.red), channel(colour.green), channel(colour.blue), colour.alpha);
}

// Distance from the nearest edge of a side x side picture.
U32 edgeDistance(U32 x, U32 y, U32 side) {
    return std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
}

// Wood: bands that wander a little.
ColorI wood(U32 x, U32 y) {
    const F32 grain = std::sin(F32(x) * 0.35f + std::sin(F32(y) * 0.05f) * 3.0f);
    return shade(ColorI(150, 100, 60), 0.85f + 0.15f * grain);
}

// Two cones in a dark cloth, the cabinet's wood around them.
ColorI speakerFront(U32 x, U32 y) {
    if (edgeDistance(x, y, 128) < 8) {
        return wood(x, y);
    }
    const F32 cones[2][3] = {{64, 40, 26}, {64, 96, 18}}; // x, y, radius
    for (const auto& cone : cones) {
        const F32 r = std::hypot(F32(x) - cone[0], F32(y) - cone[1]);
        if (r < cone[2]) {
            const F32 ring = 0.6f + 0.4f * std::cos(r * 1.2f);
            return r < cone[2] * 0.25f ? ColorI(40, 40, 45) : shade(ColorI(90, 90, 100), ring);
        }
    }
    return (x + y) % 4 ? ColorI(30, 30, 35) : ColorI(45, 45, 50);
}

// A dark panel with a lit rim and a row of coloured blocks along its top.
ColorI stationFront(U32 x, U32 y) {
    const U32 edge = edgeDistance(x, y, 256);
    if (edge < 4) {
        return ColorI(80, 200, 255);
    }
    if (y > 12 && y < 28 && x > 16 && x < 240 && (x - 16) % 28 < 24) {
        static const ColorI Blocks[] = {{230, 40, 40},  {40, 230, 40},  {40, 40, 230},
                                        {230, 230, 40}, {230, 40, 230}, {40, 230, 230},
                                        {230, 170, 40}, {230, 40, 40}};
        return Blocks[(x - 16) / 28];
    }
    return shade(ColorI(20, 25, 60), 0.8f + 0.2f * F32(y) / 256.0f);
}

ColorI stationSide(U32 x, U32 y) {
    return (x / 16 + y / 16) % 2 ? ColorI(50, 40, 110) : ColorI(60, 50, 130);
}

ColorI panelFront(U32 x, U32 y) {
    return edgeDistance(x, y, 64) < 3 ? ColorI(120, 120, 130) : ColorI(25, 25, 30);
}

ColorI panelSide(U32 x, U32 y) {
    return ColorI(70, 70, 80);
}

// Until the video plays: a test card of four coloured quarters round a white ring.
ColorI screenIdle(U32 x, U32 y) {
    const F32 r = std::hypot(F32(x) - 63.5f, F32(y) - 63.5f);
    if (r > 40.0f && r < 46.0f) {
        return ColorI(255, 255, 255);
    }
    static const ColorI Quarters[] = {{200, 60, 60}, {60, 160, 60}, {60, 80, 200}, {200, 180, 60}};
    return Quarters[(x < 64 ? 0 : 1) + (y < 64 ? 0 : 2)];
}

// A bevelled block in the colour; the empty cell (colour 0) is a faint frame.
Painter cell(U32 index) {
    static const ColorI Colours[] = {{0, 230, 255},  {255, 60, 60},  {60, 255, 60},
                                     {60, 60, 255},  {255, 255, 60}, {255, 60, 255},
                                     {60, 255, 255}, {255, 180, 40}};
    const ColorI colour = Colours[index];
    return [colour, index](U32 x, U32 y) {
        const U32 edge = edgeDistance(x, y, 16);
        if (index == 0) {
            return edge == 0 ? ColorI(colour.red, colour.green, colour.blue, 70)
                             : ColorI(colour.red, colour.green, colour.blue, 12);
        }
        const F32 light = edge < 2 ? (x + y < 16 ? 1.4f : 0.6f) : 1.0f;
        return shade(ColorI(colour.red, colour.green, colour.blue, 255), light);
    };
}

} // namespace

bool writeMediaPictures(SampleOutput& out) {
    const std::string shapes = "common/art/shapes/";
    bool written = writePicture(out, shapes + "mediaScreenFrameFront.png", 64, panelFront) &&
                   writePicture(out, shapes + "mediaScreenFrameSide.png", 16, panelSide) &&
                   writePicture(out, shapes + "radioSpeakerFront.png", 128, speakerFront) &&
                   writePicture(out, shapes + "radioSpeakerSide.png", 64, wood) &&
                   writePicture(out, shapes + "gameStationFront.png", 256, stationFront) &&
                   writePicture(out, shapes + "gameStationSide.png", 64, stationSide) &&
                   writePicture(out, "common/art/media/screenIdle.png", 128, screenIdle);
    for (U32 i = 0; written && i < 8; ++i) {
        written = writePicture(out, "common/art/media/stationCell" + std::to_string(i) + ".png", 16,
                               cell(i), i == 0);
    }
    return written;
}
