// spkXM_BaseData and spkXM_Base: a transform modifier's datablock and the runtime modifier
// it makes for one effect wrapper, which bends the wrapper's placement (position,
// orientation, aim position, scale) every update. The weighted pair adds a fade envelope
// that scales the modifier's change. The two base datablocks make no modifier; the
// modifier kinds derive from these.
//
// Stream, after GameBaseData's: ignoreTimeFactor (byte); the weighted datablock then
// delay, lifetime, fadeInTime, fadeOutTime (f32).
#pragma once

#include "game/gameBaseData.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class SceneObject;
class spkConstraint;
class spkEffectWrapper;
class spkXM_BaseData;
class spkXM_WeightedBaseData;

// The transform parts a modifier touches, as mask bits.
class spkXM_Defs {
public:
    enum Part : U32 { POS = 1, ORI = 2, POS2 = 4, SCALE = 8, ALL_BUT_SCALE = 7, ALL = 15 };
};

class spkXM_Base : public spkXM_Defs {
public:
    spkXM_Base(spkEffectWrapper* wrapper, spkXM_BaseData* data);
    virtual ~spkXM_Base() = default;

    virtual void start(F32 startTime) {}
    // Changes the placement of this update; elapsed counts from the end of the delay.
    virtual void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                               Point3F& aimPosition, Point3F& scale) {}

    F32 timeFactor() const { return mTimeFactor; }

protected:
    // The wrapper's constraints; null when it has none.
    spkConstraint* positionConstraint() const;
    spkConstraint* orientConstraint() const;
    spkConstraint* aimConstraint() const;
    static SceneObject* sceneObjectOf(spkConstraint* constraint);

    spkEffectWrapper* mWrapper;
    spkXM_BaseData* mData;
    F32 mTimeFactor;
};

class spkXM_WeightedBase : public spkXM_Base {
public:
    spkXM_WeightedBase(spkEffectWrapper* wrapper, spkXM_WeightedBaseData* data);

    // The envelope's strength at elapsed time t: 0 before the delay, rising over the fade-in,
    // 1 to the lifetime's end, falling over the fade-out, then 0.
    F32 computeWeight(F32 t) const;

private:
    F32 mFadeInLength;
    F32 mFadeOutLength;
    F32 mDelay;
    F32 mFadeInEnd;
    F32 mFullEnd;
    F32 mFadeOutEnd;
};

class spkXM_BaseData : public GameBaseData, public spkXM_Defs {
public:
    DECLARE_CONOBJECT(spkXM_BaseData, GameBaseData);

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // A new runtime modifier for the wrapper, owned by it; null for none.
    virtual spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) { return nullptr; }

    bool ignoreTimeFactor = false;
};

class spkXM_WeightedBaseData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_WeightedBaseData, spkXM_BaseData);

    // The envelope that stands for "at full strength for ever".
    static constexpr F32 ForeverLifetime = 86400.0f;

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The envelope is the default one: the fixed kinds of modifier serve.
    bool hasFixedWeight() const;

    F32 delay = 0.0f;
    F32 lifetime = ForeverLifetime;
    F32 fadeInTime = 0.0f;
    F32 fadeOutTime = 0.0f;
};

DECLARE_DATABLOCK_PTR_TYPE(spkXM_BaseData);
