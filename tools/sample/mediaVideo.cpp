// The media screen's video: four seconds of generated moving pictures (colour bars sliding
// by, a ball bouncing across them and a bar counting the seconds), Theora in Ogg.
#include "mediaContent.h"

#include "content/oggFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr U32 Width = 192;
constexpr U32 Height = 144;
constexpr U32 Fps = 15;
constexpr U32 Seconds = 4;

struct Rgb {
    F32 r, g, b; // 0..1
};

// Seven bars, moving one bar width a second.
Rgb barColour(U32 x, U32 frame) {
    static const Rgb Bars[] = {{0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.1f}, {0.1f, 0.9f, 0.9f},
                               {0.1f, 0.9f, 0.1f}, {0.9f, 0.1f, 0.9f}, {0.9f, 0.1f, 0.1f},
                               {0.1f, 0.1f, 0.9f}};
    const U32 barWidth = Width / 7 + 1;
    const U32 shift = frame * barWidth / Fps;
    return Bars[((x + shift) / barWidth) % 7];
}

Rgb pixelAt(U32 x, U32 y, U32 frame) {
    const F32 t = F32(frame) / F32(Fps);
    // The ball bounces between the walls and the floor of the bars' area.
    const F32 ballX = 24.0f + std::fabs(std::fmod(t * 84.0f, 288.0f) - 144.0f);
    const F32 ballHeight = 24.0f + 72.0f * std::fabs(std::sin(t * 3.1415927f * 1.5f));
    const F32 dx = F32(x) - ballX;
    const F32 dy = F32(y) - (F32(Height) - 24.0f - ballHeight);
    if (dx * dx + dy * dy < 144.0f) {
        return {1.0f, 1.0f, 1.0f};
    }
    // The progress bar along the bottom fills once over the clip.
    if (y >= Height - 10) {
        const bool filled = F32(x) < F32(Width) * F32(frame + 1) / F32(Fps * Seconds);
        return filled ? Rgb{0.95f, 0.55f, 0.1f} : Rgb{0.15f, 0.15f, 0.2f};
    }
    // The bars dim towards the top, the dimming sweeping down once a second.
    const Rgb bar = barColour(x, frame);
    const F32 sweep = 0.6f + 0.4f * std::cos(F32(y) / 18.0f - t * 6.2831853f);
    return {bar.r * sweep, bar.g * sweep, bar.b * sweep};
}

U8 studio(F32 value) {
    return U8(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// BT.601 studio range: Y' 16..235, Cb and Cr 16..240.
void paintFrame(U32 frame, OggFiles::Picture& picture) {
    picture.fill(16, 128, 128);
    std::vector<Rgb> rgb(size_t(Width) * Height);
    for (U32 y = 0; y < Height; ++y) {
        for (U32 x = 0; x < Width; ++x) {
            const Rgb c = pixelAt(x, y, frame);
            rgb[size_t(y) * Width + x] = c;
            picture.y[size_t(y) * picture.width + x] =
                studio(16.0f + 65.481f * c.r + 128.553f * c.g + 24.966f * c.b);
        }
    }
    const U32 chromaWidth = picture.width / 2;
    for (U32 y = 0; y + 1 < Height; y += 2) {
        for (U32 x = 0; x + 1 < Width; x += 2) {
            Rgb sum{0.0f, 0.0f, 0.0f};
            for (U32 k = 0; k < 4; ++k) {
                const Rgb& c = rgb[size_t(y + k / 2) * Width + x + k % 2];
                sum = {sum.r + c.r * 0.25f, sum.g + c.g * 0.25f, sum.b + c.b * 0.25f};
            }
            const size_t at = size_t(y / 2) * chromaWidth + x / 2;
            picture.cb[at] = studio(128.0f - 37.797f * sum.r - 74.203f * sum.g + 112.0f * sum.b);
            picture.cr[at] = studio(128.0f + 112.0f * sum.r - 93.786f * sum.g - 18.214f * sum.b);
        }
    }
}

} // namespace

bool writeSampleVideo(SampleOutput& out) {
    OggFiles::Video video;
    video.pictureWidth = Width;
    video.pictureHeight = Height;
    video.fps = Fps;
    video.frameCount = Fps * Seconds;
    video.comments = {"TITLE=Colour bars", "ARTIST=The sample world"};
    video.paint = paintFrame;
    return out.writeFile("common/art/media/sampleVideo.ogv", OggFiles::encodeVideo(video));
}
