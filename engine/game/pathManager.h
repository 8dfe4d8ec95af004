// PathManager: the paths of moving objects, one manager per side. The server's manager
// holds the paths its `Path` groups build; the client's receives them as PathManagerEvents.
// A path id is the index of its entry.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"
#include "sim/netEvent.h"

#include <memory>

class BitStream;
class NetConnection;

class PathManager {
public:
    struct PathEntry {
        U32 totalTimeMs = 0; // the sum of every msToNext; 0 for an empty path
        Vector<Point3F> positions;
        Vector<Quat4F> rotations;
        Vector<U32> smoothingTypes; // 1 spline, 0 linear
        Vector<U32> msToNext;
    };

    explicit PathManager(bool isServer) : mIsServer(isServer) {}

    // The client and the server manager (game start) and their deletion (exit).
    static void createManagers();
    static void deleteManagers();
    // Null before game start and after exit.
    static PathManager* serverManager();
    static PathManager* clientManager();
    // The manager of an object's side.
    static PathManager* managerFor(bool serverSide) {
        return serverSide ? serverManager() : clientManager();
    }

    // Appends an empty entry; its index.
    U32 allocatePathId();
    // The entry takes the four arrays (same length) and their total time, and a server's
    // goes to the clients that have the paths. False for an unknown index.
    bool updatePath(U32 index, const Vector<Point3F>& positions, const Vector<Quat4F>& rotations,
                    const Vector<U32>& msToNext, const Vector<U32>& smoothingTypes);
    // The entry to every connection of "ClientGroup" that has been given the paths.
    void transmitPath(U32 index) const;
    // Every entry to the connection, the first event clearing the client's old list.
    void transmitPaths(NetConnection* connection) const;
    void clearPaths() { mPaths.clear(); }
    // A copy of the entry appended at index == count, replacing the entry below it;
    // false, nothing changed, for an index beyond the count.
    bool storePath(U32 index, const PathEntry& entry);

    U32 pathCount() const { return mPaths.size(); }
    bool isValidPath(S32 index) const { return index >= 0 && U32(index) < mPaths.size(); }
    const PathEntry* path(U32 index) const {
        return index < mPaths.size() ? mPaths[index].get() : nullptr;
    }
    // Milliseconds; 0 for an unknown path.
    U32 pathTotalTime(U32 index) const;
    // The bits that hold the total time: 1 for 0, else floor(log2(total)) + 1.
    U32 pathTimeBits(U32 index) const;
    static U32 timeBitsFor(U32 totalTimeMs);
    bool isServer() const { return mIsServer; }

    // The list in a demo start block, raw 32-bit values: the entry count, per entry its
    // total time and point count, per point x, y, z and msToNext. Rotations and smoothing
    // types are not recorded: a read entry has none. Both answer the stream's status;
    // reading first deletes every entry; a point count above MaxBlockPoints fails the read.
    // A growing stream grows as the list is written.
    bool writeBlock(BitStream* stream) const;
    bool readBlock(BitStream* stream);
    static constexpr U32 MaxBlockPoints = 4096;

private:
    Vector<std::unique_ptr<PathEntry>> mPaths;
    bool mIsServer;
};

// One path from the server to a client, raw 32-bit values: index, a clear flag (1 bit), the
// total time, the point count n, then per point x, y, z, the rotation's four floats, msToNext
// and the smoothing type.
class PathManagerEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(PathManagerEvent, NetEvent);

    // More points than a packet could carry is a malformed event.
    static constexpr U32 MaxPoints = 4096;

    PathManagerEvent() = default;
    PathManagerEvent(U32 index, bool clearPaths, const PathManager::PathEntry& entry)
        : mIndex(index), mClearPaths(clearPaths), mEntry(entry) {}

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    // Into the client's manager: cleared first when asked, then the entry stored.
    void process(NetConnection* connection) override;

    U32 index() const { return mIndex; }
    bool clearsPaths() const { return mClearPaths; }
    const PathManager::PathEntry& entry() const { return mEntry; }

private:
    U32 mIndex = 0;
    bool mClearPaths = false;
    PathManager::PathEntry mEntry;
};
