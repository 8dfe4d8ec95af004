// spkEffectWrapperData: fields, the adapter and definitions found at onAdd, the modifier
// ids resolved at preload, the stream and the condition tests.
#include "spk/spkEffectWrapperData.h"

#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkXM_Base.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mathTypes.h"

#include <algorithm>

// Holds the settings of one effect and turns them into the values the effect runs on. A single
// field list serves script declaration, packing and unpacking, so one table fixes both the script
// names and the stream order. Objects are received as ids: onAdd resolves the effect, finds its
// adapter, then derives the constraint definitions, timing slots and condition masks, and preload
// resolves the modifiers afterwards. The derived values are worked out once in onAdd, so changing
// a raw field later does not change them.
IMPLEMENT_CO_DATABLOCK(spkEffectWrapperData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkEffectWrapperData);

namespace {

// The count can reach MaxModifiers, which is 32; five bits stop at 31, so six are needed.
constexpr U32 ModifierCountBits = 6;

typedef DataBlockField::Wire W;
typedef spkEffectWrapperData WrapperBlock;

// Each alternative's condition and its off-condition, side by side from step 13.
DataBlockField wrapperCondition(U32 arrayOffset, U32 index, U32 pair) {
    // The offset steps over whole S32 elements, and the step number interleaves the two arrays:
    // index 2 with pair 1 gives 13 + 4 + 1 = 18. The eight entries fill steps 13 to 20, right
    // before lifeConditions at 21.
    return dataBlockWireOnly(arrayOffset + index * sizeof(S32))
        .sent(W::S32, U8(13 + 2 * index + pair));
}

// A client re-packing an effect it has not resolved yet sends no reference, not the id it
// was sent.
const DataBlockField WrapperFields[] = {
    dataBlockField("effect", TypeSimDataBlockPtr, Offset(effect, WrapperBlock))
        .referenceSent(1, Offset(mEffectId, WrapperBlock), W::BlockReference)
        .clearingBlockWhenRead(),
    dataBlockFieldSent("effectName", TypeString, Offset(effectName, WrapperBlock), W::Text, 2),
    dataBlockFieldSent("constraint", TypeString, Offset(constraintText, WrapperBlock), W::Text, 3),
    dataBlockFieldSent("posConstraint", TypeString, Offset(posConstraintText, WrapperBlock),
                       W::Text, 4),
    dataBlockFieldSent("posConstraint2", TypeString, Offset(posConstraint2Text, WrapperBlock),
                       W::Text, 6),
    dataBlockFieldSent("orientConstraint", TypeString, Offset(orientConstraintText, WrapperBlock),
                       W::Text, 5),
    dataBlockFieldSent("lifeConstraint", TypeString, Offset(lifeConstraintText, WrapperBlock),
                       W::Text, 7),
    dataBlockFieldSent("isConstraintSrc", TypeBool, Offset(isConstraintSrc, WrapperBlock),
                       W::BoolByte, 8),
    dataBlockField("ghostIsConstraintSrc", TypeBool, Offset(ghostIsConstraintSrc, WrapperBlock)),
    dataBlockFieldSent("delay", TypeF32, Offset(delay, WrapperBlock), W::F32, 22),
    dataBlockFieldSent("lifetime", TypeF32, Offset(lifetime, WrapperBlock), W::F32, 23),
    dataBlockFieldSent("fadeInTime", TypeF32, Offset(fadeInTime, WrapperBlock), W::F32, 24),
    dataBlockFieldSent("residueLifetime", TypeF32, Offset(residueLifetime, WrapperBlock), W::F32,
                       31),
    dataBlockFieldSent("fadeOutTime", TypeF32, Offset(fadeOutTime, WrapperBlock), W::F32, 25),
    dataBlockFieldSent("rateFactor", TypeF32, Offset(rateFactor, WrapperBlock), W::F32, 32),
    dataBlockFieldSent("scaleFactor", TypeF32, Offset(scaleFactor, WrapperBlock), W::F32, 33),
    dataBlockFieldSent("fadeFactor", TypeF32, Offset(fadeFactor, WrapperBlock), W::F32, 34),
    dataBlockFieldSent("isLooping", TypeBool, Offset(isLooping, WrapperBlock), W::BoolByte, 26),
    dataBlockFieldSent("loopCount", TypeS32, Offset(loopCount, WrapperBlock), W::S32, 27),
    dataBlockFieldSent("loopGapTime", TypeF32, Offset(loopGapTime, WrapperBlock), W::F32, 28),
    dataBlockFieldSent("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, WrapperBlock),
                       W::BoolByte, 29),
    dataBlockFieldSent("propagateTimeFactor", TypeBool, Offset(propagateTimeFactor, WrapperBlock),
                       W::BoolByte, 30),
    dataBlockField("rankingRange", TypeByteRange, Offset(rankingRange, WrapperBlock)),
    dataBlockWireOnly(Offset(rankingRange.low, WrapperBlock)).sent(W::Byte, 9),
    dataBlockWireOnly(Offset(rankingRange.high, WrapperBlock)).sent(W::Byte, 10),
    dataBlockField("levelOfDetailRange", TypeByteRange, Offset(levelOfDetailRange, WrapperBlock)),
    dataBlockWireOnly(Offset(levelOfDetailRange.low, WrapperBlock)).sent(W::Byte, 11),
    dataBlockWireOnly(Offset(levelOfDetailRange.high, WrapperBlock)).sent(W::Byte, 12),
    dataBlockFieldSent("lifeConditions", TypeS32, Offset(lifeConditions, WrapperBlock), W::S32, 21),
    dataBlockField("execConditions", TypeS32, Offset(execConditions, WrapperBlock))
        .elements(WrapperBlock::MaxConditionAlternatives),
    dataBlockField("execOffConditions", TypeS32, Offset(execOffConditions, WrapperBlock))
        .elements(WrapperBlock::MaxConditionAlternatives),
    wrapperCondition(Offset(execConditions, WrapperBlock), 0, 0),
    wrapperCondition(Offset(execOffConditions, WrapperBlock), 0, 1),
    wrapperCondition(Offset(execConditions, WrapperBlock), 1, 0),
    wrapperCondition(Offset(execOffConditions, WrapperBlock), 1, 1),
    wrapperCondition(Offset(execConditions, WrapperBlock), 2, 0),
    wrapperCondition(Offset(execOffConditions, WrapperBlock), 2, 1),
    wrapperCondition(Offset(execConditions, WrapperBlock), 3, 0),
    wrapperCondition(Offset(execOffConditions, WrapperBlock), 3, 1),
    // The modifiers in use: their count, then their references.
    dataBlockField("xfmModifiers", TypespkXM_BaseDataPtr, Offset(xfmModifiers, WrapperBlock))
        .elements(WrapperBlock::MaxModifiers)
        .referenceSent(35, Offset(mModifierIds, WrapperBlock))
        .sent(W::SetReferences, 35)
        .inBits(ModifierCountBits),
    dataBlockField("forcedBBox", TypeBox3F, Offset(forcedBBox, WrapperBlock)),
    dataBlockWireOnly(Offset(forcedBBox.min, WrapperBlock)).sent(W::Point, 36),
    dataBlockWireOnly(Offset(forcedBBox.max, WrapperBlock)).sent(W::Point, 37),
    dataBlockFieldSent("updateForcedBBox", TypeBool, Offset(updateForcedBBox, WrapperBlock),
                       W::BoolByte, 38),
    dataBlockFieldSent("sortPriority", TypeS8, Offset(sortPriority, WrapperBlock), W::Byte, 39),
    dataBlockFieldSent("direction", TypePoint3F, Offset(direction, WrapperBlock), W::Point, 40),
    dataBlockFieldSent("speed", TypeF32, Offset(speed, WrapperBlock), W::F32, 41),
    dataBlockFieldSent("mass", TypeF32, Offset(mass, WrapperBlock), W::F32, 42),
};
// The condition entries are written out one by one, so a larger array would be open to scripts but
// its extra elements would not be sent. A fifth pair would also need steps 21 and 22, which
// lifeConditions and delay already hold.
static_assert(spkEffectWrapperData::MaxConditionAlternatives == 4,
              "the list sends four condition alternatives");

const DataBlockFieldList WrapperFieldList = dataBlockFieldList(WrapperFields);

} // namespace

// The aim text starts as "camera" while the other constraint texts start null, so an untouched
// block still has a posConstraint2 text to parse.
spkEffectWrapperData::spkEffectWrapperData()
    : posConstraint2Text(internString("camera")),
      forcedBBox(Point3F(1.0f, 1.0f, 1.0f), Point3F(-1.0f, -1.0f, -1.0f)) {}

void spkEffectWrapperData::registerFields() {
    Parent::registerFields();
    declareFieldList(WrapperFieldList);

    // Scripts get names for the condition values here, so they can fill the condition fields
    // without writing bare numbers.
    Con::setVariableInt("$spk::DISABLED", DISABLED);
    Con::setVariableInt("$spk::ENABLED", ENABLED);
    Con::setVariableInt("$spk::FAILING", FAILING);
    Con::setVariableInt("$spk::DEAD", DEAD);
    Con::setVariableInt("$spk::ALIVE", ALIVE);
    Con::setVariableInt("$spk::DYING", DYING);
}

// The steps depend on each other: the adapter is identified from the effect, and parsing needs the
// sides on which the adapter runs it. Each failure returns before the timing and masks are filled.
bool spkEffectWrapperData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // A block filled in by script already has its effect. Reading the stream clears the pointer
    // and leaves the id, so a received block takes this path; a missing object and one of the
    // wrong type end in the same error.
    if (!effect) {
        effect = dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(mEffectId));
        if (!effect) {
            Con::logError("spkEffectWrapperData::onAdd() -- bad datablockId: 0x%x", mEffectId);
            return false;
        }
    }
    // The lines below use adapterDesc without a null check, so success here has to mean that it is
    // set.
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
    // The general constraint treats the two definitions differently: it replaces a position
    // definition even when one was given, but fills in orientation only when none was.
    if (constraintDef.isDefined()) {
        posConstraintDef = constraintDef;
        if (!orientConstraintDef.isDefined()) {
            orientConstraintDef = constraintDef;
        }
    }

    timing[Delay] = delay;
    timing[Lifetime] = lifetime;
    // A negative lifetime sets no limit, so it must not reach std::min. A fade-in of 3 with
    // lifetime 2 becomes 2, but with lifetime -1 it stays 3.
    timing[FadeIn] = lifetime >= 0.0f ? std::min(fadeInTime, lifetime) : fadeInTime;
    // An effect leaving a residue does not fade itself; its residue fades.
    timing[FadeOut] = residueLifetime > 0.0f ? 0.0f : fadeOutTime;
    timing[ResidueLifetime] = residueLifetime;
    // fadeOutTime lands in one of the two fade slots, with zero in the other. For a fade of 1, a
    // residue lifetime of 5 gives FadeOut 0 and ResidueFade 1; a residue lifetime of 0 gives 1 and
    // 0.
    timing[ResidueFade] = residueLifetime > 0.0f ? fadeOutTime : 0.0f;

    for (U32 i = 0; i < MaxConditionAlternatives; ++i) {
        // The mask covers the bits that must be on and those that must be off; a bit in neither
        // field has no influence on the test.
        conditionMasks[i] = U32(execConditions[i]) | U32(execOffConditions[i]);
    }
    return true;
}

bool spkEffectWrapperData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    for (U32 i = 0; i < MaxModifiers; ++i) {
        // An id of zero means nothing was received for the slot, so a pointer set by script is
        // left as it is.
        if (mModifierIds[i] == 0) {
            continue;
        }
        xfmModifiers[i] = dynamic_cast<spkXM_BaseData*>(Sim::lookupObjectById(mModifierIds[i]));
        // A modifier that cannot be found only leaves its slot null; preload still succeeds.
        if (!xfmModifiers[i]) {
            Con::logError("spkEffectWrapperData::preload() -- bad datablockId: 0x%x "
                          "(xfm_modifiers[%d])",
                          mModifierIds[i], S32(i));
        }
        // Cleared whether or not the lookup worked, so a second preload neither repeats the lookup
        // nor overwrites the slot.
        mModifierIds[i] = 0;
    }
    return true;
}

// The listed modifiers close up to the front of the list as they are sent.
void spkEffectWrapperData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    // This reorders the block's own array, keeping the relative order: A, null, B becomes A, B.
    spkXM_BaseData** const end = std::remove(xfmModifiers, xfmModifiers + MaxModifiers, nullptr);
    // std::remove leaves old values behind the new end, so without this B would still stand in the
    // third slot as well.
    std::fill(end, xfmModifiers + MaxModifiers, nullptr);
    packDataBlockFields(WrapperFieldList, this, stream);
}

void spkEffectWrapperData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(WrapperFieldList, this, stream);
}

// Appends without clearing the vector, so definitions from several effects can collect in one. The
// general definition is not listed because onAdd has copied it into the others; a block with only
// that text set therefore adds it twice, for position and orientation.
void spkEffectWrapperData::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkConstraintSpec* definition :
         {&posConstraintDef, &orientConstraintDef, &posConstraint2Def, &lifeConstraintDef}) {
        if (definition->isDefined()) {
            definitions.push_back(*definition);
        }
    }
}

// An alternative passes when its on-bits are set and its off-bits are clear. With exec 0x4 and
// exec-off 0x1 the mask is 0x5: conditions 0x6 give 0x4 and pass, while 0x5 gives 0x5 and does
// not.
bool spkEffectWrapperData::testExecConditions(U32 conditions) const {
    // An empty first alternative means no restriction at all, whatever the later ones hold.
    if (conditionMasks[0] == 0 || (conditions & conditionMasks[0]) == U32(execConditions[0])) {
        return true;
    }
    // The first empty mask ends the search, so alternatives must be filled without gaps: with slot
    // 1 empty, slots 2 and 3 are not tested.
    for (U32 i = 1; i < MaxConditionAlternatives && conditionMasks[i] != 0; ++i) {
        if ((conditions & conditionMasks[i]) == U32(execConditions[i])) {
            return true;
        }
    }
    return false;
}
