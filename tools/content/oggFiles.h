// A writer of Ogg files for the sample world and the tests: Theora video through libtheora's
// encoder, optionally followed by a Vorbis sound stream, and Vorbis sound alone through
// libvorbisenc.
#pragma once

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace OggFiles {

// A 4:2:0 picture in studio-range Y'CbCr: the luma plane of width x height, the two chroma
// planes of half that on each side; rows from the top.
struct Picture {
    U32 width = 0;
    U32 height = 0;
    std::vector<U8> y, cb, cr;

    void fill(U8 luma, U8 blue, U8 red);
};

// Frames of channels samples each, interleaved, in -1..1.
struct Sound {
    U32 channels = 1;
    U32 rate = 22050;
    F32 quality = 0.1f; // libvorbisenc's variable-rate quality, -0.1 to 1
    std::vector<F32> samples;
};

// A sine of that frequency and amplitude in every channel.
Sound tone(U32 channels, U32 rate, U32 frames, F32 frequencyHz, F32 amplitude);

struct Video {
    U32 pictureWidth = 30; // inside a frame of the next multiples of 16
    U32 pictureHeight = 20;
    U32 fps = 25;
    U32 frameCount = 0;
    S32 quality = 48;                  // libtheora's, 0 to 63
    std::vector<std::string> comments; // "KEY=value"
    // Draws frame n into the picture, which has the frame's padded size.
    std::function<void(U32 frame, Picture& picture)> paint;
};

// The Theora stream's pages, then, when sound is given, the Vorbis stream's; the headers of
// both come first, each beginning-of-stream page alone.
std::string encodeVideo(const Video& video, const Sound* sound = nullptr);
// A file of the Vorbis stream alone.
std::string encodeSound(const Sound& sound);

} // namespace OggFiles
