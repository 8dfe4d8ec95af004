// The transform modifier bases: constraint access, the fade envelope and the two base
// datablocks with their fields, script globals and stream.
#include "spk/spkXM_Base.h"

#include "spk/spkConstraint.h"
#include "spk/spkEffectWrapper.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(spkXM_BaseData);
IMPLEMENT_CO_DATABLOCK(spkXM_WeightedBaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkXM_BaseData);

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

spkXM_WeightedBase::spkXM_WeightedBase(spkEffectWrapper* wrapper, spkXM_WeightedBaseData* data)
    : spkXM_Base(wrapper, data), mFadeInLength(data->fadeInTime),
      mFadeOutLength(data->fadeOutTime), mDelay(data->delay),
      mFadeInEnd(data->delay + data->fadeInTime), mFullEnd(data->delay + data->lifetime),
      mFadeOutEnd(data->delay + data->lifetime + data->fadeOutTime) {}

F32 spkXM_WeightedBase::computeWeight(F32 t) const {
    if (t < mDelay) {
        return 0.0f;
    }
    if (t < mFadeInEnd) {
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

void spkXM_BaseData::registerFields() {
    Parent::registerFields();
    declareScalarField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, spkXM_BaseData));
    Con::setVariableInt("$spkXfmMod::POS", POS);
    Con::setVariableInt("$spkXfmMod::ORI", ORI);
    Con::setVariableInt("$spkXfmMod::POS2", POS2);
    Con::setVariableInt("$spkXfmMod::SCALE", SCALE);
    Con::setVariableInt("$spkXfmMod::ALL_BUT_SCALE", ALL_BUT_SCALE);
    Con::setVariableInt("$spkXfmMod::ALL", ALL);
}

void spkXM_BaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBoolByte(ignoreTimeFactor);
}

void spkXM_BaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readBoolByte(&ignoreTimeFactor);
}

void spkXM_WeightedBaseData::registerFields() {
    Parent::registerFields();
    typedef spkXM_WeightedBaseData P;
    declareScalarField("delay", TypeF32, Offset(delay, P));
    declareScalarField("lifetime", TypeF32, Offset(lifetime, P));
    declareScalarField("fadeInTime", TypeF32, Offset(fadeInTime, P));
    declareScalarField("fadeOutTime", TypeF32, Offset(fadeOutTime, P));
}

void spkXM_WeightedBaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(delay);
    stream->write(lifetime);
    stream->write(fadeInTime);
    stream->write(fadeOutTime);
}

void spkXM_WeightedBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&delay);
    stream->read(&lifetime);
    stream->read(&fadeInTime);
    stream->read(&fadeOutTime);
}

bool spkXM_WeightedBaseData::hasFixedWeight() const {
    return delay == 0.0f && lifetime == ForeverLifetime && fadeInTime == 0.0f &&
           fadeOutTime == 0.0f;
}
