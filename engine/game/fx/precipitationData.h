// PrecipitationData: the look of a precipitation object: its drop and splash textures (a
// 4 x 4 grid of drop images and a 2 x 2 grid of splash frames), their sizes, the splash
// duration, the billboarding and the looping ambient sound.
#pragma once

#include "console/dataBlockPtrType.h"
#include "game/gameBaseData.h"

class AudioProfile;

class PrecipitationData : public GameBaseData {
public:
    DECLARE_CONOBJECT(PrecipitationData, GameBaseData);

    static void registerFields();
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    AudioProfile* soundProfile = nullptr;
    StringTableEntry dropTexture = nullptr;
    StringTableEntry splashTexture = nullptr;
    F32 dropSize = 0.5f;
    F32 splashSize = 0.5f;
    bool useTrueBillboards = true;
    S32 splashMS = 250;

    // The sound profile id a client received (0 when none), until onAdd resolves it.
    SimObjectId soundProfileId = 0;
};

DECLARE_DATABLOCK_PTR_TYPE(PrecipitationData);

// The object as a PrecipitationData, or null when it is none (or null).
PrecipitationData* asPrecipitationData(SimObject* object);
