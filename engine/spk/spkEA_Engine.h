// The adapters over the engine's own effect objects: particle emitters, sounds, debris,
// explosions, the lighting kit's static light and the volume light. Each wrapper creates
// its object, drives it from the wrapper's placement and lets it go at release; objects
// that manage themselves (debris, explosions, emptying emitters) outlive the wrapper.
#pragma once

#include "audio/audioProfile.h"
#include "game/debris.h"
#include "game/explosion.h"
#include "game/kvUniversalStaticLightData.h"
#include "game/particleEmitterData.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkVolumeLightData.h"

class ParticleEmitter;
class kvUniversalStaticLight;

class spkEA_ParticleEmitter : public spkEffectWrapper {
public:
    ~spkEA_ParticleEmitter() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void onDeleteNotify(SimObject* object) override;

    ParticleEmitter* emitter() const { return mEmitter; }

private:
    // Leaves the emitter to delete itself once its particles are gone.
    void letGo();

    ParticleEmitterData* mEmitterData = nullptr;
    ParticleEmitter* mEmitter = nullptr;
    bool mForceBox = false;
};

class spkEA_Sound : public spkEffectWrapper {
public:
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    U32 handle() const { return mHandle; }

private:
    AudioProfile* mProfile = nullptr;
    U32 mHandle = 0;
};

class spkEA_Debris : public spkEffectWrapper {
public:
    ~spkEA_Debris() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool isDone() override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void onDeleteNotify(SimObject* object) override;

    Debris* debris() const { return mDebris; }

private:
    // Forgets the debris; one that was never registered is deleted.
    void dropDebris();

    DebrisData* mDebrisData = nullptr;
    Debris* mDebris = nullptr;
    bool mRegistered = false;
    bool mLaunched = false;
    bool mDebrisGone = false;
};

class spkEA_Explosion : public spkEffectWrapper {
public:
    ~spkEA_Explosion() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool isDone() override { return mDone; }
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    Explosion* explosion() const { return mExplosion; }

private:
    void dropExplosion();

    ExplosionData* mExplosionData = nullptr;
    Explosion* mExplosion = nullptr;
    bool mRegistered = false;
    bool mDone = false;
};

// The lighting kit's static light and the volume light: local client objects that are never
// sent, lit at the wrapper's placement.
class spkEA_QVLLight : public spkEffectWrapper {
public:
    ~spkEA_QVLLight() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void setObjectScope(bool inScope) override;
    void onDeleteNotify(SimObject* object) override;

    kvUniversalStaticLight* light() const { return mLight; }

protected:
    virtual const char* startMessage() const;
    virtual const char* registrationMessage() const;
    virtual kvUniversalStaticLight* createLight();
    void deleteLight();

    kvUniversalStaticLightData* mLightData = nullptr;
    kvUniversalStaticLight* mLight = nullptr;
    bool mCreated = false;
};

class spkEA_VolumeLight : public spkEA_QVLLight {
public:
    void bindEffectData(SimDataBlock* effect) override;

protected:
    const char* startMessage() const override;
    const char* registrationMessage() const override;
    // The light, then the shaft's fields through its setters.
    kvUniversalStaticLight* createLight() override;
};

class spkEA_ParticleEmitterDesc
    : public spkExactAdapterDesc<ParticleEmitterData, spkEA_ParticleEmitter,
                                 spkEffectSides::Client> {};

class spkEA_SoundDesc
    : public spkExactAdapterDesc<AudioProfile, spkEA_Sound, spkEffectSides::Client> {
public:
    bool needsExplicitStop(const spkEffectWrapperData* data) const override;
    // A non-looping sound that runs until stopped: its length cannot be read from the file.
    void prepEffect(spkEffectWrapperData* data) const override;
};

class spkEA_DebrisDesc
    : public spkExactAdapterDesc<DebrisData, spkEA_Debris, spkEffectSides::Client> {
public:
    bool needsExplicitStop(const spkEffectWrapperData* data) const override;
};

class spkEA_ExplosionDesc
    : public spkExactAdapterDesc<ExplosionData, spkEA_Explosion, spkEffectSides::Client> {
public:
    bool needsExplicitStop(const spkEffectWrapperData*) const override { return false; }
};

class spkEA_QVLLightDesc : public spkExactAdapterDesc<kvUniversalStaticLightData, spkEA_QVLLight,
                                                      spkEffectSides::Client> {};

class spkEA_VolumeLightDesc
    : public spkExactAdapterDesc<spkVolumeLightData, spkEA_VolumeLight, spkEffectSides::Client> {};
