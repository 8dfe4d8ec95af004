// The RIFF chunk walk of PCM WAV files, plain or with the extensible format chunk.
#include "audio/wavFile.h"

#include "audio/soundData.h"
#include "core/stream.h"
#include "platform/platformString.h"

#include <cstring>

namespace {

// Finds the samples of a WAV file by walking its chunks, and can load them whole. The walk keeps a
// count of the bytes left in the form, lets a format chunk fill in the layout or record a refusal,
// and stops at the first data chunk that follows a usable format. A refused format does not end
// the walk, because a later format chunk may still be accepted; its reason stays in the layout for
// the caller to report.
constexpr U32 ChunkHeaderBytes = 8;
constexpr U32 PcmFormatBytes = 16;
constexpr U32 ExtensibleFormatBytes = 40;
constexpr U16 PcmFormatTag = 1;
constexpr U16 ExtensibleFormatTag = 0xFFFE;
// Valid bits (2), speaker mask (4) and sub-format (16) make 22; with the 16 plain bytes and the
// 2-byte extension size, the body comes to 40.
constexpr U16 ExtensionBytes = 22;
// The sub-format identifier of extensible PCM after its first two bytes (the format tag).
constexpr U8 PcmSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A position at or past the end gives 0, where the unsigned subtraction would wrap.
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

// Always returns false, so that a check can record its reason and fail in one statement.
bool refuse(WavLayout& layout, const char* format, U32 value) {
    formatBuffer(layout.refusal, sizeof(layout.refusal), format, value);
    return false;
}

// The extension of an extensible "fmt " body: its sub-format must be integer PCM. The
// extension's valid-bits count and speaker mask change nothing that plays here.
bool readExtensibleFormat(Stream& stream, U32 bodyBytes, WavLayout& layout) {
    U16 extensionBytes = 0;
    U16 validBits = 0;
    U32 channelMask = 0;
    U16 subFormatTag = 0;
    U8 subFormatTail[sizeof(PcmSubFormatTail)] = {};
    // The reads run in file order and stop at the first failure. The stream must stand just after
    // the 16 plain format bytes, where readPcmFormat leaves it.
    if (bodyBytes < ExtensibleFormatBytes || !stream.read(&extensionBytes) ||
        extensionBytes < ExtensionBytes || !stream.read(&validBits) ||
        !stream.read(&channelMask) || !stream.read(&subFormatTag) ||
        !stream.readBytes(sizeof(subFormatTail), subFormatTail)) {
        return refuse(layout, "an extensible format chunk of %u bytes is cut short", bodyBytes);
    }
    if (subFormatTag != PcmFormatTag ||
        std::memcmp(subFormatTail, PcmSubFormatTail, sizeof(PcmSubFormatTail)) != 0) {
        return refuse(layout, "extensible sub-format %u is not integer PCM", subFormatTag);
    }
    return true;
}

// A "fmt " body of bodyBytes, plain or extensible: true when it describes PCM sound this
// program plays, with the format and rate stored in layout; otherwise the reason.
bool readPcmFormat(Stream& stream, U32 bodyBytes, WavLayout& layout) {
    U16 formatTag = 0;
    U16 channels = 0;
    U32 samplesPerSecond = 0;
    U32 averageBytesPerSecond = 0;
    U16 blockAlign = 0;
    U16 bitsPerSample = 0;
    // Average bytes and block align are read only to reach the fields behind them; the frame size
    // used later comes from the chosen format.
    if (bodyBytes < PcmFormatBytes || !stream.read(&formatTag) || !stream.read(&channels) ||
        !stream.read(&samplesPerSecond) || !stream.read(&averageBytesPerSecond) ||
        !stream.read(&blockAlign) || !stream.read(&bitsPerSample)) {
        return refuse(layout, "a format chunk of %u bytes is cut short", bodyBytes);
    }
    if (formatTag == ExtensibleFormatTag) {
        if (!readExtensibleFormat(stream, bodyBytes, layout)) {
            return false;
        }
    } else if (formatTag != PcmFormatTag) {
        return refuse(layout, "format tag %u is not PCM", formatTag);
    }
    if (channels != 1 && channels != 2) {
        return refuse(layout, "%u channels: only one or two play", channels);
    }
    if (bitsPerSample != 8 && bitsPerSample != 16) {
        return refuse(layout, "%u-bit samples: only 8- and 16-bit samples play", bitsPerSample);
    }
    if (samplesPerSecond == 0) {
        return refuse(layout, "a rate of %u samples per second", samplesPerSecond);
    }
    // The layout is written only after every check has passed, so a refused chunk leaves the
    // earlier format and rate in place. Only mono or stereo with 8 or 16 bits gets this far.
    layout.format = pcmFormatFor(channels, bitsPerSample);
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
    // The RIFF size includes the 4-byte form type already read. With a size of 1036, 1032 bytes
    // remain; a 16-byte format chunk and its header leave 1008, and the data header leaves 1000
    // for samples.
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
        // The cast loses nothing, since remaining was capped by a 32-bit count of the bytes in the
        // file.
        const U32 bodyBytes = chunkSize < remaining ? chunkSize : static_cast<U32>(remaining);
        if (tagIs(tag, "fmt ")) {
            // Clears the reason left by an earlier format chunk, so the text describes the latest
            // one.
            layout.refusal[0] = '\0';
            havePcmFormat = readPcmFormat(stream, bodyBytes, layout);
        } else if (tagIs(tag, "data") && havePcmFormat) {
            const U32 frameBytes = bytesPerFrame(layout.format);
            layout.dataStart = bodyStart;
            // Drops a trailing partial frame: 1003 bytes of 16-bit stereo, at 4 bytes a frame,
            // become 1000.
            layout.dataSize = bodyBytes / frameBytes * frameBytes;
            return layout.dataSize > 0 && stream.seek(bodyStart);
        }
        // An odd body is followed by a pad byte, so a size of 5 skips 6. The sum is 64-bit because
        // the largest 32-bit size would wrap to 0.
        const U64 paddedBytes = (static_cast<U64>(chunkSize) + 1) / 2 * 2;
        const U64 skipped = paddedBytes < remaining ? paddedBytes : remaining;
        remaining -= skipped;
        // Seeks from the start of the body, because reading a format chunk may have stopped
        // anywhere inside it.
        if (!stream.seek(bodyStart + static_cast<U32>(skipped))) {
            return false;
        }
    }
    return false;
}

const char* WavLayout::whyRefused() const {
    return refusal[0] ? refusal : "no sound data after a PCM format chunk";
}

bool readWavSound(Stream& stream, SoundData& data, std::string* refusal) {
    WavLayout layout;
    if (!findWavLayout(stream, layout)) {
        if (refusal) {
            *refusal = layout.whyRefused();
        }
        return false;
    }
    if (!data.reserve(layout.dataSize) || !stream.readBytes(layout.dataSize, data.tail())) {
        if (refusal) {
            *refusal = "the sound data cannot be read";
        }
        return false;
    }
    // Committed only after the full read; a failure before this leaves the format and rate of data
    // untouched.
    data.commit(layout.dataSize);
    data.format = layout.format;
    data.frequency = layout.frequency;
    return true;
}
