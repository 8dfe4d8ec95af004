// SimDataBlockEvent: writing a datablock of the transfer, building it on the client, and
// registering it there or updating the one that exists.
#include "game/simDataBlockEvent.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/resizeBitStream.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(SimDataBlockEvent);

namespace {

const char* const SimDataBlockEventDataBlockErrorSource = "dataBlockEvent";
// A datablock's data copied into an existing one: the copy grows up to this size.
constexpr U32 MaxCopyBytes = 1u << 20;
// updateExisting starts at twice this, 3000 bytes, and doubles: the ninth and last try is 768000,
// as 1536000 would pass MaxCopyBytes (1048576).
constexpr U32 CopyMarginBytes = 1500;
constexpr U32 SimDataBlockEventPreloadErrorSize = 256;

// Before game start no connection takes part in a transfer.
class NoTransfer : public DataBlockTransfer {
public:
    bool isKeyNewer(NetConnection*, U32) override { return false; }
    void noteKeyWritten(NetConnection*, U32) override {}
    void pushDataBlock(NetConnection*, SimDataBlock*) override {}
    void delivered(NetConnection*, U32, U32) override {}
};

// Stands in when nothing is installed, so gTransfer is never null and its callers need no check.
NoTransfer gNoTransfer;
DataBlockTransfer* gTransfer = &gNoTransfer;

} // namespace

void SimDataBlockEvent::setTransfer(DataBlockTransfer* transfer) {
    gTransfer = transfer ? transfer : &gNoTransfer;
}

// Keeps the block's id rather than its pointer, which would dangle if the block were deleted
// before the event is written.
SimDataBlockEvent::SimDataBlockEvent(SimDataBlock* block, U32 index, U32 total, U32 sequence)
    : mId(block ? block->getId() : 0), mIndex(index), mTotal(total), mSequence(sequence) {}

SimDataBlockEvent::~SimDataBlockEvent() {
    // Frees a block that was not handed over, such as one that only updated an existing datablock.
    // process clears mObject before registering, so a registered block is not freed here.
    delete mObject;
}

void SimDataBlockEvent::writeBlock(NetConnection* connection, BitStream* stream,
                                   SimDataBlock* block) {
    // unpack reads these fields in the same order and widths, so change both together. Twelve bits
    // hold index 0 to 4095; the total takes thirteen because a full group of 4096 would not fit in
    // twelve.
    DataBlockWire::writeId(stream, block->getId());
    const U32 group = connection->netClassGroup();
    stream->writeClassNumber(
        U32(block->getClassRep()->classId(group)),
        AbstractClassRep::classIdBits(group, AbstractClassRep::DataBlockClass));
    stream->writeUnsigned(mIndex, IndexBits);
    stream->writeUnsigned(mTotal, TotalBits);
    block->packToStream(stream);
}

// The server looks the datablock up when the event is written, so one deleted meanwhile
// is sent as nothing.
void SimDataBlockEvent::write(NetConnection* connection, BitStream* stream) {
    SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(mId));
    const bool newer = block && connection->isClassGameConnection() &&
                       gTransfer->isKeyNewer(connection, block->getModifiedKey());
    if (!stream->writeBool(newer)) {
        return;
    }
    gTransfer->noteKeyWritten(connection, block->getModifiedKey());
    writeBlock(connection, stream, block);
}

void SimDataBlockEvent::pack(NetConnection* connection, BitStream* stream) {
    // Unlike write, this asks for no key and looks up no id: it repeats the held block with its
    // received index and total. The leading bit keeps the form readable by unpack.
    if (stream->writeBool(mHasData && mObject)) {
        writeBlock(connection, stream, mObject);
    }
}

void SimDataBlockEvent::unpack(NetConnection* connection, BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    // Set before the body is read, so it is also true when the rest fails; process therefore tests
    // mObject as well.
    mHasData = true;
    mId = DataBlockWire::readId(stream);
    S32 classId = -1;
    ConsoleObject* made =
        connection->readClassInstance(*stream, AbstractClassRep::DataBlockClass,
                                      SimDataBlockEventDataBlockErrorSource, __LINE__, classId);
    if (classId < 0) {
        return;
    }
    mIndex = stream->readUnsigned(IndexBits);
    mTotal = stream->readUnsigned(TotalBits);
    mObject = dynamic_cast<SimDataBlock*>(made);
    // The cast gives null for an object of another class, which nothing else holds yet, so it is
    // freed here.
    if (!mObject) {
        delete made;
        NetConnection::setPacketErrorAt(SimDataBlockEventDataBlockErrorSource, __LINE__);
        return;
    }
    Con::logDebugIn(Con::LogSystem::Network,
                    "ID: %d  -- SimDataBlockEvent unpacking event of type: %s", S32(mId),
                    mObject->getClassRep()->className());
    mObject->unpackFromStream(stream);
    // Caching waits until the block has read its data, because pack writes from mObject; a block
    // cut short by a stream error is not cached.
    if (connection->isCaching() && !stream->hasError()) {
        Con::logDebugIn(Con::LogSystem::Network,
                        "ID: %d  -- SimDataBlockEvent caching    event of type: %s", S32(mId),
                        mObject->getClassRep()->className());
        connection->cacheDatablockEvent(this);
    }
}

bool SimDataBlockEvent::updateExisting(SimObject* existing) {
    SimDataBlock* block = dynamic_cast<SimDataBlock*>(existing);
    // The classes must match exactly, since the data carries no field names and each class reads
    // only its own layout.
    if (!block || block->getClassRep() != mObject->getClassRep()) {
        return false;
    }
    // The data goes through a stream that grows to hold it whole.
    for (U32 sizeBytes = 2 * CopyMarginBytes; sizeBytes <= MaxCopyBytes; sizeBytes *= 2) {
        ResizeBitStream copy(CopyMarginBytes, sizeBytes);
        mObject->packToStream(&copy);
        if (copy.hasError()) {
            continue;
        }
        // Rewinds to the first bit, so the block reads what was just packed.
        copy.setBitPosition(0);
        block->unpackFromStream(&copy);
        char error[SimDataBlockEventPreloadErrorSize] = {};
        block->preloadResources(false, error, sizeof(error));
        return true;
    }
    // Reached when every size failed. The result is still true, so process sets no packet error
    // and the existing block keeps its old data.
    Con::logError("SimDataBlockEvent::process: datablock %d is too large to update", S32(mId));
    return true;
}

void SimDataBlockEvent::process(NetConnection* connection) {
    if (!mHasData || !mObject) {
        return;
    }
    const Con::NumberText index{mIndex};
    const Con::NumberText total{mTotal};
    // The count of 3 includes the function name. Script hears of the block before it is looked up
    // or registered.
    Con::executeFunction(3, "onDataBlockObjectReceived", index.text, total.text);
    if (SimObject* existing = Sim::lookupObjectById(mId)) {
        if (!updateExisting(existing)) {
            NetConnection::setPacketErrorAt(SimDataBlockEventDataBlockErrorSource, __LINE__);
        }
        return;
    }
    // Ownership leaves the event here, so a failed registration must delete the block itself.
    SimDataBlock* block = mObject;
    mObject = nullptr;
    if (!block->addToSimWithId(mId)) {
        delete block;
        NetConnection::setPacketErrorAt(SimDataBlockEventDataBlockErrorSource, __LINE__);
        return;
    }
    connection->addObject(block);
    if (connection->isClassGameConnection()) {
        gTransfer->pushDataBlock(connection, block);
    }
}

void SimDataBlockEvent::notifyDelivered(NetConnection* connection, bool delivered) {
    // A connection being torn down, or one that is not a game connection, has no transfer to
    // report to.
    if (connection->isDeleted() || connection->isRemoved() ||
        !connection->isClassGameConnection()) {
        return;
    }
    gTransfer->delivered(connection, mIndex, mSequence);
}
