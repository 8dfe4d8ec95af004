// Reading PCM WAV files: the walk over their RIFF chunks to the sample data, shared by the
// sound buffers (which read the whole data) and the WAV stream (which reads it in pieces).
//
// Little-endian throughout: "RIFF", the RIFF size, the form type, then chunks of a 4-byte
// identifier, a 4-byte size and the body, padded to an even length. A "fmt " chunk gives
// format tag, channels, samples per second, average bytes per second, block align and bits
// per sample; with format tag 0xFFFE (extensible, as encoders write sound above 48 kHz, 16
// bits or two channels) it goes on with an extension size of at least 22, valid bits, a
// speaker mask and a 16-byte sub-format whose first two bytes are the real format tag.
// "data" holds the samples; every other chunk ("smpl" among them) is passed over. Every size
// is bounded by the bytes the file really has left. 8- and 16-bit PCM of one or two
// channels plays at any rate; other sound is refused with the reason.
#pragma once

#include "platform/types.h"

#include <AL/al.h>

#include <string>

class SoundData;
class Stream;

struct WavLayout {
    ALenum format = AL_FORMAT_MONO16;
    U32 frequency = 22050;
    U32 dataStart = 0; // stream position of the first sample byte
    U32 dataSize = 0;  // whole sample frames only
    char refusal[96] = ""; // why the last format chunk cannot play

    // The refusal, or what else was missing.
    const char* whyRefused() const;
};

// Walks from the stream's start to the first "data" chunk that follows a "fmt " chunk of
// sound that plays, and leaves the stream at its first sample byte. False when there is
// none or it holds no whole frame.
bool findWavLayout(Stream& stream, WavLayout& layout);
// The whole sample data of a WAV file, with its format and rate; on failure the reason goes
// to refusal when one is given.
bool readWavSound(Stream& stream, SoundData& data, std::string* refusal = nullptr);
