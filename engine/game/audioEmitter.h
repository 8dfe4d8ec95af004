// AudioEmitter: a positional sound source placed in the world: a sound profile, or a file
// with the emitter's own description of volume, distances, cone and looping, optionally
// repeated a number of times with random silent gaps. The server validates and replicates
// it (always in scope, edits sending only the changed fields); each client plays the sound
// through the audio core and registers the emitter with the ambient-audio manager, which
// scales emitters marked outsideAmbient.
// Files: audioEmitter.cpp (fields, life, the client's update and loop step),
// audioEmitterPacking.cpp (the ghost update), audioEmitterRender.cpp (the editor drawing).
#pragma once

#include "audio/ambientAudioManager.h"
#include "audio/soundSettings.h"
#include "console/simEvent.h"
#include "sim/sceneObject.h"

class AudioDescription;
class AudioProfile;

class AudioEmitter : public SceneObject, public AmbientEmitter {
public:
    DECLARE_CONOBJECT(AudioEmitter, SceneObject);

    // Network bits beside SceneObject's.
    static constexpr U32 InitialUpdateMask = 0x2;
    static constexpr U32 TransformUpdateMask = 0x4;
    static constexpr U32 EditUpdateMask = 0x8;

    // Which fields must be sent or applied.
    enum Dirty : U32 {
        ProfileBit = 0x1,
        DescriptionBit = 0x2,
        FileNameBit = 0x4,
        UseProfileDescriptionBit = 0x8,
        VolumeBit = 0x10,
        IsLoopingBit = 0x20,
        Is3DBit = 0x40,
        ReferenceDistanceBit = 0x80,
        MaxDistanceBit = 0x100,
        ConeInsideAngleBit = 0x200,
        ConeOutsideAngleBit = 0x400,
        ConeOutsideVolumeBit = 0x800,
        ConeVectorBit = 0x1000,
        LoopCountBit = 0x2000,
        MinLoopGapBit = 0x4000,
        MaxLoopGapBit = 0x8000,
        TransformBit = 0x10000,
        TypeBit = 0x20000,
        OutsideAmbientBit = 0x40000,
        AllBits = 0x7FFFF,
        LoopingBits = 0xE000,
        ThreeDBits = 0x1F80,
        DescriptionFieldBits = 0x2FFF0,
        SourceBits = 0xF,
        NewSourceBits = 0x20060,
    };

    static constexpr U32 MaxFileNameLength = 255;
    static constexpr S32 ChannelCount = 32;
    // How often a repeating sound that still plays is looked at again.
    static constexpr U32 LoopPollMs = 50;

    // A client-only emitter plays where it is made and is never replicated.
    explicit AudioEmitter(bool clientOnly = false);
    ~AudioEmitter() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void setTransform(const Matrix44F& transform) override;
    void inspectPreApply() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return EditUpdateMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- AmbientEmitter ----
    bool isOutsideAmbient() const override { return mOutsideAmbient; }
    F32 getAmbientVolume() const override { return mSettings.volume; }
    U32 getAmbientSound() const override { return mAudioHandle; }

    // Client: brings the sound up to date with the dirty fields; false when no sound could
    // be made.
    bool update();
    // The repeat timer fired.
    void loopStep();

    const SoundSettings& settings() const { return mSettings; }
    U32 dirtyFields() const { return mDirty; }
    U32 audioHandle() const { return mAudioHandle; }
    S32 loopsRemaining() const { return mLoopsRemaining; }
    U32 loopEventId() const { return mLoopEventId; }
    AudioProfile* profile() const { return mProfile; }
    AudioDescription* description() const { return mDescription; }

protected:
    // ---- audioEmitter.cpp ----
    void validateFields();
    void applyParameters();
    bool createSound();
    U32 createRepeatingSource(const char* fileName);
    void scheduleLoop(U32 delayMs);
    // ---- audioEmitterPacking.cpp ----
    // What an update may change.
    struct Fields {
        SimObjectId profileId;
        SimObjectId descriptionId;
        StringTableEntry fileName;
        bool useProfileDescription;
        SoundSettings settings;
        bool outsideAmbient;
        U32 dirty;
    };
    Fields fields() const;
    void restoreFields(const Fields& kept);
    U32 initialDirtyFields() const;
    void dropDefaultFields(U32& dirty) const;
    void packFields(U32 dirty, BitStream* stream);
    void unpackFields(BitStream* stream);
    // ---- audioEmitterRender.cpp ----
    void renderBox();
    void renderCone();

    U32 mAudioHandle = 0;
    SimObjectId mProfileId = 0;
    SimObjectId mDescriptionId = 0;
    AudioProfile* mProfile = nullptr;
    AudioDescription* mDescription = nullptr;
    StringTableEntry mFileName = nullptr;
    bool mUseProfileDescription = false;
    SoundSettings mSettings;
    bool mOutsideAmbient = false;
    S32 mLoopsRemaining = -1;
    U32 mLoopEventId = 0;
    bool mEnableVisualFeedback = true;
    bool mClientOnly = false;
    U32 mDirty = 0;
    // The editor drawing's turn of the cone, degrees.
    F32 mConeTurnDegrees = 0.0f;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};

// Fires the emitter's loop step.
class AudioEmitterLoopEvent : public SimEvent {
public:
    void process(SimObject* target) override;
};
