// PlayerData: registration, fields, constructor defaults and the datablock stream.
#include "game/playerData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mathTypes.h"

// Describes each PlayerData field once, in a table that serves both the script and the network.
// Each row ties a script name to a member's offset and, if the field is sent, to a wire form and a
// step number. registerFields hands the table to the script side, while packToStream and
// unpackFromStream run the same table after the parent's part, so sender and receiver must be
// built with equal rows. References cross as ids, which land in separate id members until preload
// turns them into pointers.
IMPLEMENT_CO_DATABLOCK(PlayerData);
IMPLEMENT_DATABLOCK_PTR_TYPE(PlayerData);

namespace {

// Indexed by the same numbers as sound[] and soundId[], so a name moved here would attach a script
// field to another sound. The spelling is what datablock scripts must use, which is why it differs
// in places from the SoundIndex names: entry 14 is "impactWaterEasy" but ImpactWaterEasySound.
const char* const SoundFieldNames[PlayerData::SoundCount] = {
    "FootSound0",         "FootSound1",       "FootSound2",          "FootSound3",
    "FootShallowSound",   "FootWadingSound",  "FootUnderwaterSound", "FootBubblesSound",
    "movingBubblesSound", "waterBreathSound", "impactSoftSound",     "impactHardSound",
    "impactMetalSound",   "impactSnowSound",  "impactWaterEasy",     "impactWaterMedium",
    "impactWaterHard",    "exitingWater"};

} // namespace

// Sets only what the header's initialisers cannot: inherited members whose values differ for
// avatars, texts that need the string table, and the two arrays declared without initialisers.
// sequenceFile and shapesFolder stay null, and preload skips stitching or importing when they are
// null or empty.
PlayerData::PlayerData() {
    mass = 9.0f;
    maxEnergy = 60.0f;
    shadowOffLevel = 0.01f;
    shadowBlobLevel = 0.4f;
    possibleGenders = internString("fmnd", true);
    possibleGenres = internString("hipbn", true);
    // gender and genres are the two texts that preload passes on when it reads the sequence file,
    // so their defaults matter even to a datablock that never sets them.
    gender = internString("m", true);
    genres = internString("hipb", true);
    wardrobeInitFunc = internString("", true);
    // The header leaves boneNode and recoilSequence uninitialised. A -1 here means no node or
    // sequence, and it stays so if preload ends early because the datablock has no shape.
    for (S32& node : boneNode) {
        node = -1;
    }
    for (S32& sequence : recoilSequence) {
        sequence = -1;
    }
}

PlayerData::~PlayerData() = default;

PlayerData* asPlayerData(SimObject* object) {
    // The class check must come before the static_cast, which verifies nothing itself. An object
    // without a class rep is refused too, since there is nothing to compare; subclasses of
    // PlayerData are accepted.
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(PlayerData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<PlayerData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the view and movement
// floats, the water floats, the sounds, the box, the foot puffs, decals, dust and splash
// references, the ground impact and the wardrobe texts.

namespace {

typedef PlayerData P;
typedef DataBlockField::Wire W;

// The 18 sounds take steps 45 to 62, directly after minImpactSpeed at 44 and before boundingBox at
// 63. Moving this start or adding a sound means renumbering the steps behind it.
constexpr U8 FirstSoundStep = 45;

// Step 0 stands for "not sent", so no real step may use it. Fields such as pickupRadius and
// boxHeadPercentage leave it out: script can set them, but the stream does not carry them and a
// receiver keeps its own value.
DataBlockField floatField(const char* name, U32 offset, U8 step = 0) {
    const DataBlockField field = dataBlockField(name, TypeF32, offset);
    return step ? field.sent(W::F32, step) : field;
}

// Takes two offsets because a pointer means nothing on another machine: script fills the member at
// offset, while the id received from the stream is stored at idOffset for preload to look up.
DataBlockField referenceField(const char* name, const S32& type, U32 offset, U32 idOffset,
                              U8 step) {
    return dataBlockField(name, type, offset).referenceSent(step, idOffset);
}

// Each sound is a field of its own, all sent one after another.
DataBlockField soundField(U32 index) {
    // Index 14, for example, gives the field "impactWaterEasy", the members sound[14] and
    // soundId[14], and step 45 + 14 = 59. The offsets are computed by hand from the element sizes,
    // so both arrays must stay plain and contiguous.
    return referenceField(SoundFieldNames[index], TypeAudioProfilePtr,
                          U32(Offset(sound, P) + index * sizeof(AudioProfile*)),
                          U32(Offset(soundId, P) + index * sizeof(SimObjectId)),
                          U8(FirstSoundStep + index));
}

DataBlockField textField(const char* name, const S32& type, U32 offset, U8 step) {
    return dataBlockField(name, type, offset).sent(W::Text, step);
}

// Row order and step order are independent. toonColorFillAFK is the first row but has step 10, and
// minImpactSpeed stands among the movement floats yet has step 44, after footstepSplashHeight at
// 43. Steps run from 1 to 87 without repeats; a new sent field needs a free one, and changing one
// changes the stream for both ends. jumpDelay has 7 bits, enough for 0 to 127, which is why
// preload clamps it to MaxDelay. splashEmitter covers its three elements under a single step.
const DataBlockField PlayerFields[] = {
    dataBlockField("toonColorFillAFK", TypeColorF, Offset(toonColorFillAFK, P)).sent(W::Color, 10),
    dataBlockField("renderFirstPerson", TypeBool, Offset(renderFirstPerson, P)).sent(W::Bool, 1),
    floatField("obPlayerRadius", Offset(obPlayerRadius, P), 2),
    floatField("obPlayerPushing", Offset(obPlayerPushing, P), 3),
    floatField("obPlayerMushing", Offset(obPlayerMushing, P), 4),
    floatField("pickupRadius", Offset(pickupRadius, P)),
    floatField("minLookAngle", Offset(minLookAngle, P), 5),
    floatField("maxLookAngle", Offset(maxLookAngle, P), 6),
    floatField("maxFreelookAngle", Offset(maxFreelookAngle, P), 7),
    floatField("maxTimeScale", Offset(maxTimeScale, P), 8),
    floatField("maxStepHeight", Offset(maxStepHeight, P), 9),
    floatField("runForce", Offset(runForce, P), 11),
    floatField("minForwardSpeed", Offset(minForwardSpeed, P), 12),
    floatField("maxForwardSpeed", Offset(maxForwardSpeed, P), 13),
    floatField("minToMaxSpeedSecs", Offset(minToMaxSpeedSecs, P), 14),
    floatField("maxBackwardSpeed", Offset(maxBackwardSpeed, P), 15),
    floatField("maxSideSpeed", Offset(maxSideSpeed, P), 16),
    floatField("maxUnderwaterForwardSpeed", Offset(maxUnderwaterForwardSpeed, P), 17),
    floatField("maxUnderwaterBackwardSpeed", Offset(maxUnderwaterBackwardSpeed, P), 18),
    floatField("maxUnderwaterSideSpeed", Offset(maxUnderwaterSideSpeed, P), 19),
    floatField("runSurfaceAngle", Offset(runSurfaceAngle, P), 20),
    floatField("minImpactSpeed", Offset(minImpactSpeed, P), 44),
    floatField("jumpForce", Offset(jumpForce, P), 21),
    floatField("jumpEnergyDrain", Offset(jumpEnergyDrain, P), 22),
    floatField("minJumpEnergy", Offset(minJumpEnergy, P), 23),
    floatField("minJumpSpeed", Offset(minJumpSpeed, P), 24),
    floatField("maxJumpSpeed", Offset(maxJumpSpeed, P), 25),
    floatField("jumpSurfaceAngle", Offset(jumpSurfaceAngle, P), 26),
    dataBlockField("jumpDelay", TypeS32, Offset(jumpDelay, P)).sent(W::Bits, 27).inBits(7),
    dataBlockField("boundingBox", TypePoint3F, Offset(boundingBox, P)).sent(W::Point, 63),
    dataBlockField("selfSelectBoxScale", TypeF32, Offset(selfSelectBoxScale, P))
        .sent(W::UnitFloat, 64)
        .inBits(7),
    floatField("boxHeadPercentage", Offset(boxHeadPercentage, P)),
    floatField("boxTorsoPercentage", Offset(boxTorsoPercentage, P)),
    floatField("boxHeadLeftPercentage", Offset(boxHeadLeftPercentage, P)),
    floatField("boxHeadRightPercentage", Offset(boxHeadRightPercentage, P)),
    floatField("boxHeadBackPercentage", Offset(boxHeadBackPercentage, P)),
    floatField("boxHeadFrontPercentage", Offset(boxHeadFrontPercentage, P)),
    floatField("horizMaxSpeed", Offset(horizMaxSpeed, P), 28),
    floatField("horizResistSpeed", Offset(horizResistSpeed, P), 29),
    floatField("horizResistFactor", Offset(horizResistFactor, P), 30),
    floatField("upMaxSpeed", Offset(upMaxSpeed, P), 31),
    floatField("upResistSpeed", Offset(upResistSpeed, P), 32),
    floatField("upResistFactor", Offset(upResistFactor, P), 33),
    floatField("airControl", Offset(airControl, P), 34),
    referenceField("decalData", TypeDecalDataPtr, Offset(decalData, P), Offset(decalId, P), 69),
    floatField("decalOffset", Offset(decalOffset, P), 72),
    referenceField("HalloweenDecalDataL", TypeDecalDataPtr, Offset(halloweenDecalDataL, P),
                   Offset(halloweenDecalLId, P), 70),
    referenceField("HalloweenDecalDataR", TypeDecalDataPtr, Offset(halloweenDecalDataR, P),
                   Offset(halloweenDecalRId, P), 71),
    referenceField("HalloweenfootPuffEmitter", TypeParticleEmitterDataPtr,
                   Offset(halloweenFootPuffEmitter, P), Offset(halloweenFootPuffId, P), 68),
    referenceField("footPuffEmitter", TypeParticleEmitterDataPtr, Offset(footPuffEmitter, P),
                   Offset(footPuffId, P), 65),
    dataBlockField("footPuffNumParts", TypeS32, Offset(footPuffNumParts, P)).sent(W::S32, 66),
    floatField("footPuffRadius", Offset(footPuffRadius, P), 67),
    referenceField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, P),
                   Offset(dustId, P), 73),
    soundField(0),
    soundField(1),
    soundField(2),
    soundField(3),
    soundField(4),
    soundField(5),
    soundField(6),
    soundField(7),
    soundField(8),
    soundField(9),
    soundField(10),
    soundField(11),
    soundField(12),
    soundField(13),
    floatField("mediumSplashSoundVelocity", Offset(mediumSplashSoundVelocity, P), 40),
    floatField("hardSplashSoundVelocity", Offset(hardSplashSoundVelocity, P), 41),
    floatField("exitSplashSoundVelocity", Offset(exitSplashSoundVelocity, P), 42),
    soundField(14),
    soundField(15),
    soundField(16),
    soundField(17),
    referenceField("splash", TypeSplashDataPtr, Offset(splash, P), Offset(splashId, P), 74),
    floatField("splashVelocity", Offset(splashVelocity, P), 35),
    floatField("splashAngle", Offset(splashAngle, P), 36),
    floatField("splashFreqMod", Offset(splashFreqMod, P), 37),
    floatField("splashVelEpsilon", Offset(splashVelEpsilon, P), 38),
    floatField("bubbleEmitTime", Offset(bubbleEmitTime, P), 39),
    referenceField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitter, P),
                   Offset(splashEmitterId, P), 75)
        .elements(P::SplashEmitterCount),
    floatField("footstepSplashHeight", Offset(footstepSplashHeight, P), 43),
    floatField("groundImpactMinSpeed", Offset(groundImpactMinSpeed, P), 76),
    dataBlockField("groundImpactShakeFreq", TypePoint3F, Offset(groundImpactShakeFreq, P))
        .sent(W::Point, 77),
    dataBlockField("groundImpactShakeAmp", TypePoint3F, Offset(groundImpactShakeAmp, P))
        .sent(W::Point, 78),
    floatField("groundImpactShakeDuration", Offset(groundImpactShakeDuration, P), 79),
    floatField("groundImpactShakeFalloff", Offset(groundImpactShakeFalloff, P), 80),
    textField("wardrobeInitFunc", TypeString, Offset(wardrobeInitFunc, P), 81),
    textField("possibleGenders", TypeString, Offset(possibleGenders, P), 82),
    textField("possibleGenres", TypeString, Offset(possibleGenres, P), 83),
    textField("gender", TypeString, Offset(gender, P), 84),
    textField("genres", TypeString, Offset(genres, P), 85),
    textField("sequenceFile", TypeFilename, Offset(sequenceFile, P), 86),
    textField("shapesFolder", TypeFilename, Offset(shapesFolder, P), 87),
};

// The rows call soundField(0) to soundField(17) one by one, so a larger SoundCount would not add a
// row by itself. A nineteenth sound would also take step 63, which belongs to boundingBox.
static_assert(PlayerData::SoundCount == 18, "each sound has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList PlayerFieldList = {
    PlayerFields, sizeof(PlayerFields) / sizeof(PlayerFields[0]), nullptr};

} // namespace

void PlayerData::registerFields() {
    Parent::registerFields();
    // Only the rows' names, types and offsets matter here; the steps come into play when the same
    // list is packed or unpacked.
    declareFieldList(PlayerFieldList);
}

// ---- Stream -------------------------------------------------------------------------------

void PlayerData::packToStream(BitStream* stream) {
    // The parent's data goes first, and unpackFromStream reads it first. Swapping the two calls on
    // one side only would make the receiver read every later value from the wrong bits.
    Parent::packToStream(stream);
    packDataBlockFields(PlayerFieldList, this, stream);
}

void PlayerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    // After this the reference members are not yet usable on a client: only their ids have
    // arrived. preloadResources must run before anything follows decalData, sound[] or the
    // emitters.
    unpackDataBlockFields(PlayerFieldList, this, stream);
}
