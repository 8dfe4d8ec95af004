// Modifiers that move or grow an effect by set amounts: an offset along the effect's own
// axes, a world offset of the position or the aim position, a height offset that grows with
// the constrained object's height scale, a scale offset, and the shockwave, which travels
// from where the effect first stood towards its aim position.
//
// Streams, after the parent's: localOffset (three f32); worldOffset (three f32),
// offsetPos2 (byte); heightOffset, biasedOffset, scaleMin, scaleMax (f32); scale (three
// f32); shockwave rate (f32), aimZOnly (byte).
#pragma once

#include "spk/spkXM_Base.h"

class spkXM_LocalOffsetData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_LocalOffsetData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    Point3F localOffset = Point3F(0.0f, 0.0f, 0.0f);
};

class spkXM_WorldOffsetData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_WorldOffsetData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    Point3F worldOffset = Point3F(0.0f, 0.0f, 0.0f);
    bool offsetPos2 = false;
};

class spkXM_ScaleBiasedHeightOffsetData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_ScaleBiasedHeightOffsetData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    F32 heightOffset = 0.0f;
    F32 biasedOffset = 0.0f;
    F32 scaleMin = 0.7f;
    F32 scaleMax = 1.2f;
};

class spkXM_ScaleData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_ScaleData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    Point3F scale = Point3F(0.0f, 0.0f, 0.0f);
};

class spkXM_ShockwaveData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_ShockwaveData, spkXM_BaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    F32 rate = 1.0f;
    bool aimZOnly = false;
};

// The fixed kinds run at full strength; the weighted ones scale their change by the
// envelope.
template <bool Weighted> class spkXM_LocalOffsetKind : public spkXM_WeightedBase {
public:
    spkXM_LocalOffsetKind(spkEffectWrapper* wrapper, spkXM_LocalOffsetData* data)
        : spkXM_WeightedBase(wrapper, data), mOffset(data->localOffset) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    Point3F mOffset;
};
using spkXM_LocalOffset_fixed = spkXM_LocalOffsetKind<false>;
using spkXM_LocalOffset_weighted = spkXM_LocalOffsetKind<true>;

// MovesAim: the offset goes to the aim position in place of the position.
template <bool Weighted, bool MovesAim> class spkXM_WorldOffsetKind : public spkXM_WeightedBase {
public:
    spkXM_WorldOffsetKind(spkEffectWrapper* wrapper, spkXM_WorldOffsetData* data)
        : spkXM_WeightedBase(wrapper, data), mOffset(data->worldOffset) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    Point3F mOffset;
};
using spkXM_WorldOffset_fixed = spkXM_WorldOffsetKind<false, false>;
using spkXM_WorldOffset_weighted = spkXM_WorldOffsetKind<true, false>;
using spkXM_WorldOffset2_fixed = spkXM_WorldOffsetKind<false, true>;
using spkXM_WorldOffset2_weighted = spkXM_WorldOffsetKind<true, true>;

template <bool Weighted> class spkXM_ScaleBiasedHeightOffsetKind : public spkXM_WeightedBase {
public:
    spkXM_ScaleBiasedHeightOffsetKind(spkEffectWrapper* wrapper,
                                      spkXM_ScaleBiasedHeightOffsetData* data)
        : spkXM_WeightedBase(wrapper, data), mBlock(data) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    spkXM_ScaleBiasedHeightOffsetData* mBlock;
};
using spkXM_ScaleBiasedHeightOffset_fixed = spkXM_ScaleBiasedHeightOffsetKind<false>;
using spkXM_ScaleBiasedHeightOffset_weighted = spkXM_ScaleBiasedHeightOffsetKind<true>;

class spkXM_Scale_weighted : public spkXM_WeightedBase {
public:
    spkXM_Scale_weighted(spkEffectWrapper* wrapper, spkXM_ScaleData* data)
        : spkXM_WeightedBase(wrapper, data), mScale(data->scale) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    Point3F mScale;
};

class spkXM_Shockwave : public spkXM_Base {
public:
    spkXM_Shockwave(spkEffectWrapper* wrapper, spkXM_ShockwaveData* data)
        : spkXM_Base(wrapper, data), mRate(data->rate), mAimZOnly(data->aimZOnly) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    F32 mRate;
    bool mAimZOnly;
    bool mStarted = false;
    Point3F mStart = Point3F(0.0f, 0.0f, 0.0f);
};
