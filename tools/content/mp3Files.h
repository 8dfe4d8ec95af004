// A writer of MP3 audio for the sample world's radio and the tests: 16-bit stereo samples
// encoded by LAME into constant-rate frames.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace Mp3Files {

// The MP3 frames of the interleaved stereo samples at that rate and bit rate (kbit/s),
// without an info frame, so that the file can be played in a loop or cut anywhere between
// frames; empty when LAME refuses the settings or fails.
std::string encodeStereo(const std::vector<S16>& samples, U32 rate, U32 kbps);

} // namespace Mp3Files
