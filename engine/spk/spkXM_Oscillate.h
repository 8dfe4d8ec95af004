// The oscillate modifier: a sine swing of the position, the aim position, the scale and the
// orientation between set bounds, each part chosen by a mask bit.
//
// Stream, after the parent's: mask (32 bits), min, max (three f32 each), speed (f32), axis
// (three f32), additiveScale, localOffset (bits).
#pragma once

#include "spk/spkXM_Base.h"

class spkXM_OscillateData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_OscillateData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    S32 mask = POS;
    Point3F min = Point3F(0.0f, 0.0f, 0.0f);
    Point3F max = Point3F(1.0f, 1.0f, 1.0f);
    F32 speed = 1.0f; // radians per second
    Point3F axis = Point3F(0.0f, 0.0f, 1.0f);
    bool additiveScale = false;
    bool localOffset = true;
};

// Applies every part whose mask bit is set: position, aim position, scale, orientation.
class spkXM_Oscillate : public spkXM_WeightedBase {
public:
    spkXM_Oscillate(spkEffectWrapper* wrapper, spkXM_OscillateData* data)
        : spkXM_Oscillate(wrapper, data, U32(data->mask)) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

protected:
    spkXM_Oscillate(spkEffectWrapper* wrapper, spkXM_OscillateData* data, U32 mask)
        : spkXM_WeightedBase(wrapper, data), mBlock(data), mMask(mask) {}

private:
    spkXM_OscillateData* mBlock;
    U32 mMask;
};

// The kinds that swing one part whatever the datablock's mask holds besides.
template <U32 Bits> class spkXM_OscillateKind : public spkXM_Oscillate {
public:
    spkXM_OscillateKind(spkEffectWrapper* wrapper, spkXM_OscillateData* data)
        : spkXM_Oscillate(wrapper, data, Bits) {}
};
using spkXM_Oscillate_position = spkXM_OscillateKind<spkXM_Defs::POS>;
using spkXM_Oscillate_rot = spkXM_OscillateKind<spkXM_Defs::ORI>;
using spkXM_Oscillate_position2 = spkXM_OscillateKind<spkXM_Defs::POS2>;
using spkXM_Oscillate_scale = spkXM_OscillateKind<spkXM_Defs::SCALE>;
