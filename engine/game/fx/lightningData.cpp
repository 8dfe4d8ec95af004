// LightningData: its fields, its transfer to clients, the resolution of the received sound
// ids and the preload that gathers the thunder sounds and loads the textures.
#include "game/fx/lightningData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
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

void LightningData::registerFields() {
    Parent::registerFields();
    typedef LightningData D;
    declareScalarField("strikeSound", TypeAudioProfilePtr, Offset(strikeSound, D));
    declareField("thunderSounds", TypeAudioProfilePtr, Offset(thunderSounds, D), MaxThunders);
    declareField("strikeTextures", TypeString, Offset(strikeTextures, D), MaxTextures);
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
    for (StringTableEntry name : strikeTextures) {
        stream->writeSizedString(name ? name : "");
    }
    DataBlockWire::writeReference(stream, strikeSound, 0);
}

void LightningData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    for (S32& id : thunderSoundIds) {
        id = readSound(stream);
    }
    for (StringTableEntry& name : strikeTextures) {
        char text[Stream::SizedStringBufferSize];
        stream->readSizedString(text);
        name = internString(text, true);
    }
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
