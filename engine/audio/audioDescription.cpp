// The description datablock: its fields, the clamps applied when it is added, and its
// network transfer.
#include "audio/audioDescription.h"

#include "console/consoleTypes.h"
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
constexpr U32 ConeAngleBits = 9;
constexpr U32 ConeVectorBits = 8;
constexpr U32 TypeBits = 3;

void clampPositionedSettings(SoundSettings& settings) {
    if (settings.referenceDistance < 0.0f) {
        settings.referenceDistance = 0.0f;
    }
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
    if (settings.coneOutsideAngle < settings.coneInsideAngle) {
        settings.coneOutsideAngle = settings.coneInsideAngle;
    }
    settings.coneOutsideVolume = Math::clampUnit(settings.coneOutsideVolume);
    settings.coneVector.normalize();
    settings.environmentLevel = Math::clampUnit(settings.environmentLevel);
}

} // namespace

void AudioDescription::registerFields() {
    Parent::registerFields();
    declareScalarField("volume", TypeF32, Offset(mSettings.volume, AudioDescription));
    declareScalarField("isLooping", TypeBool, Offset(mSettings.isLooping, AudioDescription));
    declareScalarField("isStreaming", TypeBool, Offset(mSettings.isStreaming, AudioDescription));
    declareScalarField("is3D", TypeBool, Offset(mSettings.is3D, AudioDescription));
    declareScalarField("referenceDistance", TypeF32,
                       Offset(mSettings.referenceDistance, AudioDescription));
    declareScalarField("maxDistance", TypeF32, Offset(mSettings.maxDistance, AudioDescription));
    declareScalarField("coneInsideAngle", TypeS32,
                       Offset(mSettings.coneInsideAngle, AudioDescription));
    declareScalarField("coneOutsideAngle", TypeS32,
                       Offset(mSettings.coneOutsideAngle, AudioDescription));
    declareScalarField("coneOutsideVolume", TypeF32,
                       Offset(mSettings.coneOutsideVolume, AudioDescription));
    declareScalarField("coneVector", TypePoint3F, Offset(mSettings.coneVector, AudioDescription));
    declareScalarField("environmentLevel", TypeF32,
                       Offset(mSettings.environmentLevel, AudioDescription));
    declareScalarField("loopCount", TypeS32, Offset(mSettings.loopCount, AudioDescription));
    declareScalarField("minLoopGap", TypeS32, Offset(mSettings.minLoopGap, AudioDescription));
    declareScalarField("maxLoopGap", TypeS32, Offset(mSettings.maxLoopGap, AudioDescription));
    declareScalarField("type", TypeS32, Offset(mSettings.type, AudioDescription));
}

// Volume within [0, 1]; a negative loop count is -1; the loop gaps ordered, a minimum below
// 1 ms being none; positioned sounds get usable distances, cones and levels; channels past
// the last are channel 0.
bool AudioDescription::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mSettings.volume = Math::clampUnit(mSettings.volume);
    if (mSettings.loopCount < 0) {
        mSettings.loopCount = -1;
    }
    if (mSettings.maxLoopGap < mSettings.minLoopGap) {
        mSettings.maxLoopGap = mSettings.minLoopGap;
    }
    if (mSettings.minLoopGap < 1) {
        mSettings.minLoopGap = 0;
    }
    if (mSettings.is3D) {
        clampPositionedSettings(mSettings);
    }
    if (mSettings.type > MaxChannel) {
        mSettings.type = 0;
    }
    return true;
}

// Only channels 0..7 travel: the type goes in 3 bits.
void AudioDescription::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeUnitFloat(mSettings.volume, VolumeBits);
    if (stream->writeBool(mSettings.isLooping)) {
        stream->write(mSettings.loopCount);
        stream->write(mSettings.minLoopGap);
        stream->write(mSettings.maxLoopGap);
    }
    stream->writeBool(mSettings.isStreaming);
    if (stream->writeBool(mSettings.is3D)) {
        stream->write(mSettings.referenceDistance);
        stream->write(mSettings.maxDistance);
        stream->writeUnsigned(static_cast<U32>(mSettings.coneInsideAngle), ConeAngleBits);
        stream->writeUnsigned(static_cast<U32>(mSettings.coneOutsideAngle), ConeAngleBits);
        stream->writeUnitFloat(mSettings.coneOutsideVolume, VolumeBits);
        stream->writeDirection(mSettings.coneVector, ConeVectorBits);
        stream->write(mSettings.environmentLevel);
    }
    stream->writeUnsigned(static_cast<U32>(mSettings.type), TypeBits);
}

void AudioDescription::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mSettings.volume = stream->readUnitFloat(VolumeBits);
    mSettings.isLooping = stream->readBool();
    if (mSettings.isLooping) {
        stream->read(&mSettings.loopCount);
        stream->read(&mSettings.minLoopGap);
        stream->read(&mSettings.maxLoopGap);
    }
    mSettings.isStreaming = stream->readBool();
    mSettings.is3D = stream->readBool();
    if (mSettings.is3D) {
        stream->read(&mSettings.referenceDistance);
        stream->read(&mSettings.maxDistance);
        mSettings.coneInsideAngle = static_cast<S32>(stream->readUnsigned(ConeAngleBits));
        mSettings.coneOutsideAngle = static_cast<S32>(stream->readUnsigned(ConeAngleBits));
        mSettings.coneOutsideVolume = stream->readUnitFloat(VolumeBits);
        stream->readDirection(mSettings.coneVector, ConeVectorBits);
        stream->read(&mSettings.environmentLevel);
    }
    mSettings.type = static_cast<S32>(stream->readUnsigned(TypeBits));
}
