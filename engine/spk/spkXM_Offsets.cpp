// The offset, scale and shockwave modifiers and their datablocks.
#include "spk/spkXM_Offsets.h"

#include "spk/spkConstraint.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>

// Shifts, grows or drives an effect by amounts set in its datablock. For the offset kinds,
// createModifier asks hasFixedWeight once and builds either a class that applies the full amount
// or one that multiplies it by computeWeight on each update. The scale modifier uses the envelope
// in all cases, and the shockwave has none, deriving its distance from the elapsed time. The
// changes are made through the caller's references; the offsets and the scale add to what is
// there, while the shockwave replaces the position.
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
    // Turns the offset from the effect's own axes into world axes, using the orientation as it
    // stands at this point of the update. It works on a local copy, so mOffset stays unrotated for
    // the next update.
    orientation.rotateVector(offset);
    position.addInPlace(offset);
}
// The template's body is in this file alone, so both kinds are instantiated here for other users
// of the header to link against.
template class spkXM_LocalOffsetKind<false>;
template class spkXM_LocalOffsetKind<true>;

template <bool Weighted, bool MovesAim>
void spkXM_WorldOffsetKind<Weighted, MovesAim>::applyModifier(F32, F32 elapsed, Point3F& position,
                                                              Matrix44F&, Point3F& aimPosition,
                                                              Point3F&) {
    // The choice below yields a reference to one of the caller's two points, so the sum lands
    // there and not in a temporary.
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
    // Adds a share of biasedOffset that grows with the object's height scale. With heightOffset 1,
    // biasedOffset 2 and the default range of 0.7 to 1.2, a scale of 0.95 is halfway and gives 1 +
    // 2 * 0.25 / 0.5 = 2. With no constrained object only heightOffset counts.
    F32 height = mBlock->heightOffset;
    const F32 range = mBlock->scaleMax - mBlock->scaleMin;
    // Without a range the bias has no share to give.
    if (SceneObject* object = sceneObjectOf(positionConstraint()); object && range != 0.0f) {
        // The clamp keeps the share between 0 and 1: a scale of 1.5 counts as 1.2 and earns the
        // whole bias. Should scaleMin exceed scaleMax, the outer max yields scaleMin and the share
        // is 0.
        const F32 s = std::max(std::min(object->getScale().z, mBlock->scaleMax), mBlock->scaleMin);
        height += mBlock->biasedOffset * (s - mBlock->scaleMin) / range;
    }
    const F32 w = Weighted ? computeWeight(elapsed) : 1.0f;
    // The weight covers the base height and the bias together, so both fade as one.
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
    // The starting point is taken once, from the first update's position; positions passed in
    // later are ignored.
    if (!mStarted) {
        mStart = position;
        mStarted = true;
    }
    // The direction is worked out again on each update, so the path swings round the starting
    // point when the aim position moves.
    Point3F direction = aimPosition - mStart;
    // Dropping the height difference keeps the travel level, at the height of the starting point.
    if (mAimZOnly) {
        direction.z = 0.0f;
    }
    direction.normalize();
    // The distance comes from the total elapsed time, so the update rate does not affect it, and
    // nothing stops the effect at the aim position. From the origin towards (10, 0, 0) at rate 4,
    // it is at x 8 after 2 and at x 12 after 3.
    position = mStart + direction * (mRate * elapsed);
}

namespace {

// The later field tables use this alias too, since the unnamed namespaces of one file are the same
// namespace.
typedef DataBlockField::Wire W;

const DataBlockField SpkXM_LocalOffsetDataFields[] = {
    dataBlockField("localOffset", TypePoint3F, Offset(localOffset, spkXM_LocalOffsetData))
        .sent(W::Point, 1),
};

const DataBlockFieldList SpkXM_LocalOffsetDataFieldList =
    dataBlockFieldList(SpkXM_LocalOffsetDataFields);

} // namespace

void spkXM_LocalOffsetData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_LocalOffsetDataFieldList);
}

// The parent writes the envelope before the offset, and unpackFromStream has to read in that same
// order.
void spkXM_LocalOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_LocalOffsetDataFieldList, this, stream);
}

void spkXM_LocalOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_LocalOffsetDataFieldList, this, stream);
}

// The kind is settled here for the modifier's whole life; changing the datablock's envelope
// afterwards does not turn a fixed modifier into a weighted one.
spkXM_Base* spkXM_LocalOffsetData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_LocalOffset_fixed(wrapper, this);
    }
    return new spkXM_LocalOffset_weighted(wrapper, this);
}

namespace {

const DataBlockField SpkXM_WorldOffsetDataFields[] = {
    dataBlockField("worldOffset", TypePoint3F, Offset(worldOffset, spkXM_WorldOffsetData))
        .sent(W::Point, 1),
    dataBlockField("offsetPos2", TypeBool, Offset(offsetPos2, spkXM_WorldOffsetData))
        .sent(W::BoolByte, 2),
};

const DataBlockFieldList SpkXM_WorldOffsetDataFieldList =
    dataBlockFieldList(SpkXM_WorldOffsetDataFields);

} // namespace

void spkXM_WorldOffsetData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_WorldOffsetDataFieldList);
}

void spkXM_WorldOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_WorldOffsetDataFieldList, this, stream);
}

void spkXM_WorldOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_WorldOffsetDataFieldList, this, stream);
}

// Two independent choices make four classes: offsetPos2 selects the point that moves, and the
// envelope selects fixed or weighted.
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

namespace {

// The numbers run in the order in which the header lists these fields in the stream; a new field
// needs a place in both.
const DataBlockField SpkXM_ScaleBiasedHeightOffsetDataFields[] = {
    dataBlockField("heightOffset", TypeF32, Offset(heightOffset, spkXM_ScaleBiasedHeightOffsetData))
        .sent(W::F32, 1),
    dataBlockField("biasedOffset", TypeF32, Offset(biasedOffset, spkXM_ScaleBiasedHeightOffsetData))
        .sent(W::F32, 2),
    dataBlockField("scaleMin", TypeF32, Offset(scaleMin, spkXM_ScaleBiasedHeightOffsetData))
        .sent(W::F32, 3),
    dataBlockField("scaleMax", TypeF32, Offset(scaleMax, spkXM_ScaleBiasedHeightOffsetData))
        .sent(W::F32, 4),
};

const DataBlockFieldList SpkXM_ScaleBiasedHeightOffsetDataFieldList =
    dataBlockFieldList(SpkXM_ScaleBiasedHeightOffsetDataFields);

} // namespace

void spkXM_ScaleBiasedHeightOffsetData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_ScaleBiasedHeightOffsetDataFieldList);
}

void spkXM_ScaleBiasedHeightOffsetData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_ScaleBiasedHeightOffsetDataFieldList, this, stream);
}

void spkXM_ScaleBiasedHeightOffsetData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_ScaleBiasedHeightOffsetDataFieldList, this, stream);
}

// Both kinds keep a pointer to this datablock and read the heights and the scale range on each
// update, so it must outlive them.
spkXM_Base* spkXM_ScaleBiasedHeightOffsetData::createModifier(spkEffectWrapper* wrapper, bool) {
    if (hasFixedWeight()) {
        return new spkXM_ScaleBiasedHeightOffset_fixed(wrapper, this);
    }
    return new spkXM_ScaleBiasedHeightOffset_weighted(wrapper, this);
}

namespace {

const DataBlockField SpkXM_ScaleDataFields[] = {
    dataBlockField("scale", TypePoint3F, Offset(scale, spkXM_ScaleData)).sent(W::Point, 1),
};

const DataBlockFieldList SpkXM_ScaleDataFieldList = dataBlockFieldList(SpkXM_ScaleDataFields);

} // namespace

void spkXM_ScaleData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_ScaleDataFieldList);
}

void spkXM_ScaleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_ScaleDataFieldList, this, stream);
}

void spkXM_ScaleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_ScaleDataFieldList, this, stream);
}

// There is no fixed kind here, so the default envelope goes through computeWeight like the others.
spkXM_Base* spkXM_ScaleData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_Scale_weighted(wrapper, this);
}

namespace {

const DataBlockField SpkXM_ShockwaveDataFields[] = {
    dataBlockField("rate", TypeF32, Offset(rate, spkXM_ShockwaveData)).sent(W::F32, 1),
    dataBlockField("aimZOnly", TypeBool, Offset(aimZOnly, spkXM_ShockwaveData))
        .sent(W::BoolByte, 2),
};

const DataBlockFieldList SpkXM_ShockwaveDataFieldList =
    dataBlockFieldList(SpkXM_ShockwaveDataFields);

} // namespace

void spkXM_ShockwaveData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_ShockwaveDataFieldList);
}

void spkXM_ShockwaveData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_ShockwaveDataFieldList, this, stream);
}

void spkXM_ShockwaveData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_ShockwaveDataFieldList, this, stream);
}

// The rate and the flag are copied into the modifier, so it keeps the values it was made with.
spkXM_Base* spkXM_ShockwaveData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_Shockwave(wrapper, this);
}
