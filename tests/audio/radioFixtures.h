// Radio streams made by the tests: MP3 audio encoded with LAME, an ID3v2 tag, and the
// SHOUTcast interleaving of titles into a stream's body.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace RadioFixtures {

// Constant-rate MP3 frames (128 kbit/s, 44,100 Hz stereo) of a sine of that frequency at
// the amplitude (0..1), without an info frame.
std::string mp3Sine(F32 seconds, F32 frequencyHz, F32 amplitude);
// An ID3v2.3 tag with text frames (such as "TIT2", "TPE1") in ISO-8859-1.
std::string id3Tag(const std::vector<std::pair<std::string, std::string>>& frames);
// The body a SHOUTcast server sends with metaint: after every metaint audio bytes a
// metadata block, the first holding the title, the others empty.
std::string icyBody(const std::string& audio, U32 metaint, const std::string& title);

} // namespace RadioFixtures
