// The datablocks of the effects that act rather than show: an animation clip or lock on the
// constrained object, a camera shake, damage, a machine gun firing projectiles and a script
// call. Each is the "effect" of a wrapper datablock and its adapter reads these fields.
//
// Streams, after GameBaseData's (which writes nothing of its own):
//   spkAnimClipData: clipName (sized string), rate, transitionTime (f32), flags (32 bits:
//     0x1 ignoreDisabled, 0x2 ignoreEnabled, 0x4 treatAsDeathAnim, 0x8 lockAnimation)
//   spkAnimLockData: nothing
//   spkCameraShakeData: frequency x y z, amplitude x y z, radius, falloff (f32)
//   spkDamageData: label, flavor (sized strings), directDamage (f32), directDamageRepeats
//     (byte), areaDamage, areaDamageRadius, areaDamageImpulse (f32)
//   spkMachineGunData: a flag, with it the projectile's id - 3 (12 bits); roundsPerMinute
//     (32 bits)
//   spkScriptEventData: methodName, scriptData (sized strings)
#pragma once

#include "game/gameBaseData.h"
#include "math/mPoint.h"
#include "spk/spkEffectDefs.h"

class ProjectileData;

class spkAnimClipData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkAnimClipData, GameBaseData);

    enum Flags : U32 {
        IgnoreDisabledFlag = 0x1,
        IgnoreEnabledFlag = 0x2,
        TreatAsDeathAnimFlag = 0x4,
        LockAnimationFlag = 0x8,
        BoolFlags = 0xF,
    };

    spkAnimClipData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The flag word as sent: bits received beyond the four bools travel on unchanged.
    U32 flagWord() const;

    StringTableEntry clipName = nullptr;
    F32 rate = 1.0f;
    F32 transitionTime = 0.12f;
    bool ignoreDisabled = false; // also "ignoreCorpse"
    bool ignoreEnabled = false;  // also "ignoreLiving"
    bool treatAsDeathAnim = false;
    bool lockAnimation = false;
    // The flag word as received.
    U32 mReceivedFlags = 0;
};

// Its presence alone asks the adapter to lock the constraint's animation.
class spkAnimLockData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkAnimLockData, GameBaseData);
};

class spkCameraShakeData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkCameraShakeData, GameBaseData);

    spkCameraShakeData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    Point3F frequency = Point3F(10.0f, 10.0f, 10.0f);
    Point3F amplitude = Point3F(1.0f, 1.0f, 1.0f);
    F32 radius = 10.0f;
    F32 falloff = 10.0f;
};

class spkDamageData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkDamageData, GameBaseData);

    spkDamageData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    StringTableEntry label = nullptr;
    StringTableEntry flavor = nullptr;
    F32 directDamage = 0.0f;
    U8 directDamageRepeats = 1; // script type S8, which stores the low 8 bits
    F32 areaDamage = 0.0f;
    F32 areaDamageRadius = 0.0f;
    F32 areaDamageImpulse = 0.0f;
};

class spkMachineGunData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkMachineGunData, GameBaseData);

    spkMachineGunData() = default;
    static void registerFields();
    // A projectile of a datablock sent to clients must itself be one that can be sent.
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    ProjectileData* projectile = nullptr;
    S32 roundsPerMinute = 60;
};

class spkScriptEventData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkScriptEventData, GameBaseData);

    spkScriptEventData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    StringTableEntry methodName = nullptr;
    StringTableEntry scriptData = nullptr;
};

DECLARE_DATABLOCK_PTR_TYPE(spkAnimClipData);
DECLARE_DATABLOCK_PTR_TYPE(spkAnimLockData);
DECLARE_DATABLOCK_PTR_TYPE(spkCameraShakeData);
DECLARE_DATABLOCK_PTR_TYPE(spkDamageData);
DECLARE_DATABLOCK_PTR_TYPE(spkMachineGunData);
DECLARE_DATABLOCK_PTR_TYPE(spkScriptEventData);
