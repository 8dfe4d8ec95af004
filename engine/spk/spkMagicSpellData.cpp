// spkMagicSpellData: the spell's timing, movement interrupts, missile, primary target types
// and its five effect lists, their script interface and their wire form.
#include "spk/spkMagicSpell.h"

#include "spk/spkEffectWrapperData.h"
#include "spk/spkMagicMissile.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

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

const char* spkMagicSpellData::phaseName(U32 phase) {
    return phase < PhaseCount ? PhaseNames[phase] : "";
}

void spkMagicSpellData::registerFields() {
    Parent::registerFields();
    typedef spkMagicSpellData P;
    declareScalarField("castingDur", TypeF32, Offset(castingDur, P));
    declareScalarField("deliveryDur", TypeF32, Offset(deliveryDur, P));
    declareScalarField("lingerDur", TypeF32, Offset(lingerDur, P));
    declareScalarField("numCastingLoops", TypeS32, Offset(numCastingLoops, P));
    declareScalarField("numDeliveryLoops", TypeS32, Offset(numDeliveryLoops, P));
    declareScalarField("numLingerLoops", TypeS32, Offset(numLingerLoops, P));
    declareScalarField("extraCastingTime", TypeF32, Offset(extraCastingTime, P));
    declareScalarField("extraDeliveryTime", TypeF32, Offset(extraDeliveryTime, P));
    declareScalarField("extraLingerTime", TypeF32, Offset(extraLingerTime, P));
    declareScalarField("allowMovementInterrupts", TypeBool, Offset(allowMovementInterrupts, P));
    declareScalarField("movementInterruptSpeed", TypeF32, Offset(movementInterruptSpeed, P));
    declareScalarField("missile", TypespkMagicMissileDataPtr, Offset(missile, P));
    declareScalarField("launchOnServerSignal", TypeBool, Offset(launchOnServerSignal, P));
    declareScalarField("primaryTargetTypes", TypeS32, Offset(primaryTargetTypes, P));
    declareAccessorField(AdderNames[CastingPhase], TypespkEffectWrapperDataPtr,
                         Offset(mAddEffect, P), &P::setAddEffect<CastingPhase>, nullptr);
    declareAccessorField(AdderNames[LaunchPhase], TypespkEffectWrapperDataPtr,
                         Offset(mAddEffect, P), &P::setAddEffect<LaunchPhase>, nullptr);
    declareAccessorField(AdderNames[DeliveryPhase], TypespkEffectWrapperDataPtr,
                         Offset(mAddEffect, P), &P::setAddEffect<DeliveryPhase>, nullptr);
    declareAccessorField(AdderNames[ImpactPhase], TypespkEffectWrapperDataPtr,
                         Offset(mAddEffect, P), &P::setAddEffect<ImpactPhase>, nullptr);
    declareAccessorField(AdderNames[LingerPhase], TypespkEffectWrapperDataPtr,
                         Offset(mAddEffect, P), &P::setAddEffect<LingerPhase>, nullptr);
}

// Each assignment appends the effect to its phase's list; the field itself stays empty.
template <U32 List> bool spkMagicSpellData::setAddEffect(ConsoleObject* object, const char* data) {
    static_cast<spkMagicSpellData*>(object)->addEffect(Phase(List), data);
    return false;
}

void spkMagicSpellData::addEffect(Phase phase, const char* text) {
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
    if ((missile || (mMissilePending && mMissileId != 0)) && deliveryDur == 0.0f) {
        deliveryDur = -1.0f;
    }
    return true;
}

bool spkMagicSpellData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (server) {
        return true;
    }
    if (mMissilePending) {
        mMissilePending = false;
        if (mMissileId != 0) {
            missile = dynamic_cast<spkMagicMissileData*>(Sim::lookupObjectById(mMissileId));
            if (!missile) {
                Con::logError("spkMagicSpellData::preload() -- bad datablockId: 0x%x (missile)",
                              mMissileId);
            }
        }
        mMissileId = 0;
    }
    for (U32 i = 0; i < PhaseCount; ++i) {
        lists[i].resolveIds("spkMagicSpellData::expand_fx_list()", PhaseNames[i]);
    }
    return true;
}

void spkMagicSpellData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(castingDur);
    stream->write(deliveryDur);
    stream->write(lingerDur);
    stream->write(numCastingLoops);
    stream->write(numDeliveryLoops);
    stream->write(numLingerLoops);
    stream->write(extraCastingTime);
    stream->write(extraDeliveryTime);
    stream->write(extraLingerTime);
    stream->writeBool(allowMovementInterrupts);
    stream->write(movementInterruptSpeed);
    const U32 missileId = mMissilePending ? mMissileId : missile ? missile->getId() : 0;
    DataBlockWire::writeReference(stream, missileId);
    stream->write(U8(launchOnServerSignal));
    stream->write(primaryTargetTypes);
    for (const spkEffectList& list : lists) {
        list.pack(stream);
    }
}

void spkMagicSpellData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&castingDur);
    stream->read(&deliveryDur);
    stream->read(&lingerDur);
    stream->read(&numCastingLoops);
    stream->read(&numDeliveryLoops);
    stream->read(&numLingerLoops);
    stream->read(&extraCastingTime);
    stream->read(&extraDeliveryTime);
    stream->read(&extraLingerTime);
    allowMovementInterrupts = stream->readBool();
    stream->read(&movementInterruptSpeed);
    missile = nullptr;
    mMissileId = DataBlockWire::readReference(stream);
    mMissilePending = true;
    U8 signal = 0;
    stream->read(&signal);
    launchOnServerSignal = signal != 0;
    stream->read(&primaryTargetTypes);
    for (spkEffectList& list : lists) {
        list.unpack(stream);
    }
}

void spkMagicSpellData::reset() {
    for (spkEffectList& list : lists) {
        list.reset();
    }
}

void spkMagicSpellData::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkEffectList& list : lists) {
        list.gatherConstraintDefs(definitions);
    }
}

ConsoleMethod(spkMagicSpellData, reset, void, 2, 2, "()") {
    object->reset();
}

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
