// The audio core's state and the helpers its parts share. Internal to the audio library
// (and its tests).
//
// Handle bits besides the identity: bit 29 marks a sound created and not yet started or,
// on a record, one waiting without a slot; bit 28 a stream not yet started. Callers never
// see either (handles are returned under HandleCallerMask). A slot holds its sound's
// handle with these bits; the sound's record mirrors them.
#pragma once

#include "audio/audio.h"
#include "audio/soundRecord.h"
#include "console/simObjectPtr.h"
#include "core/resManager.h"

#include <algorithm>
#include <vector>

class AudioEnvironment;
class AudioStreamSource;

namespace Alx {

constexpr U32 SlotCount = 16;
constexpr U32 ChannelCount = 32;
constexpr U32 NotStartedBit = 0x20000000;
constexpr U32 StreamNotStartedBit = 0x10000000;
constexpr U32 HandleCallerMask = 0xcfffffff;
// A sound that lost its slot is considered again only after this long, and when louder.
constexpr U32 RestartDelayMs = 500;
constexpr F32 RestartMinimumScore = 0.1f;

// One OpenAL source of the mixer and the sound it plays.
struct Slot {
    U32 handle = 0; // 0 = free
    ALuint source = 0;
    ResourceHandle buffer; // buffered sounds only
    S32 channel = 0;
    F32 volume = 1.0f; // the sound's own linear volume
    F32 score = 0.0f;  // loudness at the listener
    SimObjectPtr<AudioSampleEnvironment> environment;
};

struct State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    Slot slots[SlotCount];
    F32 channelVolumes[ChannelCount];
    U32 handleCounter = 0;
    std::vector<LoopingSound*> looping;        // every live looping sound
    std::vector<LoopingSound*> loopingPending; // made without a slot or evicted unstarted
    std::vector<LoopingSound*> loopingWaiting; // should be heard, hold no slot
    std::vector<LoopingSound*> freeRecords;
    std::vector<AudioStreamSource*> streaming;
    std::vector<AudioStreamSource*> streamingPending;
    std::vector<AudioStreamSource*> streamingWaiting;
    // Scratch of the restart passes, kept from frame to frame.
    std::vector<LoopingSound*> loopingCandidates;
    std::vector<AudioStreamSource*> streamingCandidates;
    SimObjectPtr<AudioEnvironment> environment;
    // The tick count in milliseconds; tests install their own clock.
    U32 (*clock)() = nullptr;

    State();
};

extern State gState;

U32 nowMs();
bool sameSound(U32 a, U32 b);
// The next serial with bit 29 set.
U32 takeHandle();
// Index of the slot holding the sound, or -1.
S32 findSlot(U32 handle);
S32 findFreeSlot();
LoopingSound* findLoopingRecord(U32 handle);
AudioStreamSource* findStream(U32 handle);
// The record (looping or stream) of a handle; null when none.
SoundRecord* findRecord(U32 handle);
// Removes an element wherever it lies, the last taking its place; false when absent.
template <class T> bool removeFrom(std::vector<T*>& list, T* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) {
        return false;
    }
    *found = list.back();
    list.pop_back();
    return true;
}

// Whether the list holds the element.
template <class T> bool listHolds(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Another lock on an entry the caller already holds.
void holdAgain(ResourceHandle& handle, ResourceObject* entry);
void clearSlot(Slot& slot);
F32 channelVolumeOf(S32 channel);

// 1 within the reference distance, 0 beyond the maximum, linear between; distances from
// the listener's position.
F32 distanceAttenuation(const Point3F& position, F32 referenceDistance, F32 maxDistance);
// Every slot's score from OpenAL's view of its source.
void scoreSlots();
// Frees the quietest slot scoring strictly below score; -1 when there is none.
S32 cullSource(F32 score);
// The OpenAL set-up of a slot's source: gains, cone and position from the settings;
// position null places the sound at the listener.
void configureSource(ALuint source, const SoundSettings& settings, F32 channelVolume, F32 volume,
                     F32 pitch, const Point3F* position);
// A buffered sound: its buffer, looping flag, then configureSource.
void setUpBufferedSource(Slot& slot, const SoundSettings& settings, F32 pitch,
                         const Point3F* position);
// A stream: opens it on its source, then configureSource from its own record.
void setUpStreamSource(AudioStreamSource& stream);

void restartLoopingSounds();
void restartStreams();
// Back onto the free list, out of every looping list.
void recycleLoopingSound(LoopingSound* record);
void destroyStream(AudioStreamSource* stream);

// Opens the device and context and makes the sources, over whatever table is installed;
// the second half of audioStartup.
bool openAudioDevice();

} // namespace Alx
