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

constexpr U32 RangedValueCount = 14;

// The values sent when no preset is used, in their wire order.
const RangedValue* rangedValues() {
    static const RangedValue values[RangedValueCount] = {
        {RangedValue::Integer, Offset(mRoomHF, AudioEnvironment), -10000, 0, 0},
        {RangedValue::Integer, Offset(mReflections, AudioEnvironment), -10000, 10000, 0},
        {RangedValue::Integer, Offset(mReverb, AudioEnvironment), -10000, 2000, 0},
        {RangedValue::Float, Offset(mRoomRolloffFactor, AudioEnvironment), 0.1f, 10.0f, 8},
        {RangedValue::Float, Offset(mDecayTime, AudioEnvironment), 0.1f, 20.0f, 8},
        {RangedValue::Float, Offset(mDecayHFRatio, AudioEnvironment), 0.1f, 20.0f, 8},
        {RangedValue::Float, Offset(mReflectionsDelay, AudioEnvironment), 0.0f, 0.3f, 9},
        {RangedValue::Float, Offset(mReverbDelay, AudioEnvironment), 0.0f, 0.1f, 7},
        {RangedValue::Integer, Offset(mRoomVolume, AudioEnvironment), -10000, 0, 0},
        {RangedValue::Float, Offset(mEffectVolume, AudioEnvironment), 0.0f, 1.0f, 8},
        {RangedValue::Float, Offset(mDamping, AudioEnvironment), 0.0f, 2.0f, 9},
        {RangedValue::Float, Offset(mEnvironmentSize, AudioEnvironment), 1.0f, 100.0f, 10},
        {RangedValue::Float, Offset(mEnvironmentDiffusion, AudioEnvironment), 0.0f, 1.0f, 8},
        {RangedValue::Float, Offset(mAirAbsorption, AudioEnvironment), -100.0f, 0.0f, 10},
    };
    return values;
}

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
    packRangedValues(stream, this, rangedValues(), RangedValueCount);
    stream->writeUnsigned(static_cast<U32>(mFlags), FlagBits);
}

void AudioEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mUseRoom = stream->readBool();
    if (mUseRoom) {
        mRoom = static_cast<S32>(stream->readUnsigned(RoomBits));
        return;
    }
    unpackRangedValues(stream, this, rangedValues(), RangedValueCount);
    mFlags = static_cast<S32>(stream->readUnsigned(FlagBits));
}
