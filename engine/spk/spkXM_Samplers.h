// Modifiers that move nothing but set the wrapper's live factors: the height sampler fades
// and shrinks an effect pulled below its constraint point, the spectrum sampler tints and
// swells it with the music's spectrum.
//
// Streams, after the parent's: height sampler aimZOnly (byte); spectrum sampler style
// (32 bits).
#pragma once

#include "spk/spkXM_Base.h"

class spkXM_HeightSamplerData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_HeightSamplerData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    bool aimZOnly = false; // carried, not used
};

class spkXM_SpectrumSamplerData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_SpectrumSamplerData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    bool style = false; // carried, not used
};

class spkXM_HeightSampler : public spkXM_WeightedBase {
public:
    spkXM_HeightSampler(spkEffectWrapper* wrapper, spkXM_HeightSamplerData* data)
        : spkXM_WeightedBase(wrapper, data) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;
};

class spkXM_SpectrumSampler_0 : public spkXM_WeightedBase {
public:
    spkXM_SpectrumSampler_0(spkEffectWrapper* wrapper, spkXM_SpectrumSamplerData* data)
        : spkXM_WeightedBase(wrapper, data) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;
};
