// The action datablocks: their fields, the machine gun's projectile check and the streams.
#include "spk/spkActionData.h"

#include "spk/spkDataStream.h"

#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameBase.h"
#include "game/projectile.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(spkAnimClipData);
IMPLEMENT_CO_DATABLOCK(spkAnimLockData);
IMPLEMENT_CO_DATABLOCK(spkCameraShakeData);
IMPLEMENT_CO_DATABLOCK(spkDamageData);
IMPLEMENT_CO_DATABLOCK(spkMachineGunData);
IMPLEMENT_CO_DATABLOCK(spkScriptEventData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkAnimClipData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkAnimLockData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkCameraShakeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkDamageData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMachineGunData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkScriptEventData);

// ---- spkAnimClipData --------------------------------------------------------------------

void spkAnimClipData::registerFields() {
    typedef spkAnimClipData D;
    Parent::registerFields();
    declareScalarField("clipName", TypeString, Offset(clipName, D));
    declareScalarField("rate", TypeF32, Offset(rate, D));
    declareScalarField("transitionTime", TypeF32, Offset(transitionTime, D));
    declareScalarField("ignoreDisabled", TypeBool, Offset(ignoreDisabled, D));
    declareScalarField("ignoreEnabled", TypeBool, Offset(ignoreEnabled, D));
    declareScalarField("treatAsDeathAnim", TypeBool, Offset(treatAsDeathAnim, D));
    declareScalarField("lockAnimation", TypeBool, Offset(lockAnimation, D));
    declareScalarField("ignoreCorpse", TypeBool, Offset(ignoreDisabled, D));
    declareScalarField("ignoreLiving", TypeBool, Offset(ignoreEnabled, D));
}

U32 spkAnimClipData::flagWord() const {
    U32 flags = mReceivedFlags & ~U32(BoolFlags);
    flags |= ignoreDisabled ? U32(IgnoreDisabledFlag) : 0u;
    flags |= ignoreEnabled ? U32(IgnoreEnabledFlag) : 0u;
    flags |= treatAsDeathAnim ? U32(TreatAsDeathAnimFlag) : 0u;
    flags |= lockAnimation ? U32(LockAnimationFlag) : 0u;
    return flags;
}

void spkAnimClipData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, clipName);
    stream->write(rate);
    stream->write(transitionTime);
    stream->write(flagWord());
}

void spkAnimClipData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    clipName = spkReadText(stream);
    stream->read(&rate);
    stream->read(&transitionTime);
    U32 flags = 0;
    if (!stream->read(&flags)) {
        return;
    }
    mReceivedFlags = flags;
    ignoreDisabled = (flags & IgnoreDisabledFlag) != 0;
    ignoreEnabled = (flags & IgnoreEnabledFlag) != 0;
    treatAsDeathAnim = (flags & TreatAsDeathAnimFlag) != 0;
    lockAnimation = (flags & LockAnimationFlag) != 0;
}

// ---- spkCameraShakeData -----------------------------------------------------------------

void spkCameraShakeData::registerFields() {
    typedef spkCameraShakeData D;
    Parent::registerFields();
    declareScalarField("frequency", TypePoint3F, Offset(frequency, D));
    declareScalarField("amplitude", TypePoint3F, Offset(amplitude, D));
    declareScalarField("radius", TypeF32, Offset(radius, D));
    declareScalarField("falloff", TypeF32, Offset(falloff, D));
}

void spkCameraShakeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(frequency);
    stream->writePoint3F(amplitude);
    stream->write(radius);
    stream->write(falloff);
}

void spkCameraShakeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&frequency);
    stream->readPoint3F(&amplitude);
    stream->read(&radius);
    stream->read(&falloff);
}

// ---- spkDamageData ----------------------------------------------------------------------

void spkDamageData::registerFields() {
    typedef spkDamageData D;
    Parent::registerFields();
    declareScalarField("label", TypeString, Offset(label, D));
    declareScalarField("flavor", TypeString, Offset(flavor, D));
    declareScalarField("directDamage", TypeF32, Offset(directDamage, D));
    declareScalarField("directDamageRepeats", TypeS8, Offset(directDamageRepeats, D));
    declareScalarField("areaDamage", TypeF32, Offset(areaDamage, D));
    declareScalarField("areaDamageRadius", TypeF32, Offset(areaDamageRadius, D));
    declareScalarField("areaDamageImpulse", TypeF32, Offset(areaDamageImpulse, D));
}

void spkDamageData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, label);
    spkWriteText(stream, flavor);
    stream->write(directDamage);
    stream->write(directDamageRepeats);
    stream->write(areaDamage);
    stream->write(areaDamageRadius);
    stream->write(areaDamageImpulse);
}

void spkDamageData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    label = spkReadText(stream);
    flavor = spkReadText(stream);
    stream->read(&directDamage);
    stream->read(&directDamageRepeats);
    stream->read(&areaDamage);
    stream->read(&areaDamageRadius);
    stream->read(&areaDamageImpulse);
}

// ---- spkMachineGunData ------------------------------------------------------------------

void spkMachineGunData::registerFields() {
    typedef spkMachineGunData D;
    Parent::registerFields();
    declareScalarField("projectile", TypeProjectileDataPtr, Offset(projectile, D));
    declareScalarField("roundsPerMinute", TypeS32, Offset(roundsPerMinute, D));
}

bool spkMachineGunData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (projectile && DataBlockWire::isSentId(getId()) &&
        !DataBlockWire::isSentId(projectile->getId())) {
        Con::logErrorIn(Con::LogSystem::General,
                        "spkMachineGunData: bad ProjectileData datablock.");
        return false;
    }
    return true;
}

void spkMachineGunData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    DataBlockWire::writeReference(stream, projectile, 0);
    stream->write(roundsPerMinute);
}

void spkMachineGunData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    projectile = nullptr;
    if (const SimObjectId id = DataBlockWire::readReference(stream)) {
        projectile = asProjectileData(Sim::lookupObjectById(id));
    }
    stream->read(&roundsPerMinute);
}

// ---- spkScriptEventData -----------------------------------------------------------------

void spkScriptEventData::registerFields() {
    typedef spkScriptEventData D;
    Parent::registerFields();
    declareScalarField("methodName", TypeString, Offset(methodName, D));
    declareScalarField("scriptData", TypeString, Offset(scriptData, D));
}

void spkScriptEventData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, methodName);
    spkWriteText(stream, scriptData);
}

void spkScriptEventData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    methodName = spkReadText(stream);
    scriptData = spkReadText(stream);
}
