// The mission cache: a client records the datablocks and ghost-always objects it receives,
// and a later connection replays the file one record per step with the same results; the
// file's name and checksums; and broken files ending the program with the cache deleted.
#include "sim/netConnection.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "gameTestConnections.h"
#include "platform/gameInterface.h"
#include "sim/netObject.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A scope-always object whose one value travels with it.
class CachedTestObject : public NetObject {
public:
    DECLARE_CONOBJECT(CachedTestObject, NetObject);

    CachedTestObject() { setNetFlags(Ghostable); }

    // The mask is ignored: the value goes out with any update. Returning 0 says that nothing is
    // left to send, and unpackUpdate has to read the same single U32.
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override {
        stream->write(value);
        return 0;
    }
    void unpackUpdate(NetConnection* connection, BitStream* stream) override {
        stream->read(&value);
    }

    U32 value = 0;
};
// Registers the class for the network, so that a client can create the ghost from the class it is
// told.
IMPLEMENT_CO_NETOBJECT(CachedTestObject);

namespace {

const char* const MissionPath = "missions/plaza.mis";
const char* const CachePath = "missions/plaza.mis.dbf";

// The callbacks append to globals, which makes order and repetition visible: two datablocks
// received in turn would give "0/2 1/2 ".
const char* const CacheScripts = R"(
function onDataBlockObjectReceived(%index, %total) {
    $received = $received @ %index @ "/" @ %total @ " ";
}
function GameConnection::onDataBlocksDone(%this, %sequence) { $done = $done @ %sequence; }
function onCachePhase2Started(%sequence, %count) { $phase2 = %sequence @ ":" @ %count; }
function onCachePhase2Done(%sequence) { $phase2Done = %sequence; }
)";

class MissionCacheTest : public GamePairTest {
protected:
    void SetUp() override {
        GamePairTest::SetUp();
        Con::evaluateScript(CacheScripts, false, nullptr);
        // Script globals outlive a test. Old text would be added to, a set $done would end the
        // wait in recordCache at once, and a left name tag would change the cache file's name.
        for (const char* name : {"$received", "$done", "$phase2", "$phase2Done",
                                 "$Cache::ExtraNameTag", "$Client::DatablockCRC"}) {
            Con::setVariableValue(name, "");
        }
        mWorking.folder().write(MissionPath, "new SimGroup(MissionGroup) {};");
        ResManager::get()->addFile(MissionPath);
    }
    void TearDown() override {
        for (CachedTestObject* object : mObjects) {
            object->deleteSelf();
        }
        // The pointer follows the object's life and gives null if the test has already deleted its
        // client.
        if (ChannelGameConnection* client = mReplayClient.getObject()) {
            client->deleteSelf();
        }
        GamePairTest::TearDown();
        // Drops the exit code along with the interface, so one test's failure code does not reach
        // the next.
        GameInterface::destroy();
    }

    void addObject(U32 value) {
        CachedTestObject* object = new CachedTestObject;
        object->value = value;
        object->setNetFlags(NetObject::ScopeAlways);
        ASSERT_TRUE(object->addToSim());
        mObjects.push_back(object);
    }

    // The server sends its datablocks and ghost-always objects while the client caches.
    S32 recordCache() {
        // Recording starts before the first datablock is sent, or the file would lack it. Ghosting
        // begins after the datablocks are done, so the file has them ahead of the objects. The
        // result is the checksum of the finished file.
        EXPECT_TRUE(mClient->startCache(MissionPath));
        mServer->transmitDataBlocks(1);
        // Ends when the script callback reports the datablocks done. The limit of 40 keeps a lost
        // transfer from hanging the test.
        for (U32 i = 0; i < 40 && variable("$done").empty(); ++i) {
            exchange(1);
        }
        mServer->activateGhosting(false);
        exchange(6);
        return mClient->stopCache();
    }

    // A fresh client replays the cache; steps are counted until the phase given.
    GameConnection* replayClient() {
        // This client has no server at its other end, so what it receives during a replay can come
        // from the file alone.
        ChannelGameConnection* client = new ChannelGameConnection;
        client->addToSim();
        client->onConnectionEstablished(true);
        mReplayClient = client;
        return client;
    }
    // The count shows how many records were handled, one per step. The limit of 1000 ends a replay
    // that never reaches the phase.
    U32 stepUntil(NetConnection* client, U32 phase) {
        U32 steps = 0;
        while (client->missionCacheState() != phase && steps < 1000) {
            client->advanceCacheLoad();
            ++steps;
        }
        return steps;
    }

    std::string cacheBytes() const { return TempDir::read(mWorking.folder().file(CachePath)); }
    void writeCache(const std::string& bytes) {
        mWorking.folder().write(CachePath, bytes);
        // The resource manager has to be told of a file written by hand before the client can find
        // it.
        ResManager::get()->addFile(CachePath);
    }

    std::vector<CachedTestObject*> mObjects;
    SimObjectPtr<ChannelGameConnection> mReplayClient;
};

// Lowest byte first, the order in which the cache stores a record's size: 2048 is 0x0800 and gives
// 00 08 00 00.
std::string u32Bytes(U32 value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

TEST_F(MissionCacheTest, ARecordedCacheReplaysTheSameDataBlocksAndGhosts) {
    for (U32 i = 0; i < 5; ++i) {
        addDataBlock(10 + i);
    }
    for (U32 value : {70u, 71u, 72u}) {
        addObject(value);
    }
    const S32 checksum = recordCache();
    ASSERT_EQ(variable("$done"), "1");
    ASSERT_EQ(variable("$received"), "0/5 1/5 2/5 3/5 4/5 ");
    EXPECT_NE(checksum, -1);
    // The checksum worked out from the file has to match the one stopCache returned, by the method
    // and by the script function alike.
    EXPECT_EQ(mClient->getCacheCRC(MissionPath), checksum);
    EXPECT_EQ(Con::evaluateFormatted("return getCacheCRC(\"%s\");", MissionPath),
              std::to_string(checksum));
    EXPECT_EQ(cacheBytes().substr(0, 8), std::string(8, '\0'));

    // The recording client filled the same variable, so it is emptied to show just the replay's
    // callbacks.
    Con::setVariableValue("$received", "");
    GameConnection* client = replayClient();
    client->loadCachePhase1(9, MissionPath);
    ASSERT_STREQ(NetConnection::getPacketError(), "");
    // One datablock per step, then the marker ends the phase.
    EXPECT_EQ(stepUntil(client, NetConnection::CacheDataBlocksDone), 6u);
    EXPECT_EQ(variable("$received"), "0/5 1/5 2/5 3/5 4/5 ");
    client->loadCachePhase2();
    // 9 is the sequence given to phase 1, carried over to phase 2; 3 is the number of ghost
    // objects recorded.
    EXPECT_EQ(variable("$phase2"), "9:3");
    // Three objects and the closing marker make four steps.
    EXPECT_EQ(stepUntil(client, NetConnection::CacheFinished), 4u);
    EXPECT_EQ(variable("$phase2Done"), "9");
    std::vector<U32> values;
    // The slots the ghosts took are not known here, so the whole table is searched, and the values
    // are sorted before they are compared.
    for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
        if (CachedTestObject* ghost =
                dynamic_cast<CachedTestObject*>(client->clientGhostAt(S32(i)))) {
            values.push_back(ghost->value);
        }
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<U32>{70, 71, 72}));
}

TEST_F(MissionCacheTest, ACacheWithoutGhostObjectsReplaysToTheEnd) {
    addDataBlock(4);
    ASSERT_NE(recordCache(), -1);
    GameConnection* client = replayClient();
    client->loadCachePhase1(2, MissionPath);
    // One step for the datablock and one for the marker.
    EXPECT_EQ(stepUntil(client, NetConnection::CacheDataBlocksDone), 2u);
    client->loadCachePhase2();
    EXPECT_EQ(variable("$phase2"), "2:0");
    // With no objects recorded, the marker is the single step of this phase.
    EXPECT_EQ(stepUntil(client, NetConnection::CacheFinished), 1u);
    EXPECT_EQ(variable("$phase2Done"), "2");
    // Reaching the end of the file in the normal way must not count as a broken cache, which would
    // set -1.
    EXPECT_EQ(GameInterface::get()->exitCode(), 0);
}

TEST_F(MissionCacheTest, TheFileNameTakesTheExtraTagAndChecksumsSayWhenThereIsNone) {
    struct Case {
        const char* tag;
        const char* file;
    };
    // The tag goes between the mission's name and the .dbf ending.
    const Case cases[] = {{"", "missions/plaza.mis.dbf"}, {"_hi", "missions/plaza.mis_hi.dbf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Con::setVariableValue("$Cache::ExtraNameTag", c.tag);
        // Where no cache exists the method answers -1 and the script function 0, so callers of the
        // two have to test for different values.
        EXPECT_EQ(mClient->getCacheCRC(MissionPath), -1);
        EXPECT_EQ(std::string(Con::evaluateFormatted("return getCacheCRC(\"%s\");", MissionPath)),
                  "0");
        ASSERT_TRUE(mClient->startCache(MissionPath));
        EXPECT_EQ(mClient->getCacheCRC("elsewhere.mis"), -1);
        const S32 checksum = mClient->stopCache();
        // Nothing was received between start and stop, yet the file is not empty.
        EXPECT_NE(TempDir::read(mWorking.folder().file(c.file)), "");
        EXPECT_EQ(mClient->getCacheCRC(MissionPath), checksum);
        EXPECT_TRUE(mClient->deleteCacheFile(MissionPath));
        EXPECT_EQ(TempDir::read(mWorking.folder().file(c.file)), "");
    }
}

TEST_F(MissionCacheTest, ABrokenCacheEndsTheProgramAndIsDeleted) {
    const std::string header(8, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The first record is complete, so it is its size of 2048 that is refused. The second file
    // ends straight after the header. The third promises 40 bytes and holds 3, which gives the
    // same error as a bad size.
    const Case cases[] = {
        {"a record of 2048 bytes", header + u32Bytes(2048) + std::string(2048, 'x'),
         "Invalid size via loadCachePhase1"},
        {"no marker", header, "end of cache stream"},
        {"a record cut short", header + u32Bytes(40) + "abc", "Invalid size via loadCachePhase1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCache(c.bytes);
        // Puts the exit code back to 0, so the -1 expected below has to come from this case's
        // replay and not from the one before.
        GameInterface::get()->quit(0);
        GameConnection* client = replayClient();
        CapturedLog log;
        client->loadCachePhase1(1, MissionPath);
        // Opening the file succeeds in all three cases; the fault shows itself when the steps read
        // the records.
        ASSERT_STREQ(NetConnection::getPacketError(), "");
        stepUntil(client, NetConnection::CacheFinished);
        EXPECT_EQ(GameInterface::get()->exitCode(), -1);
        EXPECT_EQ(log.containing(std::string("lastError during processCache: ") + c.error).size(),
                  1u);
        EXPECT_EQ(log.containing("Orbly had a problem loading data").size(), 1u);
        // Reading gives an empty string once the file is gone, so a bad cache is not found again
        // at the next start.
        EXPECT_EQ(cacheBytes(), "");
        client->deleteSelf();
    }
    GameInterface::get()->quit(0);
}

TEST_F(MissionCacheTest, AMissingOrEmptyCacheIsRefusedBeforeReplay) {
    CapturedLog log;
    EXPECT_FALSE(mClient->readCacheFile(MissionPath));
    EXPECT_EQ(log.containing("does not exist").size(), 1u);
    writeCache("");
    EXPECT_FALSE(mClient->readCacheFile(MissionPath));
    EXPECT_EQ(log.containing("Invalid cache file(size 0)").size(), 1u);
    // Unlike a record broken in mid-replay, a file refused at the start gives a packet error, and
    // the client stays idle.
    mClient->loadCachePhase1(1, MissionPath);
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_EQ(mClient->missionCacheState(), U32(NetConnection::CacheIdle));
}

} // namespace
