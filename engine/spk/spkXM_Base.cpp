// The transform modifier bases: constraint access, the fade envelope and the two base
// datablocks with their fields, script globals and stream.
#include "spk/spkXM_Base.h"

#include "spk/spkConstraint.h"
#include "spk/spkEffectWrapper.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"

// Gives transform modifiers their shared ground: access to the constraints of the effect they
// belong to, and a weight that fades in and out over time. The datablocks hold the timing, and the
// weighted modifier turns it into absolute boundaries once, at construction, so computeWeight only
// compares a time with them. Later changes to the datablock don't reach a modifier that already
// exists.
IMPLEMENT_CO_DATABLOCK(spkXM_BaseData);
IMPLEMENT_CO_DATABLOCK(spkXM_WeightedBaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkXM_BaseData);

// The wrapper may be null, which gives a time factor of 1 and null constraints; data is
// dereferenced at once and must not be.
spkXM_Base::spkXM_Base(spkEffectWrapper* wrapper, spkXM_BaseData* data)
    : mWrapper(wrapper), mData(data),
      mTimeFactor(data->ignoreTimeFactor || !wrapper ? 1.0f : wrapper->timeFactor()) {}

spkConstraint* spkXM_Base::positionConstraint() const {
    return mWrapper ? mWrapper->positionConstraint() : nullptr;
}

spkConstraint* spkXM_Base::orientConstraint() const {
    return mWrapper ? mWrapper->orientConstraint() : nullptr;
}

spkConstraint* spkXM_Base::aimConstraint() const {
    return mWrapper ? mWrapper->aimConstraint() : nullptr;
}

SceneObject* spkXM_Base::sceneObjectOf(spkConstraint* constraint) {
    return constraint ? constraint->getSceneObject() : nullptr;
}

// The lifetime includes the fade-in, while the fade-out is added after it. Delay 1, fade-in 0.5,
// lifetime 3 and fade-out 2 give the boundaries 1.5, 4 and 6.
spkXM_WeightedBase::spkXM_WeightedBase(spkEffectWrapper* wrapper, spkXM_WeightedBaseData* data)
    : spkXM_Base(wrapper, data), mFadeInLength(data->fadeInTime),
      mFadeOutLength(data->fadeOutTime), mDelay(data->delay),
      mFadeInEnd(data->delay + data->fadeInTime), mFullEnd(data->delay + data->lifetime),
      mFadeOutEnd(data->delay + data->lifetime + data->fadeOutTime) {}

// With those numbers the weight is 0.5 at t = 1.25, 1 from 1.5 up to 4, 0.5 again at 5, and 0 from
// 6 on.
F32 spkXM_WeightedBase::computeWeight(F32 t) const {
    if (t < mDelay) {
        return 0.0f;
    }
    if (t < mFadeInEnd) {
        // No division by zero: with a fade-in of 0, mFadeInEnd equals mDelay and this branch can't
        // be reached. The fade-out below is protected the same way.
        return (t - mDelay) / mFadeInLength;
    }
    if (t < mFullEnd) {
        return 1.0f;
    }
    if (t < mFadeOutEnd) {
        return (mFadeOutEnd - t) / mFadeOutLength;
    }
    return 0.0f;
}

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_BaseDataFields[] = {
    dataBlockField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, spkXM_BaseData))
        .sent(W::BoolByte, 1),
};

const DataBlockFieldList SpkXM_BaseDataFieldList = dataBlockFieldList(SpkXM_BaseDataFields);

} // namespace

void spkXM_BaseData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_BaseDataFieldList);
    // Publishes the enum values to script, so that datablocks there can name them instead of using
    // numbers.
    Con::setVariableInt("$spkXfmMod::POS", POS);
    Con::setVariableInt("$spkXfmMod::ORI", ORI);
    Con::setVariableInt("$spkXfmMod::POS2", POS2);
    Con::setVariableInt("$spkXfmMod::SCALE", SCALE);
    Con::setVariableInt("$spkXfmMod::ALL_BUT_SCALE", ALL_BUT_SCALE);
    Con::setVariableInt("$spkXfmMod::ALL", ALL);
}

void spkXM_BaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_BaseDataFieldList, this, stream);
}

void spkXM_BaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_BaseDataFieldList, this, stream);
}

namespace {

const DataBlockField SpkXM_WeightedBaseDataFields[] = {
    dataBlockField("delay", TypeF32, Offset(delay, spkXM_WeightedBaseData)).sent(W::F32, 1),
    dataBlockField("lifetime", TypeF32, Offset(lifetime, spkXM_WeightedBaseData)).sent(W::F32, 2),
    dataBlockField("fadeInTime", TypeF32, Offset(fadeInTime, spkXM_WeightedBaseData))
        .sent(W::F32, 3),
    dataBlockField("fadeOutTime", TypeF32, Offset(fadeOutTime, spkXM_WeightedBaseData))
        .sent(W::F32, 4),
};

const DataBlockFieldList SpkXM_WeightedBaseDataFieldList =
    dataBlockFieldList(SpkXM_WeightedBaseDataFields);

} // namespace

void spkXM_WeightedBaseData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_WeightedBaseDataFieldList);
}

void spkXM_WeightedBaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_WeightedBaseDataFieldList, this, stream);
}

void spkXM_WeightedBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_WeightedBaseDataFieldList, this, stream);
}

// True when the envelope has no delay or fades and the lifetime is exactly ForeverLifetime;
// computeWeight then gives 1 from time 0 until that lifetime is reached. The comparisons are
// exact, so even a tiny fade time makes it false.
bool spkXM_WeightedBaseData::hasFixedWeight() const {
    return delay == 0.0f && lifetime == ForeverLifetime && fadeInTime == 0.0f &&
           fadeOutTime == 0.0f;
}
