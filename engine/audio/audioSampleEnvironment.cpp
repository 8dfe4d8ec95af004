// The sample environment datablock: its fields and its transfer, every value in its range.
#include "audio/audioSampleEnvironment.h"

#include "audio/audioPacking.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(AudioSampleEnvironment);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioSampleEnvironment);

namespace {
constexpr U32 FlagBits = 3;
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
    writeClampedIntInRange(stream, mDirect, -10000, 1000);
    writeClampedIntInRange(stream, mDirectHF, -10000, 0);
    writeClampedIntInRange(stream, mRoom, -10000, 1000);
    writeClampedIntInRange(stream, mUnnamed, -10000, 0);
    stream->writeFloatInRange(mObstruction, 9, 0.0f, 1.0f);
    stream->writeFloatInRange(mObstructionLFRatio, 8, 0.0f, 1.0f);
    stream->writeFloatInRange(mOcclusion, 9, 0.0f, 1.0f);
    stream->writeFloatInRange(mOcclusionLFRatio, 8, 0.0f, 1.0f);
    stream->writeFloatInRange(mOcclusionRoomRatio, 9, 0.0f, 10.0f);
    stream->writeFloatInRange(mRoomRolloff, 9, 0.0f, 10.0f);
    stream->writeFloatInRange(mAirAbsorption, 9, 0.0f, 10.0f);
    writeClampedIntInRange(stream, mOutsideVolumeHF, -10000, 0);
    stream->writeUnsigned(static_cast<U32>(mFlags), FlagBits);
}

void AudioSampleEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mDirect = stream->readIntInRange(-10000, 1000);
    mDirectHF = stream->readIntInRange(-10000, 0);
    mRoom = stream->readIntInRange(-10000, 1000);
    mUnnamed = stream->readIntInRange(-10000, 0);
    mObstruction = stream->readFloatInRange(9, 0.0f, 1.0f);
    mObstructionLFRatio = stream->readFloatInRange(8, 0.0f, 1.0f);
    mOcclusion = stream->readFloatInRange(9, 0.0f, 1.0f);
    mOcclusionLFRatio = stream->readFloatInRange(8, 0.0f, 1.0f);
    mOcclusionRoomRatio = stream->readFloatInRange(9, 0.0f, 10.0f);
    mRoomRolloff = stream->readFloatInRange(9, 0.0f, 10.0f);
    mAirAbsorption = stream->readFloatInRange(9, 0.0f, 10.0f);
    mOutsideVolumeHF = stream->readIntInRange(-10000, 0);
    mFlags = static_cast<S32>(stream->readUnsigned(FlagBits));
}
