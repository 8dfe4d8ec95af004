// AudioDescription: the datablock saying how a sound plays (volume, looping, streaming,
// 3-D distances and cone, volume channel); the audio core copies its settings into every
// sound made from it.
#pragma once

#include "audio/soundSettings.h"
#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"

class AudioDescription : public SimDataBlock {
public:
    DECLARE_CONOBJECT(AudioDescription, SimDataBlock);
    static void registerFields();

    // Clamps the settings into what the core plays (see the source for the rules).
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    const SoundSettings& getSettings() const { return mSettings; }

    SoundSettings mSettings;
};

DECLARE_DATABLOCK_PTR_TYPE(AudioDescription);
