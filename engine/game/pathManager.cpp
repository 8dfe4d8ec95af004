// The two path managers, their entries, and the event that copies a server path to a client.
#include "game/pathManager.h"

#include "core/bitStream.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "sim/netConnection.h"

// Holds the server's and the client's path lists and carries entries from the first to the second.
// On the server each updatePath posts an event with a copy of the entry, and on the client process
// puts that copy into the client's list. storePath grows a list only by one at its end, so a full
// transfer has to arrive in ascending index order. createManagers has to run before either list is
// used. The demo block functions save and restore a list in a shorter form.
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(PathManagerEvent);

namespace {

PathManager* gServerPathManager = nullptr;
PathManager* gClientPathManager = nullptr;

U32 sumOf(const Vector<U32>& values) {
    U32 total = 0;
    for (U32 value : values) {
        total += value;
    }
    return total;
}

// Deleting null does nothing, so this also serves the first start. The pointers go back to null so
// that the accessors do not return a deleted manager.
void freeManagers() {
    delete gServerPathManager;
    delete gClientPathManager;
    gServerPathManager = nullptr;
    gClientPathManager = nullptr;
}

} // namespace

void PathManager::createManagers() {
    Con::logDebugIn(Con::LogSystem::Initialization, "PathManager::createManagers");
    // A second start replaces the managers quietly: only shutdown logs their deletion.
    freeManagers();
    gServerPathManager = new PathManager(true);
    gClientPathManager = new PathManager(false);
}

void PathManager::deleteManagers() {
    Con::logDebugIn(Con::LogSystem::Initialization, "PathManager::deleteManagers");
    freeManagers();
}

PathManager* PathManager::serverManager() {
    return gServerPathManager;
}

PathManager* PathManager::clientManager() {
    return gClientPathManager;
}

// The id is the size before the append: with 3 entries the new one gets 3. Ids hold because single
// entries are not removed; clearPaths and readBlock drop the whole list.
U32 PathManager::allocatePathId() {
    mPaths.pushBack(std::unique_ptr<PathEntry>(new PathEntry));
    return mPaths.size() - 1;
}

bool PathManager::updatePath(U32 index, const Vector<Point3F>& positions,
                             const Vector<Quat4F>& rotations, const Vector<U32>& msToNext,
                             const Vector<U32>& smoothingTypes) {
    if (index >= mPaths.size()) {
        Con::logError("PathManager::updatePath: no path %u", index);
        return false;
    }
    PathEntry& entry = *mPaths[index];
    entry.positions = positions;
    entry.rotations = rotations;
    entry.msToNext = msToNext;
    entry.smoothingTypes = smoothingTypes;
    // The total follows the new times at once, because ghost updates size their path positions by
    // it.
    entry.totalTimeMs = sumOf(msToNext);
    if (mIsServer) {
        transmitPath(index);
    }
    return true;
}

void PathManager::transmitPath(U32 index) const {
    SimGroup* clients = Sim::clientGroup();
    if (!clients || index >= mPaths.size()) {
        return;
    }
    for (SimObject* member : *clients) {
        auto* connection = dynamic_cast<NetConnection*>(member);
        // A group member that is no connection casts to null. A connection without the flag is
        // passed over, as transmitPaths will give it the current entries.
        if (connection && connection->arePathsSent()) {
            connection->postNetEvent(new PathManagerEvent(index, false, *mPaths[index]));
        }
    }
}

void PathManager::transmitPaths(NetConnection* connection) const {
    // Ascending order matters, since storePath refuses an index beyond the count. With 3 paths the
    // clear flags are true, false, false; an empty list posts nothing.
    for (U32 i = 0; i < mPaths.size(); ++i) {
        connection->postNetEvent(new PathManagerEvent(i, i == 0, *mPaths[i]));
    }
}

bool PathManager::storePath(U32 index, const PathEntry& entry) {
    // With 2 entries, index 1 replaces, 2 appends and 3 is refused, so the list gets no gaps.
    if (index > mPaths.size()) {
        return false;
    }
    if (index == mPaths.size()) {
        mPaths.pushBack(std::unique_ptr<PathEntry>(new PathEntry(entry)));
    } else {
        *mPaths[index] = entry;
    }
    return true;
}

U32 PathManager::pathTotalTime(U32 index) const {
    return index < mPaths.size() ? mPaths[index]->totalTimeMs : 0;
}

U32 PathManager::pathTimeBits(U32 index) const {
    return timeBitsFor(pathTotalTime(index));
}

U32 PathManager::timeBitsFor(U32 totalTimeMs) {
    U32 bits = 1;
    // The width test comes first because shifting a U32 by 32 is undefined. For 1000 the loop goes
    // on while 1000 >> 9 is 1 and ends at 10 bits, which hold up to 1023.
    while (bits < 32 && (totalTimeMs >> bits) != 0) {
        ++bits;
    }
    return bits;
}

bool PathManager::writeBlock(BitStream* stream) const {
    stream->write(U32(mPaths.size()));
    for (const std::unique_ptr<PathEntry>& entry : mPaths) {
        NetConnection::ensureDemoRoom(*stream);
        stream->write(entry->totalTimeMs);
        const U32 count = entry->positions.size();
        stream->write(count);
        for (U32 i = 0; i < count; ++i) {
            NetConnection::ensureDemoRoom(*stream);
            stream->write(entry->positions[i].x);
            stream->write(entry->positions[i].y);
            stream->write(entry->positions[i].z);
            stream->write(entry->msToNext[i]);
        }
    }
    return !stream->hasError();
}

// The old list is gone even when the read fails, and entries read before the failure stay.
bool PathManager::readBlock(BitStream* stream) {
    mPaths.clear();
    U32 entries = 0;
    stream->read(&entries);
    for (U32 n = 0; n < entries && !stream->hasError(); ++n) {
        std::unique_ptr<PathEntry> entry(new PathEntry);
        U32 count = 0;
        stream->read(&entry->totalTimeMs);
        stream->read(&count);
        // Tested before the arrays are sized, so a damaged count cannot ask for a huge allocation:
        // 4096 passes, 4097 ends the read.
        if (count > MaxBlockPoints) {
            return false;
        }
        entry->positions.setSize(count);
        entry->msToNext.setSize(count);
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            stream->read(&entry->positions[i].x);
            stream->read(&entry->positions[i].y);
            stream->read(&entry->positions[i].z);
            stream->read(&entry->msToNext[i]);
        }
        mPaths.pushBack(std::move(entry));
    }
    return !stream->hasError();
}

// ---- PathManagerEvent ---------------------------------------------------------------------

void PathManagerEvent::write(NetConnection*, BitStream* stream) {
    stream->write(mIndex);
    stream->writeBool(mClearPaths);
    stream->write(mEntry.totalTimeMs);
    // The count of positions stands for all four arrays, so they must be of equal length.
    const U32 count = mEntry.positions.size();
    stream->write(count);
    for (U32 i = 0; i < count; ++i) {
        const Point3F& p = mEntry.positions[i];
        const Quat4F& q = mEntry.rotations[i];
        stream->writePoint3F(p);
        stream->write(q.x);
        stream->write(q.y);
        stream->write(q.z);
        stream->write(q.w);
        stream->write(mEntry.msToNext[i]);
        stream->write(mEntry.smoothingTypes[i]);
    }
}

void PathManagerEvent::unpack(NetConnection*, BitStream* stream) {
    U32 count = 0;
    stream->read(&mIndex);
    mClearPaths = stream->readBool();
    stream->read(&mEntry.totalTimeMs);
    stream->read(&count);
    // The arrays are sized only after this test; a bad count marks the packet as failed.
    if (stream->hasError() || count > MaxPoints) {
        NetConnection::setPacketError("PathManagerEvent: bad point count %u", count);
        return;
    }
    mEntry.positions.setSize(count);
    mEntry.rotations.setSize(count);
    mEntry.msToNext.setSize(count);
    mEntry.smoothingTypes.setSize(count);
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        Point3F& p = mEntry.positions[i];
        Quat4F& q = mEntry.rotations[i];
        stream->readPoint3F(&p);
        stream->read(&q.x);
        stream->read(&q.y);
        stream->read(&q.z);
        stream->read(&q.w);
        stream->read(&mEntry.msToNext[i]);
        stream->read(&mEntry.smoothingTypes[i]);
    }
    if (stream->hasError()) {
        NetConnection::setPacketError("PathManagerEvent: cut short");
    }
}

void PathManagerEvent::process(NetConnection*) {
    PathManager* client = PathManager::clientManager();
    if (!client) {
        return;
    }
    // Clearing comes before storing, or the entry just received would be lost; on the emptied
    // list, index 0 then appends.
    if (mClearPaths) {
        client->clearPaths();
    }
    client->storePath(mIndex, mEntry);
}

// ---- Connection methods -------------------------------------------------------------------

ConsoleMethod(NetConnection, transmitPaths, void, 2, 2, "()") {
    if (PathManager* server = PathManager::serverManager()) {
        server->transmitPaths(object);
    }
    // The list is posted before the flag is set; from then on transmitPath sends this connection
    // each later change.
    object->setPathsSent(true);
}

ConsoleMethod(NetConnection, clearPaths, void, 2, 2, "()") {
    // Only stops later single updates; no event goes out, so the client keeps the list it has.
    object->setPathsSent(false);
}
