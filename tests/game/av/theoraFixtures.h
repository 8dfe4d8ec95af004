// Ogg files made by the tests: Theora video through libtheora's encoder, optionally with a
// Vorbis tone through libvorbisenc, or Vorbis alone.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

struct TheoraYCbCr {
    U8 y, cb, cr;
};

// Studio-range colours.
constexpr TheoraYCbCr TheoraRed{81, 90, 240};
constexpr TheoraYCbCr TheoraBlue{41, 240, 110};

struct TheoraClip {
    std::vector<TheoraYCbCr> frames; // one colour per frame; none: no Theora stream
    U32 pictureWidth = 30;           // inside a frame of the next multiples of 16
    U32 pictureHeight = 20;
    U32 fps = 25;
    std::vector<std::string> comments; // "KEY=value"
    F32 audioSeconds = 0.0f;           // a mono 440 Hz tone; 0: no Vorbis stream
};

// The whole file.
std::string encodeTheoraClip(const TheoraClip& clip);
