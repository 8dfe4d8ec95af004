// ShapeBase: the two sound slots that play a profile at the object's position.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "console/simEvent.h"

// Asking for the profile that is already playing succeeds without restarting it; a different
// profile replaces the current one.
bool ShapeBase::startSound(U32 slot, AudioProfile* profile) {
    if (slot >= MaxSoundThreads || !profile) {
        return false;
    }
    Sound& sound = mSoundThread[slot];
    if (sound.play && sound.profile == profile) {
        return true;
    }
    // Each slot has its own dirty bit, found by shifting the first one by the slot number.
    markDirty(SoundMask0 << slot);
    sound.play = true;
    sound.profile = profile;
    // Must follow the assignments above, because updateSoundSlot acts on the play flag and the
    // profile.
    updateSoundSlot(slot);
    return true;
}

// Returns false if the slot is out of range or has nothing playing.
bool ShapeBase::stopSound(U32 slot) {
    if (slot >= MaxSoundThreads || !mSoundThread[slot].play) {
        return false;
    }
    mSoundThread[slot].play = false;
    markDirty(SoundMask0 << slot);
    updateSoundSlot(slot);
    return true;
}

// A client plays the slot's sound where the object is; the server only times out sounds
// that do not loop, so that clients stop them too.
void ShapeBase::updateSoundSlot(U32 slot) {
    Sound& sound = mSoundThread[slot];
    // The old source is stopped before a new handle can overwrite it, since without its handle it
    // could no longer be stopped.
    if (sound.handle) {
        alxStop(sound.handle);
        sound.handle = 0;
    }
    if (!sound.play || !sound.profile) {
        sound.play = false;
        return;
    }
    if (isGhost()) {
        sound.handle = alxPlay(sound.profile, &getTransform());
        return;
    }
    const AudioDescription* description = sound.profile->mDescription;
    const bool loops = description && description->getSettings().isLooping;
    // Zero means no time limit, and timeOutSounds skips it.
    sound.timeoutMs = loops ? 0 : Sim::currentTime() + SoundTimeoutMs;
}

// Reapplies every slot: a client restarts the sounds that are playing, and the server gives those
// that do not loop a fresh time limit.
void ShapeBase::updateSounds() {
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        updateSoundSlot(i);
    }
}

void ShapeBase::updateSoundPositions() {
    // Slots without a handle have no source to move.
    for (const Sound& sound : mSoundThread) {
        if (sound.handle) {
            alxSourceTransform(sound.handle, getTransform());
        }
    }
}

void ShapeBase::timeOutSounds() {
    const U32 now = Sim::currentTime();
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        Sound& sound = mSoundThread[i];
        if (sound.play && sound.timeoutMs && sound.timeoutMs < now) {
            sound.play = false;
            // The dirty bit makes the change of the play flag part of the object's next update.
            markDirty(SoundMask0 << i);
        }
    }
}
