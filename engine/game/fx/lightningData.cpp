// LightningData: its fields, its transfer to clients, the resolution of the received sound
// ids and the preload that gathers the thunder sounds and loads the textures.
#include "game/fx/lightningData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameBase.h"

IMPLEMENT_CO_DATABLOCK(LightningData);
IMPLEMENT_DATABLOCK_PTR_TYPE(LightningData);

LightningData* asLightningData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(LightningData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<LightningData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream sends the thunder sounds, the textures and the
// strike sound. A sound goes as the block it names, or as none while it is unresolved (not as
// the id received), and reads back as 0 when none was sent.

namespace {

typedef LightningData Bolt;
typedef DataBlockField::Wire W;

DataBlockField boltSound(const char* name, U32 offset, U32 idOffset, U8 step) {
    return dataBlockField(name, TypeAudioProfilePtr, offset)
        .referenceSent(step, idOffset, W::BlockReference);
}

const DataBlockField LightningFields[] = {
    boltSound("strikeSound", Offset(strikeSound, Bolt), Offset(strikeSoundId, Bolt), 3),
    boltSound("thunderSounds", Offset(thunderSounds, Bolt), Offset(thunderSoundIds, Bolt), 1)
        .elements(Bolt::MaxThunders),
    dataBlockField("strikeTextures", TypeString, Offset(strikeTextures, Bolt))
        .sent(W::Text, 2)
        .elements(Bolt::MaxTextures)
        .eachElement(),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList LightningFieldList = {
    LightningFields, sizeof(LightningFields) / sizeof(LightningFields[0]), nullptr};

} // namespace

void LightningData::registerFields() {
    Parent::registerFields();
    declareFieldList(LightningFieldList);
}

namespace {

// The profile for a received id; an unresolved one is logged and stays unset.
AudioProfile* resolveSound(SimObjectId id) {
    AudioProfile* profile = AudioProfile::lookup(id);
    if (!profile) {
        Con::logError("LightningData::onAdd: Invalid packet, bad datablockId(sound: %d", S32(id));
    }
    return profile;
}

} // namespace

bool LightningData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    for (U32 i = 0; i < MaxThunders; ++i) {
        if (!thunderSounds[i] && thunderSoundIds[i] != 0) {
            thunderSounds[i] = resolveSound(thunderSoundIds[i]);
        }
    }
    if (!strikeSound && strikeSoundId != 0) {
        strikeSound = resolveSound(strikeSoundId);
    }
    return true;
}

void LightningData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(LightningFieldList, this, stream);
}

void LightningData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(LightningFieldList, this, stream);
}

bool LightningData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // The choice among thunders is random, so their order among themselves is free.
    thunderCount = 0;
    for (U32 i = 0; i < MaxThunders; ++i) {
        if (thunderSounds[i]) {
            AudioProfile* profile = thunderSounds[i];
            thunderSounds[i] = nullptr;
            thunderSounds[thunderCount++] = profile;
        }
    }
    if (!server) {
        for (U32 i = 0; i < MaxTextures; ++i) {
            const char* name = strikeTextures[i];
            textures[i] = name && name[0] ? TextureHandle(name, KindMesh) : TextureHandle();
        }
    }
    return true;
}
