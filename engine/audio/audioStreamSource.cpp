// The stream factory and the pause and resume shared by every kind of stream.
#include "audio/audioStreamSource.h"

#include "audio/audioBuffer.h"
#include "audio/oggMixedStreamSource.h"
#include "audio/openAL.h"
#include "audio/vorbisStreamSource.h"
#include "audio/wavStreamSource.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {
// The length of ".wav" and of ".ogg", dot included.
constexpr U32 AudioStreamSourceExtensionLength = 4;
} // namespace

AudioStreamSource* AudioStreamSource::create(const char* fileName) {
    if (!fileName) {
        return nullptr;
    }
    // Compared as a whole name and before the ending is looked at, since this name has no
    // extension and would otherwise end as null.
    if (stringCompareNoCase(fileName, "oggMixedStream") == 0) {
        return new OggMixedStreamSource(fileName);
    }
    const U32 length = stringLength(fileName);
    // Without this check a name such as "abc" would put the extension pointer ahead of the text's
    // start.
    if (length < AudioStreamSourceExtensionLength) {
        return nullptr;
    }
    const char* extension = fileName + length - AudioStreamSourceExtensionLength;
    if (stringCompareNoCase(extension, ".wav") == 0) {
        return new WavStreamSource(fileName);
    }
    if (isOggSoundName(fileName)) {
        return new VorbisStreamSource(fileName);
    }
    return nullptr;
}

AudioStreamSource::AudioStreamSource(const char* fileName)
    : mFileName(internString(fileName, true)) {}

void AudioStreamSource::pauseStream() {
    if (source) {
        gOpenAL.alSourcePause(source);
    }
}

void AudioStreamSource::resumeStream() {
    // Playing a paused source continues where it was paused. A source of 0 means no mixer slot, so
    // there is nothing to resume.
    if (source) {
        gOpenAL.alSourcePlay(source);
    }
}
