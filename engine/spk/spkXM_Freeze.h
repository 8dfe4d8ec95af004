// The freeze modifier: from its delay on it holds the masked transform parts (position,
// orientation, aim position; never the scale) at the values they had when it began.
//
// Stream, after the parent's: mask (32 bits), delay (f32).
#pragma once

#include "spk/spkXM_Base.h"

class spkXM_FreezeData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_FreezeData, spkXM_BaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    S32 mask = ALL_BUT_SCALE;
    F32 delay = 0.0f;
};

class spkXM_Freeze : public spkXM_Base {
public:
    spkXM_Freeze(spkEffectWrapper* wrapper, spkXM_FreezeData* data)
        : spkXM_Freeze(wrapper, data, U32(data->mask)) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

protected:
    spkXM_Freeze(spkEffectWrapper* wrapper, spkXM_FreezeData* data, U32 mask)
        : spkXM_Base(wrapper, data), mMask(mask), mDelay(data->delay) {}

private:
    U32 mMask;
    F32 mDelay;
    bool mRecorded = false;
    Point3F mPosition;
    Matrix44F mOrientation;
    Point3F mAimPosition;
};

// The kinds made for the usual masks.
template <U32 Mask> class spkXM_FreezeKind : public spkXM_Freeze {
public:
    spkXM_FreezeKind(spkEffectWrapper* wrapper, spkXM_FreezeData* data)
        : spkXM_Freeze(wrapper, data, Mask) {}
};
using spkXM_Freeze_all_but_scale = spkXM_FreezeKind<spkXM_Defs::ALL_BUT_SCALE>;
using spkXM_Freeze_pos = spkXM_FreezeKind<spkXM_Defs::POS>;
using spkXM_Freeze_ori = spkXM_FreezeKind<spkXM_Defs::ORI>;
using spkXM_Freeze_pos2 = spkXM_FreezeKind<spkXM_Defs::POS2>;
