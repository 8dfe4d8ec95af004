// The sample environment datablock: its fields and its transfer, every value in its range.
#include "audio/audioSampleEnvironment.h"

#include "audio/audioPacking.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(AudioSampleEnvironment);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioSampleEnvironment);

namespace {

constexpr U32 AudioSampleEnvironmentFlagBits = 3;
constexpr U32 AudioSampleEnvironmentRangedValueCount = 12;

// Every value but the flags, in their wire order.
const RangedValue* audioSampleEnvironmentRangedValues() {
    static const RangedValue values[AudioSampleEnvironmentRangedValueCount] = {
        {RangedValue::Integer, Offset(mDirect, AudioSampleEnvironment), -10000, 1000, 0},
        {RangedValue::Integer, Offset(mDirectHF, AudioSampleEnvironment), -10000, 0, 0},
        {RangedValue::Integer, Offset(mRoom, AudioSampleEnvironment), -10000, 1000, 0},
        {RangedValue::Integer, Offset(mUnnamed, AudioSampleEnvironment), -10000, 0, 0},
        {RangedValue::Float, Offset(mObstruction, AudioSampleEnvironment), 0.0f, 1.0f, 9},
        {RangedValue::Float, Offset(mObstructionLFRatio, AudioSampleEnvironment), 0.0f, 1.0f, 8},
        {RangedValue::Float, Offset(mOcclusion, AudioSampleEnvironment), 0.0f, 1.0f, 9},
        {RangedValue::Float, Offset(mOcclusionLFRatio, AudioSampleEnvironment), 0.0f, 1.0f, 8},
        {RangedValue::Float, Offset(mOcclusionRoomRatio, AudioSampleEnvironment), 0.0f, 10.0f, 9},
        {RangedValue::Float, Offset(mRoomRolloff, AudioSampleEnvironment), 0.0f, 10.0f, 9},
        {RangedValue::Float, Offset(mAirAbsorption, AudioSampleEnvironment), 0.0f, 10.0f, 9},
        {RangedValue::Integer, Offset(mOutsideVolumeHF, AudioSampleEnvironment), -10000, 0, 0},
    };
    return values;
}

} // namespace

void AudioSampleEnvironment::registerFields() {
    Parent::registerFields();
    declareScalarField("direct", TypeS32, Offset(mDirect, AudioSampleEnvironment));
    declareScalarField("directHF", TypeS32, Offset(mDirectHF, AudioSampleEnvironment));
    declareScalarField("room", TypeS32, Offset(mRoom, AudioSampleEnvironment));
    declareScalarField("obstruction", TypeF32, Offset(mObstruction, AudioSampleEnvironment));
    declareScalarField("obstructionLFRatio", TypeF32,
                       Offset(mObstructionLFRatio, AudioSampleEnvironment));
    declareScalarField("occlusion", TypeF32, Offset(mOcclusion, AudioSampleEnvironment));
    declareScalarField("occlusionLFRatio", TypeF32,
                       Offset(mOcclusionLFRatio, AudioSampleEnvironment));
    declareScalarField("occlusionRoomRatio", TypeF32,
                       Offset(mOcclusionRoomRatio, AudioSampleEnvironment));
    declareScalarField("roomRolloff", TypeF32, Offset(mRoomRolloff, AudioSampleEnvironment));
    declareScalarField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioSampleEnvironment));
    declareScalarField("outsideVolumeHF", TypeS32,
                       Offset(mOutsideVolumeHF, AudioSampleEnvironment));
    declareScalarField("flags", TypeS32, Offset(mFlags, AudioSampleEnvironment));
}

void AudioSampleEnvironment::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packRangedValues(stream, this, audioSampleEnvironmentRangedValues(),
                     AudioSampleEnvironmentRangedValueCount);
    stream->writeUnsigned(static_cast<U32>(mFlags), AudioSampleEnvironmentFlagBits);
}

void AudioSampleEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackRangedValues(stream, this, audioSampleEnvironmentRangedValues(),
                       AudioSampleEnvironmentRangedValueCount);
    mFlags = static_cast<S32>(stream->readUnsigned(AudioSampleEnvironmentFlagBits));
}
