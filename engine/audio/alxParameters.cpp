// Source and listener parameters, transforms, channel volumes and buffer lengths. A sound
// with a slot takes a parameter on its OpenAL source; its record keeps what a restart must
// set again.
#include "audio/alxState.h"

#include "audio/audioEnvironment.h"
#include "audio/audioStreamSource.h"
#include "core/log.h"
#include "math/mMatrix.h"
#include "math/mScalar.h"

namespace {

using namespace Alx;

// Setters here write a value to the sound's OpenAL source when it holds a slot, and also to its
// looping or stream record when it has one, so a sound that loses its slot keeps what was set.
// Getters ask the slot first and fall back to the record; an unknown handle changes nothing.
// Volume is the special case: slots and records keep it linear, and the gain sent to OpenAL is
// worked out from it and the channel volume. Listener calls go straight to OpenAL, and buffer
// lengths are computed from OpenAL's buffer properties.
constexpr U64 MillisecondsPerSecondTimesBitsPerByte = 8000;

// The pointer leads into the fixed slot array and so never dangles, but the slot may pass to
// another sound; look it up again for each call instead of keeping it.
Slot* slotOf(U32 handle) {
    const S32 index = findSlot(handle);
    return index < 0 ? nullptr : &gState.slots[index];
}

void keepFloatParameter(SoundRecord& record, S32 parameter, F32 value) {
    switch (parameter) {
    case AL_PITCH:
        record.pitch = value;
        break;
    case AL_GAIN:
        // The record holds linear volume only, so a gain goes back through the table first: gain
        // 0.123 is kept as 0.5.
        record.settings.volume = gainToLinear(value);
        break;
    case AL_GAIN_LINEAR:
        record.settings.volume = value;
        break;
    case AL_REFERENCE_DISTANCE:
        record.settings.referenceDistance = value;
        break;
    case AL_CONE_OUTER_GAIN:
        record.settings.coneOutsideVolume = value;
        break;
    default:
        // Other parameters are dropped, so they last only as long as the sound keeps its slot.
        break;
    }
}

// A slotless sound's parameter as its record keeps it; false for one it does not keep.
bool recordedFloatParameter(const SoundRecord& record, S32 parameter, F32* value) {
    switch (parameter) {
    case AL_PITCH:
        *value = record.pitch;
        return true;
    case AL_GAIN_LINEAR:
        *value = record.settings.volume;
        return true;
    case AL_GAIN:
        *value = linearToGain(record.settings.volume);
        return true;
    case AL_REFERENCE_DISTANCE:
        *value = record.settings.referenceDistance;
        return true;
    case AL_CONE_OUTER_GAIN:
        *value = record.settings.coneOutsideVolume;
        return true;
    default:
        // The caller's value is left as it was, so it needs a sensible start value before the
        // query.
        return false;
    }
}

// The two volumes are multiplied while still linear, and only the product goes through the gain
// table. Channel 0.5 times sound 0.5 is 0.25, which is table entry 32, gain 0.053; multiplying the
// two gains instead would give about 0.015.
void applySlotGain(const Slot& slot) {
    gOpenAL.alSourcef(slot.source, AL_GAIN,
                      linearToGain(Math::clampUnit(channelVolumeOf(slot.channel) * slot.volume)));
}

} // namespace

void alxSourcef(U32 handle, S32 parameter, F32 value) {
    if (Slot* slot = slotOf(handle)) {
        // Both forms of volume end in slot->volume and are sent by applySlotGain. Passing the
        // value straight to the source would lose the channel volume.
        if (parameter == AL_GAIN || parameter == AL_GAIN_LINEAR) {
            slot->volume = parameter == AL_GAIN ? gainToLinear(value) : value;
            applySlotGain(*slot);
        } else {
            gOpenAL.alSourcef(slot->source, parameter, value);
        }
    }
    // Not an alternative to the slot branch: a looping sound or stream with a slot needs both
    // updated, or a restart would bring back the old value. A one-shot buffered sound has no
    // record and skips this.
    if (SoundRecord* record = findRecord(handle)) {
        keepFloatParameter(*record, parameter, value);
    }
}

void alxSource3f(U32 handle, S32 parameter, F32 x, F32 y, F32 z) {
    const Point3F value(x, y, z);
    if (Slot* slot = slotOf(handle)) {
        // Passing the address of x relies on Point3F storing x, y and z as three consecutive
        // floats.
        gOpenAL.alSourcefv(slot->source, parameter, &value.x);
    }
    SoundRecord* record = findRecord(handle);
    if (record && parameter == AL_POSITION) {
        record->position = value;
    } else if (record && parameter == AL_DIRECTION) {
        record->direction = value;
    }
}

void alxSourcei(U32 handle, S32 parameter, S32 value) {
    if (Slot* slot = slotOf(handle)) {
        gOpenAL.alSourcei(slot->source, parameter, value);
    }
    // Of the integer parameters only the two cone angles reach the record.
    SoundRecord* record = findRecord(handle);
    if (record && parameter == AL_CONE_INNER_ANGLE) {
        record->settings.coneInsideAngle = value;
    } else if (record && parameter == AL_CONE_OUTER_ANGLE) {
        record->settings.coneOutsideAngle = value;
    }
}

void alxGetSourcef(U32 handle, S32 parameter, F32* value) {
    if (Slot* slot = slotOf(handle)) {
        // Volume is answered from the slot, because the source's own gain has the channel volume
        // mixed in. A sound at 0.5 on a channel at 0.5 reports gain 0.123, although its source
        // plays at 0.053.
        if (parameter == AL_GAIN_LINEAR) {
            *value = slot->volume;
        } else if (parameter == AL_GAIN) {
            *value = linearToGain(slot->volume);
        } else {
            gOpenAL.alGetSourcef(slot->source, parameter, value);
        }
        return;
    }
    if (const SoundRecord* record = findRecord(handle)) {
        recordedFloatParameter(*record, parameter, value);
    }
}

void alxGetSource3f(U32 handle, S32 parameter, F32* x, F32* y, F32* z) {
    if (Slot* slot = slotOf(handle)) {
        // Starting from the caller's numbers means a query that OpenAL rejects hands them back
        // unchanged. It also means x, y and z must be initialised before the call.
        Point3F value(*x, *y, *z);
        gOpenAL.alGetSourcefv(slot->source, parameter, &value.x);
        *x = value.x;
        *y = value.y;
        *z = value.z;
        return;
    }
    const SoundRecord* record = findRecord(handle);
    const Point3F* kept = !record                     ? nullptr
                          : parameter == AL_POSITION  ? &record->position
                          : parameter == AL_DIRECTION ? &record->direction
                                                      : nullptr;
    // A slotless sound answers for position and direction only; for anything else the outputs stay
    // untouched.
    if (kept) {
        *x = kept->x;
        *y = kept->y;
        *z = kept->z;
    }
}

void alxGetSourcei(U32 handle, S32 parameter, S32* value) {
    if (Slot* slot = slotOf(handle)) {
        gOpenAL.alGetSourcei(slot->source, parameter, value);
        return;
    }
    const SoundRecord* record = findRecord(handle);
    if (!record) {
        return;
    }
    if (parameter == AL_CONE_INNER_ANGLE) {
        *value = record->settings.coneInsideAngle;
    } else if (parameter == AL_CONE_OUTER_ANGLE) {
        *value = record->settings.coneOutsideAngle;
    } else if (parameter == AL_LOOPING) {
        *value = 1;
    }
}

// The sound faces away from its forward axis, as OpenAL cones point.
void alxSourceTransform(U32 handle, const Matrix44F& transform) {
    // Column 3 of the matrix is the position and column 1 the forward axis.
    Point3F position;
    Point3F forward;
    transform.getColumn(3, position);
    transform.getColumn(1, forward);
    if (Slot* slot = slotOf(handle)) {
        const Point3F direction = -forward;
        gOpenAL.alSourcefv(slot->source, AL_POSITION, &position.x);
        gOpenAL.alSourcefv(slot->source, AL_DIRECTION, &direction.x);
    }
    if (SoundRecord* record = findRecord(handle)) {
        record->position = position;
        record->direction = forward;
    }
}

void alxListenerTransform(const Matrix44F& transform) {
    Point3F position;
    Point3F forward;
    Point3F up;
    transform.getColumn(3, position);
    transform.getColumn(1, forward);
    transform.getColumn(2, up);
    gOpenAL.alListener3f(AL_POSITION, position.x, position.y, position.z);
    // "at" then "up": OpenAL's at is the negated third column, its up the forward axis.
    const F32 orientation[6] = {-up.x, -up.y, -up.z, forward.x, forward.y, forward.z};
    // OpenAL takes both vectors in one array of six floats. An identity transform gives (0, 0, -1)
    // and (0, 1, 0), which is OpenAL's default orientation.
    gOpenAL.alListenerfv(AL_ORIENTATION, orientation);
}

void alxListenerf(S32 parameter, F32 value) {
    // The linear form is converted here, so OpenAL is only ever handed AL_GAIN for it.
    if (parameter == AL_GAIN_LINEAR) {
        gOpenAL.alListenerf(AL_GAIN, linearToGain(value));
    } else {
        gOpenAL.alListenerf(parameter, value);
    }
}

void alxGetListener3f(S32 parameter, F32* x, F32* y, F32* z) {
    gOpenAL.alGetListener3f(parameter, x, y, z);
}

F32 alxGetListenerf(S32 parameter) {
    F32 value = 0.0f;
    if (parameter == AL_GAIN_LINEAR) {
        gOpenAL.alGetListenerf(AL_GAIN, &value);
        // The way back through the table lands on a step of 1/128, so a listener volume set to 0.7
        // reads back as about 0.695 (89/128).
        return gainToLinear(value);
    }
    gOpenAL.alGetListenerf(parameter, &value);
    return value;
}

// The stored volume affects later gain calculations as well; the loop brings sounds already under
// way into line at once. An out-of-range channel is logged and changes nothing.
bool alxSetChannelVolume(U32 channel, F32 volume) {
    if (channel >= ChannelCount) {
        Con::logError("alxSetChannelVolume: channel '%d' out of range [0, %d]",
                      static_cast<S32>(channel), static_cast<S32>(ChannelCount));
        return false;
    }
    gState.channelVolumes[channel] = Math::clampUnit(volume);
    for (const Slot& slot : gState.slots) {
        // Free slots keep the channel number of their last sound, so the handle has to be tested
        // too.
        if (slot.handle == 0 || slot.channel != static_cast<S32>(channel)) {
            continue;
        }
        // The start value counts as not playing, so if the state query fails the slot is skipped.
        ALint state = AL_INITIAL;
        gOpenAL.alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) {
            applySlotGain(slot);
        }
    }
    return true;
}

F32 alxGetChannelVolume(U32 channel) {
    if (channel >= ChannelCount) {
        Con::logError("alxGetChannelVolume: invalid channel '%d'", static_cast<S32>(channel));
        return 0.0f;
    }
    return gState.channelVolumes[channel];
}

S32 alxGetWaveLen(ALuint buffer) {
    ALint frequency = 0;
    ALint bits = 0;
    ALint channels = 0;
    ALint size = 0;
    // The all-ones buffer name marks no buffer. Skipping the queries leaves the four values at
    // zero, which ends in the same error as a buffer OpenAL does not know.
    if (buffer != static_cast<ALuint>(-1)) {
        gOpenAL.alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        gOpenAL.alGetBufferi(buffer, AL_BITS, &bits);
        gOpenAL.alGetBufferi(buffer, AL_CHANNELS, &channels);
        gOpenAL.alGetBufferi(buffer, AL_SIZE, &size);
    }
    // This also keeps the division below from dividing by zero.
    if (frequency <= 0 || bits <= 0 || channels <= 0 || size <= 0) {
        Con::logError("alxGetWaveLen: invalid buffer");
        return 0;
    }
    const U64 bitsPerSecond =
        static_cast<U64>(frequency) * static_cast<U64>(bits) * static_cast<U64>(channels);
    // 176,400 bytes of 16-bit stereo at 44,100 Hz give 176,400 * 8000 / 1,411,200 = 1000 ms, with
    // fractions cut off. The product needs 64 bits: in 32 it would overflow for buffers above
    // 536,870 bytes.
    return static_cast<S32>(static_cast<U64>(size) * MillisecondsPerSecondTimesBitsPerByte /
                            bitsPerSecond);
}

AudioEnvironment* alxGetEnvironment() {
    return gState.environment;
}
