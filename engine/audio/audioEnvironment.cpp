// The reverb environment datablock: its fields and its transfer (the preset alone, or every
// value in its range).
#include "audio/audioEnvironment.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(AudioEnvironment);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioEnvironment);

namespace {

// Five bits hold 0 to 31, enough for the presets, whose highest value is 25. Presets numbered 32
// or more would need a wider field.
constexpr U32 RoomBits = 5;
// Six bits carry flag values from 0 to 63.
constexpr U32 FlagBits = 6;

// Pairs each preset with its text label. ROOM, for RoomPreset, is the only label that differs from
// its enumerator by more than letter case.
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
// Compares counts only: 26 rows against 25 + 1. It catches a forgotten row but not a swapped
// label, and a preset added after Psychotic has to replace it in this test.
static_assert(sizeof(kRoomValues) / sizeof(kRoomValues[0]) == AudioEnvironment::Psychotic + 1,
              "one label per room preset");
// The count comes from the array itself, so it follows the rows without a number to maintain.
const EnumTable kRoomTable = {sizeof(kRoomValues) / sizeof(kRoomValues[0]), kRoomValues};

typedef DataBlockField::Wire W;

// A value sent when no preset is used.
DataBlockField audioEnvironmentInt(const char* name, U32 offset, U8 step, F32 min, F32 max) {
    // behindClear(1) ties the value to step 1, the useRoom flag, and lets it travel only while
    // that flag is false. No bit width is given, unlike in the float helper; the range is all the
    // field states. The bounds are F32, which holds whole numbers of this size, such as -10000,
    // exactly.
    return dataBlockField(name, TypeS32, offset)
        .sent(W::IntInRange, step)
        .behindClear(1)
        .inRange(min, max);
}

// Adds a bit width to the same condition and range, and the width limits the precision. decayTime
// spans 0.1 to 20 in 8 bits, so at most 256 values cover 19.9 units, about 0.078 apart when evenly
// spread. Widening a range without adding bits makes every step coarser.
DataBlockField audioEnvironmentFloat(const char* name, U32 offset, U8 step, F32 min, F32 max,
                                     U8 bits) {
    return dataBlockField(name, TypeF32, offset)
        .sent(W::FloatInRange, step)
        .behindClear(1)
        .inRange(min, max)
        .inBits(bits);
}

typedef AudioEnvironment AudioEnvironmentBlock;

// The preset alone when it is used, else every value in its range.
const DataBlockField AudioEnvironmentFields[] = {
    dataBlockField("useRoom", TypeBool, Offset(mUseRoom, AudioEnvironmentBlock)).sent(W::Bool, 1),
    dataBlockField("room", TypeEnum, Offset(mRoom, AudioEnvironmentBlock))
        .enumeratedBy(&kRoomTable)
        .sent(W::Bits, 2)
        .inBits(RoomBits)
        .behind(1),
    audioEnvironmentInt("roomHF", Offset(mRoomHF, AudioEnvironmentBlock), 3, -10000, 0),
    audioEnvironmentInt("reflections", Offset(mReflections, AudioEnvironmentBlock), 4, -10000,
                        10000),
    audioEnvironmentInt("reverb", Offset(mReverb, AudioEnvironmentBlock), 5, -10000, 2000),
    audioEnvironmentFloat("roomRolloffFactor", Offset(mRoomRolloffFactor, AudioEnvironmentBlock), 6,
                          0.1f, 10.0f, 8),
    audioEnvironmentFloat("decayTime", Offset(mDecayTime, AudioEnvironmentBlock), 7, 0.1f, 20.0f,
                          8),
    audioEnvironmentFloat("decayHFRatio", Offset(mDecayHFRatio, AudioEnvironmentBlock), 8, 0.1f,
                          20.0f, 8),
    audioEnvironmentFloat("reflectionsDelay", Offset(mReflectionsDelay, AudioEnvironmentBlock), 9,
                          0.0f, 0.3f, 9),
    audioEnvironmentFloat("reverbDelay", Offset(mReverbDelay, AudioEnvironmentBlock), 10, 0.0f,
                          0.1f, 7),
    audioEnvironmentInt("roomVolume", Offset(mRoomVolume, AudioEnvironmentBlock), 11, -10000, 0),
    audioEnvironmentFloat("effectVolume", Offset(mEffectVolume, AudioEnvironmentBlock), 12, 0.0f,
                          1.0f, 8),
    audioEnvironmentFloat("damping", Offset(mDamping, AudioEnvironmentBlock), 13, 0.0f, 2.0f, 9),
    audioEnvironmentFloat("environmentSize", Offset(mEnvironmentSize, AudioEnvironmentBlock), 14,
                          1.0f, 100.0f, 10),
    audioEnvironmentFloat("environmentDiffusion",
                          Offset(mEnvironmentDiffusion, AudioEnvironmentBlock), 15, 0.0f, 1.0f, 8),
    audioEnvironmentFloat("airAbsorption", Offset(mAirAbsorption, AudioEnvironmentBlock), 16,
                          -100.0f, 0.0f, 10),
    dataBlockField("flags", TypeS32, Offset(mFlags, AudioEnvironmentBlock))
        .sent(W::Bits, 17)
        .inBits(FlagBits)
        .behindClear(1),
};

// Step 1 splits the table in two: room is behind the flag, and every other value is behind its
// being clear, so one transfer carries one group or the other. A new value must join one of the
// groups and take an unused step, the highest so far being 17. The defaults set in the class all
// lie within the ranges given here, for instance an environmentSize of 10 in 1 to 100.
const DataBlockFieldList AudioEnvironmentFieldList = dataBlockFieldList(AudioEnvironmentFields);

} // namespace

// Every field is declared whatever useRoom says; the flag decides only what is sent. Values set
// next to a preset therefore stay in the object but do not travel.
void AudioEnvironment::registerFields() {
    Parent::registerFields();
    declareFieldList(AudioEnvironmentFieldList);
}

// The parent's part goes first and the reader takes it first as well; changing the order on one
// side alone would shift every later bit. With the default settings the fields add just the flag
// and the 5-bit preset.
void AudioEnvironment::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(AudioEnvironmentFieldList, this, stream);
}

// Reads with the list used for packing, so the flag read at step 1 settles which of the following
// fields are in the stream. Ranged floats come back as the nearest value their bits can express,
// not necessarily the exact number sent.
void AudioEnvironment::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(AudioEnvironmentFieldList, this, stream);
}
