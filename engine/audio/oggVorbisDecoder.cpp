// The vorbisfile decoder fed through read, seek and tell callbacks over a Stream.
#include "audio/oggVorbisDecoder.h"

#include "core/stream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace {

// Decodes Ogg Vorbis data to PCM by letting vorbisfile pull the compressed bytes out of a Stream.
// Opening passes the stream's address to the library together with the callbacks, then keeps the
// format and rate that callers need to size and play the output. From then on each decode or seek
// makes the library call back into the stream. The library keeps its own idea of the stream's
// offset, so nothing else may move the stream while the decoder is open. mOpen guards the library
// calls, and a closed decoder answers with a fallback such as 0, false or -1.
constexpr int LittleEndian = 0;
constexpr int SixteenBitSamples = 2;
constexpr int SignedSamples = 1;

// Follows fread: the result counts whole items, not bytes. The request is cut to what the stream
// still holds, so with size 4, count 5 and 10 bytes left, 2 items (8 bytes) are read. The end of
// the data and a failed read both give 0.
size_t readCallback(void* destination, size_t size, size_t count, void* source) {
    Stream& stream = *static_cast<Stream*>(source);
    const U32 position = stream.tell();
    const U32 left = position < stream.size() ? stream.size() - position : 0;
    if (size == 0) {
        return 0;
    }
    const size_t items = count < left / size ? count : left / size;
    if (items == 0 || !stream.readBytes(static_cast<U32>(items * size), destination)) {
        return 0;
    }
    return items;
}

// Follows fseek: 0 on success, -1 on refusal, with the base left at 0 for SEEK_SET. The target is
// checked as a signed 64-bit value before it is narrowed to U32: in a stream of 1,000 bytes,
// SEEK_END with -200 gives 800, while -1,200 gives -200 and is refused instead of wrapping round.
// The end itself is a valid target, which vorbisfile uses to find the length.
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    Stream& stream = *static_cast<Stream*>(source);
    S64 base = 0;
    if (whence == SEEK_CUR) {
        base = stream.tell();
    } else if (whence == SEEK_END) {
        base = stream.size();
    }
    const S64 target = base + offset;
    if (target < 0 || target > static_cast<S64>(stream.size())) {
        return -1;
    }
    return stream.seek(static_cast<U32>(target)) ? 0 : -1;
}

long tellCallback(void* source) {
    return static_cast<long>(static_cast<Stream*>(source)->tell());
}

// The stream belongs to whoever opened the decoder.
int closeCallback(void*) {
    return 0;
}

} // namespace

OggVorbisDecoder::OggVorbisDecoder() : mFile(new OggVorbis_File{}) {}

// Defined here, where OggVorbis_File is a complete type, because the unique_ptr in the header must
// be able to delete it.
OggVorbisDecoder::~OggVorbisDecoder() {
    close();
}

bool OggVorbisDecoder::open(Stream& stream) {
    // Frees the state of an earlier opening before the same OggVorbis_File is filled again.
    close();
    if (!stream.seek(0)) {
        return false;
    }
    const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
    // vorbisfile clears its own state when opening fails, so mOpen stays false and no ov_clear is
    // owed.
    if (ov_open_callbacks(&stream, mFile.get(), nullptr, 0, callbacks) < 0) {
        return false;
    }
    // Set before the format is checked, since close() frees the library's state only when mOpen is
    // true.
    mOpen = true;
    const vorbis_info* info = ov_info(mFile.get(), -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        close();
        return false;
    }
    mFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    mSampleRate = static_cast<U32>(info->rate);
    mLogicalStream = 0;
    return true;
}

void OggVorbisDecoder::close() {
    if (mOpen) {
        ov_clear(mFile.get());
        mOpen = false;
    }
}

S64 OggVorbisDecoder::totalFrames() const {
    // vorbisfile answers with a negative error code when it cannot tell the length, as for an
    // unseekable stream; every such code becomes -1.
    const ogg_int64_t frames = mOpen ? ov_pcm_total(mFile.get(), -1) : -1;
    return frames < 0 ? -1 : frames;
}

bool OggVorbisDecoder::isSeekable() const {
    return mOpen && ov_seekable(mFile.get()) != 0;
}

U32 OggVorbisDecoder::decode(U8* destination, U32 count) {
    if (!mOpen) {
        return 0;
    }
    U32 decoded = 0;
    // Whole frames only, as OpenAL takes them.
    const U32 frameBytes = bytesPerFrame();
    // Rounds down to whole frames: a request for 10 bytes of stereo, at 4 bytes a frame, becomes
    // 8. A request smaller than one frame decodes nothing.
    count = count / frameBytes * frameBytes;
    while (decoded < count) {
        const U32 left = count - decoded;
        const int piece = static_cast<int>(left < ReadPieceBytes ? left : ReadPieceBytes);
        // ov_read may return far less than it was asked for, so the loop goes on until the request
        // is filled or the data ends.
        const long read =
            ov_read(mFile.get(), reinterpret_cast<char*>(destination + decoded), piece,
                    LittleEndian, SixteenBitSamples, SignedSamples, &mLogicalStream);
        // OV_HOLE is negative too, so it must be tested before the check below, which would take a
        // gap in the data for the end.
        if (read == OV_HOLE) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        decoded += static_cast<U32>(read);
    }
    return decoded;
}

bool OggVorbisDecoder::rewind() {
    return mOpen && ov_pcm_seek(mFile.get(), 0) == 0;
}

bool OggVorbisDecoder::seekToSeconds(F64 seconds) {
    return mOpen && ov_time_seek(mFile.get(), seconds) == 0;
}

S64 OggVorbisDecoder::framePosition() const {
    return mOpen ? ov_pcm_tell(mFile.get()) : 0;
}

F64 OggVorbisDecoder::elapsedSeconds() const {
    return mOpen ? ov_time_tell(mFile.get()) : 0.0;
}

F64 OggVorbisDecoder::totalSeconds() const {
    return mOpen ? ov_time_total(mFile.get(), -1) : 0.0;
}
