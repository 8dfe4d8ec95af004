// LightningData: the look and sounds of a lightning object: the bolt textures, up to
// eight thunder sounds of which one plays per strike, and the strike's own sound.
#pragma once

#include "console/dataBlockPtrType.h"
#include "dgl/textureHandle.h"
#include "game/gameBaseData.h"

class AudioProfile;

class LightningData : public GameBaseData {
public:
    DECLARE_CONOBJECT(LightningData, GameBaseData);

    static constexpr U32 MaxThunders = 8;
    static constexpr U32 MaxTextures = 8;

    static void registerFields();
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    AudioProfile* strikeSound = nullptr;
    AudioProfile* thunderSounds[MaxThunders] = {};
    StringTableEntry strikeTextures[MaxTextures] = {};

    // The ids a client received (0 when absent), until onAdd resolves them.
    SimObjectId thunderSoundIds[MaxThunders] = {};
    SimObjectId strikeSoundId = 0;
    TextureHandle textures[MaxTextures];
    // The set thunder sounds, gathered at the front by the preload.
    U32 thunderCount = 0;
};

DECLARE_DATABLOCK_PTR_TYPE(LightningData);

// The object as a LightningData, or null when it is none (or null).
LightningData* asLightningData(SimObject* object);
