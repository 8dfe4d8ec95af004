// spkMagicSpellData: the spell's timing, movement interrupts, missile, primary target types
// and its five effect lists, their script interface and their wire form.
#include "spk/spkMagicSpell.h"

#include "spk/spkEffectWrapperData.h"
#include "spk/spkMagicMissile.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

// Holds one effect list for each of five phases, and describes the datablock's fields in a single
// table used for script registration, packing and unpacking. Script adds effects through the add
// methods or the adder fields; both end in addEffect, which looks the effect up and puts it in the
// phase's list. A received missile or effect is at first only an id, which preloadResources turns
// into a pointer on a client. Sender and receiver must agree on the table, because nothing else
// describes the layout of this class's part of the stream.
IMPLEMENT_CO_DATABLOCK(spkMagicSpellData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMagicSpellData);

namespace {

const char* const PhaseNames[spkMagicSpellData::PhaseCount] = {"casting", "launch", "delivery",
                                                               "impact", "linger"};
// The adder methods and fields by phase, as their messages name them.
const char* const AdderNames[spkMagicSpellData::PhaseCount] = {
    "addCastingEffect", "addLaunchEffect", "addDeliveryEffect", "addImpactEffect",
    "addLingerEffect"};

} // namespace

// Takes any number: a phase of 5 or more gives an empty string instead of a read past the table,
// and the result is never null.
const char* spkMagicSpellData::phaseName(U32 phase) {
    return phase < PhaseCount ? PhaseNames[phase] : "";
}

namespace {

typedef DataBlockField::Wire W;

// The phases' effect lists travel last, in the order of the phases.
DataBlockField spellList(U32 phase) {
    // The lists lie side by side in one array, so a phase's list is found by stepping whole lists
    // from the first. Phase 2 lies two lists in and is sent as number 17; number 14, just before
    // the lists, is primaryTargetTypes.
    return spkEffectList::listField(
        Offset(lists, spkMagicSpellData) + phase * sizeof(spkEffectList), U8(15 + phase));
}

// The phase is a template argument so that each adder field gets a setter of its own that already
// knows its phase. All five fields name the same member, mAddEffect, as their place; what tells
// them apart is the setter.
template <U32 Phase> DataBlockField spellAdder() {
    return dataBlockField(AdderNames[Phase], TypespkEffectWrapperDataPtr,
                          Offset(mAddEffect, spkMagicSpellData))
        .setBy(&spkMagicSpellData::setAddEffect<Phase>);
}

// The numbers 1 to 19 are the places in the stream. The adder fields have none and are not sent,
// since what they add travels within the lists.
const DataBlockField SpkMagicSpellDataFields[] = {
    dataBlockField("castingDur", TypeF32, Offset(castingDur, spkMagicSpellData)).sent(W::F32, 1),
    dataBlockField("deliveryDur", TypeF32, Offset(deliveryDur, spkMagicSpellData)).sent(W::F32, 2),
    dataBlockField("lingerDur", TypeF32, Offset(lingerDur, spkMagicSpellData)).sent(W::F32, 3),
    dataBlockField("numCastingLoops", TypeS32, Offset(numCastingLoops, spkMagicSpellData))
        .sent(W::S32, 4),
    dataBlockField("numDeliveryLoops", TypeS32, Offset(numDeliveryLoops, spkMagicSpellData))
        .sent(W::S32, 5),
    dataBlockField("numLingerLoops", TypeS32, Offset(numLingerLoops, spkMagicSpellData))
        .sent(W::S32, 6),
    dataBlockField("extraCastingTime", TypeF32, Offset(extraCastingTime, spkMagicSpellData))
        .sent(W::F32, 7),
    dataBlockField("extraDeliveryTime", TypeF32, Offset(extraDeliveryTime, spkMagicSpellData))
        .sent(W::F32, 8),
    dataBlockField("extraLingerTime", TypeF32, Offset(extraLingerTime, spkMagicSpellData))
        .sent(W::F32, 9),
    dataBlockField("allowMovementInterrupts", TypeBool,
                   Offset(allowMovementInterrupts, spkMagicSpellData))
        .sent(W::Bool, 10),
    dataBlockField("movementInterruptSpeed", TypeF32,
                   Offset(movementInterruptSpeed, spkMagicSpellData))
        .sent(W::F32, 11),
    // An id received and not yet resolved goes out again as it came.
    dataBlockField("missile", TypespkMagicMissileDataPtr, Offset(missile, spkMagicSpellData))
        .referenceSent(12, Offset(mMissileId, spkMagicSpellData))
        .clearingBlockWhenRead(),
    dataBlockFieldSent("launchOnServerSignal", TypeBool,
                       Offset(launchOnServerSignal, spkMagicSpellData), W::BoolByte, 13),
    dataBlockFieldSent("primaryTargetTypes", TypeS32, Offset(primaryTargetTypes, spkMagicSpellData),
                       W::U32, 14),
    spellList(spkMagicSpellData::CastingPhase),
    spellList(spkMagicSpellData::LaunchPhase),
    spellList(spkMagicSpellData::DeliveryPhase),
    spellList(spkMagicSpellData::ImpactPhase),
    spellList(spkMagicSpellData::LingerPhase),
    spellAdder<spkMagicSpellData::CastingPhase>(),
    spellAdder<spkMagicSpellData::LaunchPhase>(),
    spellAdder<spkMagicSpellData::DeliveryPhase>(),
    spellAdder<spkMagicSpellData::ImpactPhase>(),
    spellAdder<spkMagicSpellData::LingerPhase>(),
};
// The list and adder entries above are written out by hand, so a sixth phase would otherwise
// compile and silently stay out of the stream.
static_assert(spkMagicSpellData::PhaseCount == 5, "the list sends five effect lists");

const DataBlockFieldList SpkMagicSpellDataFieldList = dataBlockFieldList(SpkMagicSpellDataFields);

} // namespace

void spkMagicSpellData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkMagicSpellDataFieldList);
}

// The cast is unchecked and relies on this setter being attached only to fields of this class. The
// result is false whether or not the effect was found.
template <U32 List> bool spkMagicSpellData::setAddEffect(ConsoleObject* object, const char* data) {
    static_cast<spkMagicSpellData*>(object)->addEffect(Phase(List), data);
    return false;
}

void spkMagicSpellData::addEffect(Phase phase, const char* text) {
    // Null text, an unknown object and an object of another class all give null here and share the
    // one error below; the list is then left as it was.
    if (spkEffectWrapperData* effect =
            dynamic_cast<spkEffectWrapperData*>(text ? Sim::lookupObject(text) : nullptr)) {
        lists[phase].add(effect);
        return;
    }
    Con::logError("spkMagicSpellData::%s() -- failed to find spkEffectWrapperData [%s].",
                  AdderNames[phase], text ? text : "");
}

// A missile makes an unset delivery endless: delivery lasts until the impact.
bool spkMagicSpellData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The id counts as well as the pointer, because a received missile may not be resolved yet.
    // Only a duration of exactly 0 is replaced; 2.5 stays 2.5.
    if ((missile || mMissileId != 0) && deliveryDur == 0.0f) {
        deliveryDur = -1.0f;
    }
    return true;
}

bool spkMagicSpellData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Ids are resolved only on the client side, so the server is finished once the parent has
    // loaded.
    if (server) {
        return true;
    }
    if (mMissileId != 0) {
        missile = dynamic_cast<spkMagicMissileData*>(Sim::lookupObjectById(mMissileId));
        // Null means that the id is unknown or belongs to something other than a missile
        // datablock. Either is logged, but loading still succeeds, with no missile.
        if (!missile) {
            Con::logError("spkMagicSpellData::preload() -- bad datablockId: 0x%x (missile)",
                          mMissileId);
        }
        // Cleared only after the message has used it, and also after a failure, so a second
        // preload does not look the same id up again.
        mMissileId = 0;
    }
    for (U32 i = 0; i < PhaseCount; ++i) {
        lists[i].resolveIds("spkMagicSpellData::expand_fx_list()", PhaseNames[i]);
    }
    return true;
}

void spkMagicSpellData::packToStream(BitStream* stream) {
    // The parent's part goes first here and in unpackFromStream; the two must keep the same order.
    Parent::packToStream(stream);
    packDataBlockFields(SpkMagicSpellDataFieldList, this, stream);
}

void spkMagicSpellData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkMagicSpellDataFieldList, this, stream);
}

// Touches the effect lists alone; timing, missile and target types keep their values.
void spkMagicSpellData::reset() {
    for (spkEffectList& list : lists) {
        list.reset();
    }
}

// Every list is handed the same vector, in phase order, and nothing is cleared or filtered between
// them.
void spkMagicSpellData::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkEffectList& list : lists) {
        list.gatherConstraintDefs(definitions);
    }
}

ConsoleMethod(spkMagicSpellData, reset, void, 2, 2, "()") {
    object->reset();
}

// The count of 3 includes the method's name and the object, so the effect is argv[2].
ConsoleMethod(spkMagicSpellData, addCastingEffect, void, 3, 3, "(effect)") {
    object->addEffect(spkMagicSpellData::CastingPhase, argv[2]);
}

ConsoleMethod(spkMagicSpellData, addLaunchEffect, void, 3, 3, "(effect)") {
    object->addEffect(spkMagicSpellData::LaunchPhase, argv[2]);
}

ConsoleMethod(spkMagicSpellData, addDeliveryEffect, void, 3, 3, "(effect)") {
    object->addEffect(spkMagicSpellData::DeliveryPhase, argv[2]);
}

ConsoleMethod(spkMagicSpellData, addImpactEffect, void, 3, 3, "(effect)") {
    object->addEffect(spkMagicSpellData::ImpactPhase, argv[2]);
}

ConsoleMethod(spkMagicSpellData, addLingerEffect, void, 3, 3, "(effect)") {
    object->addEffect(spkMagicSpellData::LingerPhase, argv[2]);
}
