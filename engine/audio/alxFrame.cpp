// The per-frame update of the audio core and the restart passes that give sounds waiting
// without a slot their slot back.
#include "audio/alxState.h"

#include "audio/audioBuffer.h"
#include "audio/audioStreamSource.h"

#include <algorithm>

namespace Alx {

namespace {

ALint sourceState(ALuint source) {
    ALint state = AL_INITIAL;
    gOpenAL.alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool isListenerRelative(ALuint source) {
    ALint relative = AL_FALSE;
    gOpenAL.alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    return relative != AL_FALSE;
}

// Positioned sounds beyond their maximum distance are silenced; others play at their
// channel's share of their volume.
void updateDistanceGains() {
    Point3F listener;
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    for (const Slot& slot : gState.slots) {
        if (slot.handle == 0 || isListenerRelative(slot.source)) {
            continue;
        }
        F32 maxDistance = 0.0f;
        Point3F position;
        gOpenAL.alGetSourcef(slot.source, AL_MAX_DISTANCE, &maxDistance);
        gOpenAL.alGetSourcefv(slot.source, AL_POSITION, &position.x);
        const F32 remaining = maxDistance - (listener - position).length();
        const F32 gain =
            remaining >= 0.0f ? linearToGain(channelVolumeOf(slot.channel) * slot.volume) : 0.0f;
        gOpenAL.alSourcef(slot.source, AL_GAIN, gain);
    }
}

// A slot whose source stopped is freed. A looping sound that was playing waits to come
// back; one never started goes back to the pending list. A stream lets go of the source.
void reclaimFinishedSlots() {
    for (Slot& slot : gState.slots) {
        if (slot.handle == 0 || (slot.handle & StreamNotStartedBit)) {
            continue;
        }
        const ALint state = sourceState(slot.source);
        if (state == AL_PLAYING || state == AL_PAUSED) {
            continue;
        }
        if (slot.handle & HandleLoopingBit) {
            LoopingSound* record = findLoopingRecord(slot.handle);
            if (record && !(slot.handle & NotStartedBit) && !(record->handle & NotStartedBit)) {
                record->handle |= NotStartedBit;
                gState.loopingWaiting.push_back(record);
            } else if (record && (slot.handle & NotStartedBit) &&
                       !listHolds(gState.loopingPending, record)) {
                gState.loopingPending.push_back(record);
            }
        } else if (AudioStreamSource* stream = findStream(slot.handle)) {
            stream->source = 0;
        }
        clearSlot(slot);
    }
}

void scoreRecord(SoundRecord& record) {
    if (!(record.handle & NotStartedBit) || nowMs() - record.slotLossTimeMs < RestartDelayMs) {
        return;
    }
    const SoundSettings& settings = record.settings;
    record.score = settings.volume;
    if (settings.is3D) {
        record.score *=
            distanceAttenuation(record.position, settings.referenceDistance, settings.maxDistance);
    }
    record.score *= channelVolumeOf(settings.type);
}

void scoreRecords() {
    for (LoopingSound* record : gState.looping) {
        scoreRecord(*record);
    }
    for (AudioStreamSource* stream : gState.streaming) {
        scoreRecord(*stream);
    }
}

void refillStreams() {
    for (U32 i = 0; i < gState.streaming.size(); ++i) {
        AudioStreamSource* stream = gState.streaming[i];
        if (!(stream->handle & NotStartedBit) && stream->source) {
            stream->refillBuffers();
        }
    }
}

template <class T> bool isCandidate(const T* record) {
    return record->score > RestartMinimumScore &&
           nowMs() - record->slotLossTimeMs >= RestartDelayMs;
}

// The waiting sounds that may come back now, loudest first.
template <class T>
void collectCandidates(const std::vector<T*>& waiting, std::vector<T*>& candidates) {
    candidates.clear(); // keeps its storage for the next frame
    for (T* record : waiting) {
        if (isCandidate(record)) {
            candidates.push_back(record);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const T* a, const T* b) { return a->score > b->score; });
}

// A free slot, or one taken from a quieter sound; -1 when there is none.
S32 slotFor(F32 score) {
    const S32 slot = findFreeSlot();
    return slot >= 0 ? slot : cullSource(score);
}

void fillSlotFrom(Slot& slot, const SoundRecord& record) {
    slot.handle = record.handle;
    slot.score = record.score;
    slot.volume = record.settings.volume;
    slot.channel = record.settings.type;
    slot.environment = record.environment;
}

} // namespace

void restartLoopingSounds() {
    if (gState.loopingWaiting.empty()) {
        return;
    }
    collectCandidates(gState.loopingWaiting, gState.loopingCandidates);
    for (LoopingSound* record : gState.loopingCandidates) {
        const S32 index = slotFor(record->score);
        if (index < 0) {
            break;
        }
        if (!dynamic_cast<AudioBuffer*>(record->buffer.getInstance())) {
            recycleLoopingSound(record);
            continue;
        }
        removeFrom(gState.loopingWaiting, record);
        Slot& slot = gState.slots[index];
        fillSlotFrom(slot, *record);
        holdAgain(slot.buffer, record->buffer.getEntry());
        gOpenAL.alGetError();
        setUpBufferedSource(slot, record->settings, record->pitch,
                            record->settings.is3D ? &record->position : nullptr);
        alxPlay(slot.handle);
    }
    gState.loopingCandidates.clear();
}

// As for looping sounds; a stream reopens its file on the slot's source.
void restartStreams() {
    if (gState.streamingWaiting.empty()) {
        return;
    }
    collectCandidates(gState.streamingWaiting, gState.streamingCandidates);
    for (AudioStreamSource* stream : gState.streamingCandidates) {
        const S32 index = slotFor(stream->score);
        if (index < 0) {
            break;
        }
        removeFrom(gState.streamingWaiting, stream);
        Slot& slot = gState.slots[index];
        fillSlotFrom(slot, *stream);
        slot.buffer.release();
        stream->source = slot.source;
        gOpenAL.alGetError();
        setUpStreamSource(*stream);
        alxPlay(slot.handle);
    }
    gState.streamingCandidates.clear();
}

} // namespace Alx

using namespace Alx;

void alxProcessFrame() {
    updateDistanceGains();
    reclaimFinishedSlots();
    scoreSlots();
    scoreRecords();
    restartLoopingSounds();
    refillStreams();
    restartStreams();
}
