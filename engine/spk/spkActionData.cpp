// The action datablocks: their fields, the machine gun's projectile check and the streams.
#include "spk/spkActionData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameBase.h"
#include "game/projectile.h"
#include "math/mathTypes.h"

// Each class takes one line in both groups: the first implements the datablock class, the second
// the console type for fields that point to such a datablock, as TypeProjectileDataPtr does for
// the machine gun's projectile.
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

namespace {

typedef DataBlockField::Wire W;

// The step shared by the four flags and their flag word; steps 1 to 3 belong to the clip name, the
// rate and the transition time. The table entries and flagWord must use the same number.
constexpr U8 AnimClipFlagStep = 4;

// Each entry ties a script name to its storage and, where it is sent, to a wire form and a step.
// ignoreCorpse and ignoreLiving are second names for the storage of ignoreDisabled and
// ignoreEnabled: setting either name changes the same bool. They have no step because the value
// already travels in the flag word. The last entry has no script name; its mask, the complement of
// BoolFlags, leaves to mReceivedFlags just those bits that no named flag owns.
const DataBlockField SpkAnimClipDataFields[] = {
    dataBlockField("clipName", TypeString, Offset(clipName, spkAnimClipData)).sent(W::Text, 1),
    dataBlockField("rate", TypeF32, Offset(rate, spkAnimClipData)).sent(W::F32, 2),
    dataBlockField("transitionTime", TypeF32, Offset(transitionTime, spkAnimClipData))
        .sent(W::F32, 3),
    dataBlockField("ignoreDisabled", TypeBool, Offset(ignoreDisabled, spkAnimClipData))
        .inFlagWord(AnimClipFlagStep, spkAnimClipData::IgnoreDisabledFlag),
    dataBlockField("ignoreEnabled", TypeBool, Offset(ignoreEnabled, spkAnimClipData))
        .inFlagWord(AnimClipFlagStep, spkAnimClipData::IgnoreEnabledFlag),
    dataBlockField("treatAsDeathAnim", TypeBool, Offset(treatAsDeathAnim, spkAnimClipData))
        .inFlagWord(AnimClipFlagStep, spkAnimClipData::TreatAsDeathAnimFlag),
    dataBlockField("lockAnimation", TypeBool, Offset(lockAnimation, spkAnimClipData))
        .inFlagWord(AnimClipFlagStep, spkAnimClipData::LockAnimationFlag),
    dataBlockField("ignoreCorpse", TypeBool, Offset(ignoreDisabled, spkAnimClipData)),
    dataBlockField("ignoreLiving", TypeBool, Offset(ignoreEnabled, spkAnimClipData)),
    // The flags gathered in one word with the bits received beyond them.
    dataBlockWireOnly(Offset(mReceivedFlags, spkAnimClipData))
        .flagWordSent(AnimClipFlagStep, ~U32(spkAnimClipData::BoolFlags)),
};

// Must stay below its array: within one source file, static objects that need run-time
// initialisation are set up in order of definition, and the list is built from the array.
const DataBlockFieldList SpkAnimClipDataFieldList = dataBlockFieldList(SpkAnimClipDataFields);

} // namespace

// The parent's fields are declared first, so the inherited ones come before those of this class.
void spkAnimClipData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkAnimClipDataFieldList);
}

// Built from the same table and step as the stream's flag word, so a flag added to the table shows
// up here without a change to this method.
U32 spkAnimClipData::flagWord() const {
    return dataBlockFlagWord(SpkAnimClipDataFieldList, this, AnimClipFlagStep);
}

// The parent's part goes first and unpackFromStream reads in the same order. Both directions use
// one field list, so a field is added in the table alone; but a changed step or wire form alters
// the stream, and both ends need the same table.
void spkAnimClipData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkAnimClipDataFieldList, this, stream);
}

// Must mirror packToStream: reading this class's fields before the parent's would take the
// parent's bits for them and put all later reads out of place.
void spkAnimClipData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkAnimClipDataFieldList, this, stream);
}

// ---- spkCameraShakeData -----------------------------------------------------------------

namespace {

// Frequency and amplitude are vectors with a value per axis and go as points; radius and falloff
// are single floats. The console type and the wire form of an entry both have to fit the member at
// its offset.
const DataBlockField SpkCameraShakeDataFields[] = {
    dataBlockField("frequency", TypePoint3F, Offset(frequency, spkCameraShakeData))
        .sent(W::Point, 1),
    dataBlockField("amplitude", TypePoint3F, Offset(amplitude, spkCameraShakeData))
        .sent(W::Point, 2),
    dataBlockField("radius", TypeF32, Offset(radius, spkCameraShakeData)).sent(W::F32, 3),
    dataBlockField("falloff", TypeF32, Offset(falloff, spkCameraShakeData)).sent(W::F32, 4),
};

const DataBlockFieldList SpkCameraShakeDataFieldList = dataBlockFieldList(SpkCameraShakeDataFields);

} // namespace

void spkCameraShakeData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkCameraShakeDataFieldList);
}

// As in the other datablocks here, the parent's data leads and the table decides the rest.
void spkCameraShakeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkCameraShakeDataFieldList, this, stream);
}

void spkCameraShakeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkCameraShakeDataFieldList, this, stream);
}

// ---- spkDamageData ----------------------------------------------------------------------

namespace {

// directDamageRepeats is an S8 and travels as one byte, so 127 is the largest count it can hold; a
// wider range needs a new member type, console type and wire form together. The other numbers are
// floats, and label and flavor go as text.
const DataBlockField SpkDamageDataFields[] = {
    dataBlockField("label", TypeString, Offset(label, spkDamageData)).sent(W::Text, 1),
    dataBlockField("flavor", TypeString, Offset(flavor, spkDamageData)).sent(W::Text, 2),
    dataBlockField("directDamage", TypeF32, Offset(directDamage, spkDamageData)).sent(W::F32, 3),
    dataBlockField("directDamageRepeats", TypeS8, Offset(directDamageRepeats, spkDamageData))
        .sent(W::Byte, 4),
    dataBlockField("areaDamage", TypeF32, Offset(areaDamage, spkDamageData)).sent(W::F32, 5),
    dataBlockField("areaDamageRadius", TypeF32, Offset(areaDamageRadius, spkDamageData))
        .sent(W::F32, 6),
    dataBlockField("areaDamageImpulse", TypeF32, Offset(areaDamageImpulse, spkDamageData))
        .sent(W::F32, 7),
};

const DataBlockFieldList SpkDamageDataFieldList = dataBlockFieldList(SpkDamageDataFields);

} // namespace

void spkDamageData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkDamageDataFieldList);
}

// The steps 1 to 7 of the table cover every field declared for script, so a client gets the same
// damage settings as the server holds.
void spkDamageData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkDamageDataFieldList, this, stream);
}

void spkDamageData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkDamageDataFieldList, this, stream);
}

// ---- spkMachineGunData ------------------------------------------------------------------

namespace {

// A client resolves the projectile as it reads it.
const DataBlockField SpkMachineGunDataFields[] = {
    dataBlockFieldSent("projectile", TypeProjectileDataPtr, Offset(projectile, spkMachineGunData),
                       W::ResolvedReference, 1),
    dataBlockFieldSent("roundsPerMinute", TypeS32, Offset(roundsPerMinute, spkMachineGunData),
                       W::S32, 2),
};

const DataBlockFieldList SpkMachineGunDataFieldList = dataBlockFieldList(SpkMachineGunDataFields);

} // namespace

// Declares projectile and roundsPerMinute from the list that also drives the streams, so a script
// name and its wire step cannot drift apart.
void spkMachineGunData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkMachineGunDataFieldList);
}

// The parent registers the datablock first; the check below needs the id it has by then. Returning
// false makes the registration fail.
bool spkMachineGunData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The projectile travels as a reference that the client resolves while reading, so a gun that
    // is sent needs a projectile that is sent too. A gun without a projectile passes, and so does
    // one whose own id is not among the sent ones, whatever its projectile: no client will have to
    // resolve that reference.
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
    packDataBlockFields(SpkMachineGunDataFieldList, this, stream);
}

// The projectile is resolved during this read, so its datablock has to be known to the client
// before the gun's data arrives.
void spkMachineGunData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkMachineGunDataFieldList, this, stream);
}

// ---- spkScriptEventData -----------------------------------------------------------------

namespace {

// Both members are text, so the method name crosses the wire as a name; nothing here checks that
// such a method exists.
const DataBlockField SpkScriptEventDataFields[] = {
    dataBlockField("methodName", TypeString, Offset(methodName, spkScriptEventData))
        .sent(W::Text, 1),
    dataBlockField("scriptData", TypeString, Offset(scriptData, spkScriptEventData))
        .sent(W::Text, 2),
};

const DataBlockFieldList SpkScriptEventDataFieldList = dataBlockFieldList(SpkScriptEventDataFields);

} // namespace

// Parent first here as well, then methodName and scriptData from the shared list.
void spkScriptEventData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkScriptEventDataFieldList);
}

void spkScriptEventData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkScriptEventDataFieldList, this, stream);
}

// Reads the parent's part, then the two texts in the order packToStream wrote them.
void spkScriptEventData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkScriptEventDataFieldList, this, stream);
}
