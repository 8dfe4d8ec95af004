// The freeze modifier and its datablock.
#include "spk/spkXM_Freeze.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

// Lets the placement pass through until the delay is over, takes a snapshot on the first update
// after that, and writes the masked parts of it back on later updates. The datablock's mask picks
// which class is built, but they all share the one applyModifier.
IMPLEMENT_CO_DATABLOCK(spkXM_FreezeData);

void spkXM_Freeze::applyModifier(F32, F32 elapsed, Point3F& position, Matrix44F& orientation,
                                 Point3F& aimPosition, Point3F&) {
    if (elapsed < mDelay) {
        return;
    }
    // Records all three parts whatever the mask, and changes nothing on that update. With a delay
    // of 0.5 and updates at 0.4, 0.52 and 0.6, the values of 0.52 are kept and put back at 0.6.
    if (!mRecorded) {
        mPosition = position;
        mOrientation = orientation;
        mAimPosition = aimPosition;
        mRecorded = true;
        return;
    }
    if (mMask & POS) {
        position = mPosition;
    }
    if (mMask & ORI) {
        orientation = mOrientation;
    }
    if (mMask & POS2) {
        aimPosition = mAimPosition;
    }
}

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_FreezeDataFields[] = {
    dataBlockField("mask", TypeS32, Offset(mask, spkXM_FreezeData)).sent(W::S32, 1),
    dataBlockField("delay", TypeF32, Offset(delay, spkXM_FreezeData)).sent(W::F32, 2),
};

const DataBlockFieldList SpkXM_FreezeDataFieldList = dataBlockFieldList(SpkXM_FreezeDataFields);

} // namespace

void spkXM_FreezeData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_FreezeDataFieldList);
}

void spkXM_FreezeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_FreezeDataFieldList, this, stream);
}

void spkXM_FreezeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_FreezeDataFieldList, this, stream);
}

spkXM_Base* spkXM_FreezeData::createModifier(spkEffectWrapper* wrapper, bool) {
    // Other combinations, such as 3 for position and orientation, use the general class, which
    // takes its mask from the datablock.
    switch (mask) {
    case ALL_BUT_SCALE: return new spkXM_Freeze_all_but_scale(wrapper, this);
    case POS: return new spkXM_Freeze_pos(wrapper, this);
    case ORI: return new spkXM_Freeze_ori(wrapper, this);
    case POS2: return new spkXM_Freeze_pos2(wrapper, this);
    default: return new spkXM_Freeze(wrapper, this);
    }
}
