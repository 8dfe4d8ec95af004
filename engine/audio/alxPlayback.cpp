// Starting, stopping and pausing sounds, and the stream position operations.
#include "audio/alxState.h"

#include "audio/audioStreamSource.h"

namespace Alx {

namespace {

// Playing, stopping and pausing start from a handle, which is looked up among the slots and among
// the looping and stream records. A sound with a slot is started on its source; one without moves
// from its pending list to its waiting list and a restart pass is run. Stopping frees the slot
// first and then the record, which is recycled for a looping sound and deleted for a stream.
// Pausing and the position calls act on streams alone.
ALint sourceState(const Slot& slot) {
    ALint state = AL_INITIAL;
    gOpenAL.alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state;
}

bool slotIsIn(U32 handle, ALint wantedState) {
    const S32 slot = findSlot(handle);
    return slot >= 0 && sourceState(gState.slots[slot]) == wantedState;
}

// A sound without a slot asked to play: from the pending list it goes to the waiting list,
// and the restart pass of its kind gives it a slot if one can be had.
U32 playWithoutSlot(U32 handle) {
    if (handle & HandleStreamingBit) {
        AudioStreamSource* stream = findStream(handle);
        if (!stream) {
            return 0;
        }
        if (removeFrom(gState.streamingPending, stream)) {
            // The lists are exclusive here: the stream leaves pending before it joins waiting, and
            // one already waiting is not added again. In neither list it cannot be played, and the
            // result is 0.
            gState.streamingWaiting.push_back(stream);
        } else if (!listHolds(gState.streamingWaiting, stream)) {
            return 0;
        }
        restartStreams();
        // The handle is returned whether or not the pass found a slot, so a nonzero result means
        // accepted, not audible.
        return handle;
    }
    LoopingSound* record = findLoopingRecord(handle);
    if (!record) {
        return 0;
    }
    if (removeFrom(gState.loopingPending, record)) {
        gState.loopingWaiting.push_back(record);
    } else if (!listHolds(gState.loopingWaiting, record)) {
        return 0;
    }
    restartLoopingSounds();
    return handle;
}

// A looping sound or stream that holds a slot is visited twice, once through the slot and once
// through its record, so the action must stand being repeated. It must not add or remove sounds
// either, since the lists are being walked.
void forEachSound(void (*action)(U32 handle)) {
    for (const Slot& slot : gState.slots) {
        if (slot.handle) {
            action(slot.handle);
        }
    }
    for (U32 i = 0; i < gState.looping.size(); ++i) {
        action(gState.looping[i]->handle);
    }
    for (U32 i = 0; i < gState.streaming.size(); ++i) {
        action(gState.streaming[i]->handle);
    }
}

} // namespace

// The record must be out of all three lists before it is reset and offered for reuse; a leftover
// pointer would later refer to a different sound.
void recycleLoopingSound(LoopingSound* record) {
    removeFrom(gState.loopingPending, record);
    removeFrom(gState.loopingWaiting, record);
    removeFrom(gState.looping, record);
    record->reset();
    gState.freeRecords.push_back(record);
}

// The lists hold plain pointers, so they are cleared before the delete. Pointers obtained from
// findStream or alxFindStream are dead afterwards.
void destroyStream(AudioStreamSource* stream) {
    removeFrom(gState.streamingPending, stream);
    removeFrom(gState.streamingWaiting, stream);
    removeFrom(gState.streaming, stream);
    stream->closeStream();
    delete stream;
}

} // namespace Alx

using namespace Alx;

U32 alxPlay(U32 handle) {
    if (handle == 0) {
        return 0;
    }
    const S32 index = findSlot(handle);
    if (index < 0) {
        return playWithoutSlot(handle);
    }
    Slot& slot = gState.slots[index];
    // Only a sound not yet started reaches alSourcePlay. On a source already playing, that call
    // would start it again from the beginning.
    if (slot.handle & NotStartedBit) {
        slot.handle &= ~(NotStartedBit | StreamNotStartedBit);
        // The record mirrors the slot's bits and has to lose them too. The lookup still works with
        // the changed handle because sounds are compared by identity bits only.
        if (SoundRecord* record = findRecord(slot.handle)) {
            record->handle &= ~(NotStartedBit | StreamNotStartedBit);
        }
        gOpenAL.alSourcePlay(slot.source);
    }
    return handle;
}

void alxStop(U32 handle) {
    if (handle == 0) {
        return;
    }
    const S32 index = findSlot(handle);
    if (index >= 0) {
        Slot& slot = gState.slots[index];
        if (!(slot.handle & NotStartedBit)) {
            gOpenAL.alSourceStop(slot.source);
        }
        clearSlot(slot);
    }
    // The kind is read from the caller's handle, so the looping and streaming bits must still be
    // in it; without them the slot is freed but the record stays.
    if (handle & HandleLoopingBit) {
        if (LoopingSound* record = findLoopingRecord(handle)) {
            recycleLoopingSound(record);
        }
    }
    if (handle & HandleStreamingBit) {
        if (AudioStreamSource* stream = findStream(handle)) {
            destroyStream(stream);
        }
    }
}

void alxStopAll() {
    for (S32 i = SlotCount - 1; i >= 0; --i) {
        if (gState.slots[i].handle) {
            alxStop(gState.slots[i].handle);
        }
    }
    // What remains are sounds without a slot. The loop ends only because alxStop takes the last
    // record out of the list each time.
    while (!gState.looping.empty()) {
        alxStop(gState.looping.back()->handle);
    }
    while (!gState.streaming.empty()) {
        alxStop(gState.streaming.back()->handle);
    }
}

bool alxIsPlaying(U32 handle) {
    return slotIsIn(handle, AL_PLAYING);
}

bool alxIsPaused(U32 handle) {
    return slotIsIn(handle, AL_PAUSED);
}

// Only streams can be paused; for a handle that belongs to no stream nothing happens.
void alxPause(U32 handle) {
    if (AudioStreamSource* stream = findStream(handle)) {
        stream->pauseStream();
    }
}

void alxUnpause(U32 handle) {
    if (AudioStreamSource* stream = findStream(handle)) {
        stream->resumeStream();
    }
}

void alxPauseAll() {
    forEachSound(&alxPause);
}

void alxUnpauseAll() {
    forEachSound(&alxUnpause);
}

F32 alxGetStreamPosition(U32 handle) {
    AudioStreamSource* stream = findStream(handle);
    // -1 tells "no such stream" apart from a stream at position 0.
    return stream ? stream->GetElapsedTime() : -1.0f;
}

F32 alxGetStreamDuration(U32 handle) {
    AudioStreamSource* stream = findStream(handle);
    return stream ? stream->GetTotalTime() : -1.0f;
}

bool alxSeekToStreamPosition(U32 handle, F32 seconds) {
    AudioStreamSource* stream = findStream(handle);
    return stream && stream->seekToTime(seconds);
}

AudioStreamSource* alxFindStream(U32 handle) {
    return findStream(handle);
}

U32 alxPlay(const AudioProfile* profile, const Matrix44F* transform) {
    const U32 handle = alxCreateSource(profile, transform);
    // The result is 0 if either creating or starting the sound fails.
    return handle ? alxPlay(handle) : 0;
}
