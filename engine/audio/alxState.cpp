// The audio core's state, its lookups by handle and the linear volume to gain table.
#include "audio/alxState.h"

#include "audio/audioSampleEnvironment.h"
#include "audio/audioStreamSource.h"
#include "platform/platformTime.h"

namespace Alx {

namespace {

// One global state holds the slots, the record lists and the channel volumes, and the functions
// here are how the other audio parts find things in it. Lookups compare only the identity bits of
// a handle, so a sound is found whatever its started bits say. The table turns linear volume into
// gain and is searched backwards for the reverse, which needs its entries in rising order.
constexpr U32 GainTableSize = 128;

// Linear volume x / 128 plays at gain kGainTable[x].
const F32 kGainTable[] = {
    0.0f,   0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.01f,  0.011f, 0.012f, 0.013f, 0.014f, 0.015f,
    0.016f, 0.02f,  0.021f, 0.022f, 0.023f, 0.024f, 0.025f, 0.03f,  0.031f, 0.032f, 0.033f, 0.034f,
    0.04f,  0.041f, 0.042f, 0.043f, 0.044f, 0.05f,  0.051f, 0.052f, 0.053f, 0.054f, 0.06f,  0.061f,
    0.062f, 0.063f, 0.064f, 0.07f,  0.071f, 0.072f, 0.073f, 0.08f,  0.081f, 0.082f, 0.083f, 0.084f,
    0.09f,  0.091f, 0.092f, 0.093f, 0.094f, 0.1f,   0.101f, 0.102f, 0.103f, 0.11f,  0.111f, 0.112f,
    0.113f, 0.12f,  0.121f, 0.122f, 0.123f, 0.124f, 0.13f,  0.131f, 0.132f, 0.14f,  0.141f, 0.142f,
    0.143f, 0.15f,  0.151f, 0.152f, 0.16f,  0.161f, 0.162f, 0.17f,  0.171f, 0.172f, 0.18f,  0.181f,
    0.19f,  0.191f, 0.192f, 0.2f,   0.201f, 0.21f,  0.211f, 0.22f,  0.221f, 0.23f,  0.231f, 0.24f,
    0.25f,  0.251f, 0.26f,  0.27f,  0.271f, 0.28f,  0.29f,  0.3f,   0.301f, 0.31f,  0.32f,  0.33f,
    0.34f,  0.35f,  0.36f,  0.37f,  0.38f,  0.39f,  0.4f,   0.41f,  0.43f,  0.5f,   0.6f,   0.65f,
    0.7f,   0.75f,  0.8f,   0.85f,  0.9f,   0.95f,  0.97f,  0.99f,
};
static_assert(sizeof(kGainTable) / sizeof(kGainTable[0]) == GainTableSize,
              "the gain table has 128 entries");

U32 systemTickMs() {
    return getRealMilliseconds();
}

} // namespace

State gState;

State::State() : clock(&systemTickMs) {
    // Channels start at full volume; left at zero they would silence all sounds, since the channel
    // volume is a factor in the gain.
    for (F32& volume : channelVolumes) {
        volume = 1.0f;
    }
}

U32 nowMs() {
    return gState.clock();
}

bool sameSound(U32 a, U32 b) {
    return (a & HandleIdentityMask) == (b & HandleIdentityMask);
}

U32 takeHandle() {
    // The counter wraps within the identity bits and skips 0, because 0 means "no sound" and marks
    // a free slot.
    gState.handleCounter = (gState.handleCounter + 1) & HandleIdentityMask;
    if (gState.handleCounter == 0) {
        gState.handleCounter = 1;
    }
    return gState.handleCounter | NotStartedBit;
}

S32 findSlot(U32 handle) {
    if (handle == 0) {
        return -1;
    }
    for (U32 i = 0; i < SlotCount; ++i) {
        // The handle test keeps free slots out of the comparison.
        if (gState.slots[i].handle != 0 && sameSound(gState.slots[i].handle, handle)) {
            return static_cast<S32>(i);
        }
    }
    return -1;
}

S32 findFreeSlot() {
    for (U32 i = 0; i < SlotCount; ++i) {
        if (gState.slots[i].handle == 0) {
            return static_cast<S32>(i);
        }
    }
    return -1;
}

LoopingSound* findLoopingRecord(U32 handle) {
    if (handle == 0) {
        return nullptr;
    }
    // A linear search over live records, with or without a slot; the result is owned by the audio
    // state.
    for (LoopingSound* record : gState.looping) {
        if (sameSound(record->handle, handle)) {
            return record;
        }
    }
    return nullptr;
}

AudioStreamSource* findStream(U32 handle) {
    if (handle == 0) {
        return nullptr;
    }
    for (AudioStreamSource* stream : gState.streaming) {
        if (sameSound(stream->handle, handle)) {
            return stream;
        }
    }
    return nullptr;
}

SoundRecord* findRecord(U32 handle) {
    // The looping bit picks the list, so a looping handle stripped of it finds no record. A
    // one-shot buffered sound has none and gives null.
    if (handle & HandleLoopingBit) {
        return findLoopingRecord(handle);
    }
    return findStream(handle);
}

void holdAgain(ResourceHandle& handle, ResourceObject* entry) {
    ResManager* manager = ResManager::get();
    // Without an entry or a resource manager the handle is assigned null.
    handle.assign(entry && manager ? manager->lockAndLoad(entry, false, false) : nullptr);
}

// Zeroing the handle is what frees the slot. The source name stays for the next sound, and
// channel, volume and score keep old values until overwritten.
void clearSlot(Slot& slot) {
    slot.buffer.release();
    slot.handle = 0;
    slot.environment = nullptr;
}

F32 channelVolumeOf(S32 channel) {
    // A channel out of range counts as silent instead of reading past the array.
    return channel >= 0 && channel < static_cast<S32>(ChannelCount) ? gState.channelVolumes[channel]
                                                                    : 0.0f;
}

} // namespace Alx

F32 linearToGain(F32 linear) {
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(linear > 0.0f)) {
        return 0.0f;
    }
    if (linear >= 1.0f) {
        return 1.0f;
    }
    // Volume 0.5 gives entry 64, gain 0.123. Values below 1 reach at most entry 127, and anything
    // under 1/128 falls on entry 0 and is silent.
    return Alx::kGainTable[static_cast<U32>(linear * Alx::GainTableSize)];
}

// A binary search of the table: the index found, over 128.
F32 gainToLinear(F32 gain) {
    if (!(gain > 0.0f)) {
        return 0.0f;
    }
    if (gain >= 1.0f) {
        return 1.0f;
    }
    U32 low = 0;
    U32 high = Alx::GainTableSize;
    U32 probe = Alx::GainTableSize / 2;
    for (;;) {
        if (Alx::kGainTable[probe] == gain) {
            break;
        }
        if (gain > Alx::kGainTable[probe]) {
            low = probe;
        } else {
            high = probe;
        }
        // The search closes in on the largest entry not above the gain. For 0.125 the probes run
        // 64, 96, 80, 72, 68, 66, 65; entry 65 is 0.124, the midpoint of 65 and 66 is 65 again,
        // and the result is 65/128, about 0.508.
        const U32 next = low + (high - low) / 2;
        if (next == probe) {
            break;
        }
        probe = next;
    }
    return static_cast<F32>(probe) / Alx::GainTableSize;
}
