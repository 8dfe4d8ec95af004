// Sound buffers: the WAV and Ogg Vorbis create functions and their registration, the OpenAL
// buffer and acquiring a sound by file name.
#include "audio/audioBuffer.h"

#include "audio/oggVorbisDecoder.h"
#include "audio/openAL.h"
#include "audio/soundData.h"
#include "audio/wavFile.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ExtensionLength = 4;

// The buffer of a loaded entry, or null.
AudioBuffer* bufferOf(ResourceObject* entry) {
    // An entry without an instance and one holding another kind of resource both give null, since
    // dynamic_cast passes null through.
    return entry ? dynamic_cast<AudioBuffer*>(entry->instance) : nullptr;
}

// Acquires the path; null unless it loads into an AudioBuffer.
ResourceObject* acquireLoaded(ResManager& manager, const char* path) {
    ResourceObject* entry = manager.acquire(path, false, false);
    if (entry && !bufferOf(entry)) {
        // The acquire has locked the entry, so turning it down has to release it again; otherwise
        // the lock would never be given back.
        manager.release(entry);
        return nullptr;
    }
    return entry;
}

// Registers a buffer without data under a path the manager knows, and acquires it.
ResourceObject* registerEmptyBuffer(ResManager& manager, const char* path) {
    if (!manager.findEntry(path)) {
        return nullptr;
    }
    AudioBuffer* buffer = new AudioBuffer(internString(path));
    // Once registered, the buffer belongs to the manager; a refused one is still ours and is
    // deleted. The acquire below runs in both cases, so after a refusal it can still return an
    // AudioBuffer the entry already holds, or else null.
    if (!manager.registerInstance(path, buffer, false)) {
        delete buffer;
    }
    return acquireLoaded(manager, path);
}

// Shared by both create functions, which differ only in the reader passed as a member pointer.
// When the reader fails after making an OpenAL buffer, the destructor frees that too.
ResourceInstance* construct(Stream& stream, bool (AudioBuffer::*read)(Stream&)) {
    AudioBuffer* buffer = new AudioBuffer;
    if (!(buffer->*read)(stream)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

} // namespace

AudioBuffer::~AudioBuffer() {
    if (mALBuffer) {
        gOpenAL.alDeleteBuffers(1, &mALBuffer);
    }
}

ALuint AudioBuffer::ensureLoaded() {
    if (!gOpenAL.alcGetCurrentContext()) {
        return 0;
    }
    // Drops any older error, so that the check after alGenBuffers reports that call alone.
    gOpenAL.alGetError();
    // A non-zero name is not proof enough: the buffer may have gone with an earlier device, so the
    // current OpenAL is asked whether it knows the name.
    if (mALBuffer && gOpenAL.alIsBuffer(mALBuffer)) {
        return mALBuffer;
    }
    gOpenAL.alGenBuffers(1, &mALBuffer);
    if (gOpenAL.alGetError() != AL_NO_ERROR) {
        mALBuffer = 0;
    }
    return mALBuffer;
}

// ensureLoaded leaves no error pending when it gives a name, so the check after alBufferData
// concerns the upload alone. OpenAL copies the bytes, which lets the callers drop their SoundData
// on return.
bool AudioBuffer::uploadSound(const SoundData& data) {
    const ALuint name = ensureLoaded();
    if (!name) {
        Con::logWarning("AudioBuffer: no OpenAL buffer for the sound");
        return false;
    }
    gOpenAL.alBufferData(name, data.format, data.bytes(), static_cast<ALsizei>(data.size()),
                         static_cast<ALsizei>(data.frequency));
    if (gOpenAL.alGetError() != AL_NO_ERROR) {
        Con::logWarning("AudioBuffer: OpenAL refused %u bytes of sound at %u Hz", data.size(),
                        data.frequency);
        return false;
    }
    mHasSound = true;
    return true;
}

// The file is decoded in full before OpenAL is touched, so a refused file never makes a buffer
// name. readOgg works the same way.
bool AudioBuffer::readWav(Stream& stream) {
    SoundData data;
    std::string refusal;
    if (!readWavSound(stream, data, &refusal)) {
        Con::logWarning("AudioBuffer::readWav: %s", refusal.c_str());
        return false;
    }
    return uploadSound(data);
}

bool AudioBuffer::readOgg(Stream& stream) {
    SoundData data;
    if (!decodeOggSound(stream, data)) {
        Con::logWarning("AudioBuffer::readOgg: no Ogg Vorbis sound of one or two channels");
        return false;
    }
    return uploadSound(data);
}

// Makes up to four attempts, loading before registering: for "hit.wav" it loads "hit.wav", then
// "hit.ogg", then registers an empty buffer as "hit.wav", then as "hit.ogg".
ResourceObject* AudioBuffer::acquire(const char* fileName) {
    ResManager* manager = ResManager::get();
    if (!manager || !fileName || !fileName[0]) {
        return nullptr;
    }
    if (ResourceObject* entry = acquireLoaded(*manager, fileName)) {
        return entry;
    }
    // Stays empty unless the name ends in ".wav" and fits; the last line relies on that to know
    // whether there is a second name to try.
    char oggName[ResManager::PathBufferSize] = "";
    const U32 length = stringLength(fileName);
    // The first test keeps the pointer from landing before the start of a short name, the second
    // leaves room for the terminator. "hit.wav" has length 7, so ".ogg" is written at index 3,
    // over an extension of the same length.
    if (length >= ExtensionLength && length < sizeof(oggName) &&
        stringCompareNoCase(fileName + length - ExtensionLength, ".wav") == 0) {
        stringCopy(oggName, fileName);
        stringCopy(oggName + length - ExtensionLength, ".ogg");
        if (ResourceObject* entry = acquireLoaded(*manager, oggName)) {
            return entry;
        }
    }
    if (ResourceObject* entry = registerEmptyBuffer(*manager, fileName)) {
        return entry;
    }
    return oggName[0] ? registerEmptyBuffer(*manager, oggName) : nullptr;
}

bool decodeOggSound(Stream& stream, SoundData& data) {
    OggVorbisDecoder decoder;
    if (!decoder.open(stream)) {
        return false;
    }
    data.format = decoder.format();
    data.frequency = decoder.sampleRate();
    // Only what decodes goes to OpenAL: the header's frame count may be wrong either way.
    for (;;) {
        // Each pass needs room for a whole piece at the tail, even the last one, which decodes
        // nothing. Only the bytes really decoded are committed, so a short piece leaves no gap
        // before the next.
        if (!data.reserve(OggVorbisDecoder::ReadPieceBytes)) {
            return false;
        }
        const U32 decoded = decoder.decode(data.tail(), OggVorbisDecoder::ReadPieceBytes);
        if (decoded == 0) {
            break;
        }
        data.commit(decoded);
    }
    // A stream that opens but yields no samples counts as a failure, so no empty sound is
    // uploaded.
    return data.size() > 0;
}

ResourceInstance* constructWavResource(Stream& stream) {
    return construct(stream, &AudioBuffer::readWav);
}

ResourceInstance* constructOggResource(Stream& stream) {
    return construct(stream, &AudioBuffer::readOgg);
}

bool isOggSoundName(const char* fileName) {
    // A null name counts as length 0 and so is answered false by the length test.
    const U32 length = fileName ? stringLength(fileName) : 0;
    if (length < ExtensionLength) {
        return false;
    }
    const char* extension = fileName + length - ExtensionLength;
    return stringCompareNoCase(extension, ".ogg") == 0 ||
           stringCompareNoCase(extension, ".oga") == 0;
}

// A further Ogg extension has to be added both here and in isOggSoundName, as the two lists are
// separate.
void registerSoundCreateFunctions(ResManager& manager) {
    manager.setCreateFunction(".wav", constructWavResource);
    manager.setCreateFunction(".ogg", constructOggResource);
    manager.setCreateFunction(".oga", constructOggResource);
}
