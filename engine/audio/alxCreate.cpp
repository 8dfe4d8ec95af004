// Creating sounds: refusals, slot choice and eviction, the source set-up and the scores
// that rank sounds for a slot.
#include "audio/alxState.h"

#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "audio/audioSampleEnvironment.h"
#include "audio/audioStreamSource.h"
#include "math/mMatrix.h"

namespace Alx {

namespace {

// Asks OpenAL each time, so attenuation follows the listener's current position.
Point3F listenerPosition() {
    Point3F listener;
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    return listener;
}

// What a new sound brings to its slot and record.
struct NewSound {
    // The members are borrowed from the caller and are used only while the create call runs;
    // whatever must last is copied into the slot or record.
    const SoundSettings& settings;
    const char* fileName;
    const Matrix44F* transform;
    AudioSampleEnvironment* environment;
    F32 score;
};

// The handle is stored with its flag bits, so it must be complete before this call. Column 3 of
// the transform is the position and column 1 the direction.
void placeRecord(SoundRecord& record, const NewSound& sound, U32 handle) {
    record.handle = handle;
    record.settings = sound.settings;
    record.score = sound.score;
    record.environment = sound.environment;
    if (sound.transform) {
        sound.transform->getColumn(3, record.position);
        sound.transform->getColumn(1, record.direction);
    }
}

// Acquires the sound's buffer into the handle; false when the file is missing or did not load
// into a sound (a buffer registered by name holds none).
bool acquireSound(ResourceHandle& buffer, const char* fileName) {
    buffer.assign(AudioBuffer::acquire(fileName));
    const AudioBuffer* sound = dynamic_cast<const AudioBuffer*>(buffer.getInstance());
    return sound && sound->hasSound();
}

// Recycled records are used before new ones are allocated. The caller must fill the record and
// enter it in gState.looping.
LoopingSound* takeLoopingRecord() {
    if (gState.freeRecords.empty()) {
        return new LoopingSound;
    }
    LoopingSound* record = gState.freeRecords.back();
    gState.freeRecords.pop_back();
    return record;
}

// A looping buffered sound that found no slot waits for alxPlay in the pending list.
U32 createPendingLoop(const NewSound& sound) {
    ResourceHandle buffer;
    // Loading comes first, so a failure takes neither a handle nor a record.
    if (!acquireSound(buffer, sound.fileName)) {
        return 0;
    }
    LoopingSound* record = takeLoopingRecord();
    placeRecord(*record, sound, takeHandle() | HandleLoopingBit);
    // The record needs a hold of its own, as the local handle ends with this function.
    holdAgain(record->buffer, buffer.getEntry());
    gState.looping.push_back(record);
    gState.loopingPending.push_back(record);
    // Callers get the handle without the internal flag bits; the record keeps them.
    return record->handle & HandleCallerMask;
}

U32 createStream(Slot& slot, const NewSound& sound) {
    // The flags go into the slot's handle before it is copied to the stream, so that both carry
    // the same value.
    slot.handle |= HandleStreamingBit | StreamNotStartedBit;
    AudioStreamSource* stream = AudioStreamSource::create(sound.fileName);
    if (!stream) {
        // A zero handle marks the slot as empty, so a stream that cannot be created gives its slot
        // back.
        slot.handle = 0;
        slot.environment = nullptr;
        return 0;
    }
    placeRecord(*stream, sound, slot.handle);
    // Must precede setUpStreamSource, which configures whatever source the stream names.
    stream->source = slot.source;
    setUpStreamSource(*stream);
    gState.streaming.push_back(stream);
    return slot.handle & HandleCallerMask;
}

U32 createInSlot(Slot& slot, const NewSound& sound) {
    const SoundSettings& settings = sound.settings;
    gOpenAL.alGetError();
    ResourceHandle buffer;
    // The buffer is acquired before the slot is touched, so a missing file leaves the slot empty.
    // Streams skip this step and open their file in createStream.
    if (!settings.isStreaming && !acquireSound(buffer, sound.fileName)) {
        return 0;
    }
    slot.handle = takeHandle();
    slot.channel = settings.type;
    holdAgain(slot.buffer, buffer.getEntry());
    slot.score = sound.score;
    slot.environment = sound.environment;
    slot.volume = settings.volume;
    if (settings.isStreaming) {
        return createStream(slot, sound);
    }
    Point3F position;
    // A 3D sound created without a transform has no place in the world and is set up relative to
    // the listener.
    const bool positioned = settings.is3D && sound.transform;
    if (positioned) {
        sound.transform->getColumn(3, position);
    }
    setUpBufferedSource(slot, settings, 1.0f, positioned ? &position : nullptr);
    if (settings.isLooping) {
        // The bit is added before placeRecord copies the handle; cullSource later uses the slot's
        // handle to find this record.
        slot.handle |= HandleLoopingBit;
        LoopingSound* record = takeLoopingRecord();
        placeRecord(*record, sound, slot.handle);
        holdAgain(record->buffer, buffer.getEntry());
        gState.looping.push_back(record);
    }
    return slot.handle & HandleCallerMask;
}

} // namespace

// Falls linearly from 1 at the reference distance to 0 at the maximum. With a reference of 10 and
// a maximum of 50, a distance of 20 gives 1 - 10 / 40 = 0.75. The division is reached only when
// reference <= distance < maximum, so its divisor is positive.
F32 distanceAttenuation(const Point3F& position, F32 referenceDistance, F32 maxDistance) {
    const F32 distance = (listenerPosition() - position).lengthOrZero();
    if (distance >= maxDistance) {
        return 0.0f;
    }
    if (distance < referenceDistance) {
        return 1.0f;
    }
    return 1.0f - (distance - referenceDistance) / (maxDistance - referenceDistance);
}

// Refreshes the ranking that cullSource compares, since volumes, sources and listener may have
// moved since a score was stored. Listener-relative sounds keep their plain volume product,
// because distance does not apply to them.
void scoreSlots() {
    for (Slot& slot : gState.slots) {
        if (slot.handle == 0) {
            slot.score = 0.0f;
            continue;
        }
        slot.score = channelVolumeOf(slot.channel) * slot.volume;
        ALint relative = AL_FALSE;
        gOpenAL.alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
        if (relative) {
            continue;
        }
        Point3F position;
        F32 referenceDistance = 0.0f;
        F32 maxDistance = 1.0f;
        // OpenAL writes three floats from this address, which relies on x, y and z lying next to
        // each other.
        gOpenAL.alGetSourcefv(slot.source, AL_POSITION, &position.x);
        gOpenAL.alGetSourcef(slot.source, AL_REFERENCE_DISTANCE, &referenceDistance);
        gOpenAL.alGetSourcef(slot.source, AL_MAX_DISTANCE, &maxDistance);
        slot.score *= distanceAttenuation(position, referenceDistance, maxDistance);
    }
}

S32 cullSource(F32 score) {
    gOpenAL.alGetError();
    S32 chosen = -1;
    F32 lowest = score;
    for (U32 i = 0; i < SlotCount; ++i) {
        if (gState.slots[i].score < lowest) {
            lowest = gState.slots[i].score;
            chosen = static_cast<S32>(i);
        }
    }
    if (chosen < 0) {
        return -1;
    }
    Slot& slot = gState.slots[chosen];
    // Decides where the displaced sound waits: one that was playing joins a waiting list, from
    // which the frame update restarts it, while one not yet started goes to a pending list.
    const bool wasPlaying = (slot.handle & NotStartedBit) == 0;
    if (slot.handle & HandleLoopingBit) {
        if (LoopingSound* record = findLoopingRecord(slot.handle)) {
            if (wasPlaying) {
                record->handle |= NotStartedBit;
                // Starts the delay that must pass before the restart pass considers this sound
                // again.
                record->slotLossTimeMs = nowMs();
                gState.loopingWaiting.push_back(record);
            } else {
                gState.loopingPending.push_back(record);
            }
        }
    } else if (slot.handle & HandleStreamingBit) {
        if (AudioStreamSource* stream = findStream(slot.handle)) {
            if (wasPlaying) {
                stream->handle |= NotStartedBit;
                stream->closeStream();
                stream->slotLossTimeMs = nowMs();
                gState.streamingWaiting.push_back(stream);
            } else {
                stream->closeStream();
                gState.streamingPending.push_back(stream);
            }
            // The source stays with the slot for its next sound; a stream with source 0 is skipped
            // when buffers are refilled.
            stream->source = 0;
        }
    }
    // A buffered sound that does not loop has no record to wait in, so losing the slot ends it.
    gOpenAL.alSourceStop(slot.source);
    clearSlot(slot);
    return chosen;
}

// Sets the full state in either case, because sources are reused and would otherwise keep values
// from the previous sound. A null position means the sound is heard relative to the listener.
void configureSource(ALuint source, const SoundSettings& settings, F32 channelVolume, F32 volume,
                     F32 pitch, const Point3F* position) {
    gOpenAL.alSourcef(source, AL_GAIN, linearToGain(channelVolume * volume));
    gOpenAL.alSourcef(source, AL_PITCH, pitch);
    gOpenAL.alSourcei(source, AL_CONE_INNER_ANGLE, settings.coneInsideAngle);
    gOpenAL.alSourcei(source, AL_CONE_OUTER_ANGLE, settings.coneOutsideAngle);
    gOpenAL.alSourcef(source, AL_CONE_OUTER_GAIN, settings.coneOutsideVolume);
    if (position) {
        gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        gOpenAL.alSourcefv(source, AL_POSITION, &position->x);
        gOpenAL.alSourcefv(source, AL_DIRECTION, &settings.coneVector.x);
    } else {
        const Point3F atListener(0.0f, 0.0f, 1.0f);
        gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        gOpenAL.alSourcefv(source, AL_POSITION, &atListener.x);
    }
    gOpenAL.alSourcef(source, AL_REFERENCE_DISTANCE, settings.referenceDistance);
    gOpenAL.alSourcef(source, AL_MAX_DISTANCE, settings.maxDistance);
}

void setUpBufferedSource(Slot& slot, const SoundSettings& settings, F32 pitch,
                         const Point3F* position) {
    AudioBuffer* buffer = dynamic_cast<AudioBuffer*>(slot.buffer.getInstance());
    // Without a usable buffer the name is 0, which in OpenAL detaches whatever buffer the source
    // still had.
    const ALuint name = buffer ? buffer->ensureLoaded() : 0;
    gOpenAL.alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(name));
    gOpenAL.alSourcei(slot.source, AL_LOOPING, settings.isLooping ? AL_TRUE : AL_FALSE);
    configureSource(slot.source, settings, channelVolumeOf(slot.channel), slot.volume, pitch,
                    position);
}

void setUpStreamSource(AudioStreamSource& stream) {
    stream.openStream();
    // Gives the record the same fixed offset that configureSource applies to sounds without a
    // position.
    if (!stream.settings.is3D) {
        stream.position.set(0.0f, 0.0f, 1.0f);
    }
    configureSource(stream.source, stream.settings, channelVolumeOf(stream.settings.type),
                    stream.settings.volume, stream.pitch,
                    stream.settings.is3D ? &stream.position : nullptr);
}

} // namespace Alx

using namespace Alx;

// Returns 0 for any refusal. The score is volume times attenuation times channel volume: 0.8 *
// 0.75 * 0.5 = 0.3. It decides whether the sound may displace another.
U32 alxCreateSource(const SoundSettings* settings, const char* fileName, const Matrix44F* transform,
                    AudioSampleEnvironment* environment) {
    if (!gState.context || !settings || !fileName || !fileName[0]) {
        return 0;
    }
    F32 score = settings->volume;
    if (transform && settings->is3D) {
        Point3F position;
        transform->getColumn(3, position);
        score *= distanceAttenuation(position, settings->referenceDistance, settings->maxDistance);
    }
    // This range check must stay ahead of the channelVolumes lookup, which uses the type as an
    // index.
    if (settings->type < 0 || settings->type >= static_cast<S32>(ChannelCount)) {
        return 0;
    }
    // Looping and streaming sounds are accepted even when inaudible; a one-shot sound with a score
    // of 0 is refused before it can take a slot.
    const bool mayBeSilent = settings->isLooping || settings->isStreaming;
    const F32 channelVolume = gState.channelVolumes[settings->type];
    if (!mayBeSilent && channelVolume == 0.0f) {
        return 0;
    }
    score *= channelVolume;
    if (!mayBeSilent && score <= 0.0f) {
        return 0;
    }
    const NewSound sound{*settings, fileName, transform, environment, score};
    S32 slot = findFreeSlot();
    if (slot < 0) {
        // Rescoring queries the sources in use, so it is done only when no slot is free and one
        // has to be won by score.
        scoreSlots();
        slot = cullSource(score);
    }
    if (slot < 0) {
        // Only a looping buffered sound can be kept without a slot; a stream or one-shot sound is
        // given up with 0.
        return settings->isLooping && !settings->isStreaming ? createPendingLoop(sound) : 0;
    }
    return createInSlot(gState.slots[slot], sound);
}

U32 alxCreateSource(const AudioDescription* description, const char* fileName,
                    const Matrix44F* transform, AudioSampleEnvironment* environment) {
    return description
               ? alxCreateSource(&description->getSettings(), fileName, transform, environment)
               : 0;
}

// The profile supplies file name and environment, its description the settings; a profile without
// a description creates nothing.
U32 alxCreateSource(const AudioProfile* profile, const Matrix44F* transform) {
    if (!profile || !profile->mDescription) {
        return 0;
    }
    return alxCreateSource(&profile->mDescription->getSettings(), profile->mFilename, transform,
                           profile->mEnvironment);
}
