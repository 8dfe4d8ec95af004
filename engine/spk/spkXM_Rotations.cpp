// The aim, random-rotation and spin modifiers and their datablocks.
#include "spk/spkXM_Rotations.h"

#include "math/mScalar.h"
#include "spk/spkConstraint.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"

#include <cmath>

IMPLEMENT_CO_DATABLOCK(spkXM_AimData);
IMPLEMENT_CO_DATABLOCK(spkXM_RandomRotData);
IMPLEMENT_CO_DATABLOCK(spkXM_SpinData);

template <bool Weighted, bool ZOnly>
void spkXM_AimKind<Weighted, ZOnly>::applyModifier(F32, F32 elapsed, Point3F& position,
                                                   Matrix44F& orientation, Point3F&, Point3F&) {
    if (!mAim) {
        mAim = aimConstraint();
        if (!mAim) {
            return;
        }
    }
    Point3F target;
    mAim->getPosition(target);
    if (ZOnly) {
        target.z = position.z;
    }
    Point3F direction = target - position;
    direction.normalize();
    Matrix44F aimed;
    mOrientationFromDirection(aimed, direction);
    if (!Weighted) {
        orientation = aimed;
        return;
    }
    Quat4F from;
    from.setFromMatrix(orientation);
    Quat4F to;
    to.setFromMatrix(aimed);
    from.sphericalBlendTowards(to, computeWeight(elapsed));
    from.toMatrix(orientation);
}
template class spkXM_AimKind<false, false>;
template class spkXM_AimKind<true, false>;
template class spkXM_AimKind<false, true>;
template class spkXM_AimKind<true, true>;

spkXM_RandomRot::spkXM_RandomRot(spkEffectWrapper* wrapper, spkXM_RandomRotData* data)
    : spkXM_Base(wrapper, data) {
    Point3F direction;
    mRandomDirectionInCone(direction, data->axis, data->thetaMin, data->thetaMax, data->phiMin,
                           data->phiMax);
    mOrientationFromDirection(mOrientation, direction);
}

void spkXM_RandomRot::applyModifier(F32, F32, Point3F&, Matrix44F& orientation, Point3F&,
                                    Point3F&) {
    orientation = mOrientation;
}

template <bool Weighted>
spkXM_SpinKind<Weighted>::spkXM_SpinKind(spkEffectWrapper* wrapper, spkXM_SpinData* data)
    : spkXM_WeightedBase(wrapper, data), mAxis(data->spinAxis),
      mAngle(data->spinAngle * Math::DegreesToRadians),
      // A stopped clock would make the rate infinite: the rate is then kept as it is.
      mRate(timeFactor() != 0.0f ? data->spinRate / timeFactor() : data->spinRate) {}

template <bool Weighted>
void spkXM_SpinKind<Weighted>::applyModifier(F32 dt, F32 elapsed, Point3F&,
                                             Matrix44F& orientation, Point3F&, Point3F&) {
    const F32 w = Weighted ? computeWeight(elapsed) : 1.0f;
    mAngle += w * mRate * dt * Math::DegreesToRadians;
    Matrix44F spin;
    AngleAxis4F(mAxis, mAngle).toMatrix(spin);
    orientation.postMultiply(spin);
}
template class spkXM_SpinKind<false>;
template class spkXM_SpinKind<true>;

void spkXM_AimData::registerFields() {
    Parent::registerFields();
    declareScalarField("aimZOnly", TypeBool, Offset(aimZOnly, spkXM_AimData));
}

void spkXM_AimData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBoolByte(aimZOnly);
}

void spkXM_AimData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readBoolByte(&aimZOnly);
}

spkXM_Base* spkXM_AimData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (aimZOnly) {
        if (hasFixedWeight()) {
            return new spkXM_Aim_fixed_z(wrapper, this);
        }
        return new spkXM_Aim_weighted_z(wrapper, this);
    }
    if (hasFixedWeight()) {
        return new spkXM_Aim_fixed(wrapper, this);
    }
    return new spkXM_Aim_weighted(wrapper, this);
}

void spkXM_RandomRotData::registerFields() {
    Parent::registerFields();
    typedef spkXM_RandomRotData P;
    declareScalarField("axis", TypePoint3F, Offset(axis, P));
    declareScalarField("thetaMin", TypeF32, Offset(thetaMin, P));
    declareScalarField("thetaMax", TypeF32, Offset(thetaMax, P));
    declareScalarField("phiMin", TypeF32, Offset(phiMin, P));
    declareScalarField("phiMax", TypeF32, Offset(phiMax, P));
}

bool spkXM_RandomRotData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    axis.normalizeIfLong();
    return true;
}

void spkXM_RandomRotData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(axis);
    stream->write(thetaMin);
    stream->write(thetaMax);
    stream->write(phiMin);
    stream->write(phiMax);
}

void spkXM_RandomRotData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&axis);
    stream->read(&thetaMin);
    stream->read(&thetaMax);
    stream->read(&phiMin);
    stream->read(&phiMax);
}

spkXM_Base* spkXM_RandomRotData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_RandomRot(wrapper, this);
}

void spkXM_SpinData::registerFields() {
    Parent::registerFields();
    declareScalarField("spinAxis", TypePoint3F, Offset(spinAxis, spkXM_SpinData));
    declareScalarField("spinAngle", TypeF32, Offset(spinAngle, spkXM_SpinData));
    declareScalarField("spinRate", TypeF32, Offset(spinRate, spkXM_SpinData));
}

bool spkXM_SpinData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    spinAxis.normalizeIfLong();
    return true;
}

void spkXM_SpinData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(spinAxis);
    stream->write(spinAngle);
    stream->write(spinRate);
}

void spkXM_SpinData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&spinAxis);
    stream->read(&spinAngle);
    stream->read(&spinRate);
}

spkXM_Base* spkXM_SpinData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_Spin_fixed(wrapper, this);
    }
    return new spkXM_Spin_weighted(wrapper, this);
}
