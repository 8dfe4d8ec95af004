// LightningData: its fields, its transfer to clients, the resolution of the received sound
// ids and the preload that gathers the thunder sounds and loads the textures.
#include "game/fx/lightningData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/dataBlockWire.h"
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
// Registration follows the list; the list sends the textures, each element at a step of its
// own. The sounds travel by hand around them: each goes as the block it names, or as none
// while it is unresolved (not as the id received), and reads back as -1 when none was sent.

namespace {

typedef LightningData Bolt;
typedef DataBlockField::Wire W;

U32 strikeTextureOffset(U32 index) {
    return U32(Offset(strikeTextures, Bolt) + index * sizeof(StringTableEntry));
}

const DataBlockField LightningFields[] = {
    dataBlockField("strikeSound", TypeAudioProfilePtr, Offset(strikeSound, Bolt)),
    dataBlockField("thunderSounds", TypeAudioProfilePtr, Offset(thunderSounds, Bolt))
        .elements(Bolt::MaxThunders),
    dataBlockField("strikeTextures", TypeString, strikeTextureOffset(0))
        .sent(W::Text, 1)
        .elements(Bolt::MaxTextures),
    dataBlockWireOnly(strikeTextureOffset(1)).sent(W::Text, 2),
    dataBlockWireOnly(strikeTextureOffset(2)).sent(W::Text, 3),
    dataBlockWireOnly(strikeTextureOffset(3)).sent(W::Text, 4),
    dataBlockWireOnly(strikeTextureOffset(4)).sent(W::Text, 5),
    dataBlockWireOnly(strikeTextureOffset(5)).sent(W::Text, 6),
    dataBlockWireOnly(strikeTextureOffset(6)).sent(W::Text, 7),
    dataBlockWireOnly(strikeTextureOffset(7)).sent(W::Text, 8),
};

static_assert(LightningData::MaxTextures == 8, "each texture has its step in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList LightningFieldList = {
    LightningFields, sizeof(LightningFields) / sizeof(LightningFields[0]), nullptr};

} // namespace

void LightningData::registerFields() {
    Parent::registerFields();
    declareFieldList(LightningFieldList);
}

namespace {

// -1 when no sound was sent.
S32 readSound(BitStream* stream) {
    const SimObjectId id = DataBlockWire::readReference(stream);
    return id ? S32(id) : -1;
}

// The profile for a received id; an unresolved one is logged and stays unset.
AudioProfile* resolveSound(S32 id) {
    AudioProfile* profile = AudioProfile::lookup(SimObjectId(id));
    if (!profile) {
        Con::logError("LightningData::onAdd: Invalid packet, bad datablockId(sound: %d", id);
    }
    return profile;
}

} // namespace

bool LightningData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    for (U32 i = 0; i < MaxThunders; ++i) {
        if (!thunderSounds[i] && thunderSoundIds[i] != -1) {
            thunderSounds[i] = resolveSound(thunderSoundIds[i]);
        }
    }
    if (!strikeSound && strikeSoundId != -1) {
        strikeSound = resolveSound(strikeSoundId);
    }
    return true;
}

void LightningData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    for (const AudioProfile* profile : thunderSounds) {
        DataBlockWire::writeReference(stream, profile, 0);
    }
    packDataBlockFields(LightningFieldList, this, stream);
    DataBlockWire::writeReference(stream, strikeSound, 0);
}

void LightningData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    for (S32& id : thunderSoundIds) {
        id = readSound(stream);
    }
    unpackDataBlockFields(LightningFieldList, this, stream);
    strikeSoundId = readSound(stream);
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
