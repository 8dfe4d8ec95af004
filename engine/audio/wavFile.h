// Reading PCM WAV files: the walk over their RIFF chunks to the sample data, shared by the
// sound buffers (which read the whole data) and the WAV stream (which reads it in pieces).
//
// Little-endian throughout: "RIFF", the RIFF size, the form type, then chunks of a 4-byte
// identifier, a 4-byte size and the body, padded to an even length. A "fmt " chunk gives
// format tag, channels, samples per second, average bytes per second, block align and bits
// per sample; "data" holds the samples; every other chunk ("smpl" among them) is passed
// over. Every size is bounded by the bytes the file really has left.
#pragma once

#include "platform/types.h"

#include <AL/al.h>

class SoundData;
class Stream;

struct WavLayout {
    ALenum format = AL_FORMAT_MONO16;
    U32 frequency = 22050;
    U32 dataStart = 0; // stream position of the first sample byte
    U32 dataSize = 0;  // whole sample frames only
};

// Walks from the stream's start to the first "data" chunk that follows a PCM "fmt " chunk
// of one or two channels, and leaves the stream at its first sample byte. False when there
// is none or it holds no whole frame.
bool findWavLayout(Stream& stream, WavLayout& layout);
// The whole sample data of a WAV file, with its format and rate.
bool readWavSound(Stream& stream, SoundData& data);
