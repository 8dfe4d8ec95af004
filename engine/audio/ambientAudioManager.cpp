// AmbientAudioManager's sound side: the interior's loop and alarm sounds, the environment
// and the emitters' outside scale.
#include "audio/ambientAudioManager.h"

#include "audio/audio.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"

// Each frame applyPlace takes where the camera was found and brings the sounds into line with it.
// Inside an interior it keeps either a loop or an alarm transition going and fades it as more of
// the outside is heard; elsewhere it stops them. The outside scale works the opposite way on the
// registered emitters. The handles and the current interior carry over from frame to frame, and a
// handle of 0 means no sound.
AmbientAudioManager gAmbientAudioManager;

// ---- Emitters ------------------------------------------------------------------------------

void AmbientAudioManager::registerEmitter(AmbientEmitter* emitter) {
    // The list does not own the emitter, which must be unregistered before it is destroyed because
    // applyPlace calls into it later.
    mEmitters.push_back(emitter);
    applyOutsideScale(emitter);
}

void AmbientAudioManager::unregisterEmitter(AmbientEmitter* emitter) {
    for (U32 i = 0; i < mEmitters.size(); ++i) {
        if (mEmitters[i] == emitter) {
            mEmitters[i] = mEmitters.back();
            mEmitters.pop_back();
            return;
        }
    }
}

void AmbientAudioManager::applyOutsideScale(AmbientEmitter* emitter) {
    if (emitter->isOutsideAmbient() && emitter->getAmbientSound() != 0) {
        // An emitter of volume 0.8 with a quarter of the outside heard plays at 0.2.
        alxSourcef(emitter->getAmbientSound(), AL_GAIN_LINEAR,
                   emitter->getAmbientVolume() * mOutsideScale);
    }
}

void AmbientAudioManager::setPowerAudioProfiles(AudioProfile* alarmOff, AudioProfile* alarmOn) {
    mAlarmOffSound = alarmOff;
    mAlarmOnSound = alarmOn;
}

// ---- The frame -----------------------------------------------------------------------------

void AmbientAudioManager::applyPlace(bool located, const AmbientPlace& place) {
    // A loop without an interior means the interior object has gone since the last frame. The loop
    // is stopped first, since entering another interior would overwrite its handle and leave it
    // playing.
    if (mCurrentInterior.isNull() && mAmbientSound != 0) {
        stopInteriorSounds();
    }
    if (!located) {
        // Only the interior's sounds end; outside scale, environment and level stay as the last
        // located frame left them.
        stopInteriorSounds();
        return;
    }
    if (place.interior) {
        updateInterior(place);
        mCurrentEnvironment = place.audioEnvironment;
        mEnvironmentLevel = 1.0f - mOutsideScale;
    } else {
        stopInteriorSounds();
        mCurrentEnvironment = place.underwater ? place.waterEnvironment : nullptr;
        mEnvironmentLevel = place.underwater ? 1.0f : 0.0f;
    }
    // Emitters are touched only when the scale changes. One registered in between got the current
    // scale at registration.
    if (place.outsideScale != mOutsideScale) {
        mOutsideScale = place.outsideScale;
        for (U32 i = 0; i < mEmitters.size(); ++i) {
            applyOutsideScale(mEmitters[i]);
        }
    }
}

void AmbientAudioManager::updateInterior(const AmbientPlace& place) {
    if (!mCurrentInterior.isNull() && mCurrentInterior != place.interior) {
        // This also clears mCurrentInterior, so the next test treats the new interior as just
        // entered.
        stopInteriorSounds();
    }
    if (mCurrentInterior.isNull()) {
        mCurrentInterior = place.interior;
        // The alarm state found on entry is taken over silently: no transition plays, and with the
        // alarm already on the loop does not start.
        mAlarmMirror = place.alarm;
        if (!place.alarm && place.audioProfile) {
            mAmbientSound = alxPlay(place.audioProfile, &place.transform);
        }
        return;
    }
    // The alarm is not compared either, so a switch made meanwhile is noticed on the first frame
    // that has a profile.
    if (!place.audioProfile) {
        return;
    }
    updateAlarm(place);
    // After the alarm goes off, the loop waits until the transition sound has ended and its handle
    // was cleared below. With no alarm-off sound set and none still playing, it starts in the same
    // frame.
    if (mAmbientSound == 0 && mTransitionSound == 0 && !mAlarmMirror) {
        mAmbientSound = alxPlay(place.audioProfile, &place.transform);
    }
    // The opposite of the emitters' scale: with 0.25 of the outside heard, interior sounds play at
    // 0.75.
    const F32 gain = 1.0f - place.outsideScale;
    if (mAmbientSound != 0) {
        alxSourcef(mAmbientSound, AL_GAIN_LINEAR, gain);
    }
    if (mTransitionSound != 0) {
        if (alxIsPlaying(mTransitionSound)) {
            alxSourcef(mTransitionSound, AL_GAIN_LINEAR, gain);
        } else {
            // A transition is played once; forgetting its handle is what lets the loop return on a
            // later frame.
            mTransitionSound = 0;
        }
    }
}

// Switched off: the alarm-off sound plays; switched on: the loop stops and the alarm-on
// sound plays.
void AmbientAudioManager::updateAlarm(const AmbientPlace& place) {
    if (place.alarm == mAlarmMirror) {
        return;
    }
    mAlarmMirror = place.alarm;
    if (place.alarm) {
        // Needs no test for a running loop, as alxStop ignores handle 0.
        alxStop(mAmbientSound);
        mAmbientSound = 0;
    }
    AudioProfile* transition = place.alarm ? mAlarmOnSound : mAlarmOffSound;
    if (transition) {
        mTransitionSound = alxPlay(transition, &place.transform);
    }
}

// May be called on frames with nothing playing. Clearing the interior makes the next frame inside
// one count as an entry.
void AmbientAudioManager::stopInteriorSounds() {
    if (mAmbientSound != 0) {
        alxStop(mAmbientSound);
    }
    if (mTransitionSound != 0) {
        alxStop(mTransitionSound);
    }
    mAmbientSound = 0;
    mTransitionSound = 0;
    mCurrentInterior = nullptr;
}

// setPowerAudioProfiles(alarmOff, alarmOn): a name that is no AudioProfile gives none.
ConsoleFunction(setPowerAudioProfiles, void, 3, 3, "setPowerAudioProfiles(alarmOff, alarmOn)") {
    // The casts turn a missing object or one of another class into null, which updateAlarm treats
    // as no transition sound.
    gAmbientAudioManager.setPowerAudioProfiles(
        dynamic_cast<AudioProfile*>(Sim::lookupObject(argv[1])),
        dynamic_cast<AudioProfile*>(Sim::lookupObject(argv[2])));
}
