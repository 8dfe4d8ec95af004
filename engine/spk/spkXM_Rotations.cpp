// The aim, random-rotation and spin modifiers and their datablocks.
#include "spk/spkXM_Rotations.h"

#include "math/mScalar.h"
#include "spk/spkConstraint.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"

#include <cmath>

// Sets or turns an effect's orientation in three ways. The unweighted aim and the random rotation
// overwrite the orientation they are given, while the weighted aim blends from it and the spin
// multiplies onto it, so the order of modifiers on an effect changes the result. The datablocks
// carry the settings over the stream, and their createModifier methods pick the template kind
// once, so the per-frame code does not test those settings again. The aim keeps its constraint,
// the random rotation its matrix and the spin its angle from frame to frame.
IMPLEMENT_CO_DATABLOCK(spkXM_AimData);
IMPLEMENT_CO_DATABLOCK(spkXM_RandomRotData);
IMPLEMENT_CO_DATABLOCK(spkXM_SpinData);

template <bool Weighted, bool ZOnly>
void spkXM_AimKind<Weighted, ZOnly>::applyModifier(F32, F32 elapsed, Point3F& position,
                                                   Matrix44F& orientation, Point3F&, Point3F&) {
    // The lookup is repeated on each call until a constraint turns up; until then the orientation
    // is left as it came.
    if (!mAim) {
        mAim = aimConstraint();
        if (!mAim) {
            return;
        }
    }
    Point3F target;
    mAim->getPosition(target);
    // With the target at the effect's own height the direction is level, so the effect turns
    // towards it without pitching up or down.
    if (ZOnly) {
        target.z = position.z;
    }
    Point3F direction = target - position;
    direction.normalize();
    Matrix44F aimed;
    mOrientationFromDirection(aimed, direction);
    // The unweighted kinds replace the orientation outright and never ask for a weight.
    if (!Weighted) {
        orientation = aimed;
        return;
    }
    // The blend goes through quaternions because mixing two rotation matrices element by element
    // does not in general give a rotation.
    Quat4F from;
    from.setFromMatrix(orientation);
    Quat4F to;
    to.setFromMatrix(aimed);
    from.sphericalBlendTowards(to, computeWeight(elapsed));
    from.toMatrix(orientation);
}
// The template bodies are in this source file, so other files can link only to the kinds
// instantiated here. A new combination of flags needs its own line.
template class spkXM_AimKind<false, false>;
template class spkXM_AimKind<true, false>;
template class spkXM_AimKind<false, true>;
template class spkXM_AimKind<true, true>;

// The direction is drawn in the constructor and kept as a matrix, so the effect holds one
// orientation for its whole life. A draw in applyModifier would make it jump on each call.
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

// The starting angle is turned into radians here, but the rate stays in degrees until each step is
// added. The rate is divided by the time factor: 90 at factor 2 is kept as 45.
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
    // The weight scales the step and not the total, so a falling weight slows the spin and a
    // weight of 0 holds it at its angle instead of turning it back. A rate of 90, a dt of 0.1 and
    // a weight of 0.5 add 4.5 degrees.
    mAngle += w * mRate * dt * Math::DegreesToRadians;
    Matrix44F spin;
    // The matrix holds the whole angle reached so far, not just this frame's step.
    AngleAxis4F(mAxis, mAngle).toMatrix(spin);
    orientation.postMultiply(spin);
}
template class spkXM_SpinKind<false>;
template class spkXM_SpinKind<true>;

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_AimDataFields[] = {
    dataBlockField("aimZOnly", TypeBool, Offset(aimZOnly, spkXM_AimData)).sent(W::BoolByte, 1),
};

const DataBlockFieldList SpkXM_AimDataFieldList = dataBlockFieldList(SpkXM_AimDataFields);

} // namespace

void spkXM_AimData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_AimDataFieldList);
}

void spkXM_AimData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_AimDataFieldList, this, stream);
}

// Reads in the order packToStream writes, the parent's part first; otherwise each later value
// would be taken from the wrong bits.
void spkXM_AimData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_AimDataFieldList, this, stream);
}

// The two settings give four kinds. They are read only here, so changing aimZOnly later does not
// affect a modifier already made.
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

namespace {

const DataBlockField SpkXM_RandomRotDataFields[] = {
    dataBlockField("axis", TypePoint3F, Offset(axis, spkXM_RandomRotData)).sent(W::Point, 1),
    dataBlockField("thetaMin", TypeF32, Offset(thetaMin, spkXM_RandomRotData)).sent(W::F32, 2),
    dataBlockField("thetaMax", TypeF32, Offset(thetaMax, spkXM_RandomRotData)).sent(W::F32, 3),
    dataBlockField("phiMin", TypeF32, Offset(phiMin, spkXM_RandomRotData)).sent(W::F32, 4),
    dataBlockField("phiMax", TypeF32, Offset(phiMax, spkXM_RandomRotData)).sent(W::F32, 5),
};

const DataBlockFieldList SpkXM_RandomRotDataFieldList =
    dataBlockFieldList(SpkXM_RandomRotDataFields);

} // namespace

void spkXM_RandomRotData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_RandomRotDataFieldList);
}

// The axis is adjusted only once the parent has accepted the object. The modifier's constructor
// then takes it from the datablock for its draw, with no adjustment of its own.
bool spkXM_RandomRotData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    axis.normalizeIfLong();
    return true;
}

void spkXM_RandomRotData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_RandomRotDataFieldList, this, stream);
}

void spkXM_RandomRotData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_RandomRotDataFieldList, this, stream);
}

// There is one kind only, because this datablock derives from the base without a weight.
spkXM_Base* spkXM_RandomRotData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_RandomRot(wrapper, this);
}

namespace {

const DataBlockField SpkXM_SpinDataFields[] = {
    dataBlockField("spinAxis", TypePoint3F, Offset(spinAxis, spkXM_SpinData)).sent(W::Point, 1),
    dataBlockField("spinAngle", TypeF32, Offset(spinAngle, spkXM_SpinData)).sent(W::F32, 2),
    dataBlockField("spinRate", TypeF32, Offset(spinRate, spkXM_SpinData)).sent(W::F32, 3),
};

const DataBlockFieldList SpkXM_SpinDataFieldList = dataBlockFieldList(SpkXM_SpinDataFields);

} // namespace

void spkXM_SpinData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_SpinDataFieldList);
}

// The spin copies this axis when it is constructed, so a later change to the datablock reaches
// only new modifiers.
bool spkXM_SpinData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    spinAxis.normalizeIfLong();
    return true;
}

void spkXM_SpinData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_SpinDataFieldList, this, stream);
}

void spkXM_SpinData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_SpinDataFieldList, this, stream);
}

// The fixed kind takes the weight as 1 and skips computeWeight on each frame.
spkXM_Base* spkXM_SpinData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_Spin_fixed(wrapper, this);
    }
    return new spkXM_Spin_weighted(wrapper, this);
}
