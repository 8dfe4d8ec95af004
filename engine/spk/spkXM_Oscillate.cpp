// The oscillate modifier and its datablock.
#include "spk/spkXM_Oscillate.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"

#include <cmath>

// Adds a sine swing to whichever of an effect's position, aim position, scale and orientation the
// mask selects. The datablock holds the bounds, speed and axis, sends them through one field
// table, and creates the modifier. On each call the modifier scales the bounds by the current
// weight and works from the elapsed time alone, so it keeps no state between frames.
IMPLEMENT_CO_DATABLOCK(spkXM_OscillateData);

void spkXM_Oscillate::applyModifier(F32, F32 elapsed, Point3F& position, Matrix44F& orientation,
                                    Point3F& aimPosition, Point3F& scale) {
    const F32 w = computeWeight(elapsed);
    const F32 s = std::sin(elapsed * mBlock->speed);
    // Maps the sine from -1..1 to 0..1, so that the scale and the angle stay between the bounds: a
    // sine of -1 gives the low one, 0 the middle.
    const F32 u = (s + 1.0f) * 0.5f;
    const Point3F low = mBlock->min * w;
    const Point3F high = mBlock->max * w;
    // The raw sine: the offset swings from low - (high - low) to high.
    const Point3F offset = low + (high - low) * s;
    if (mMask & POS) {
        // A copy is turned, because the aim position below takes the same offset unrotated.
        Point3F moved = offset;
        if (mBlock->localOffset) {
            orientation.rotateVector(moved);
        }
        position.addInPlace(moved);
    }
    if (mMask & POS2) {
        aimPosition.addInPlace(offset);
    }
    // Scale and rotation use only the x of min and max. For rotation they are degrees: 0 and 90 at
    // weight 1 and sine 0 give 45.
    const F32 between = low.x + u * (high.x - low.x);
    if (mMask & SCALE) {
        const Point3F v = mBlock->axis * between;
        if (mBlock->additiveScale) {
            scale.addInPlace(v);
        } else {
            scale.set(scale.x * v.x, scale.y * v.y, scale.z * v.z);
        }
    }
    if (mMask & ORI) {
        Matrix44F turn;
        AngleAxis4F(mBlock->axis, between * F32(M_PI / 180.0)).toMatrix(turn);
        orientation.postMultiply(turn);
    }
}

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_OscillateDataFields[] = {
    dataBlockField("mask", TypeS32, Offset(mask, spkXM_OscillateData)).sent(W::S32, 1),
    dataBlockField("min", TypePoint3F, Offset(min, spkXM_OscillateData)).sent(W::Point, 2),
    dataBlockField("max", TypePoint3F, Offset(max, spkXM_OscillateData)).sent(W::Point, 3),
    dataBlockField("speed", TypeF32, Offset(speed, spkXM_OscillateData)).sent(W::F32, 4),
    dataBlockField("axis", TypePoint3F, Offset(axis, spkXM_OscillateData)).sent(W::Point, 5),
    dataBlockField("additiveScale", TypeBool, Offset(additiveScale, spkXM_OscillateData))
        .sent(W::Bool, 6),
    dataBlockField("localOffset", TypeBool, Offset(localOffset, spkXM_OscillateData))
        .sent(W::Bool, 7),
};

const DataBlockFieldList SpkXM_OscillateDataFieldList =
    dataBlockFieldList(SpkXM_OscillateDataFields);

} // namespace

void spkXM_OscillateData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_OscillateDataFieldList);
}

void spkXM_OscillateData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_OscillateDataFieldList, this, stream);
}

void spkXM_OscillateData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_OscillateDataFieldList, this, stream);
}

spkXM_Base* spkXM_OscillateData::createModifier(spkEffectWrapper* wrapper, bool) {
    // The match is on the whole mask, so a mask with several bits set falls to the default, which
    // applies each of its parts.
    switch (mask) {
    case POS: return new spkXM_Oscillate_position(wrapper, this);
    case ORI: return new spkXM_Oscillate_rot(wrapper, this);
    case POS2: return new spkXM_Oscillate_position2(wrapper, this);
    case SCALE: return new spkXM_Oscillate_scale(wrapper, this);
    default: return new spkXM_Oscillate(wrapper, this);
    }
}
