// The offset, scale and shockwave modifiers and their datablocks.
#include "spk/spkXM_Offsets.h"

#include "spk/spkConstraint.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>

IMPLEMENT_CO_DATABLOCK(spkXM_LocalOffsetData);
IMPLEMENT_CO_DATABLOCK(spkXM_WorldOffsetData);
IMPLEMENT_CO_DATABLOCK(spkXM_ScaleBiasedHeightOffsetData);
IMPLEMENT_CO_DATABLOCK(spkXM_ScaleData);
IMPLEMENT_CO_DATABLOCK(spkXM_ShockwaveData);

template <bool Weighted>
void spkXM_LocalOffsetKind<Weighted>::applyModifier(F32, F32 elapsed, Point3F& position,
                                                    Matrix44F& orientation, Point3F&, Point3F&) {
    const F32 w = Weighted ? computeWeight(elapsed) : 1.0f;
    Point3F offset = mOffset * w;
    orientation.rotateVector(offset);
    position.addInPlace(offset);
}
template class spkXM_LocalOffsetKind<false>;
template class spkXM_LocalOffsetKind<true>;

template <bool Weighted, bool MovesAim>
void spkXM_WorldOffsetKind<Weighted, MovesAim>::applyModifier(F32, F32 elapsed, Point3F& position,
                                                              Matrix44F&, Point3F& aimPosition,
                                                              Point3F&) {
    const F32 w = Weighted ? computeWeight(elapsed) : 1.0f;
    (MovesAim ? aimPosition : position).addInPlace(mOffset * w);
}
template class spkXM_WorldOffsetKind<false, false>;
template class spkXM_WorldOffsetKind<true, false>;
template class spkXM_WorldOffsetKind<false, true>;
template class spkXM_WorldOffsetKind<true, true>;

template <bool Weighted>
void spkXM_ScaleBiasedHeightOffsetKind<Weighted>::applyModifier(F32, F32 elapsed,
                                                                Point3F& position, Matrix44F&,
                                                                Point3F&, Point3F&) {
    F32 height = mBlock->heightOffset;
    const F32 range = mBlock->scaleMax - mBlock->scaleMin;
    // Without a range the bias has no share to give.
    if (SceneObject* object = sceneObjectOf(positionConstraint()); object && range != 0.0f) {
        const F32 s = std::max(std::min(object->getScale().z, mBlock->scaleMax), mBlock->scaleMin);
        height += mBlock->biasedOffset * (s - mBlock->scaleMin) / range;
    }
    const F32 w = Weighted ? computeWeight(elapsed) : 1.0f;
    position.z += w * height;
}
template class spkXM_ScaleBiasedHeightOffsetKind<false>;
template class spkXM_ScaleBiasedHeightOffsetKind<true>;

void spkXM_Scale_weighted::applyModifier(F32, F32 elapsed, Point3F&, Matrix44F&, Point3F&,
                                         Point3F& scale) {
    scale.addInPlace(mScale * computeWeight(elapsed));
}

void spkXM_Shockwave::applyModifier(F32, F32 elapsed, Point3F& position, Matrix44F&,
                                    Point3F& aimPosition, Point3F&) {
    if (!mStarted) {
        mStart = position;
        mStarted = true;
    }
    Point3F direction = aimPosition - mStart;
    if (mAimZOnly) {
        direction.z = 0.0f;
    }
    direction.normalize();
    position = mStart + direction * (mRate * elapsed);
}

void spkXM_LocalOffsetData::registerFields() {
    Parent::registerFields();
    declareScalarField("localOffset", TypePoint3F, Offset(localOffset, spkXM_LocalOffsetData));
}

void spkXM_LocalOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(localOffset);
}

void spkXM_LocalOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&localOffset);
}

spkXM_Base* spkXM_LocalOffsetData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_LocalOffset_fixed(wrapper, this);
    }
    return new spkXM_LocalOffset_weighted(wrapper, this);
}

void spkXM_WorldOffsetData::registerFields() {
    Parent::registerFields();
    declareScalarField("worldOffset", TypePoint3F, Offset(worldOffset, spkXM_WorldOffsetData));
    declareScalarField("offsetPos2", TypeBool, Offset(offsetPos2, spkXM_WorldOffsetData));
}

void spkXM_WorldOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(worldOffset);
    stream->writeBoolByte(offsetPos2);
}

void spkXM_WorldOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&worldOffset);
    stream->readBoolByte(&offsetPos2);
}

spkXM_Base* spkXM_WorldOffsetData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (offsetPos2) {
        if (hasFixedWeight()) {
            return new spkXM_WorldOffset2_fixed(wrapper, this);
        }
        return new spkXM_WorldOffset2_weighted(wrapper, this);
    }
    if (hasFixedWeight()) {
        return new spkXM_WorldOffset_fixed(wrapper, this);
    }
    return new spkXM_WorldOffset_weighted(wrapper, this);
}

void spkXM_ScaleBiasedHeightOffsetData::registerFields() {
    Parent::registerFields();
    typedef spkXM_ScaleBiasedHeightOffsetData P;
    declareScalarField("heightOffset", TypeF32, Offset(heightOffset, P));
    declareScalarField("biasedOffset", TypeF32, Offset(biasedOffset, P));
    declareScalarField("scaleMin", TypeF32, Offset(scaleMin, P));
    declareScalarField("scaleMax", TypeF32, Offset(scaleMax, P));
}

void spkXM_ScaleBiasedHeightOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(heightOffset);
    stream->write(biasedOffset);
    stream->write(scaleMin);
    stream->write(scaleMax);
}

void spkXM_ScaleBiasedHeightOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&heightOffset);
    stream->read(&biasedOffset);
    stream->read(&scaleMin);
    stream->read(&scaleMax);
}

spkXM_Base* spkXM_ScaleBiasedHeightOffsetData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_ScaleBiasedHeightOffset_fixed(wrapper, this);
    }
    return new spkXM_ScaleBiasedHeightOffset_weighted(wrapper, this);
}

void spkXM_ScaleData::registerFields() {
    Parent::registerFields();
    declareScalarField("scale", TypePoint3F, Offset(scale, spkXM_ScaleData));
}

void spkXM_ScaleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(scale);
}

void spkXM_ScaleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&scale);
}

spkXM_Base* spkXM_ScaleData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_Scale_weighted(wrapper, this);
}

void spkXM_ShockwaveData::registerFields() {
    Parent::registerFields();
    declareScalarField("rate", TypeF32, Offset(rate, spkXM_ShockwaveData));
    declareScalarField("aimZOnly", TypeBool, Offset(aimZOnly, spkXM_ShockwaveData));
}

void spkXM_ShockwaveData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(rate);
    stream->writeBoolByte(aimZOnly);
}

void spkXM_ShockwaveData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&rate);
    stream->readBoolByte(&aimZOnly);
}

spkXM_Base* spkXM_ShockwaveData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_Shockwave(wrapper, this);
}
