// ShapeBaseImageData: its fields and its stream to clients, the named states each as one
// record of its own list.
#include "game/shapeImage.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/debris.h"
#include "game/particleEmitterData.h"
#include "game/projectile.h"
#include "math/mathTypes.h"

// ---- Fields ---------------------------------------------------------------------------------
//
// Declared once. The list sends the shape, the mount and eye transforms, the flags, the
// projectile, the light's type and, when it is not NoLight, the light's values, the shell
// and the named states. Each named state travels as one record: its transitions as
// (index + 1) in 5 bits, and its timeout and energy drain only when they differ from a new
// state's.

namespace {

// Describes the image datablock as tables of rows, and one list, ImageFieldList, then serves the
// script fields, packing and unpacking alike. A named row is a script field, one with a sent call
// travels, and a wire-only row travels without being visible to scripts. The states form a nested
// list with its own step numbers. Since server and client both work from these rows, a change to a
// step, bit width or range changes the stream on both sides and they have to match.
const EnumTable::Value ShapeImageLightTypeValues[] = {
    {ShapeBaseImageData::NoLight, "NoLight"},
    {ShapeBaseImageData::ConstantLight, "ConstantLight"},
    {ShapeBaseImageData::PulsingLight, "PulsingLight"},
    {ShapeBaseImageData::WeaponFireLight, "WeaponFireLight"},
};
// The 4 is written by hand and must follow the number of rows above. The values 0 to 3 also use up
// the 2 bits of LightTypeBits, so a fifth type would need a wider field.
const EnumTable ShapeImageLightTypeTable = {4, ShapeImageLightTypeValues};

const EnumTable::Value LoadedValues[] = {
    {ShapeBaseImageData::IgnoreLoaded, "Ignore"},
    {ShapeBaseImageData::Loaded, "Loaded"},
    {ShapeBaseImageData::Empty, "Empty"},
};
// These words are what a script writes in stateLoadedFlag; the matching numbers travel inside the
// state records.
const EnumTable LoadedTable = {3, LoadedValues};

const EnumTable::Value SpinValues[] = {
    {ShapeBaseImageData::IgnoreSpin, "Ignore"},   {ShapeBaseImageData::StopSpin, "Stop"},
    {ShapeBaseImageData::SpinUp, "SpinUp"},       {ShapeBaseImageData::SpinDown, "SpinDown"},
    {ShapeBaseImageData::FullSpeed, "FullSpeed"},
};
// Five values need the 3 bits of StateEnumBits, which the loaded and recoil values share. Codes 5
// to 7 are left over and read as Ignore.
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

// Steps that other rows refer to through behind have a name, so that the gating row and the rows
// it gates cannot drift apart.
constexpr U8 ComputeCrcStep = 1;
constexpr U8 LightTypeStep = 16;

typedef ShapeBaseImageData::StateData State;

// With 5 bits the upper limit is (1 << 5) - 2 = 30, the last state index. Index -1 travels as 0,
// state 0 as 1 and state 30 as 31. One of the 32 codes is spent on "none", which is why MaxStates
// is 31; raising it calls for more index bits.
DataBlockField stateTransition(U32 offset, U8 step) {
    return dataBlockWireOnly(offset)
        .sent(W::BitsAboveLow, step)
        .inBits(ImageBlock::StateIndexBits)
        .inRange(-1.0f, F32((1 << ImageBlock::StateIndexBits) - 2));
}

// A value past its table reads as the table's first (Ignore or NoRecoil).
DataBlockField stateEnum(U32 offset, U8 step, S32 count) {
    // The count is the number of values, one more than the highest: loaded passes Empty + 1 = 3
    // and so accepts 0 to 2. A table of more than 8 values would not fit the 3 bits.
    return dataBlockWireOnly(offset)
        .sent(W::BitsInTable, step)
        .inBits(ImageBlock::StateEnumBits)
        .inRange(0.0f, F32(count));
}

DataBlockField stateFlag(U32 offset, U8 step) {
    return dataBlockWireOnly(offset).sent(W::Bool, step);
}

// The server's index travels instead of the name. A client's copy of the shape may differ, so
// resolveSequences checks the index again after the load.
DataBlockField stateSequence(U32 offset, U8 step) {
    return dataBlockWireOnly(offset)
        .sent(W::SequenceIndex, step)
        .inBits(ImageBlock::SequenceIndexBits);
}

// Emitter time and node travel behind this step, so a state without an emitter sends neither. On
// the client its node then keeps the default -1, until preload puts the muzzle node there.
constexpr U8 StateEmitterStep = 27;

// Offsets are relative to one State, not to the image. The script and allowImageChange members
// have no row, so their values stay on the server. The sequence indices, the flash flag and the
// emitter node are results of preload, not of onAdd, and would go out as defaults if the server
// packed first. Emitter and sound travel as references that arrive in emitterId and soundId, to be
// looked up by resolveReceivedBlocks.
const DataBlockField StateFields[] = {
    dataBlockWireOnly(Offset(name, State)).sent(W::Text, 1),
    stateTransition(Offset(transition.loaded[0], State), 2),
    stateTransition(Offset(transition.loaded[1], State), 3),
    stateTransition(Offset(transition.ammo[0], State), 4),
    stateTransition(Offset(transition.ammo[1], State), 5),
    stateTransition(Offset(transition.target[0], State), 6),
    stateTransition(Offset(transition.target[1], State), 7),
    stateTransition(Offset(transition.wet[0], State), 8),
    stateTransition(Offset(transition.wet[1], State), 9),
    stateTransition(Offset(transition.trigger[0], State), 10),
    stateTransition(Offset(transition.trigger[1], State), 11),
    stateTransition(Offset(transition.timeout, State), 12),
    dataBlockWireOnly(Offset(timeoutValue, State)).sent(W::F32, 13).whenChanged(),
    stateFlag(Offset(waitForTimeout, State), 14),
    stateFlag(Offset(fire, State), 15),
    stateFlag(Offset(ejectShell, State), 16),
    stateFlag(Offset(scaleAnimation, State), 17),
    stateFlag(Offset(direction, State), 18),
    dataBlockWireOnly(Offset(energyDrain, State)).sent(W::F32, 19).whenChanged(),
    stateEnum(Offset(loaded, State), 20, ImageBlock::Empty + 1),
    stateEnum(Offset(spin, State), 21, ImageBlock::FullSpeed + 1),
    stateEnum(Offset(recoil, State), 22, ImageBlock::HeavyRecoil + 1),
    stateSequence(Offset(sequence, State), 23),
    stateSequence(Offset(sequenceVis, State), 24),
    stateFlag(Offset(flashSequence, State), 25),
    stateFlag(Offset(ignoreLoadedForReady, State), 26),
    dataBlockWireOnly(Offset(emitter, State))
        .referenceSent(StateEmitterStep, Offset(emitterId, State)),
    dataBlockWireOnly(Offset(emitterTime, State)).sent(W::F32, 28).behind(StateEmitterStep),
    dataBlockWireOnly(Offset(emitterNode, State)).sent(W::S32, 29).behind(StateEmitterStep),
    dataBlockWireOnly(Offset(sound, State)).referenceSent(30, Offset(soundId, State)),
};

// Supplies the values that whenChanged rows are measured against: a timeout or energy drain of 0
// is left out, any other value is sent. Being a local static, the record is built on the first
// call, so it is ready even while this file's other static objects are still being set up.
const void* stateDefaults() {
    static const State standard;
    return &standard;
}

const DataBlockFieldList StateFieldList = dataBlockRecordList<State>(StateFields, stateDefaults);

// A per-state array: one element for each state.
DataBlockField stateField(const char* name, const S32& type, U32 offset,
                          const EnumTable* table = nullptr) {
    // These rows have no sent call, so the arrays stay where the script ran and clients get the
    // states built from them. Rows that are not enumerations pass a null table.
    return dataBlockField(name, type, offset).elements(ImageBlock::MaxStates).enumeratedBy(table);
}

// "offset" and "rotation" write the position and the rotation of the same matrix, so neither is
// sent alone; the whole matrix goes once, in a wire-only row near the end, and the eye transform
// works the same way. The light's colour, time and radius depend on LightTypeStep, and the CRC on
// ComputeCrcStep. Projectile and casing arrive as ids for preload to resolve. accuFire has no sent
// call and so never reaches a client. Steps 1 to 24 are each used once but do not follow the order
// of the rows; a new row needs a number of its own.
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
    dataBlockWireOnly(Offset(state, ImageBlock))
        .recordsSent(24, StateFieldList)
        .elements(ImageBlock::MaxStates),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList ImageFieldList = {ImageFields,
                                           sizeof(ImageFields) / sizeof(ImageFields[0]), nullptr};

} // namespace

// Wire-only rows have no name or type to declare, so scripts see just the named ones.
void ShapeBaseImageData::registerFields() {
    Parent::registerFields();
    declareFieldList(ImageFieldList);
}

// The parent's part goes first and unpackFromStream has to read in the same order, or all that
// follows would be read from the wrong bits. On a server preload must have run, because it fills
// mShapeCrc, hasFlash and the indices in the states.
void ShapeBaseImageData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ImageFieldList, this, stream);
}

// Afterwards the states hold indices and ids, but the shape is not loaded and the referenced
// blocks are not looked up; both wait for preloadResources. onAdd must not rebuild the states of
// such a block, as its name arrays are empty.
void ShapeBaseImageData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ImageFieldList, this, stream);
}
