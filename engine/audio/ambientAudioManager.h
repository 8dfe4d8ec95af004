// AmbientAudioManager: the one global shaper of ambient sound around the control camera.
// It plays the looping sound of the interior the camera is in, at a volume that falls as
// the camera nears the outside; plays a one-shot transition sound when that interior's
// alarm is switched; scales the registered outdoor emitters by how much of the outside the
// camera hears; and keeps the reverb environment that applies (the interior's, or a water
// block's under water; the audio core applies none).
//
// The sound side lives here, below the world; finding the camera's place in the world
// (the ray under the camera, interiors and water) is the game's part, the place finder it
// installs at start-up (game/ambientAudioUpdate.h), whose findings update and
// getOutsideScale hand to applyPlace each frame.
#pragma once

#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "console/simObjectPtr.h"
#include "math/mMatrix.h"

#include <vector>

// What the ambient manager scales: an emitter heard as much as the camera is outside.
class AmbientEmitter {
public:
    virtual ~AmbientEmitter() = default;
    // The emitter's "outsideAmbient" setting.
    virtual bool isOutsideAmbient() const = 0;
    // Its own linear volume.
    virtual F32 getAmbientVolume() const = 0;
    // The sound it plays now; 0 when none.
    virtual U32 getAmbientSound() const = 0;
};

// Where one frame found the camera.
struct AmbientPlace {
    // How much of the outside is heard (1 = fully outside).
    F32 outsideScale = 1.0f;
    // The interior the camera is in, or null; with its ambient settings.
    SimObject* interior = nullptr;
    AudioProfile* audioProfile = nullptr;
    AudioEnvironment* audioEnvironment = nullptr;
    bool alarm = false;
    Matrix44F transform;
    // Outside interiors: the audio environment of the water the listener is under.
    bool underwater = false;
    AudioEnvironment* waterEnvironment = nullptr;
};

class AmbientAudioManager;

// What the world answers about the camera's place; installed by the game.
struct AmbientPlaceFinder {
    // The control camera's position this frame; false without one.
    bool (*findCamera)(Point3F& position);
    // The place seen from the camera position; what the manager keeps is the place between
    // surfaces. False when the hit is no interior.
    bool (*findPlace)(const AmbientAudioManager& manager, const Point3F& camera,
                      AmbientPlace& place);
    // Outside interiors: the water the listener is under.
    void (*findWater)(AmbientPlace& place);
};

class AmbientAudioManager {
public:
    AmbientAudioManager() = default;
    AmbientAudioManager(const AmbientAudioManager&) = delete;
    AmbientAudioManager& operator=(const AmbientAudioManager&) = delete;

    // Appends the emitter and applies the outside scale to it at once.
    void registerEmitter(AmbientEmitter* emitter);
    // The last entry takes its place; nothing when absent.
    void unregisterEmitter(AmbientEmitter* emitter);
    // An outside-ambient emitter with a sound plays at its volume x the outside scale.
    void applyOutsideScale(AmbientEmitter* emitter);
    // Once per frame: finds the camera's place and applies it; without a place finder the
    // camera is not located.
    void update();
    // The place seen from the camera position: a ray 2,000 units down against the
    // interiors, through the place finder (outside without one). False when the hit is no
    // interior.
    bool getOutsideScale(const Point3F& camera, AmbientPlace& place);
    // Null removes the finder.
    static void setPlaceFinder(const AmbientPlaceFinder* finder);
    // The frame's work once the place is known, or not (located false).
    void applyPlace(bool located, const AmbientPlace& place);
    // The transition sounds of the alarm switched off and on; null for none.
    void setPowerAudioProfiles(AudioProfile* alarmOff, AudioProfile* alarmOn);

    F32 getOutsideScale() const { return mOutsideScale; }
    SimObject* getCurrentInterior() const { return mCurrentInterior; }
    AudioEnvironment* getCurrentEnvironment() const { return mCurrentEnvironment; }
    F32 getEnvironmentLevel() const { return mEnvironmentLevel; }
    U32 getAmbientSound() const { return mAmbientSound; }
    U32 getTransitionSound() const { return mTransitionSound; }

private:
    void updateInterior(const AmbientPlace& place);
    void updateAlarm(const AmbientPlace& place);
    void stopInteriorSounds();

    F32 mOutsideScale = 1.0f;
    std::vector<AmbientEmitter*> mEmitters;
    SimObjectPtr<SimObject> mCurrentInterior;
    SimObjectPtr<AudioEnvironment> mCurrentEnvironment;
    F32 mEnvironmentLevel = 0.0f;
    U32 mAmbientSound = 0;
    U32 mTransitionSound = 0;
    bool mAlarmMirror = false;
    SimObjectPtr<AudioProfile> mAlarmOffSound;
    SimObjectPtr<AudioProfile> mAlarmOnSound;
};

// The client's one manager.
extern AmbientAudioManager gAmbientAudioManager;
