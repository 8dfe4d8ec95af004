// ShapeBaseImageData: its fields and its stream to clients. Each named state travels as one
// record, transitions as (index + 1) in 5 bits and optional values behind flags against a
// default state.
#include "game/shapeImage.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/debris.h"
#include "game/particleEmitterData.h"
#include "game/projectile.h"
#include "math/mathTypes.h"

using namespace DataBlockWire;

namespace {

void shapeImagePackingWriteChangedFloat(BitStream* stream, F32 value, F32 standard) {
    if (stream->writeBool(value != standard)) {
        stream->write(value);
    }
}

F32 shapeImagePackingReadChangedFloat(BitStream* stream, F32 standard) {
    F32 value = standard;
    if (stream->readBool()) {
        stream->read(&value);
    }
    return value;
}

void writeSequence(BitStream* stream, S32 sequence) {
    if (stream->writeBool(sequence != -1)) {
        stream->writeSignMagnitude(sequence, ShapeBaseImageData::SequenceIndexBits);
    }
}

S32 readSequence(BitStream* stream) {
    return stream->readBool() ? stream->readSignMagnitude(ShapeBaseImageData::SequenceIndexBits)
                              : -1;
}

// A value past its table reads as the table's first (Ignore or NoRecoil).
S32 readEnum(BitStream* stream, S32 count) {
    const S32 value = S32(stream->readUnsigned(ShapeBaseImageData::StateEnumBits));
    return value < count ? value : 0;
}

StringTableEntry readText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

// The eleven transitions in the order of the stream.
const S32* transitionSlot(const ShapeBaseImageData::StateData::Transitions& t, U32 index) {
    const S32* const slots[] = {&t.loaded[0],  &t.loaded[1],  &t.ammo[0], &t.ammo[1],
                                &t.target[0],  &t.target[1],  &t.wet[0],  &t.wet[1],
                                &t.trigger[0], &t.trigger[1], &t.timeout};
    return slots[index];
}
S32* transitionSlot(ShapeBaseImageData::StateData::Transitions& t, U32 index) {
    return const_cast<S32*>(
        transitionSlot(static_cast<const ShapeBaseImageData::StateData::Transitions&>(t), index));
}
constexpr U32 TransitionCount = 11;

} // namespace

// ---- Fields ---------------------------------------------------------------------------------
//
// Declared once. The list sends the shape, the mount and eye transforms, the flags, the
// projectile, the light's type and, when it is not NoLight, the light's values, then the
// shell; the named states follow by hand.

namespace {

const EnumTable::Value ShapeImageLightTypeValues[] = {
    {ShapeBaseImageData::NoLight, "NoLight"},
    {ShapeBaseImageData::ConstantLight, "ConstantLight"},
    {ShapeBaseImageData::PulsingLight, "PulsingLight"},
    {ShapeBaseImageData::WeaponFireLight, "WeaponFireLight"},
};
const EnumTable ShapeImageLightTypeTable = {4, ShapeImageLightTypeValues};

const EnumTable::Value LoadedValues[] = {
    {ShapeBaseImageData::IgnoreLoaded, "Ignore"},
    {ShapeBaseImageData::Loaded, "Loaded"},
    {ShapeBaseImageData::Empty, "Empty"},
};
const EnumTable LoadedTable = {3, LoadedValues};

const EnumTable::Value SpinValues[] = {
    {ShapeBaseImageData::IgnoreSpin, "Ignore"},   {ShapeBaseImageData::StopSpin, "Stop"},
    {ShapeBaseImageData::SpinUp, "SpinUp"},       {ShapeBaseImageData::SpinDown, "SpinDown"},
    {ShapeBaseImageData::FullSpeed, "FullSpeed"},
};
const EnumTable SpinTable = {5, SpinValues};

const EnumTable::Value RecoilValues[] = {
    {ShapeBaseImageData::NoRecoil, "NoRecoil"},
    {ShapeBaseImageData::LightRecoil, "LightRecoil"},
    {ShapeBaseImageData::MediumRecoil, "MediumRecoil"},
    {ShapeBaseImageData::HeavyRecoil, "HeavyRecoil"},
};
const EnumTable RecoilTable = {4, RecoilValues};

typedef ShapeBaseImageData ImageBlock;
typedef DataBlockField::Wire W;

constexpr U8 ComputeCrcStep = 1;
constexpr U8 LightTypeStep = 16;

// A per-state array: one element for each state.
DataBlockField stateField(const char* name, const S32& type, U32 offset,
                          const EnumTable* table = nullptr) {
    return dataBlockField(name, type, offset).elements(ImageBlock::MaxStates).enumeratedBy(table);
}

const DataBlockField ImageFields[] = {
    dataBlockField("emap", TypeBool, Offset(emap, ImageBlock)).sent(W::Bool, 3),
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, ImageBlock))
        .sent(W::TextAnyCase, 4),
    dataBlockField("projectile", TypeProjectileDataPtr, Offset(projectile, ImageBlock))
        .referenceSent(14, Offset(projectileId, ImageBlock)),
    dataBlockField("cloakable", TypeBool, Offset(cloakable, ImageBlock)).sent(W::Bool, 15),
    dataBlockField("mountPoint", TypeS32, Offset(mountPoint, ImageBlock)).sent(W::S32, 5),
    dataBlockField("offset", TypeMatrixPosition, Offset(mountOffset, ImageBlock)),
    dataBlockField("rotation", TypeMatrixRotation, Offset(mountOffset, ImageBlock)),
    dataBlockField("eyeOffset", TypeMatrixPosition, Offset(eyeOffset, ImageBlock)),
    dataBlockField("eyeRotation", TypeMatrixRotation, Offset(eyeOffset, ImageBlock)),
    dataBlockField("correctMuzzleVector", TypeBool, Offset(correctMuzzleVector, ImageBlock))
        .sent(W::Bool, 8),
    dataBlockField("firstPerson", TypeBool, Offset(firstPerson, ImageBlock)).sent(W::Bool, 9),
    dataBlockField("mass", TypeF32, Offset(mass, ImageBlock)).sent(W::F32, 10),
    dataBlockField("usesEnergy", TypeBool, Offset(usesEnergy, ImageBlock)).sent(W::Bool, 11),
    dataBlockField("minEnergy", TypeF32, Offset(minEnergy, ImageBlock)).sent(W::F32, 12),
    dataBlockField("accuFire", TypeBool, Offset(accuFire, ImageBlock)),
    dataBlockField("lightType", TypeEnum, Offset(lightType, ImageBlock))
        .sent(W::Bits, LightTypeStep)
        .inBits(ImageBlock::LightTypeBits)
        .enumeratedBy(&ShapeImageLightTypeTable),
    dataBlockField("lightColor", TypeColorF, Offset(lightColor, ImageBlock))
        .sent(W::UnitRgba, 19)
        .inBits(ImageBlock::LightColorBits)
        .behind(LightTypeStep),
    dataBlockField("lightTime", TypeS32, Offset(lightTime, ImageBlock))
        .sent(W::S32, 18)
        .behind(LightTypeStep),
    dataBlockField("lightRadius", TypeF32, Offset(lightRadius, ImageBlock))
        .sent(W::F32, 17)
        .behind(LightTypeStep),
    dataBlockField("casing", TypeDebrisDataPtr, Offset(casing, ImageBlock))
        .referenceSent(23, Offset(casingId, ImageBlock)),
    dataBlockField("shellExitDir", TypePoint3F, Offset(shellExitDir, ImageBlock))
        .sent(W::Point, 20),
    dataBlockField("shellExitVariance", TypeF32, Offset(shellExitVariance, ImageBlock))
        .sent(W::F32, 21),
    dataBlockField("shellVelocity", TypeF32, Offset(shellVelocity, ImageBlock)).sent(W::F32, 22),
    stateField("stateName", TypeCaseString, Offset(stateName, ImageBlock)),
    stateField("stateTransitionOnLoaded", TypeString, Offset(stateTransitionLoaded, ImageBlock)),
    stateField("stateTransitionOnNotLoaded", TypeString,
               Offset(stateTransitionNotLoaded, ImageBlock)),
    stateField("stateTransitionOnAmmo", TypeString, Offset(stateTransitionAmmo, ImageBlock)),
    stateField("stateTransitionOnNoAmmo", TypeString, Offset(stateTransitionNoAmmo, ImageBlock)),
    stateField("stateTransitionOnTarget", TypeString, Offset(stateTransitionTarget, ImageBlock)),
    stateField("stateTransitionOnNoTarget", TypeString,
               Offset(stateTransitionNoTarget, ImageBlock)),
    stateField("stateTransitionOnWet", TypeString, Offset(stateTransitionWet, ImageBlock)),
    stateField("stateTransitionOnNotWet", TypeString, Offset(stateTransitionNotWet, ImageBlock)),
    stateField("stateTransitionOnTriggerUp", TypeString,
               Offset(stateTransitionTriggerUp, ImageBlock)),
    stateField("stateTransitionOnTriggerDown", TypeString,
               Offset(stateTransitionTriggerDown, ImageBlock)),
    stateField("stateTransitionOnTimeout", TypeString, Offset(stateTransitionTimeout, ImageBlock)),
    stateField("stateTimeoutValue", TypeF32, Offset(stateTimeoutValue, ImageBlock)),
    stateField("stateWaitForTimeout", TypeBool, Offset(stateWaitForTimeout, ImageBlock)),
    stateField("stateFire", TypeBool, Offset(stateFire, ImageBlock)),
    stateField("stateEjectShell", TypeBool, Offset(stateEjectShell, ImageBlock)),
    stateField("stateEnergyDrain", TypeF32, Offset(stateEnergyDrain, ImageBlock)),
    stateField("stateAllowImageChange", TypeBool, Offset(stateAllowImageChange, ImageBlock)),
    stateField("stateDirection", TypeBool, Offset(stateDirection, ImageBlock)),
    stateField("stateLoadedFlag", TypeEnum, Offset(stateLoaded, ImageBlock), &LoadedTable),
    stateField("stateSpinThread", TypeEnum, Offset(stateSpin, ImageBlock), &SpinTable),
    stateField("stateRecoil", TypeEnum, Offset(stateRecoil, ImageBlock), &RecoilTable),
    stateField("stateSequence", TypeString, Offset(stateSequence, ImageBlock)),
    stateField("stateSequenceRandomFlash", TypeBool, Offset(stateSequenceRandomFlash, ImageBlock)),
    stateField("stateSound", TypeAudioProfilePtr, Offset(stateSound, ImageBlock)),
    stateField("stateScript", TypeCaseString, Offset(stateScript, ImageBlock)),
    stateField("stateEmitter", TypeParticleEmitterDataPtr, Offset(stateEmitter, ImageBlock)),
    stateField("stateEmitterTime", TypeF32, Offset(stateEmitterTime, ImageBlock)),
    stateField("stateEmitterNode", TypeString, Offset(stateEmitterNode, ImageBlock)),
    stateField("stateIgnoreLoadedForReady", TypeBool,
               Offset(stateIgnoreLoadedForReady, ImageBlock)),
    dataBlockField("computeCRC", TypeBool, Offset(computeCRC, ImageBlock))
        .sent(W::Bool, ComputeCrcStep),
    dataBlockWireOnly(Offset(mShapeCrc, ImageBlock)).sent(W::U32, 2).behind(ComputeCrcStep),
    dataBlockWireOnly(Offset(mountOffset, ImageBlock)).sent(W::IdentityOrTransform, 6),
    dataBlockWireOnly(Offset(eyeOffset, ImageBlock)).sent(W::IdentityOrTransform, 7),
    dataBlockWireOnly(Offset(hasFlash, ImageBlock)).sent(W::Bool, 13),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList ImageFieldList = {ImageFields,
                                           sizeof(ImageFields) / sizeof(ImageFields[0]), nullptr};

} // namespace

void ShapeBaseImageData::registerFields() {
    Parent::registerFields();
    declareFieldList(ImageFieldList);
}

void ShapeBaseImageData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ImageFieldList, this, stream);
    packStates(stream);
}

void ShapeBaseImageData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ImageFieldList, this, stream);
    unpackStates(stream);
}

// ---- States ---------------------------------------------------------------------------------

void ShapeBaseImageData::packState(BitStream* stream, const StateData& s) {
    static const StateData standard;
    stream->writeSizedString(s.name);
    for (U32 i = 0; i < TransitionCount; ++i) {
        stream->writeUnsigned(U32(*transitionSlot(s.transition, i) + 1), StateIndexBits);
    }
    shapeImagePackingWriteChangedFloat(stream, s.timeoutValue, standard.timeoutValue);
    stream->writeBool(s.waitForTimeout);
    stream->writeBool(s.fire);
    stream->writeBool(s.ejectShell);
    stream->writeBool(s.scaleAnimation);
    stream->writeBool(s.direction);
    shapeImagePackingWriteChangedFloat(stream, s.energyDrain, standard.energyDrain);
    stream->writeUnsigned(U32(s.loaded), StateEnumBits);
    stream->writeUnsigned(U32(s.spin), StateEnumBits);
    stream->writeUnsigned(U32(s.recoil), StateEnumBits);
    writeSequence(stream, s.sequence);
    writeSequence(stream, s.sequenceVis);
    stream->writeBool(s.flashSequence);
    stream->writeBool(s.ignoreLoadedForReady);
    const SimObjectId emitter = s.emitter ? s.emitter->getId() : s.emitterId;
    if (stream->writeBool(isSentId(emitter))) {
        writeId(stream, emitter);
        stream->write(s.emitterTime);
        stream->write(s.emitterNode);
    }
    writeReference(stream, s.sound, s.soundId);
}

void ShapeBaseImageData::unpackState(BitStream* stream, StateData& s) {
    static const StateData standard;
    s.name = readText(stream, true);
    for (U32 i = 0; i < TransitionCount; ++i) {
        *transitionSlot(s.transition, i) = S32(stream->readUnsigned(StateIndexBits)) - 1;
    }
    s.timeoutValue = shapeImagePackingReadChangedFloat(stream, standard.timeoutValue);
    s.waitForTimeout = stream->readBool();
    s.fire = stream->readBool();
    s.ejectShell = stream->readBool();
    s.scaleAnimation = stream->readBool();
    s.direction = stream->readBool();
    s.energyDrain = shapeImagePackingReadChangedFloat(stream, standard.energyDrain);
    s.loaded = readEnum(stream, Empty + 1);
    s.spin = readEnum(stream, FullSpeed + 1);
    s.recoil = readEnum(stream, HeavyRecoil + 1);
    s.sequence = readSequence(stream);
    s.sequenceVis = readSequence(stream);
    s.flashSequence = stream->readBool();
    s.ignoreLoadedForReady = stream->readBool();
    if (stream->readBool()) {
        s.emitterId = readId(stream);
        stream->read(&s.emitterTime);
        stream->read(&s.emitterNode);
    }
    s.soundId = readReference(stream);
}

void ShapeBaseImageData::packStates(BitStream* stream) {
    for (const StateData& s : state) {
        if (stream->writeBool(s.name && s.name[0])) {
            packState(stream, s);
        }
    }
}

void ShapeBaseImageData::unpackStates(BitStream* stream) {
    for (StateData& s : state) {
        s = StateData();
        if (stream->readBool()) {
            unpackState(stream, s);
        }
    }
}
