// NetConnection: ghost replication. A server connection keeps one record per object in
// scope for its client, in an array of three regions (records with updates to send, the
// other used records, the free ones) kept by swaps, and found by object through a hash on
// the object id. Each data packet carries the most urgent updates after the events; a
// client connection turns them into its local ghosts.
//
// Ghost section: 1 bit ghosting started (nothing follows when clear); 4 bits index width
// w - 3; per entry 1 bit, w bits ghost index, 1 bit removal (the entry ends there), the
// class number for a creation, then the object's update; 1 clear bit at the end.
#include "sim/netConnection.h"

#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/platformTime.h"

#include <algorithm>

namespace {

constexpr U32 NetConnectionGhostsFullMask = 0xFFFFFFFFu;
constexpr U32 LookupMask = NetConnection::GhostLookupTableSize - 1;
constexpr U32 MinIndexBits = 3;
constexpr U32 IndexWidthBits = 4;
// A full scope pass (over every used record) after this many partial ones.
constexpr U32 PartialScopePasses = 14;
constexpr F32 InFlightPriority = 0.0f;
constexpr F32 RemovalPriority = 10000.0f;
// What may follow an entry: the end of the section.
constexpr U32 SectionTailBits = 1;
const char* const NetConnectionGhostsGhostErrorSource = "netGhost";

U32 bitLength(U32 value) {
    U32 bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The updating records with their priorities side by side, for the sort of each packet: the
// sort then compares neighbouring numbers instead of reading records spread over the
// connection's table. Main thread only.
struct WeighedRecord {
    F32 priority;
    GhostInfo* record;
};

bool lowerPriority(const WeighedRecord& a, const WeighedRecord& b) {
    return a.priority < b.priority;
}

// How many of the most urgent updating records a packet's sort puts in order at first.
constexpr U32 SortedFirstCount = 64;

Vector<WeighedRecord>& weighedRecords() {
    static Vector<WeighedRecord> records;
    return records;
}

// The notes of the packet being written, which join the connection's queue at its end.
// Main thread only.
Vector<GhostRef>& packetNotes() {
    static Vector<GhostRef> notes;
    return notes;
}

// One more packet weighs the record; an object out of every scope loses its mark.
void noteSkippedPacket(GhostInfo* record) {
    ++record->skipCount;
    if (record->object &&
        !(record->flags & (GhostInfo::ScopeAlways | GhostInfo::ScopeLocalAlways)) &&
        !record->object->isInScope()) {
        record->flags &= ~GhostInfo::InScope;
    }
}

} // namespace

U32 NetConnection::smScopePassCounter = 0;

void NetConnection::unlinkGhostRef(GhostRef* ref) {
    if (ref->newerOfGhost) {
        ref->newerOfGhost->nextOfGhost = ref->nextOfGhost;
    } else if (ref->ghost->refs == ref) {
        ref->ghost->refs = ref->nextOfGhost;
    }
    if (ref->nextOfGhost) {
        ref->nextOfGhost->newerOfGhost = ref->newerOfGhost;
    }
    ref->newerOfGhost = nullptr;
    ref->nextOfGhost = nullptr;
}

// Each note goes to the head of its record's list.
void NetConnection::keepPacketNotes(PacketNotify* notify, const GhostRef* notes, U32 count) {
    notify->ghostCount = count;
    for (U32 i = 0; i < count; ++i) {
        GhostRef* ref = &mPacketGhostNotes.pushBack(notes[i]);
        GhostInfo* record = ref->ghost;
        ref->nextOfGhost = record->refs;
        if (record->refs) {
            record->refs->newerOfGhost = ref;
        }
        record->refs = ref;
    }
}

void NetConnection::releaseGhostRefs(PacketNotify* notify) {
    for (U32 i = notify->ghostCount; i-- > 0;) {
        unlinkGhostRef(&mPacketGhostNotes.at(i));
    }
    dropOldestPacketNotes(notify);
}

void NetConnection::dropOldestPacketNotes(PacketNotify* notify) {
    mPacketGhostNotes.popFront(notify->ghostCount);
    notify->ghostCount = 0;
}

// ---- Records ------------------------------------------------------------------------------

void NetConnection::allocGhostRecords(bool on) {
    if (!on) {
        resetGhosting();
        freeGhostRecordBlocks();
        delete[] mGhostLookupTable;
        mGhostLookupTable = nullptr;
        return;
    }
    if (mGhostLookupTable) {
        return;
    }
    mGhostLookupTable = new GhostInfo*[GhostLookupTableSize]();
    mGhostArray.clear();
    mNextFreshIndex = 0;
    mFreshIndexLimit = MaxGhostCount;
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
}

void NetConnection::freeGhostRecordBlocks() {
    for (GhostInfo*& block : mGhostRecordBlocks) {
        delete[] block;
        block = nullptr;
    }
    mGhostArray.freeStorage();
}

GhostInfo* NetConnection::makeGhostRecord(U32 index) {
    GhostInfo*& block = mGhostRecordBlocks[index / GhostRecordBlockSize];
    if (!block) {
        block = new GhostInfo[GhostRecordBlockSize];
        const U32 first = index - index % GhostRecordBlockSize;
        for (U32 i = 0; i < GhostRecordBlockSize; ++i) {
            block[i].index = first + i;
            block[i].connection = this;
        }
    }
    return &block[index % GhostRecordBlockSize];
}

bool NetConnection::growGhostArray() {
    if (mNextFreshIndex >= mFreshIndexLimit) {
        return false;
    }
    GhostInfo* record = makeGhostRecord(mNextFreshIndex++);
    record->arrayIndex = mGhostArray.size();
    mGhostArray.pushBack(record);
    return true;
}

void NetConnection::allocLocalGhosts(bool on) {
    if (!on) {
        deleteLocalGhosts();
        delete[] mLocalGhosts;
        mLocalGhosts = nullptr;
        return;
    }
    if (!mLocalGhosts) {
        mLocalGhosts = new NetObject*[MaxGhostCount]();
    }
}

void NetConnection::swapGhostPositions(U32 a, U32 b) {
    GhostInfo* first = mGhostArray[a];
    GhostInfo* second = mGhostArray[b];
    mGhostArray[a] = second;
    mGhostArray[b] = first;
    second->arrayIndex = a;
    first->arrayIndex = b;
}

void NetConnection::enterUpdatingRegion(GhostInfo* record) {
    swapGhostPositions(record->arrayIndex, mGhostZeroUpdateIndex);
    ++mGhostZeroUpdateIndex;
}

void NetConnection::leaveUpdatingRegion(GhostInfo* record) {
    --mGhostZeroUpdateIndex;
    swapGhostPositions(record->arrayIndex, mGhostZeroUpdateIndex);
}

void NetConnection::freeGhostRecord(GhostInfo* record) {
    if (record->arrayIndex < mGhostZeroUpdateIndex) {
        leaveUpdatingRegion(record);
    }
    --mGhostFreeIndex;
    swapGhostPositions(record->arrayIndex, mGhostFreeIndex);
    record->updateMask = 0;
    record->flags = 0;
}

GhostInfo* NetConnection::findGhostRecord(NetObject* object) const {
    if (!mGhostLookupTable || !object) {
        return nullptr;
    }
    for (GhostInfo* record = mGhostLookupTable[object->getId() & LookupMask]; record;
         record = record->nextLookup) {
        if (record->object == object) {
            return record;
        }
    }
    return nullptr;
}

// ---- Scope --------------------------------------------------------------------------------

void NetConnection::scopeObject(NetObject* object) {
    if (!mGhostingAllowed || !hasGhostRecords() || !object) {
        return;
    }
    if (object->isScopeLocal() && !isLocalConnection()) {
        return;
    }
    if (GhostInfo* record = findGhostRecord(object)) {
        record->flags |= GhostInfo::InScope;
        return;
    }
    if (mGhostFreeIndex == mGhostArray.size() && !growGhostArray()) {
        return;
    }
    GhostInfo* record = mGhostArray[mGhostFreeIndex++];
    enterUpdatingRegion(record);
    record->object = object;
    record->updateMask = NetConnectionGhostsFullMask;
    record->flags = GhostInfo::InScope | GhostInfo::NotYetGhosted |
                    (object->isScopeAlways() ? GhostInfo::ScopeAlways : 0) |
                    (object->isNonCacheable() ? GhostInfo::NotCacheable : 0);
    record->skipCount = 0;
    record->refs = nullptr;
    object->attachGhostRecord(record);
    GhostInfo*& bucket = mGhostLookupTable[object->getId() & LookupMask];
    record->nextLookup = bucket;
    bucket = record;
}

void NetConnection::keepInScope(NetObject* object) {
    scopeObject(object);
    if (GhostInfo* record = findGhostRecord(object)) {
        record->flags |= GhostInfo::ScopeLocalAlways;
    }
}

void NetConnection::releaseFromScope(NetObject* object) {
    if (GhostInfo* record = findGhostRecord(object)) {
        record->flags &= ~GhostInfo::ScopeLocalAlways;
    }
}

void NetConnection::detachObject(GhostInfo* record) {
    NetObject* object = record->object;
    if (!object) {
        return;
    }
    record->flags |= GhostInfo::KillGhost;
    if (!record->updateMask) {
        record->updateMask = NetConnectionGhostsFullMask;
        enterUpdatingRegion(record);
    }
    object->detachGhostRecord(record);
    GhostInfo** at = &mGhostLookupTable[object->getId() & LookupMask];
    while (*at && *at != record) {
        at = &(*at)->nextLookup;
    }
    if (*at) {
        *at = record->nextLookup;
    }
    record->nextLookup = nullptr;
    record->object = nullptr;
}

void NetConnection::addPendingBits(GhostInfo* record, U32 bits) {
    if (!bits) {
        return;
    }
    if (!record->updateMask) {
        record->updateMask = bits;
        enterUpdatingRegion(record);
        return;
    }
    record->updateMask |= bits;
}

// A ghost not yet created keeps its bits: its creation must still go.
void NetConnection::clearPendingBits(GhostInfo* record, U32 bits) {
    if (!record->updateMask || (record->flags & GhostInfo::NotYetGhosted)) {
        return;
    }
    record->updateMask &= ~bits;
    if (!record->updateMask) {
        leaveUpdatingRegion(record);
    }
}

// ---- Lookups ------------------------------------------------------------------------------

S32 NetConnection::getGhostIndex(NetObject* object) {
    if (!object) {
        Con::logError("Got Null NetObject in NetConnection::getGhostIndex()");
        return -1;
    }
    if (!hasGhostRecords()) {
        return object->ghostIndex();
    }
    const GhostInfo* record = findGhostRecord(object);
    const U32 notReady = GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost |
                         GhostInfo::KillingGhost;
    return record && !(record->flags & notReady) ? S32(record->index) : -1;
}

NetObject* NetConnection::clientGhostAt(S32 index) const {
    return mLocalGhosts && index >= 0 && U32(index) < MaxGhostCount ? mLocalGhosts[index] : nullptr;
}

GhostInfo* NetConnection::ghostRecordAt(S32 index) const {
    if (index < 0 || U32(index) >= MaxGhostCount) {
        return nullptr;
    }
    GhostInfo* block = mGhostRecordBlocks[U32(index) / GhostRecordBlockSize];
    return block ? &block[U32(index) % GhostRecordBlockSize] : nullptr;
}

NetObject* NetConnection::serverGhostObjectAt(S32 index) const {
    const GhostInfo* record = ghostRecordAt(index);
    return record ? record->object : nullptr;
}

void NetConnection::forgetLocalGhost(NetObject* ghost) {
    const S32 index = ghost->ghostIndex();
    if (clientGhostAt(index) == ghost) {
        mLocalGhosts[index] = nullptr;
        --mGhostsActive;
    }
}

// ---- Writing ------------------------------------------------------------------------------

// Clears the in-scope mark of the records the pass covers, then lets the scope object name
// what it sees. A full pass also removes idle ghosts of objects that want to go at once.
void NetConnection::runScopeQuery() {
    const bool fullPass = smScopePassCounter > PartialScopePasses;
    smScopePassCounter = fullPass ? 0 : smScopePassCounter + 1;
    const U32 covered = fullPass ? mGhostFreeIndex : mGhostZeroUpdateIndex;
    for (U32 i = 0; i < covered; ++i) {
        GhostInfo* record = mGhostArray[i];
        if (!(record->flags & (GhostInfo::ScopeAlways | GhostInfo::ScopeLocalAlways))) {
            record->flags &= ~GhostInfo::InScope;
        }
    }
    mScopeQuery = CameraScopeQuery();
    SimObjectPtr<NetConnection> guard(this);
    mScopeObject->cameraScopeQuery(this, &mScopeQuery);
    if (guard.isNull()) {
        return;
    }
    mLastScopeTimeMs = getAccumulatedTimeMs();
    if (!fullPass) {
        return;
    }
    // A detached record moves into the updating region, and the record swapped into its
    // place is looked at next.
    for (S32 i = S32(mGhostFreeIndex) - 1; i >= 0;) {
        GhostInfo* record = mGhostArray[i];
        if (record->object && record->object->killWhenUnscoped() && !record->updateMask &&
            !(record->flags & GhostInfo::InScope)) {
            detachObject(record);
            continue;
        }
        --i;
    }
}

bool NetConnection::writeGhostEntry(BitStream& stream, GhostInfo* record, U32 indexBits,
                                    bool packetEmpty, GhostRef& note) {
    const U32 start = stream.getBitPosition();
    stream.writeBool(true);
    stream.writeUnsigned(record->index, indexBits);
    note = GhostRef();
    if (stream.writeBool((record->flags & GhostInfo::KillGhost) != 0)) {
        if (!entryFits(stream, SectionTailBits)) {
            stream.rewindTo(start);
            return false;
        }
        note.mask = record->updateMask;
        note.ghostFlags = GhostInfo::KillingGhost;
        record->flags = (record->flags & ~GhostInfo::KillGhost) | GhostInfo::KillingGhost;
        record->updateMask = 0;
        leaveUpdatingRegion(record);
    } else {
        NetObject* object = record->object;
        const bool creating = (record->flags & GhostInfo::NotYetGhosted) != 0;
        const U32 group = mNetClassGroup;
        if (creating) {
            stream.writeClassNumber(
                U32(object->getClassRep()->classId(group)),
                AbstractClassRep::classIdBits(group, AbstractClassRep::ObjectClass));
        }
        const U32 unsent = object->packUpdate(this, record->updateMask, &stream);
        if (!entryFits(stream, SectionTailBits)) {
            stream.rewindTo(start);
            if (packetEmpty) {
                setWriteError("Ghost update of %s does not fit in an empty packet",
                              object->getClassRep()->className());
            }
            return false;
        }
        note.mask = record->updateMask & ~unsent;
        if (creating) {
            note.ghostFlags = GhostInfo::Ghosting;
            record->flags = (record->flags & ~GhostInfo::NotYetGhosted) | GhostInfo::Ghosting;
        }
        record->updateMask = unsent;
        if (!unsent) {
            leaveUpdatingRegion(record);
        }
        const U32 size = stream.getBitPosition() - start;
        if (overranEstimate(stream, size, GhostEstimateBits)) {
            Con::logError("Ghost update too large; estimatedSize: %d, actualSize: %d.  This may "
                          "cause ghost update delays.  Either increase \"estimatedSize\" or "
                          "decrease actualSize to avoid exceeding MTU. Obj = %s",
                          S32(GhostEstimateBits), S32(size), object->debugString());
        } else if (overranEstimate(stream, size, GhostWarningBits)) {
            Con::logWarning("Ghost update a bit large; overweightSize: %d, actualSize: %d.Obj = %s",
                            S32(GhostWarningBits), S32(size), object->debugString());
        }
    }
    record->skipCount = 0;
    note.ghost = record;
    return true;
}

// The weighed records [from, to), put in order of priority first when asked, into the same
// places of the array.
void NetConnection::layOutWeighed(U32 from, U32 to, bool sortFirst) {
    Vector<WeighedRecord>& weighed = weighedRecords();
    if (sortFirst) {
        std::sort(weighed.begin() + from, weighed.begin() + to, lowerPriority);
    }
    for (U32 i = from; i < to; ++i) {
        mGhostArray[i] = weighed[i].record;
        mGhostArray[i]->arrayIndex = i;
    }
}

void NetConnection::writeGhosts(BitStream& stream, PacketNotify* notify) {
    if (!hasGhostRecords()) {
        return;
    }
    if (!stream.writeBool(mGhostingStarted)) {
        return;
    }
    // Most packets run no scope query: each updating record is then looked at once, for
    // its scope, its removal and its priority. Before a query the scope marks are all
    // settled first, since the query reads and sets them.
    const bool scopeDue =
        mScopeObject && getAccumulatedTimeMs() - mLastScopeTimeMs >= ScopeQueryPeriodMs;
    if (scopeDue) {
        for (U32 i = 0; i < mGhostZeroUpdateIndex; ++i) {
            noteSkippedPacket(mGhostArray[i]);
        }
        SimObjectPtr<NetConnection> guard(this);
        runScopeQuery();
        if (guard.isNull()) {
            return;
        }
    }
    Vector<WeighedRecord>& weighed = weighedRecords();
    weighed.clearKeepingStorage();
    U32 largestIndex = 0;
    // A freed record's place takes the last updating record, already weighed.
    for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; --i) {
        GhostInfo* record = mGhostArray[i];
        if (!scopeDue) {
            noteSkippedPacket(record);
        }
        if (record->object && !(record->flags & GhostInfo::InScope)) {
            detachObject(record);
        }
        if ((record->flags & GhostInfo::KillGhost) && (record->flags & GhostInfo::NotYetGhosted)) {
            // Created and removed before its creation was sent: nothing to tell the client.
            freeGhostRecord(record);
            continue;
        }
        if (record->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost)) {
            record->priority = InFlightPriority;
        } else if (record->flags & GhostInfo::KillGhost) {
            record->priority = RemovalPriority;
        } else {
            record->priority = record->object->updatePriority(&mScopeQuery, record->updateMask,
                                                              S32(record->skipCount));
        }
        largestIndex = std::max(largestIndex, record->index);
        weighed.pushBack({record->priority, record});
    }
    // A packet holds a few dozen updates: only the most urgent are put in order, the rest
    // when the packet takes more than those.
    U32 sortedFrom = weighed.size() > SortedFirstCount ? weighed.size() - SortedFirstCount : 0;
    std::nth_element(weighed.begin(), weighed.begin() + sortedFrom, weighed.end(), lowerPriority);
    std::sort(weighed.begin() + sortedFrom, weighed.end(), lowerPriority);
    layOutWeighed(0, mGhostZeroUpdateIndex, false);
    const U32 indexBits = std::max(MinIndexBits, bitLength(largestIndex));
    stream.writeUnsigned(indexBits - MinIndexBits, IndexWidthBits);

    Vector<GhostRef>& notes = packetNotes();
    notes.clearKeepingStorage();
    const bool eventsInPacket = notify->events != nullptr;
    GhostRef note;
    for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0 && !hasPassedEnd(stream); --i) {
        // The entries written leave only places above i, so those below are as laid out.
        if (U32(i) < sortedFrom) {
            layOutWeighed(0, sortedFrom, true);
            sortedFrom = 0;
        }
        GhostInfo* record = mGhostArray[i];
        if (record->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost)) {
            continue;
        }
        if (!hasRoomForBits(stream, GhostEstimateBits)) {
            break;
        }
        if (!writeGhostEntry(stream, record, indexBits, !eventsInPacket && notes.empty(), note)) {
            break;
        }
        notes.pushBack(note);
    }
    stream.writeBool(false);
    keepPacketNotes(notify, notes.data(), notes.size());
}

// ---- Verdicts -----------------------------------------------------------------------------

void NetConnection::ghostsDelivered(PacketNotify* notify) {
    for (U32 i = notify->ghostCount; i-- > 0;) {
        GhostRef* ref = &mPacketGhostNotes.at(i);
        GhostInfo* record = ref->ghost;
        unlinkGhostRef(ref);
        if (ref->ghostFlags & GhostInfo::Ghosting) {
            record->flags &= ~GhostInfo::Ghosting;
        } else if (ref->ghostFlags & GhostInfo::KillingGhost) {
            freeGhostRecord(record);
        }
    }
    dropOldestPacketNotes(notify);
}

// Only the bits no newer packet of the record carries come back: the newer packet brings
// them, or brings newer values of them.
void NetConnection::ghostsDropped(PacketNotify* notify) {
    for (U32 i = notify->ghostCount; i-- > 0;) {
        GhostRef* ref = &mPacketGhostNotes.at(i);
        GhostInfo* record = ref->ghost;
        U32 newerBits = 0;
        for (const GhostRef* newer = ref->newerOfGhost; newer; newer = newer->newerOfGhost) {
            newerBits |= newer->mask;
        }
        unlinkGhostRef(ref);
        U32 lostBits = ref->mask & ~newerBits;
        if (ref->ghostFlags & GhostInfo::Ghosting) {
            record->flags = (record->flags & ~GhostInfo::Ghosting) | GhostInfo::NotYetGhosted;
            lostBits |= record->updateMask ? 0 : NetConnectionGhostsFullMask;
        } else if (ref->ghostFlags & GhostInfo::KillingGhost) {
            record->flags = (record->flags & ~GhostInfo::KillingGhost) | GhostInfo::KillGhost;
            lostBits |= record->updateMask ? 0 : NetConnectionGhostsFullMask;
        }
        if (lostBits) {
            if (!record->updateMask) {
                record->updateMask = lostBits;
                enterUpdatingRegion(record);
            } else {
                record->updateMask |= lostBits;
            }
        }
    }
    dropOldestPacketNotes(notify);
}

// ---- Reading ------------------------------------------------------------------------------

bool NetConnection::readGhostEntry(BitStream& stream, U32 indexBits) {
    ++smGhostUpdates;
    const U32 index = stream.readUnsigned(indexBits);
    if (stream.hasError() || index >= MaxGhostCount) {
        setPacketErrorAt(NetConnectionGhostsGhostErrorSource, __LINE__);
        return false;
    }
    if (stream.readBool()) {
        if (NetObject* ghost = mLocalGhosts[index]) {
            mLocalGhosts[index] = nullptr;
            --mGhostsActive;
            ghost->deleteSelf();
        } else {
            Con::logWarning("the ghost at index %d is NULL!", S32(index));
        }
        return true;
    }
    if (NetObject* ghost = mLocalGhosts[index]) {
        ghost->unpackUpdate(this, &stream);
        if (!getPacketError()[0] && stream.hasError()) {
            setPacketErrorAt(NetConnectionGhostsGhostErrorSource, __LINE__);
        }
        if (getPacketError()[0]) {
            return false;
        }
        // What the update brought is announced once it has been read whole.
        ghost->cleanDirtyUnpackMasks();
        return true;
    }
    S32 classId = -1;
    ConsoleObject* made = readClassInstance(stream, AbstractClassRep::ObjectClass,
                                            NetConnectionGhostsGhostErrorSource, __LINE__, classId);
    if (classId < 0) {
        return false;
    }
    NetObject* ghost = dynamic_cast<NetObject*>(made);
    if (!ghost) {
        delete made;
        Con::logErrorIn(Con::LogSystem::Communication,
                        "failed to create NetObject with classId: %d", classId);
        setPacketErrorAt(NetConnectionGhostsGhostErrorSource, __LINE__);
        return false;
    }
    ghost->setNetFlags(NetObject::IsGhost);
    ghost->setGhostIndex(S32(index));
    ghost->unpackUpdate(this, &stream);
    // A ghost read from a cut or malformed update is never made.
    if (!getPacketError()[0] && stream.hasError()) {
        setPacketErrorAt(NetConnectionGhostsGhostErrorSource, __LINE__);
    }
    if (getPacketError()[0]) {
        delete ghost;
        return false;
    }
    if (!ghost->addToSim()) {
        Con::logErrorIn(Con::LogSystem::Communication, "failed to register object: %s",
                        ghost->debugString());
        delete ghost;
        setPacketErrorAt(NetConnectionGhostsGhostErrorSource, __LINE__);
        return false;
    }
    mLocalGhosts[index] = ghost;
    ++mGhostsActive;
    if (NetConnection* server = mLocalPeer.getObject()) {
        ghost->setServerObject(server->serverGhostObjectAt(S32(index)));
    }
    addObject(ghost);
    ghost->cleanDirtyUnpackMasks();
    return true;
}

void NetConnection::ghostReadPacket(BitStream& stream) {
    if (!mLocalGhosts || !stream.readBool()) {
        return;
    }
    const U32 indexBits = stream.readUnsigned(IndexWidthBits) + MinIndexBits;
    while (stream.readBool()) {
        if (!readGhostEntry(stream, indexBits)) {
            return;
        }
    }
}
