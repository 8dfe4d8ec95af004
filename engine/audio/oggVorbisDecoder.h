// OggVorbisDecoder: the vorbisfile decoder over one of the program's streams, giving 16-bit
// little-endian PCM. Shared by the sound buffers (decoded whole) and the Vorbis stream
// (decoded in pieces).
#pragma once

#include "platform/types.h"

#include <AL/al.h>

#include <memory>

struct OggVorbis_File;
class Stream;

class OggVorbisDecoder {
public:
    // vorbisfile's own read size.
    static constexpr U32 ReadPieceBytes = 4096;

    OggVorbisDecoder();
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    // Opens the decoder on the stream (read from its start; the stream stays the caller's
    // and must outlive the decoder). False for what is not Ogg Vorbis, and for more than two
    // channels, which OpenAL's formats cannot carry.
    bool open(Stream& stream);
    void close();
    bool isOpen() const { return mOpen; }

    // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16.
    ALenum format() const { return mFormat; }
    U32 sampleRate() const { return mSampleRate; }
    U32 bytesPerFrame() const { return mFormat == AL_FORMAT_MONO16 ? 2 : 4; }
    // The header's count of sample frames of the whole stream; -1 when unknown. The data
    // may hold fewer or more.
    S64 totalFrames() const;
    bool isSeekable() const;

    // Decodes up to count bytes into destination in reads of at most ReadPieceBytes,
    // passing over holes in the data; returns the bytes decoded (0 at the end or on an
    // error).
    U32 decode(U8* destination, U32 count);
    // Back to the first sample; false when the stream cannot seek.
    bool rewind();
    bool seekToSeconds(F64 seconds);
    // The decoder's position in sample frames and in seconds, and the stream's length.
    S64 framePosition() const;
    F64 elapsedSeconds() const;
    F64 totalSeconds() const;

private:
    std::unique_ptr<OggVorbis_File> mFile;
    bool mOpen = false;
    ALenum mFormat = AL_FORMAT_MONO16;
    U32 mSampleRate = 0;
    int mLogicalStream = 0;
};
