// ShapeBase: the two sound slots that play a profile at the object's position.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "console/simEvent.h"

bool ShapeBase::playAudio(U32 slot, AudioProfile* profile) {
    if (slot >= MaxSoundThreads || !profile) {
        return false;
    }
    Sound& sound = mSoundThread[slot];
    if (sound.play && sound.profile == profile) {
        return true;
    }
    markDirty(SoundMask0 << slot);
    sound.play = true;
    sound.profile = profile;
    updateSound(slot);
    return true;
}

bool ShapeBase::stopAudio(U32 slot) {
    if (slot >= MaxSoundThreads || !mSoundThread[slot].play) {
        return false;
    }
    mSoundThread[slot].play = false;
    markDirty(SoundMask0 << slot);
    updateSound(slot);
    return true;
}

// A client plays the slot's sound where the object is; the server only times out sounds
// that do not loop, so that clients stop them too.
void ShapeBase::updateSound(U32 slot) {
    Sound& sound = mSoundThread[slot];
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
    sound.timeoutMs = loops ? 0 : Sim::currentTime() + SoundTimeoutMs;
}

void ShapeBase::updateSounds() {
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        updateSound(i);
    }
}
