// The RIFF chunk walk of PCM WAV files.
#include "audio/wavFile.h"

#include "audio/soundData.h"
#include "core/stream.h"

namespace {

constexpr U32 ChunkHeaderBytes = 8;
constexpr U32 PcmFormatBytes = 16;
constexpr U16 PcmFormatTag = 1;

U32 bytesLeftIn(const Stream& stream) {
    const U32 size = stream.size();
    const U32 position = stream.tell();
    return position < size ? size - position : 0;
}

bool readTag(Stream& stream, char (&tag)[4]) {
    return stream.readBytes(4, tag);
}

bool tagIs(const char (&tag)[4], const char* name) {
    return tag[0] == name[0] && tag[1] == name[1] && tag[2] == name[2] && tag[3] == name[3];
}

// A "fmt " body of bodyBytes: true when it describes PCM sound this program plays, with the
// format and rate stored in layout.
bool readPcmFormat(Stream& stream, U32 bodyBytes, WavLayout& layout) {
    if (bodyBytes < PcmFormatBytes) {
        return false;
    }
    U16 formatTag = 0;
    U16 channels = 0;
    U32 samplesPerSecond = 0;
    U32 averageBytesPerSecond = 0;
    U16 blockAlign = 0;
    U16 bitsPerSample = 0;
    if (!stream.read(&formatTag) || !stream.read(&channels) || !stream.read(&samplesPerSecond) ||
        !stream.read(&averageBytesPerSecond) || !stream.read(&blockAlign) ||
        !stream.read(&bitsPerSample)) {
        return false;
    }
    const ALenum format = pcmFormatFor(channels, bitsPerSample);
    if (formatTag != PcmFormatTag || format == AL_NONE) {
        return false;
    }
    layout.format = format;
    layout.frequency = samplesPerSecond;
    return true;
}

} // namespace

bool findWavLayout(Stream& stream, WavLayout& layout) {
    char riffTag[4];
    char formType[4];
    U32 riffSize = 0;
    if (!stream.seek(0) || !readTag(stream, riffTag) || !stream.read(&riffSize) ||
        !readTag(stream, formType)) {
        return false;
    }
    // The form's bytes after its type, never more than the file holds.
    const U64 formBytes = (static_cast<U64>(riffSize) + 1) / 2 * 2;
    U64 remaining = formBytes >= 4 ? formBytes - 4 : 0;
    remaining = remaining < bytesLeftIn(stream) ? remaining : bytesLeftIn(stream);
    bool havePcmFormat = false;
    while (remaining >= ChunkHeaderBytes) {
        char tag[4];
        U32 chunkSize = 0;
        if (!readTag(stream, tag) || !stream.read(&chunkSize)) {
            return false;
        }
        remaining -= ChunkHeaderBytes;
        const U32 bodyStart = stream.tell();
        const U32 bodyBytes = chunkSize < remaining ? chunkSize : static_cast<U32>(remaining);
        if (tagIs(tag, "fmt ")) {
            havePcmFormat = readPcmFormat(stream, bodyBytes, layout);
        } else if (tagIs(tag, "data") && havePcmFormat) {
            const U32 frameBytes = bytesPerFrame(layout.format);
            layout.dataStart = bodyStart;
            layout.dataSize = bodyBytes / frameBytes * frameBytes;
            return layout.dataSize > 0 && stream.seek(bodyStart);
        }
        const U64 paddedBytes = (static_cast<U64>(chunkSize) + 1) / 2 * 2;
        const U64 skipped = paddedBytes < remaining ? paddedBytes : remaining;
        remaining -= skipped;
        if (!stream.seek(bodyStart + static_cast<U32>(skipped))) {
            return false;
        }
    }
    return false;
}

bool readWavSound(Stream& stream, SoundData& data) {
    WavLayout layout;
    if (!findWavLayout(stream, layout) || !data.reserve(layout.dataSize) ||
        !stream.readBytes(layout.dataSize, data.tail())) {
        return false;
    }
    data.commit(layout.dataSize);
    data.format = layout.format;
    data.frequency = layout.frequency;
    return true;
}
