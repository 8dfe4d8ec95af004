// spkEffectWrapperData: fields, the adapter and definitions found at onAdd, the modifier
// ids resolved at preload, the stream and the condition tests.
#include "spk/spkEffectWrapperData.h"

#include "spk/spkDataStream.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkXM_Base.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mathTypes.h"

#include <algorithm>

IMPLEMENT_CO_DATABLOCK(spkEffectWrapperData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkEffectWrapperData);

namespace {

constexpr U32 ModifierCountBits = 6;

void writeFlag(BitStream* stream, bool value) {
    stream->write(U8(value ? 1 : 0));
}

bool readFlag(BitStream* stream) {
    U8 value = 0;
    stream->read(&value);
    return value != 0;
}

} // namespace

spkEffectWrapperData::spkEffectWrapperData()
    : posConstraint2Text(internString("camera")),
      forcedBBox(Point3F(1.0f, 1.0f, 1.0f), Point3F(-1.0f, -1.0f, -1.0f)) {}

void spkEffectWrapperData::registerFields() {
    Parent::registerFields();
    typedef spkEffectWrapperData P;
    declareScalarField("effect", TypeSimDataBlockPtr, Offset(effect, P));
    declareScalarField("effectName", TypeString, Offset(effectName, P));
    declareScalarField("constraint", TypeString, Offset(constraintText, P));
    declareScalarField("posConstraint", TypeString, Offset(posConstraintText, P));
    declareScalarField("posConstraint2", TypeString, Offset(posConstraint2Text, P));
    declareScalarField("orientConstraint", TypeString, Offset(orientConstraintText, P));
    declareScalarField("lifeConstraint", TypeString, Offset(lifeConstraintText, P));
    declareScalarField("isConstraintSrc", TypeBool, Offset(isConstraintSrc, P));
    declareScalarField("ghostIsConstraintSrc", TypeBool, Offset(ghostIsConstraintSrc, P));
    declareScalarField("delay", TypeF32, Offset(delay, P));
    declareScalarField("lifetime", TypeF32, Offset(lifetime, P));
    declareScalarField("fadeInTime", TypeF32, Offset(fadeInTime, P));
    declareScalarField("residueLifetime", TypeF32, Offset(residueLifetime, P));
    declareScalarField("fadeOutTime", TypeF32, Offset(fadeOutTime, P));
    declareScalarField("rateFactor", TypeF32, Offset(rateFactor, P));
    declareScalarField("scaleFactor", TypeF32, Offset(scaleFactor, P));
    declareScalarField("fadeFactor", TypeF32, Offset(fadeFactor, P));
    declareScalarField("isLooping", TypeBool, Offset(isLooping, P));
    declareScalarField("loopCount", TypeS32, Offset(loopCount, P));
    declareScalarField("loopGapTime", TypeF32, Offset(loopGapTime, P));
    declareScalarField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, P));
    declareScalarField("propagateTimeFactor", TypeBool, Offset(propagateTimeFactor, P));
    declareScalarField("rankingRange", TypeByteRange, Offset(rankingRange, P));
    declareScalarField("levelOfDetailRange", TypeByteRange, Offset(levelOfDetailRange, P));
    declareScalarField("lifeConditions", TypeS32, Offset(lifeConditions, P));
    declareField("execConditions", TypeS32, Offset(execConditions, P), MaxConditionAlternatives);
    declareField("execOffConditions", TypeS32, Offset(execOffConditions, P),
                 MaxConditionAlternatives);
    declareField("xfmModifiers", TypespkXM_BaseDataPtr, Offset(xfmModifiers, P), MaxModifiers);
    declareScalarField("forcedBBox", TypeBox3F, Offset(forcedBBox, P));
    declareScalarField("updateForcedBBox", TypeBool, Offset(updateForcedBBox, P));
    declareScalarField("sortPriority", TypeS8, Offset(sortPriority, P));
    declareScalarField("direction", TypePoint3F, Offset(direction, P));
    declareScalarField("speed", TypeF32, Offset(speed, P));
    declareScalarField("mass", TypeF32, Offset(mass, P));

    Con::setVariableInt("$spk::DISABLED", DISABLED);
    Con::setVariableInt("$spk::ENABLED", ENABLED);
    Con::setVariableInt("$spk::FAILING", FAILING);
    Con::setVariableInt("$spk::DEAD", DEAD);
    Con::setVariableInt("$spk::ALIVE", ALIVE);
    Con::setVariableInt("$spk::DYING", DYING);
}

bool spkEffectWrapperData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!effect) {
        effect = dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(mEffectId));
        if (!effect) {
            Con::logError("spkEffectWrapperData::onAdd() -- bad datablockId: 0x%x", mEffectId);
            return false;
        }
    }
    if (!spkEffectAdapterDesc::identifyEffect(this)) {
        Con::logError("spkEffectWrapperData::onAdd() -- unknown effect type.");
        return false;
    }
    const bool onServer = adapterDesc->runsOnServer(this);
    const bool onClient = adapterDesc->runsOnClient(this);
    constraintDef.parse(constraintText, onServer, onClient);
    posConstraintDef.parse(posConstraintText, onServer, onClient);
    orientConstraintDef.parse(orientConstraintText, onServer, onClient);
    posConstraint2Def.parse(posConstraint2Text, onServer, onClient);
    lifeConstraintDef.parse(lifeConstraintText, onServer, onClient);
    if (constraintDef.isDefined()) {
        posConstraintDef = constraintDef;
        if (!orientConstraintDef.isDefined()) {
            orientConstraintDef = constraintDef;
        }
    }

    timing[Delay] = delay;
    timing[Lifetime] = lifetime;
    timing[FadeIn] = lifetime >= 0.0f ? std::min(fadeInTime, lifetime) : fadeInTime;
    // An effect leaving a residue does not fade itself; its residue fades.
    timing[FadeOut] = residueLifetime > 0.0f ? 0.0f : fadeOutTime;
    timing[ResidueLifetime] = residueLifetime;
    timing[ResidueFade] = residueLifetime > 0.0f ? fadeOutTime : 0.0f;

    for (U32 i = 0; i < MaxConditionAlternatives; ++i) {
        conditionMasks[i] = U32(execConditions[i]) | U32(execOffConditions[i]);
    }
    return true;
}

bool spkEffectWrapperData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!mModifierIdsPending) {
        return true;
    }
    mModifierIdsPending = false;
    for (U32 i = 0; i < MaxModifiers; ++i) {
        if (mModifierIds[i] == 0) {
            continue;
        }
        xfmModifiers[i] = dynamic_cast<spkXM_BaseData*>(Sim::lookupObjectById(mModifierIds[i]));
        if (!xfmModifiers[i]) {
            Con::logError("spkEffectWrapperData::preload() -- bad datablockId: 0x%x "
                          "(xfm_modifiers[%d])",
                          mModifierIds[i], S32(i));
        }
    }
    return true;
}

void spkEffectWrapperData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    DataBlockWire::writeReference(stream, effect, 0);
    spkWriteText(stream, effectName);
    spkWriteText(stream, constraintText);
    spkWriteText(stream, posConstraintText);
    spkWriteText(stream, orientConstraintText);
    spkWriteText(stream, posConstraint2Text);
    spkWriteText(stream, lifeConstraintText);
    writeFlag(stream, isConstraintSrc);
    stream->write(rankingRange.low);
    stream->write(rankingRange.high);
    stream->write(levelOfDetailRange.low);
    stream->write(levelOfDetailRange.high);
    for (U32 i = 0; i < MaxConditionAlternatives; ++i) {
        stream->write(execConditions[i]);
        stream->write(execOffConditions[i]);
    }
    stream->write(lifeConditions);
    stream->write(delay);
    stream->write(lifetime);
    stream->write(fadeInTime);
    stream->write(fadeOutTime);
    writeFlag(stream, isLooping);
    stream->write(loopCount);
    stream->write(loopGapTime);
    writeFlag(stream, ignoreTimeFactor);
    writeFlag(stream, propagateTimeFactor);
    stream->write(residueLifetime);
    stream->write(rateFactor);
    stream->write(scaleFactor);
    stream->write(fadeFactor);
    // The listed modifiers close up to the front of the list first.
    U32 count = 0;
    for (spkXM_BaseData* modifier : xfmModifiers) {
        if (modifier) {
            xfmModifiers[count++] = modifier;
        }
    }
    std::fill(xfmModifiers + count, xfmModifiers + MaxModifiers, nullptr);
    stream->writeUnsigned(count, ModifierCountBits);
    for (U32 i = 0; i < count; ++i) {
        DataBlockWire::writeReference(stream, xfmModifiers[i]->getId());
    }
    for (F32 value : {forcedBBox.min.x, forcedBBox.min.y, forcedBBox.min.z, forcedBBox.max.x,
                      forcedBBox.max.y, forcedBBox.max.z}) {
        stream->write(value);
    }
    writeFlag(stream, updateForcedBBox);
    stream->write(sortPriority);
    stream->writePoint3F(direction);
    stream->write(speed);
    stream->write(mass);
}

void spkEffectWrapperData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    effect = nullptr;
    mEffectId = DataBlockWire::readReference(stream);
    effectName = spkReadText(stream);
    constraintText = spkReadText(stream);
    posConstraintText = spkReadText(stream);
    orientConstraintText = spkReadText(stream);
    posConstraint2Text = spkReadText(stream);
    lifeConstraintText = spkReadText(stream);
    isConstraintSrc = readFlag(stream);
    stream->read(&rankingRange.low);
    stream->read(&rankingRange.high);
    stream->read(&levelOfDetailRange.low);
    stream->read(&levelOfDetailRange.high);
    for (U32 i = 0; i < MaxConditionAlternatives; ++i) {
        stream->read(&execConditions[i]);
        stream->read(&execOffConditions[i]);
    }
    stream->read(&lifeConditions);
    stream->read(&delay);
    stream->read(&lifetime);
    stream->read(&fadeInTime);
    stream->read(&fadeOutTime);
    isLooping = readFlag(stream);
    stream->read(&loopCount);
    stream->read(&loopGapTime);
    ignoreTimeFactor = readFlag(stream);
    propagateTimeFactor = readFlag(stream);
    stream->read(&residueLifetime);
    stream->read(&rateFactor);
    stream->read(&scaleFactor);
    stream->read(&fadeFactor);
    // A count above the list's size is more than any server sends: only the list is kept.
    const U32 count = stream->readUnsigned(ModifierCountBits);
    std::fill(mModifierIds, mModifierIds + MaxModifiers, 0);
    std::fill(xfmModifiers, xfmModifiers + MaxModifiers, nullptr);
    for (U32 i = 0; i < count; ++i) {
        const SimObjectId id = DataBlockWire::readReference(stream);
        if (i < MaxModifiers) {
            mModifierIds[i] = id;
        }
    }
    mModifierIdsPending = true;
    stream->readPoint3F(&forcedBBox.min);
    stream->readPoint3F(&forcedBBox.max);
    updateForcedBBox = readFlag(stream);
    stream->read(&sortPriority);
    stream->readPoint3F(&direction);
    stream->read(&speed);
    stream->read(&mass);
}

void spkEffectWrapperData::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkConstraintSpec* definition :
         {&posConstraintDef, &orientConstraintDef, &posConstraint2Def, &lifeConstraintDef}) {
        if (definition->isDefined()) {
            definitions.push_back(*definition);
        }
    }
}

bool spkEffectWrapperData::testExecConditions(U32 conditions) const {
    if (conditionMasks[0] == 0 || (conditions & conditionMasks[0]) == U32(execConditions[0])) {
        return true;
    }
    for (U32 i = 1; i < MaxConditionAlternatives && conditionMasks[i] != 0; ++i) {
        if ((conditions & conditionMasks[i]) == U32(execConditions[i])) {
            return true;
        }
    }
    return false;
}
