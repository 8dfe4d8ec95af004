// NetConnection: demo recording and playback. A recording holds the connection's whole state
// as it began, then every packet received and every send tick that passed the rate limit;
// playback feeds the same blocks back without a peer, so the same packets are read and the
// same send decisions made, and nothing is sent.
//
// Start block of the network layer, in order: the protocol state; round-trip time and loss
// (f32); per string-cache receive slot 1 bit, set with the slot's text as a string; u32 the
// count of packets awaiting their verdict; u32 the next ordered event to process, then per
// waiting ordered event 1 bit set, its u32 sequence, class number and pack, then 1 bit
// clear; u32 the ghosting sequence, then per local ghost 1 bit set, its 14-bit index and
// class number, then 1 bit clear, then every such ghost's full update in index order.
#include "sim/netConnection.h"

#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/resizeBitStream.h"
#include "core/vector.h"
#include "sim/netEvent.h"
#include "platform/platformMemory.h"
#include "sim/netStringCache.h"

#include <bitset>

namespace {

const char* const DemoErrorSource = "netDemo";
constexpr U32 StartBlockBytes = 1500;
// No start block of a real recording comes near this; a larger one is a damaged file.
constexpr U32 MaxStartBlockBytes = 64u * 1024u * 1024u;
constexpr U32 BlockTypeShift = 12;
constexpr U32 BlockSizeMask = 0xFFF;
constexpr U32 FullUpdateMask = 0xFFFFFFFF;

} // namespace

// ---- Recording ----------------------------------------------------------------------------

bool NetConnection::startDemoRecord(const char* fileName) {
    ResManager* resources = ResManager::get();
    auto file = std::make_unique<FileStream>();
    if (!resources || !resources->createFileForWrite(*file, fileName, File::Write)) {
        Con::logError("NetConnection::startDemoRecord: cannot create %s", fileName);
        return false;
    }
    ResizeBitStream start(StartBlockBytes, StartBlockBytes);
    writeDemoState(start);
    // One byte more than used, as the reader expects.
    const U32 size = start.tell() + 1;
    start.ensureRoom();
    if (start.hasError() || !file->write(mProtocolVersion) || !file->write(size) ||
        !file->writeBytes(size, start.getBuffer())) {
        Con::logError("NetConnection::startDemoRecord: cannot write the start of %s", fileName);
        return false;
    }
    mDemoWriteStream = std::move(file);
    return true;
}

void NetConnection::stopDemoRecord() {
    mDemoWriteStream.reset();
}

void NetConnection::recordBlock(U32 type, U32 size, const void* data) {
    if (!mDemoWriteStream || type >= DemoBlockTypeLimit || size >= DemoBlockSizeLimit) {
        return;
    }
    mDemoWriteStream->write(U16((type << BlockTypeShift) | size));
    if (size) {
        mDemoWriteStream->writeBytes(size, data);
    }
}

void NetConnection::processRawPacket(BitStream& stream) {
    recordBlock(DemoPacketBlock, stream.size(), stream.getBuffer());
    ConnectionProtocol::processRawPacket(stream);
}

// ---- Playback -----------------------------------------------------------------------------

bool NetConnection::replayDemo(const char* fileName) {
    ResManager* resources = ResManager::get();
    Stream* file = resources ? resources->openFile(fileName) : nullptr;
    if (!file) {
        return false;
    }
    U32 version = 0;
    U32 size = 0;
    Vector<U8> start;
    bool ok = file->read(&version) && file->read(&size) && size <= MaxStartBlockBytes;
    if (ok) {
        start.setSize(size);
        ok = file->readBytes(size, start.data());
    }
    if (ok) {
        mProtocolVersion = version;
        BitStream stream(start.data(), size);
        ok = readDemoState(stream);
    }
    if (!ok) {
        resources->closeFile(file);
        clearPacketError();
        return false;
    }
    mDemoReadStream = file;
    readBlockHeader();
    return true;
}

void NetConnection::readBlockHeader() {
    U16 header = 0;
    mDemoBlockPending = mDemoReadStream->read(&header);
    mNextBlockType = U32(header) >> BlockTypeShift;
    mNextBlockSize = U32(header) & BlockSizeMask;
}

// A block larger than the read buffer comes only from a damaged file: playback ends there.
bool NetConnection::readNextBlock() {
    if (!mDemoReadStream) {
        return false;
    }
    U8 data[DemoReadBufferBytes];
    bool ok = mDemoBlockPending && mNextBlockSize <= DemoReadBufferBytes &&
              (mNextBlockSize == 0 || mDemoReadStream->readBytes(mNextBlockSize, data));
    if (ok) {
        SimObjectPtr<NetConnection> guard(this);
        handleRecordedBlock(mNextBlockType, mNextBlockSize, data);
        if (guard.isNull()) {
            return false;
        }
        readBlockHeader();
        ok = mDemoBlockPending;
    }
    if (ok) {
        return true;
    }
    closeDemoReadStream();
    demoPlaybackComplete();
    deleteSelf();
    return false;
}

void NetConnection::handleRecordedBlock(U32 type, U32 size, const void* data) {
    if (type == DemoPacketBlock) {
        U8 copy[DemoReadBufferBytes];
        memoryCopy(copy, data, size);
        BitStream stream(copy, size);
        processRawPacket(stream);
    } else if (type == DemoSendTickBlock) {
        maybeSendPacket(true, true);
    }
}

void NetConnection::closeDemoReadStream() {
    if (mDemoReadStream) {
        ResManager* resources = ResManager::get();
        if (resources) {
            resources->closeFile(mDemoReadStream);
        } else {
            delete mDemoReadStream;
        }
        mDemoReadStream = nullptr;
    }
}

// ---- Start block --------------------------------------------------------------------------

void NetConnection::ensureDemoRoom(BitStream& stream) {
    if (ResizeBitStream* growing = dynamic_cast<ResizeBitStream*>(&stream)) {
        growing->ensureRoom();
    }
}

void NetConnection::writeDemoState(BitStream& stream) {
    ConnectionProtocol::writeDemoState(stream);
    stream.write(mRoundTripTime);
    stream.write(mPacketLoss);
    writeDemoPaths(stream);
    NetStringCache* cache = stringCache();
    TaggedStringTable* table = TaggedStringTable::get();
    for (U32 slot = 0; slot < NetStringCache::SlotCount; ++slot) {
        const char* text = table ? table->textOf(cache->receivedIdAt(slot)) : nullptr;
        if (stream.writeBool(text != nullptr)) {
            stream.writeSizedString(text);
        }
    }
    U32 notifies = 0;
    for (PacketNotify* notify = mNotifyHead; notify; notify = notify->next) {
        ++notifies;
    }
    stream.write(notifies);
    writeDemoEvents(stream);
    writeDemoGhosts(stream);
}

void NetConnection::writeDemoEvents(BitStream& stream) {
    stream.write(U32(mNextReceiveEventSeq));
    const U32 group = mNetClassGroup;
    for (NetEventRecord* record = mOrderedReceiveList; record; record = record->next) {
        ensureDemoRoom(stream);
        stream.writeBool(true);
        stream.write(U32(record->sequence));
        stream.writeClassNumber(U32(record->event->getClassRep()->classId(group)),
                                AbstractClassRep::classIdBits(group, AbstractClassRep::EventClass));
        record->event->pack(this, &stream);
    }
    stream.writeBool(false);
}

void NetConnection::writeDemoGhosts(BitStream& stream) {
    stream.write(mGhostingSequence);
    const U32 group = mNetClassGroup;
    const U32 classBits = AbstractClassRep::classIdBits(group, AbstractClassRep::ObjectClass);
    for (U32 index = 0; mLocalGhosts && index < MaxGhostCount; ++index) {
        if (NetObject* ghost = mLocalGhosts[index]) {
            stream.writeBool(true);
            stream.writeUnsigned(index, GhostIndexBits);
            stream.writeClassNumber(U32(ghost->getClassRep()->classId(group)), classBits);
        }
    }
    stream.writeBool(false);
    for (U32 index = 0; mLocalGhosts && index < MaxGhostCount; ++index) {
        if (NetObject* ghost = mLocalGhosts[index]) {
            ensureDemoRoom(stream);
            ghost->packUpdate(this, FullUpdateMask, &stream);
        }
    }
}

bool NetConnection::readDemoState(BitStream& stream) {
    if (!ConnectionProtocol::readDemoState(stream)) {
        return false;
    }
    stream.read(&mRoundTripTime);
    stream.read(&mPacketLoss);
    if (stream.hasError() || !readDemoPaths(stream)) {
        return false;
    }
    NetStringCache* cache = stringCache();
    TaggedStringTable* table = TaggedStringTable::get();
    for (U32 slot = 0; slot < NetStringCache::SlotCount && !stream.hasError(); ++slot) {
        if (stream.readBool()) {
            char text[BitStream::StringHistorySize];
            stream.readSizedString(text);
            if (table && !stream.hasError()) {
                cache->setReceivedId(slot, table->intern(text));
            }
        }
    }
    U32 notifies = 0;
    stream.read(&notifies);
    for (U32 i = 0; i < notifies && i < SendWindowSize && !stream.hasError(); ++i) {
        PacketNotify* notify = allocNotify();
        (mNotifyTail ? mNotifyTail->next : mNotifyHead) = notify;
        mNotifyTail = notify;
    }
    if (stream.hasError() || !readDemoEvents(stream) || !readDemoGhosts(stream)) {
        if (!getPacketError()[0]) {
            setPacketErrorAt(DemoErrorSource, __LINE__);
        }
        return false;
    }
    return true;
}

bool NetConnection::readDemoEvents(BitStream& stream) {
    U32 next = 0;
    stream.read(&next);
    mNextReceiveEventSeq = S32(next);
    NetEventRecord** tail = &mOrderedReceiveList;
    while (*tail) {
        tail = &(*tail)->next;
    }
    while (stream.readBool() && !stream.hasError()) {
        U32 sequence = 0;
        stream.read(&sequence);
        // Read as from a packet: its class, direction and contents checked.
        NetEvent* event = readEventEntry(stream);
        if (!event) {
            return false;
        }
        event->incRef();
        *tail = NetEventRecord::allocate(event, S32(sequence));
        tail = &(*tail)->next;
    }
    return !stream.hasError();
}

// Ghosts are made whole before any is registered; a failure leaves none behind.
bool NetConnection::readDemoGhosts(BitStream& stream) {
    stream.read(&mGhostingSequence);
    Vector<NetObject*> made;
    std::bitset<MaxGhostCount> taken;
    // Deletes the ghosts made from place `from` on (those before it are in the simulation).
    const auto fail = [&made](U32 from) {
        for (U32 i = from; i < made.size(); ++i) {
            delete made[i];
        }
        return false;
    };
    while (stream.readBool() && !stream.hasError()) {
        const U32 index = stream.readUnsigned(GhostIndexBits);
        S32 classId = -1;
        ConsoleObject* object = readClassInstance(stream, AbstractClassRep::ObjectClass,
                                                  DemoErrorSource, __LINE__, classId);
        NetObject* ghost = dynamic_cast<NetObject*>(object);
        if (!ghost || !mLocalGhosts || mLocalGhosts[index] || taken[index]) {
            delete object;
            return fail(0);
        }
        taken[index] = true;
        ghost->setNetFlags(NetObject::IsGhost);
        ghost->setGhostIndex(S32(index));
        made.pushBack(ghost);
    }
    for (NetObject* ghost : made) {
        ghost->unpackUpdate(this, &stream);
    }
    if (stream.hasError() || getPacketError()[0]) {
        return fail(0);
    }
    for (U32 i = 0; i < made.size(); ++i) {
        NetObject* ghost = made[i];
        if (!ghost->addToSim()) {
            return fail(i);
        }
        mLocalGhosts[ghost->ghostIndex()] = ghost;
        ++mGhostsActive;
        addObject(ghost);
    }
    return true;
}
