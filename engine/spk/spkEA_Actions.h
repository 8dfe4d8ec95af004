// The adapters that act on other objects or on script rather than show an object of their
// own: an animation clip or lock on the position constraint's avatar, a script call, damage
// reported through the choreographer, a shake of the aim constraint's object, a machine gun
// firing projectiles on a fixed schedule, and a zodiac handed to the zodiac lists each frame.
#pragma once

#include "game/cameraEffects.h"
#include "math/mColor.h"
#include "spk/spkActionData.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkZodiacData.h"

#include <memory>

class spkEA_AnimClip : public spkEffectWrapper {
public:
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    F32 clipLength() const { return mClipLength; }

private:
    spkAnimClipData* mClipData = nullptr;
    bool mStarted = false;
    F32 mClipLength = 0.0f;
    U32 mClipTag = 0;
    U32 mLockTag = 0;
};

class spkEA_AnimLock : public spkEffectWrapper {
public:
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

private:
    bool mLocked = false;
    U32 mLockTag = 0;
};

class spkEA_ScriptEvent : public spkEffectWrapper {
public:
    void bindEffectData(SimDataBlock* effect) override;
    bool isDone() override { return mDone; }
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override { mDone = false; }

private:
    spkScriptEventData* mEventData = nullptr;
    bool mDone = false;
};

class spkEA_Damage : public spkEffectWrapper {
public:
    void bindEffectData(SimDataBlock* effect) override;
    bool isDone() override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    U8 repeatCount() const { return mRepeatCount; }
    U32 repeatInterval() const { return mRepeatInterval; }

private:
    // A report; the area part only with the first one.
    void report(bool withArea);

    spkDamageData* mDamageData = nullptr;
    bool mStarted = false;
    U8 mRepeatCount = 0;
    U32 mRepeatInterval = 0;
    U32 mNextRepeat = 0;
    Point3F mImpactPosition = Point3F(0.0f, 0.0f, 0.0f);
    SimObjectId mTargetId = 0;
};

class spkEA_CameraShake : public spkEffectWrapper {
public:
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    const CameraShake* shake() const { return mShake.get(); }

private:
    spkCameraShakeData* mShakeData = nullptr;
    std::unique_ptr<CameraShake> mShake;
};

class spkEA_MachineGun : public spkEffectWrapper {
public:
    // Shots launched by one update at most, however many fell due.
    static constexpr U32 MaxShotsPerUpdate = 16;

    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;

    F32 shotInterval() const { return mShotInterval; }
    U32 shotsFired() const { return mShots; }

private:
    void launchProjectile();

    spkMachineGunData* mGunData = nullptr;
    bool mStarted = false;
    F32 mStartTime = 0.0f;
    F32 mShotInterval = 0.2f;
    U32 mShots = 0;
};

class spkEA_Zodiac : public spkEffectWrapper {
public:
    DECLARE_CONOBJECT(spkEA_Zodiac, spkEffectWrapper);
    static void registerFields();

    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    // The look of the last frame drawn.
    F32 radius() const { return mRadius; }
    F32 angle() const { return mAngle; }
    const ColorF& colour() const { return mColour; }
    const Point2F& verticalRange() const { return mVerticalRange; }
    F32 headingOffset() const { return mHeadingOffset; }

    F32 liveColorFactor = 0.0f;
    ColorF liveColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

private:
    // Degrees of the transform's forward axis about z.
    static F32 headingOf(const Matrix44F& transform);

    spkZodiacData* mZodiacData = nullptr;
    bool mHasLook = false;
    Point3F mZodiacPosition = Point3F(0.0f, 0.0f, 0.0f);
    F32 mRadius = 0.0f;
    Point2F mVerticalRange = Point2F(0.0f, 0.0f);
    ColorF mColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 mAngle = 0.0f;
    F32 mHeadingOffset = 0.0f;
};

class spkEA_AnimClipDesc
    : public spkExactAdapterDesc<spkAnimClipData, spkEA_AnimClip, spkEffectSides::Both> {};

class spkEA_AnimLockDesc
    : public spkExactAdapterDesc<spkAnimLockData, spkEA_AnimLock, spkEffectSides::Both> {};

class spkEA_CameraShakeDesc
    : public spkExactAdapterDesc<spkCameraShakeData, spkEA_CameraShake, spkEffectSides::Client> {};

class spkEA_DamageDesc
    : public spkExactAdapterDesc<spkDamageData, spkEA_Damage, spkEffectSides::Server> {
public:
    bool needsExplicitStop(const spkEffectWrapperData*) const override { return false; }
};

class spkEA_MachineGunDesc
    : public spkExactAdapterDesc<spkMachineGunData, spkEA_MachineGun, spkEffectSides::Server> {};

class spkEA_ScriptEventDesc
    : public spkExactAdapterDesc<spkScriptEventData, spkEA_ScriptEvent, spkEffectSides::Server> {
public:
    bool needsExplicitStop(const spkEffectWrapperData*) const override { return false; }
};

class spkEA_ZodiacDesc
    : public spkExactAdapterDesc<spkZodiacData, spkEA_Zodiac, spkEffectSides::Client> {};
