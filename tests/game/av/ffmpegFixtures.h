// Media files made by the tests through libavformat and libavcodec's encoders: MPEG-4
// video of solid colours in a NUT file, optionally with a PCM tone.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

struct FFmpegColour {
    U8 y, u, v;
};

constexpr FFmpegColour FFmpegRed{81, 90, 240};
constexpr FFmpegColour FFmpegBlue{41, 240, 110};

struct FFmpegClip {
    std::vector<FFmpegColour> frames; // none: sound alone
    S32 width = 32;
    S32 height = 16;
    S32 fps = 25;
    F32 audioSeconds = 0.0f; // mono 22,050 Hz; 0: no sound
};

// Writes the clip to the path; false when an encoder is missing.
bool writeFFmpegClip(const std::string& path, const FFmpegClip& clip);
