// AudioBuffer: the resource holding one whole sound in one OpenAL buffer, built by the
// resource manager's create functions for ".wav" and Ogg Vorbis (".ogg", ".oga") files.
#pragma once

#include "core/resManager.h"
#include "platform/types.h"

#include <AL/al.h>

class SoundData;
class Stream;

class AudioBuffer : public ResourceInstance {
public:
    // fileName is set only for buffers registered by name (see acquire).
    explicit AudioBuffer(StringTableEntry fileName = nullptr) : mFileName(fileName) {}
    // Deletes the OpenAL buffer when there is one.
    ~AudioBuffer() override;

    // The OpenAL buffer name, made on first use; 0 without a current OpenAL context or when
    // OpenAL refuses. Only the name: the readers give the data.
    ALuint ensureLoaded();
    StringTableEntry getFileName() const { return mFileName; }
    // Whether a reader gave the buffer its sound (a buffer registered by name has none).
    bool hasSound() const { return mHasSound; }

    // The whole file read into the buffer; false when it is not such a sound or OpenAL
    // refuses the data.
    bool readWav(Stream& stream);
    bool readOgg(Stream& stream);

    // Acquires the file through the resource manager: a ".wav" name that does not load is
    // tried again as ".ogg". When neither loads but the manager knows the file (the named
    // one first), an AudioBuffer without data is registered under that name and acquired.
    // The locked entry, or null.
    static ResourceObject* acquire(const char* fileName);

private:
    bool uploadSound(const SoundData& data);

    StringTableEntry mFileName;
    ALuint mALBuffer = 0;
    bool mHasSound = false;
};

// Reads a whole sound file's samples, as the create functions do; for the readers' tests and
// fuzz targets. An Ogg stream whose data runs past SoundData::MaxBytes fails.
bool decodeOggSound(Stream& stream, SoundData& data);

// The create functions: a buffer from an open stream; null when it is not such a sound.
ResourceInstance* constructWavResource(Stream& stream);
ResourceInstance* constructOggResource(Stream& stream);
// Whether a file name ends in an Ogg Vorbis sound's extension (".ogg" or ".oga", any case).
bool isOggSoundName(const char* fileName);
// Gives the resource manager the create function of every sound file extension.
void registerSoundCreateFunctions(ResManager& manager);
