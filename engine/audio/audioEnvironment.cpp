// The reverb environment datablock: its fields and its transfer (the preset alone, or every
// value in its range).
#include "audio/audioEnvironment.h"

#include "audio/audioPacking.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(AudioEnvironment);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioEnvironment);

namespace {

constexpr U32 RoomBits = 5;
constexpr U32 FlagBits = 6;

const EnumTable::Value kRoomValues[] = {
    {AudioEnvironment::Generic, "GENERIC"},
    {AudioEnvironment::PaddedCell, "PADDEDCELL"},
    {AudioEnvironment::RoomPreset, "ROOM"},
    {AudioEnvironment::Bathroom, "BATHROOM"},
    {AudioEnvironment::LivingRoom, "LIVINGROOM"},
    {AudioEnvironment::StoneRoom, "STONEROOM"},
    {AudioEnvironment::Auditorium, "AUDITORIUM"},
    {AudioEnvironment::ConcertHall, "CONCERTHALL"},
    {AudioEnvironment::Cave, "CAVE"},
    {AudioEnvironment::Arena, "ARENA"},
    {AudioEnvironment::Hangar, "HANGAR"},
    {AudioEnvironment::CarpetedHallway, "CARPETEDHALLWAY"},
    {AudioEnvironment::Hallway, "HALLWAY"},
    {AudioEnvironment::StoneCorridor, "STONECORRIDOR"},
    {AudioEnvironment::Alley, "ALLEY"},
    {AudioEnvironment::Forest, "FOREST"},
    {AudioEnvironment::City, "CITY"},
    {AudioEnvironment::Mountains, "MOUNTAINS"},
    {AudioEnvironment::Quarry, "QUARRY"},
    {AudioEnvironment::Plain, "PLAIN"},
    {AudioEnvironment::ParkingLot, "PARKINGLOT"},
    {AudioEnvironment::SewerPipe, "SEWERPIPE"},
    {AudioEnvironment::Underwater, "UNDERWATER"},
    {AudioEnvironment::Drugged, "DRUGGED"},
    {AudioEnvironment::Dizzy, "DIZZY"},
    {AudioEnvironment::Psychotic, "PSYCHOTIC"},
};
static_assert(sizeof(kRoomValues) / sizeof(kRoomValues[0]) == AudioEnvironment::Psychotic + 1,
              "one label per room preset");
const EnumTable kRoomTable = {sizeof(kRoomValues) / sizeof(kRoomValues[0]), kRoomValues};

} // namespace

void AudioEnvironment::registerFields() {
    Parent::registerFields();
    declareScalarField("useRoom", TypeBool, Offset(mUseRoom, AudioEnvironment));
    declareField("room", TypeEnum, Offset(mRoom, AudioEnvironment), 1, &kRoomTable);
    declareScalarField("roomHF", TypeS32, Offset(mRoomHF, AudioEnvironment));
    declareScalarField("reflections", TypeS32, Offset(mReflections, AudioEnvironment));
    declareScalarField("reverb", TypeS32, Offset(mReverb, AudioEnvironment));
    declareScalarField("roomRolloffFactor", TypeF32, Offset(mRoomRolloffFactor, AudioEnvironment));
    declareScalarField("decayTime", TypeF32, Offset(mDecayTime, AudioEnvironment));
    declareScalarField("decayHFRatio", TypeF32, Offset(mDecayHFRatio, AudioEnvironment));
    declareScalarField("reflectionsDelay", TypeF32, Offset(mReflectionsDelay, AudioEnvironment));
    declareScalarField("reverbDelay", TypeF32, Offset(mReverbDelay, AudioEnvironment));
    declareScalarField("roomVolume", TypeS32, Offset(mRoomVolume, AudioEnvironment));
    declareScalarField("effectVolume", TypeF32, Offset(mEffectVolume, AudioEnvironment));
    declareScalarField("damping", TypeF32, Offset(mDamping, AudioEnvironment));
    declareScalarField("environmentSize", TypeF32, Offset(mEnvironmentSize, AudioEnvironment));
    declareScalarField("environmentDiffusion", TypeF32,
                       Offset(mEnvironmentDiffusion, AudioEnvironment));
    declareScalarField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioEnvironment));
    declareScalarField("flags", TypeS32, Offset(mFlags, AudioEnvironment));
}

void AudioEnvironment::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    if (stream->writeBool(mUseRoom)) {
        stream->writeUnsigned(static_cast<U32>(mRoom), RoomBits);
        return;
    }
    writeClampedIntInRange(stream, mRoomHF, -10000, 0);
    writeClampedIntInRange(stream, mReflections, -10000, 10000);
    writeClampedIntInRange(stream, mReverb, -10000, 2000);
    stream->writeFloatInRange(mRoomRolloffFactor, 8, 0.1f, 10.0f);
    stream->writeFloatInRange(mDecayTime, 8, 0.1f, 20.0f);
    stream->writeFloatInRange(mDecayHFRatio, 8, 0.1f, 20.0f);
    stream->writeFloatInRange(mReflectionsDelay, 9, 0.0f, 0.3f);
    stream->writeFloatInRange(mReverbDelay, 7, 0.0f, 0.1f);
    writeClampedIntInRange(stream, mRoomVolume, -10000, 0);
    stream->writeFloatInRange(mEffectVolume, 8, 0.0f, 1.0f);
    stream->writeFloatInRange(mDamping, 9, 0.0f, 2.0f);
    stream->writeFloatInRange(mEnvironmentSize, 10, 1.0f, 100.0f);
    stream->writeFloatInRange(mEnvironmentDiffusion, 8, 0.0f, 1.0f);
    stream->writeFloatInRange(mAirAbsorption, 10, -100.0f, 0.0f);
    stream->writeUnsigned(static_cast<U32>(mFlags), FlagBits);
}

void AudioEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mUseRoom = stream->readBool();
    if (mUseRoom) {
        mRoom = static_cast<S32>(stream->readUnsigned(RoomBits));
        return;
    }
    mRoomHF = stream->readIntInRange(-10000, 0);
    mReflections = stream->readIntInRange(-10000, 10000);
    mReverb = stream->readIntInRange(-10000, 2000);
    mRoomRolloffFactor = stream->readFloatInRange(8, 0.1f, 10.0f);
    mDecayTime = stream->readFloatInRange(8, 0.1f, 20.0f);
    mDecayHFRatio = stream->readFloatInRange(8, 0.1f, 20.0f);
    mReflectionsDelay = stream->readFloatInRange(9, 0.0f, 0.3f);
    mReverbDelay = stream->readFloatInRange(7, 0.0f, 0.1f);
    mRoomVolume = stream->readIntInRange(-10000, 0);
    mEffectVolume = stream->readFloatInRange(8, 0.0f, 1.0f);
    mDamping = stream->readFloatInRange(9, 0.0f, 2.0f);
    mEnvironmentSize = stream->readFloatInRange(10, 1.0f, 100.0f);
    mEnvironmentDiffusion = stream->readFloatInRange(8, 0.0f, 1.0f);
    mAirAbsorption = stream->readFloatInRange(10, -100.0f, 0.0f);
    mFlags = static_cast<S32>(stream->readUnsigned(FlagBits));
}
