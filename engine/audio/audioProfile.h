// AudioProfile: the datablock naming which file plays with which description and sample
// environment, and whether it is loaded ahead.
#pragma once

#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"
#include "core/resManager.h"

class AudioDescription;
class AudioSampleEnvironment;

class AudioProfile : public SimDataBlock {
public:
    DECLARE_CONOBJECT(AudioProfile, SimDataBlock);
    static void registerFields();

    // The object of that id when it is an AudioProfile, else null.
    static AudioProfile* lookup(SimObjectId id);

    // Resolves a description known only by id, refuses a datablock naming a description
    // that is not one, and preloads the sound when asked and sound is running.
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The description's id received over the network before it was resolved.
    SimObjectId mPendingDescriptionId = 0;
    // The environment's id as it is read, until unpacking looks it up.
    SimObjectId mReceivedEnvironmentId = 0;
    // The preloaded sound, held while the profile lives.
    ResourceHandle mBuffer;
    AudioDescription* mDescription = nullptr;
    AudioSampleEnvironment* mEnvironment = nullptr;
    StringTableEntry mFilename = nullptr;
    bool mPreload = false;
};

DECLARE_DATABLOCK_PTR_TYPE(AudioProfile);
