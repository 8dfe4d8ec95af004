// SimDataBlock: the base of every datablock, a shared and mostly static description of a
// kind of object that the server sends to every client. Datablocks take ids 3 to 4098 and
// live in "DataBlockGroup"; a modification key, taken from one process-wide counter, rises
// whenever a datablock is added or has a declared field set by name.
#pragma once

#include "console/simObject.h"

class BitStream;
struct DataBlockFieldList;

class SimDataBlock : public SimObject {
public:
    DECLARE_CONOBJECT(SimDataBlock, SimObject);

    static constexpr SimObjectId FirstId = 3;
    static constexpr SimObjectId LastId = 4098;
    static constexpr U32 IdCount = LastId - FirstId + 1;

    SimDataBlock();

    bool isClassDataBlock() const override { return true; }
    bool onAdd() override;
    void onStaticModified(StringTableEntry fieldName) override;

    // ---- Operations added by datablocks, in their fixed order ----
    // Writes the transferable fields; unpackFromStream reads exactly what it wrote.
    virtual void packToStream(BitStream* stream) {}
    virtual void unpackFromStream(BitStream* stream) {}
    // Loads shapes, textures and sounds; on failure puts a message into errorText.
    virtual bool preloadResources(bool server, char* errorText, U32 errorTextSize) { return true; }

    // Before registration: an id outside 3..4098 is replaced by the next free datablock
    // id. False, with an error logged, when all 4,096 ids are taken.
    bool assignDataBlockId();
    U32 getModifiedKey() const { return mModifiedKey; }
    // The key the next registration or change takes.
    static U32 nextModifiedKey() { return smNextModifiedKey; }

    // Deletes every datablock, last first, and starts both counters again.
    static void deleteAllDataBlocks();

protected:
    // Declares the fields and groups of a class's field list, in its order.
    static void declareFieldList(const DataBlockFieldList& list);

private:
    static bool isDataBlockId(SimObjectId id) { return id >= FirstId && id <= LastId; }
    static SimObjectId findFreeId();

    U32 mModifiedKey = 0;

    static U32 smNextModifiedKey;
    static SimObjectId smNextDataBlockId;
};
