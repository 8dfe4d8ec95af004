// PlayerData: registration, fields, constructor defaults and the datablock stream.
#include "game/playerData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(PlayerData);
IMPLEMENT_DATABLOCK_PTR_TYPE(PlayerData);

namespace {

constexpr U32 PlayerDataIdBits = 12;
constexpr SimObjectId LastSentId = SimDataBlock::FirstId + (1u << PlayerDataIdBits) - 1;

const char* const SoundFieldNames[PlayerData::SoundCount] = {
    "FootSound0",         "FootSound1",       "FootSound2",          "FootSound3",
    "FootShallowSound",   "FootWadingSound",  "FootUnderwaterSound", "FootBubblesSound",
    "movingBubblesSound", "waterBreathSound", "impactSoftSound",     "impactHardSound",
    "impactMetalSound",   "impactSnowSound",  "impactWaterEasy",     "impactWaterMedium",
    "impactWaterHard",    "exitingWater"};

// A reference: a flag and, when set, the id less the first datablock id in 12 bits. Ids
// the 12 bits cannot carry go as no reference.
void playerDataWriteId(BitStream* stream, SimObjectId id) {
    if (stream->writeBool(id >= SimDataBlock::FirstId && id <= LastSentId)) {
        stream->writeUnsigned(id - SimDataBlock::FirstId, PlayerDataIdBits);
    }
}

SimObjectId playerDataReadId(BitStream* stream) {
    return stream->readBool() ? stream->readUnsigned(PlayerDataIdBits) + SimDataBlock::FirstId : 0;
}

// The stored id when one is set, else the referenced datablock's.
SimObjectId referenceId(SimObjectId stored, const SimObject* object) {
    return stored != 0 ? stored : object ? object->getId() : 0;
}

void writeFloats(BitStream* stream, std::initializer_list<F32> values) {
    for (F32 value : values) {
        stream->write(value);
    }
}

void readFloats(BitStream* stream, std::initializer_list<F32*> values) {
    for (F32* value : values) {
        stream->read(value);
    }
}

StringTableEntry playerDataReadText(BitStream* stream) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, true);
}

} // namespace

PlayerData::PlayerData() {
    mass = 9.0f;
    maxEnergy = 60.0f;
    shadowOffLevel = 0.01f;
    shadowBlobLevel = 0.4f;
    possibleGenders = internString("fmnd", true);
    possibleGenres = internString("hipbn", true);
    gender = internString("m", true);
    genres = internString("hipb", true);
    wardrobeInitFunc = internString("", true);
    for (S32& node : boneNode) {
        node = -1;
    }
    for (S32& sequence : recoilSequence) {
        sequence = -1;
    }
}

PlayerData::~PlayerData() = default;

PlayerData* asPlayerData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(PlayerData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<PlayerData*>(object);
}

void PlayerData::registerFields() {
    Parent::registerFields();
    typedef PlayerData P;
    declareScalarField("toonColorFillAFK", TypeColorF, Offset(toonColorFillAFK, P));
    declareScalarField("renderFirstPerson", TypeBool, Offset(renderFirstPerson, P));
    const struct {
        const char* name;
        U32 offset;
    } floats1[] = {
        {"obPlayerRadius", Offset(obPlayerRadius, P)},
        {"obPlayerPushing", Offset(obPlayerPushing, P)},
        {"obPlayerMushing", Offset(obPlayerMushing, P)},
        {"pickupRadius", Offset(pickupRadius, P)},
        {"minLookAngle", Offset(minLookAngle, P)},
        {"maxLookAngle", Offset(maxLookAngle, P)},
        {"maxFreelookAngle", Offset(maxFreelookAngle, P)},
        {"maxTimeScale", Offset(maxTimeScale, P)},
        {"maxStepHeight", Offset(maxStepHeight, P)},
        {"runForce", Offset(runForce, P)},
        {"minForwardSpeed", Offset(minForwardSpeed, P)},
        {"maxForwardSpeed", Offset(maxForwardSpeed, P)},
        {"minToMaxSpeedSecs", Offset(minToMaxSpeedSecs, P)},
        {"maxBackwardSpeed", Offset(maxBackwardSpeed, P)},
        {"maxSideSpeed", Offset(maxSideSpeed, P)},
        {"maxUnderwaterForwardSpeed", Offset(maxUnderwaterForwardSpeed, P)},
        {"maxUnderwaterBackwardSpeed", Offset(maxUnderwaterBackwardSpeed, P)},
        {"maxUnderwaterSideSpeed", Offset(maxUnderwaterSideSpeed, P)},
        {"runSurfaceAngle", Offset(runSurfaceAngle, P)},
        {"minImpactSpeed", Offset(minImpactSpeed, P)},
        {"jumpForce", Offset(jumpForce, P)},
        {"jumpEnergyDrain", Offset(jumpEnergyDrain, P)},
        {"minJumpEnergy", Offset(minJumpEnergy, P)},
        {"minJumpSpeed", Offset(minJumpSpeed, P)},
        {"maxJumpSpeed", Offset(maxJumpSpeed, P)},
        {"jumpSurfaceAngle", Offset(jumpSurfaceAngle, P)},
    };
    for (const auto& field : floats1) {
        declareScalarField(field.name, TypeF32, field.offset);
    }
    declareScalarField("jumpDelay", TypeS32, Offset(jumpDelay, P));
    declareScalarField("boundingBox", TypePoint3F, Offset(boundingBox, P));
    declareScalarField("selfSelectBoxScale", TypeF32, Offset(selfSelectBoxScale, P));
    declareScalarField("boxHeadPercentage", TypeF32, Offset(boxHeadPercentage, P));
    declareScalarField("boxTorsoPercentage", TypeF32, Offset(boxTorsoPercentage, P));
    declareScalarField("boxHeadLeftPercentage", TypeF32, Offset(boxHeadLeftPercentage, P));
    declareScalarField("boxHeadRightPercentage", TypeF32, Offset(boxHeadRightPercentage, P));
    declareScalarField("boxHeadBackPercentage", TypeF32, Offset(boxHeadBackPercentage, P));
    declareScalarField("boxHeadFrontPercentage", TypeF32, Offset(boxHeadFrontPercentage, P));
    const struct {
        const char* name;
        U32 offset;
    } floats2[] = {
        {"horizMaxSpeed", Offset(horizMaxSpeed, P)},
        {"horizResistSpeed", Offset(horizResistSpeed, P)},
        {"horizResistFactor", Offset(horizResistFactor, P)},
        {"upMaxSpeed", Offset(upMaxSpeed, P)},
        {"upResistSpeed", Offset(upResistSpeed, P)},
        {"upResistFactor", Offset(upResistFactor, P)},
        {"airControl", Offset(airControl, P)},
    };
    for (const auto& field : floats2) {
        declareScalarField(field.name, TypeF32, field.offset);
    }
    declareScalarField("decalData", TypeDecalDataPtr, Offset(decalData, P));
    declareScalarField("decalOffset", TypeF32, Offset(decalOffset, P));
    declareScalarField("HalloweenDecalDataL", TypeDecalDataPtr, Offset(halloweenDecalDataL, P));
    declareScalarField("HalloweenDecalDataR", TypeDecalDataPtr, Offset(halloweenDecalDataR, P));
    declareScalarField("HalloweenfootPuffEmitter", TypeParticleEmitterDataPtr,
                       Offset(halloweenFootPuffEmitter, P));
    declareScalarField("footPuffEmitter", TypeParticleEmitterDataPtr, Offset(footPuffEmitter, P));
    declareScalarField("footPuffNumParts", TypeS32, Offset(footPuffNumParts, P));
    declareScalarField("footPuffRadius", TypeF32, Offset(footPuffRadius, P));
    declareScalarField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, P));
    for (U32 i = 0; i < 14; ++i) {
        declareScalarField(SoundFieldNames[i], TypeAudioProfilePtr,
                           U32(Offset(sound, P) + i * sizeof(AudioProfile*)));
    }
    declareScalarField("mediumSplashSoundVelocity", TypeF32, Offset(mediumSplashSoundVelocity, P));
    declareScalarField("hardSplashSoundVelocity", TypeF32, Offset(hardSplashSoundVelocity, P));
    declareScalarField("exitSplashSoundVelocity", TypeF32, Offset(exitSplashSoundVelocity, P));
    for (U32 i = 14; i < SoundCount; ++i) {
        declareScalarField(SoundFieldNames[i], TypeAudioProfilePtr,
                           U32(Offset(sound, P) + i * sizeof(AudioProfile*)));
    }
    declareScalarField("splash", TypeSplashDataPtr, Offset(splash, P));
    declareScalarField("splashVelocity", TypeF32, Offset(splashVelocity, P));
    declareScalarField("splashAngle", TypeF32, Offset(splashAngle, P));
    declareScalarField("splashFreqMod", TypeF32, Offset(splashFreqMod, P));
    declareScalarField("splashVelEpsilon", TypeF32, Offset(splashVelEpsilon, P));
    declareScalarField("bubbleEmitTime", TypeF32, Offset(bubbleEmitTime, P));
    declareField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitter, P),
                 S32(SplashEmitterCount));
    declareScalarField("footstepSplashHeight", TypeF32, Offset(footstepSplashHeight, P));
    declareScalarField("groundImpactMinSpeed", TypeF32, Offset(groundImpactMinSpeed, P));
    declareScalarField("groundImpactShakeFreq", TypePoint3F, Offset(groundImpactShakeFreq, P));
    declareScalarField("groundImpactShakeAmp", TypePoint3F, Offset(groundImpactShakeAmp, P));
    declareScalarField("groundImpactShakeDuration", TypeF32, Offset(groundImpactShakeDuration, P));
    declareScalarField("groundImpactShakeFalloff", TypeF32, Offset(groundImpactShakeFalloff, P));
    declareScalarField("wardrobeInitFunc", TypeString, Offset(wardrobeInitFunc, P));
    declareScalarField("possibleGenders", TypeString, Offset(possibleGenders, P));
    declareScalarField("possibleGenres", TypeString, Offset(possibleGenres, P));
    declareScalarField("gender", TypeString, Offset(gender, P));
    declareScalarField("genres", TypeString, Offset(genres, P));
    declareScalarField("sequenceFile", TypeFilename, Offset(sequenceFile, P));
    declareScalarField("shapesFolder", TypeFilename, Offset(shapesFolder, P));
}

void PlayerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBool(renderFirstPerson);
    writeFloats(stream, {obPlayerRadius, obPlayerPushing, obPlayerMushing, minLookAngle,
                         maxLookAngle, maxFreelookAngle, maxTimeScale, maxStepHeight});
    stream->writeColorI(toonColorFillAFK.toColorI());
    writeFloats(stream,
                {runForce, minForwardSpeed, maxForwardSpeed, minToMaxSpeedSecs, maxBackwardSpeed,
                 maxSideSpeed, maxUnderwaterForwardSpeed, maxUnderwaterBackwardSpeed,
                 maxUnderwaterSideSpeed, runSurfaceAngle, jumpForce, jumpEnergyDrain, minJumpEnergy,
                 minJumpSpeed, maxJumpSpeed, jumpSurfaceAngle});
    stream->writeUnsigned(U32(jumpDelay), 7);
    writeFloats(stream, {horizMaxSpeed, horizResistSpeed, horizResistFactor, upMaxSpeed,
                         upResistSpeed, upResistFactor, airControl, splashVelocity, splashAngle,
                         splashFreqMod, splashVelEpsilon, bubbleEmitTime, mediumSplashSoundVelocity,
                         hardSplashSoundVelocity, exitSplashSoundVelocity, footstepSplashHeight,
                         minImpactSpeed});
    for (U32 i = 0; i < SoundCount; ++i) {
        playerDataWriteId(stream, isPacked() ? soundId[i] : sound[i] ? sound[i]->getId() : 0);
    }
    writeFloats(stream, {boundingBox.x, boundingBox.y, boundingBox.z});
    stream->writeUnitFloat(selfSelectBoxScale, 7);
    playerDataWriteId(stream, referenceId(footPuffId, footPuffEmitter));
    stream->write(footPuffNumParts);
    stream->write(footPuffRadius);
    playerDataWriteId(stream, referenceId(halloweenFootPuffId, halloweenFootPuffEmitter));
    playerDataWriteId(stream, referenceId(decalId, decalData));
    playerDataWriteId(stream, referenceId(halloweenDecalLId, halloweenDecalDataL));
    playerDataWriteId(stream, referenceId(halloweenDecalRId, halloweenDecalDataR));
    stream->write(decalOffset);
    playerDataWriteId(stream, referenceId(dustId, dustEmitter));
    playerDataWriteId(stream, referenceId(splashId, splash));
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        playerDataWriteId(stream, referenceId(splashEmitterId[i], splashEmitter[i]));
    }
    writeFloats(stream,
                {groundImpactMinSpeed, groundImpactShakeFreq.x, groundImpactShakeFreq.y,
                 groundImpactShakeFreq.z, groundImpactShakeAmp.x, groundImpactShakeAmp.y,
                 groundImpactShakeAmp.z, groundImpactShakeDuration, groundImpactShakeFalloff});
    const StringTableEntry texts[] = {wardrobeInitFunc, possibleGenders, possibleGenres, gender,
                                      genres,           sequenceFile,    shapesFolder};
    for (StringTableEntry text : texts) {
        stream->writeSizedString(text ? text : "");
    }
}

void PlayerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    renderFirstPerson = stream->readBool();
    readFloats(stream, {&obPlayerRadius, &obPlayerPushing, &obPlayerMushing, &minLookAngle,
                        &maxLookAngle, &maxFreelookAngle, &maxTimeScale, &maxStepHeight});
    ColorI fill;
    stream->readColorI(&fill);
    toonColorFillAFK =
        ColorF(fill.red / 255.0f, fill.green / 255.0f, fill.blue / 255.0f, fill.alpha / 255.0f);
    readFloats(stream,
               {&runForce, &minForwardSpeed, &maxForwardSpeed, &minToMaxSpeedSecs,
                &maxBackwardSpeed, &maxSideSpeed, &maxUnderwaterForwardSpeed,
                &maxUnderwaterBackwardSpeed, &maxUnderwaterSideSpeed, &runSurfaceAngle, &jumpForce,
                &jumpEnergyDrain, &minJumpEnergy, &minJumpSpeed, &maxJumpSpeed, &jumpSurfaceAngle});
    jumpDelay = S32(stream->readUnsigned(7));
    readFloats(stream, {&horizMaxSpeed, &horizResistSpeed, &horizResistFactor, &upMaxSpeed,
                        &upResistSpeed, &upResistFactor, &airControl, &splashVelocity, &splashAngle,
                        &splashFreqMod, &splashVelEpsilon, &bubbleEmitTime,
                        &mediumSplashSoundVelocity, &hardSplashSoundVelocity,
                        &exitSplashSoundVelocity, &footstepSplashHeight, &minImpactSpeed});
    for (SimObjectId& id : soundId) {
        id = playerDataReadId(stream);
    }
    readFloats(stream, {&boundingBox.x, &boundingBox.y, &boundingBox.z});
    selfSelectBoxScale = stream->readUnitFloat(7);
    footPuffId = playerDataReadId(stream);
    stream->read(&footPuffNumParts);
    stream->read(&footPuffRadius);
    halloweenFootPuffId = playerDataReadId(stream);
    decalId = playerDataReadId(stream);
    halloweenDecalLId = playerDataReadId(stream);
    halloweenDecalRId = playerDataReadId(stream);
    stream->read(&decalOffset);
    dustId = playerDataReadId(stream);
    splashId = playerDataReadId(stream);
    for (SimObjectId& id : splashEmitterId) {
        id = playerDataReadId(stream);
    }
    readFloats(stream,
               {&groundImpactMinSpeed, &groundImpactShakeFreq.x, &groundImpactShakeFreq.y,
                &groundImpactShakeFreq.z, &groundImpactShakeAmp.x, &groundImpactShakeAmp.y,
                &groundImpactShakeAmp.z, &groundImpactShakeDuration, &groundImpactShakeFalloff});
    StringTableEntry* const texts[] = {&wardrobeInitFunc, &possibleGenders, &possibleGenres,
                                       &gender,           &genres,          &sequenceFile,
                                       &shapesFolder};
    for (StringTableEntry* text : texts) {
        *text = playerDataReadText(stream);
    }
}
