// Paths and the path managers: a Path builds its markers, ordered by sequence number, into
// a server entry (again when a marker joins or leaves it once built), the time bit counts,
// and the event that copies an entry to the client's manager.
#include "game/pathManager.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/simPath.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PathTest : public testing::Test {
protected:
    void SetUp() override { PathManager::createManagers(); }
    // Paths go before the managers: a marker leaving a built path builds it again into the
    // server's manager, which must still be there.
    void TearDown() override {
        for (SimObject* object : mObjects) {
            object->deleteSelf();
        }
        PathManager::deleteManagers();
    }

    Path* makePath() {
        auto* path = new Path;
        EXPECT_TRUE(path->addToSim());
        mObjects.push_back(path);
        return path;
    }
    // The x coordinate is the mark by which the tests tell markers apart after sorting. The
    // sequence number and time are set before the marker joins a path, since joining a built one
    // reads them at once.
    Marker* makeMarker(S32 seqNum, S32 msToNext, F32 x) {
        auto* marker = new Marker;
        marker->seqNum = seqNum;
        marker->msToNext = msToNext;
        EXPECT_TRUE(marker->addToSim());
        Matrix44F place;
        place.setColumn(3, Point3F(x, 0, 0));
        marker->setTransform(place);
        return marker;
    }
    // The path must have been built: an unbuilt one has id -1, and the lookup's result is
    // dereferenced unchecked. Tests call this again after each rebuild instead of keeping the
    // reference.
    const PathManager::PathEntry& entryOf(const Path* path) {
        return *PathManager::serverManager()->path(U32(path->getPathId()));
    }

    std::vector<SimObject*> mObjects;
};

// The times add up to the total, 300 + 400 = 700, and the two points differ in every list, so
// swapped or repeated points show up in a comparison.
PathManager::PathEntry twoPointEntry() {
    PathManager::PathEntry entry;
    entry.totalTimeMs = 700;
    entry.positions.pushBack(Point3F(1, 2, 3));
    entry.positions.pushBack(Point3F(4, 5, 6));
    entry.rotations.pushBack(Quat4F());
    entry.rotations.pushBack(Quat4F(0, 0, 0.7071f, 0.7071f));
    entry.msToNext.pushBack(300);
    entry.msToNext.pushBack(400);
    entry.smoothingTypes.pushBack(1);
    entry.smoothingTypes.pushBack(0);
    return entry;
}

} // namespace

TEST(PathManager, TimeBitsHoldTheTotalTime) {
    struct Case {
        U32 total;
        U32 bits;
    };
    // The width is that of the largest value to be sent, the total itself: 1023 fits 10 bits and
    // 1024 needs 11. A total of 0 still takes one bit, and the largest U32 gives 32 without
    // overflowing.
    const Case cases[] = {{0, 1},     {1, 1},     {2, 2},           {1000, 10},
                          {1023, 10}, {1024, 11}, {0xFFFFFFFFu, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(PathManager::timeBitsFor(c.total), c.bits);
    }
}

TEST_F(PathTest, ABuiltPathOrdersItsMarkersAndSumsTheirTimes) {
    Path* path = makePath();
    // The markers join in reverse order and their numbers leave a gap, so the entry's indexes come
    // from sorting and not from the sequence numbers: 0 and 2 land at 0 and 1.
    path->addObject(makeMarker(2, 100, 30.0f));
    path->addObject(makeMarker(0, 250, 10.0f));
    EXPECT_EQ(path->getPathId(), -1); // joining an unbuilt path builds nothing
    EXPECT_EQ(PathManager::serverManager()->pathCount(), 0u);

    path->rebuild();
    ASSERT_EQ(path->getPathId(), 0);
    const PathManager::PathEntry& entry = entryOf(path);
    ASSERT_EQ(entry.positions.size(), 2u);
    EXPECT_EQ(entry.positions[0].x, 10.0f);
    EXPECT_EQ(entry.positions[1].x, 30.0f);
    // Every marker's time counts, the last one's too: 250 + 100 = 350. That lies between 256 and
    // 511, hence the 9 bits.
    EXPECT_EQ(entry.totalTimeMs, 350u);
    EXPECT_EQ(PathManager::serverManager()->pathTimeBits(0), 9u);

    // Once built, a marker joining or leaving builds it again under the same id.
    Marker* middle = makeMarker(1, 50, 20.0f);
    path->addObject(middle);
    EXPECT_EQ(entryOf(path).positions.size(), 3u);
    EXPECT_EQ(entryOf(path).positions[1].x, 20.0f);
    EXPECT_EQ(entryOf(path).totalTimeMs, 400u);
    // Deleting the marker also takes it out of the path, and this alone triggers the rebuild: 400
    // - 50 = 350.
    middle->deleteSelf();
    EXPECT_EQ(entryOf(path).totalTimeMs, 350u);
    EXPECT_EQ(path->getPathId(), 0);
}

TEST_F(PathTest, ClearedServerPathsGiveARebuiltPathAFreshId) {
    Path* empty = makePath();
    // A path without markers still gets an entry, with no points and a total of 0, and so takes up
    // id 0.
    empty->rebuild();
    EXPECT_EQ(entryOf(empty).totalTimeMs, 0u);
    EXPECT_TRUE(entryOf(empty).positions.empty());
    Con::evaluateScript("clearServerPaths();", false, nullptr);
    EXPECT_EQ(PathManager::serverManager()->pathCount(), 0u);
    Path* other = makePath();
    other->addObject(makeMarker(0, 10, 0.0f));
    // The path still carries its old id 0, but the cleared list holds no such entry, so the
    // rebuild appends a new one. The other path was never built and has taken no id, which makes
    // the new id 0 again.
    empty->rebuild();
    EXPECT_EQ(empty->getPathId(), 0);
    EXPECT_EQ(Con::evaluateFormatted("return %u.getPathId();", empty->getId()), std::string("0"));
}

TEST(PathManagerEvent, AnEntryArrivesWholeAndLandsByIndex) {
    PathManager::createManagers();
    PathManager* client = PathManager::clientManager();
    GameConnection connection;
    const PathManager::PathEntry entry = twoPointEntry();
    struct Case {
        const char* what;
        U32 index;
        bool clear;
        U32 countAfter;
    };
    // The cases share one client list and depend on their order: each count follows from the one
    // before. An index beyond the count is dropped, so the list never gets a gap.
    const Case cases[] = {
        {"index = count appends", 0, false, 1},
        {"appends again", 1, false, 2},
        {"a smaller index overwrites", 0, false, 2},
        {"a larger index is ignored", 5, false, 2},
        {"the clear flag empties the list first", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathManagerEvent sent(c.index, c.clear, entry);
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.write(&connection, &out);
        BitStream in(buffer, sizeof(buffer));
        PathManagerEvent received;
        NetConnection::clearPacketError();
        // Unpacking only fills the event; the client's list changes in process. The error is
        // checked in between, so a bad read is not mistaken for a storing problem.
        received.unpack(&connection, &in);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        EXPECT_EQ(received.index(), c.index);
        EXPECT_EQ(received.clearsPaths(), c.clear);
        received.process(&connection);
        EXPECT_EQ(client->pathCount(), c.countAfter);
    }
    // Entry 0 is the one stored by the last case, after the clear. Each list is sampled at one
    // point, so one that was skipped or misread on the way shows here.
    const PathManager::PathEntry* kept = client->path(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->totalTimeMs, 700u);
    EXPECT_EQ(kept->positions[1], Point3F(4, 5, 6));
    EXPECT_EQ(kept->rotations[1], entry.rotations[1]);
    EXPECT_EQ(kept->msToNext[1], 400u);
    EXPECT_EQ(kept->smoothingTypes[0], 1u);
    PathManager::deleteManagers();
}

TEST(PathManagerEvent, CutOrOversizedEventsAreRefused) {
    GameConnection connection;
    struct Case {
        const char* what;
        U32 count;
        U32 keepBytes;
    };
    const Case cases[] = {
        {"more points than a packet holds", PathManagerEvent::MaxPoints + 1, 64},
        {"points cut short", 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        U8 buffer[64] = {};
        BitStream out(buffer, sizeof(buffer));
        // The order is the event's own: index, clear flag, total time, point count. That makes 32
        // + 1 + 32 + 32 = 97 bits, so a 20-byte stream has 63 bits left, too few for two points.
        out.write(U32(0));
        out.writeBool(false);
        out.write(U32(10));
        out.write(c.count);
        BitStream in(buffer, c.keepBytes);
        PathManagerEvent received;
        NetConnection::clearPacketError();
        // Only unpack is called, since this test creates no managers for process to store into.
        received.unpack(&connection, &in);
        EXPECT_STRNE(NetConnection::getPacketError(), "");
    }
    NetConnection::clearPacketError();
}

// The list in a demo start block: totals, positions and times come back in order,
// rotations and smoothing types do not travel, and reading replaces the old list.
TEST(PathManager, TheBlockCarriesTimesAndPositionsAndReplacesTheList) {
    PathManager written(false);
    written.storePath(0, twoPointEntry());
    written.storePath(1, PathManager::PathEntry());
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    ASSERT_TRUE(written.writeBlock(&out));
    // In 32-bit words: one for the number of paths, two for the first path's total and point
    // count, four for each of its two points (three coordinates and a time), and two for the empty
    // path. That is 13 words or 416 bits.
    EXPECT_EQ(out.getBitPosition(), (1 + 2 + 2 * 4 + 2) * 32u);

    PathManager read(false);
    // The old list is longer and has its entries the other way round. Merging instead of replacing
    // would leave a third path, or points in entry 1.
    read.storePath(0, PathManager::PathEntry());
    read.storePath(1, twoPointEntry());
    read.storePath(2, twoPointEntry());
    BitStream in(buffer, sizeof(buffer));
    ASSERT_TRUE(read.readBlock(&in));
    ASSERT_EQ(read.pathCount(), 2u);
    const PathManager::PathEntry* first = read.path(0);
    EXPECT_EQ(first->totalTimeMs, 700u);
    ASSERT_EQ(first->positions.size(), 2u);
    EXPECT_EQ(first->positions[1], Point3F(4, 5, 6));
    EXPECT_EQ(first->msToNext[0], 300u);
    EXPECT_TRUE(first->rotations.empty());
    EXPECT_TRUE(first->smoothingTypes.empty());
    EXPECT_EQ(read.path(1)->positions.size(), 0u);
    EXPECT_EQ(read.pathTotalTime(1), 0u);
}

TEST(PathManager, ACutOrOversizedBlockFailsTheRead) {
    struct Case {
        const char* what;
        U32 points;
        U32 keepBytes;
    };
    const Case cases[] = {
        {"more points than a path may hold", PathManager::MaxBlockPoints + 1, 64},
        {"points cut short", 2, 20},
        {"entries cut short", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        U8 buffer[64] = {};
        BitStream out(buffer, sizeof(buffer));
        // The path count, then the first path's total and point count, take 12 bytes. A 20-byte
        // stream leaves 8, less than one point's 16, and a 2-byte stream ends inside the path
        // count.
        out.write(U32(3));
        out.write(U32(10));
        out.write(c.points);
        PathManager read(false);
        // The shorter size makes the stream end early although the buffer behind it is larger.
        BitStream in(buffer, c.keepBytes);
        EXPECT_FALSE(read.readBlock(&in));
    }
}
