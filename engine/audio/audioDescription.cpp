// The description datablock: its fields, the clamps applied when it is added, and its
// network transfer.
#include "audio/audioDescription.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mScalar.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(AudioDescription);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioDescription);

namespace {

constexpr S32 MaxConeAngle = 360;
constexpr S32 MaxChannel = 31;
constexpr F32 MinDistanceGap = 0.01f;
// Transfer widths in bits.
constexpr U32 VolumeBits = 6;
// Nine bits hold 0 to 511, so the clamped maximum of 360 fits.
constexpr U32 ConeAngleBits = 9;
constexpr U32 ConeVectorBits = 8;
constexpr U32 TypeBits = 3;

// The order matters: each pair has its first value settled before the second is compared with it,
// so the second is fitted to a value that is already valid.
void clampPositionedSettings(SoundSettings& settings) {
    if (settings.referenceDistance < 0.0f) {
        settings.referenceDistance = 0.0f;
    }
    // The reference distance wins and the maximum moves: 20 and 5 become 20 and 20.01. A reference
    // of -1 with a maximum of -5 is first raised to 0, then gives a maximum of 0.01.
    if (settings.referenceDistance >= settings.maxDistance) {
        settings.maxDistance = settings.referenceDistance + MinDistanceGap;
    }
    if (settings.coneInsideAngle > MaxConeAngle) {
        settings.coneInsideAngle = MaxConeAngle;
    } else if (settings.coneInsideAngle < 1) {
        settings.coneInsideAngle = 0;
    }
    if (settings.coneOutsideAngle > MaxConeAngle) {
        settings.coneOutsideAngle = MaxConeAngle;
    }
    // The outside cone never ends up narrower than the inside one: 400 and 90 become 360 and 360.
    // A negative outside angle needs no test of its own, because the inside angle is at least 0 by
    // now and replaces it.
    if (settings.coneOutsideAngle < settings.coneInsideAngle) {
        settings.coneOutsideAngle = settings.coneInsideAngle;
    }
    settings.coneOutsideVolume = Math::clampUnit(settings.coneOutsideVolume);
    // Only the direction of the cone vector is kept; its length carries no setting.
    settings.coneVector.normalize();
    settings.environmentLevel = Math::clampUnit(settings.environmentLevel);
}

typedef DataBlockField::Wire W;
typedef AudioDescription DescriptionBlock;

// The steps of the flags that let the loop settings and the positioned settings travel.
constexpr U8 LoopingStep = 2;
// A flag's step is lower than those of the fields behind it: 2 comes before 3 to 5, and 7 before 8
// to 14. The steps run from 1 to 15 without a gap, though not in table order. Renumbering a flag
// means changing its constant, which the dependent fields also use; a new field needs a step of
// its own.
constexpr U8 PositionedStep = 7;

// The loop settings travel only for a looping sound, the distances and cone only for a
// positioned one; only channels 0..7 travel: the type goes in 3 bits.
const DataBlockField AudioDescriptionFields[] = {
    dataBlockFieldSent("volume", TypeF32, Offset(mSettings.volume, DescriptionBlock), W::UnitFloat,
                       1)
        .inBits(VolumeBits),
    dataBlockFieldSent("isLooping", TypeBool, Offset(mSettings.isLooping, DescriptionBlock),
                       W::Bool, LoopingStep),
    dataBlockFieldSent("isStreaming", TypeBool, Offset(mSettings.isStreaming, DescriptionBlock),
                       W::Bool, 6),
    dataBlockFieldSent("is3D", TypeBool, Offset(mSettings.is3D, DescriptionBlock), W::Bool,
                       PositionedStep),
    dataBlockFieldSent("referenceDistance", TypeF32,
                       Offset(mSettings.referenceDistance, DescriptionBlock), W::F32, 8)
        .behind(PositionedStep),
    dataBlockFieldSent("maxDistance", TypeF32, Offset(mSettings.maxDistance, DescriptionBlock),
                       W::F32, 9)
        .behind(PositionedStep),
    dataBlockFieldSent("coneInsideAngle", TypeS32,
                       Offset(mSettings.coneInsideAngle, DescriptionBlock), W::Bits, 10)
        .inBits(ConeAngleBits)
        .behind(PositionedStep),
    dataBlockFieldSent("coneOutsideAngle", TypeS32,
                       Offset(mSettings.coneOutsideAngle, DescriptionBlock), W::Bits, 11)
        .inBits(ConeAngleBits)
        .behind(PositionedStep),
    dataBlockFieldSent("coneOutsideVolume", TypeF32,
                       Offset(mSettings.coneOutsideVolume, DescriptionBlock), W::UnitFloat, 12)
        .inBits(VolumeBits)
        .behind(PositionedStep),
    dataBlockFieldSent("coneVector", TypePoint3F, Offset(mSettings.coneVector, DescriptionBlock),
                       W::Direction, 13)
        .inBits(ConeVectorBits)
        .behind(PositionedStep),
    dataBlockFieldSent("environmentLevel", TypeF32,
                       Offset(mSettings.environmentLevel, DescriptionBlock), W::F32, 14)
        .behind(PositionedStep),
    dataBlockFieldSent("loopCount", TypeS32, Offset(mSettings.loopCount, DescriptionBlock), W::S32,
                       3)
        .behind(LoopingStep),
    dataBlockFieldSent("minLoopGap", TypeS32, Offset(mSettings.minLoopGap, DescriptionBlock),
                       W::S32, 4)
        .behind(LoopingStep),
    dataBlockFieldSent("maxLoopGap", TypeS32, Offset(mSettings.maxLoopGap, DescriptionBlock),
                       W::S32, 5)
        .behind(LoopingStep),
    dataBlockFieldSent("type", TypeS32, Offset(mSettings.type, DescriptionBlock), W::Bits, 15)
        .inBits(TypeBits),
};

// Declaration, packing and unpacking all take this one list, so a field added to the table reaches
// all three. Sender and receiver must be built with the same table, since it defines the transfer
// format.
const DataBlockFieldList AudioDescriptionFieldList = dataBlockFieldList(AudioDescriptionFields);

} // namespace

void AudioDescription::registerFields() {
    Parent::registerFields();
    declareFieldList(AudioDescriptionFieldList);
}

// Volume within [0, 1]; a negative loop count is -1; the loop gaps ordered, a minimum below
// 1 ms being none; positioned sounds get usable distances, cones and levels; channels past
// the last are channel 0.
bool AudioDescription::onAdd() {
    // When the parent refuses, the settings are left exactly as they were given.
    if (!Parent::onAdd()) {
        return false;
    }
    mSettings.volume = Math::clampUnit(mSettings.volume);
    // Every negative count becomes the same value, so -7 is stored as -1, while 0 and above stay
    // unchanged.
    if (mSettings.loopCount < 0) {
        mSettings.loopCount = -1;
    }
    // The maximum gives way, not the minimum: gaps of 500 and 200 ms become 500 and 500.
    if (mSettings.maxLoopGap < mSettings.minLoopGap) {
        mSettings.maxLoopGap = mSettings.minLoopGap;
    }
    if (mSettings.minLoopGap < 1) {
        mSettings.minLoopGap = 0;
    }
    // A sound without a position keeps its distances and cone as given, unclamped; those fields
    // are not sent for it either.
    if (mSettings.is3D) {
        clampPositionedSettings(mSettings);
    }
    // A channel that is too high falls back to 0 and not to the nearest valid one: 31 stays, 32
    // becomes 0.
    if (mSettings.type > MaxChannel) {
        mSettings.type = 0;
    }
    return true;
}

// Relies on the clamps of onAdd: a positioned sound's cone angles then lie within 0 to 360 and fit
// their nine bits.
void AudioDescription::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(AudioDescriptionFieldList, this, stream);
}

// Must mirror packToStream, parent part first, because bits are read in the order they were
// written. Values sent in few bits come back rounded: the six bits of the volume can tell at most
// 64 levels apart.
void AudioDescription::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(AudioDescriptionFieldList, this, stream);
}
