// GameBaseData: the datablock base of every world object that lives in simulation time. It
// adds a free script category, a script class name placed in the namespace chain between
// the datablock's own name and its class (so script methods are looked up along name ->
// className -> class), and whether the datablock came from the network.
#pragma once

#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"

class GameBaseData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(GameBaseData, SimDataBlock);

    GameBaseData() = default;

    bool onAdd() override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void unpackFromStream(BitStream* stream) override;

    // True after a read from the network, false again after a preload.
    bool isPacked() const { return mPacked; }
    // Where that flag lives, for field lists that send what a read left until the preload; a
    // derived datablock holds it at the same offset, its GameBaseData part coming first.
    static U32 packedFlagOffset();
    StringTableEntry category() const { return mCategory; }
    StringTableEntry scriptClassName() const { return mClassName; }

    static void registerFields();

private:
    void linkScriptNamespaces();

    StringTableEntry mCategory = nullptr;
    StringTableEntry mClassName = nullptr;
    bool mPacked = false;
};

DECLARE_DATABLOCK_PTR_TYPE(GameBaseData);

// The object as a GameBaseData, or null when it is none (or null).
GameBaseData* asGameBaseData(SimObject* object);
