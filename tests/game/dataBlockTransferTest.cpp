// The datablock transfer between two game connections over a lossy in-memory channel: 16
// datablock events in flight, message 6 after the last, "onDataBlocksDone" once, later
// transfers sending only datablocks whose key rose, datablocks updated in place or
// registered and preloaded on the client, and a missing file fetched before loading goes on.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/simDataBlockEvent.h"
#include "gameTestConnections.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

const char* const TransferScripts = R"(
function onDataBlockObjectReceived(%index, %total) {
    $received = $received @ %index @ "/" @ %total @ " ";
}
function GameConnection::onDataBlocksDone(%this, %sequence) {
    $done = $done @ "[" @ %sequence @ "]";
}
)";

class DataBlockTransferTest : public GamePairTest {
protected:
    void SetUp() override {
        GamePairTest::SetUp();
        Con::evaluateScript(TransferScripts, false, nullptr);
        Con::setVariableValue("$received", "");
        Con::setVariableValue("$done", "");
    }
};

std::string receivedText(U32 first, U32 last, U32 total) {
    std::string text;
    for (U32 i = first; i <= last; ++i) {
        text += std::to_string(i) + "/" + std::to_string(total) + " ";
    }
    return text;
}

TEST_F(DataBlockTransferTest, FortyDataBlocksFlowSixteenAtATime) {
    for (U32 i = 0; i < 40; ++i) {
        addDataBlock(20);
    }
    mServer->transmitDataBlocks(7);
    EXPECT_EQ(serverEventsInFlight(), 16);
    S32 mostInFlight = 0;
    for (U32 i = 0; i < 200 && variable("$done").empty(); ++i) {
        exchange(1, 4);
        mostInFlight = std::max(mostInFlight, serverEventsInFlight());
    }
    exchange(10);
    // Sixteen datablocks, message 6 and the replies fit the window; never more.
    EXPECT_LE(mostInFlight, 17);
    EXPECT_EQ(variable("$received"), receivedText(0, 39, 40));
    EXPECT_EQ(variable("$done"), "[7]");
    EXPECT_TRUE(mClient->errors.empty());
    EXPECT_TRUE(mServer->errors.empty());
    EXPECT_EQ(mClient->dataBlockQueueSize(), 0u);
}

TEST_F(DataBlockTransferTest, ALaterTransferSendsOnlyDataBlocksWhoseKeyRose) {
    std::vector<TestFileDataBlock*> blocks;
    for (U32 i = 0; i < 20; ++i) {
        blocks.push_back(addDataBlock(8));
    }
    mServer->transmitDataBlocks(1);
    exchange(30);
    ASSERT_EQ(variable("$done"), "[1]");

    struct Case {
        U32 sequence;
        std::vector<U32> changed;
        const char* received;
    };
    const Case cases[] = {
        {2, {3, 17}, "3/20 17/20 "},
        {3, {}, ""},
        {4, {19}, "19/20 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        Con::setVariableValue("$received", "");
        Con::setVariableValue("$done", "");
        for (U32 index : c.changed) {
            blocks[index]->onStaticModified(StringTable::global()->intern("payload", true));
        }
        mServer->transmitDataBlocks(c.sequence);
        exchange(30);
        EXPECT_EQ(variable("$received"), c.received);
        EXPECT_EQ(variable("$done"), "[" + std::to_string(c.sequence) + "]");
    }
}

// In one process the client finds the server's own datablocks; the server's copy goes
// away once its event is written, so that the client's side decides what happens.
class DataBlockArrivalTest : public DataBlockTransferTest {
protected:
    // The datablock's event leaves the server; then another datablock takes its place in
    // the server's group, and the client has nothing under its id.
    void sendThenRemove(TestFileDataBlock* block) {
        mServer->transmitDataBlocks(1);
        mServer->maybeSendPacket(true, true);
        block->deleteSelf();
        addDataBlock(1);
    }
};

TEST_F(DataBlockArrivalTest, AnExistingDataBlockIsUpdatedInPlaceOnlyWhenOfTheSameClass) {
    struct Case {
        const char* name;
        bool sameClass;
    };
    const Case cases[] = {{"same class", true}, {"another class", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetConnection::clearPacketError();
        // More than a packet holds: the copy into the existing datablock must not cut it.
        TestFileDataBlock* served = addDataBlock(3000);
        const SimObjectId id = served->getId();
        SimDataBlockEvent sent(served, 0, 1, 1);
        std::vector<U8> buffer(4096);
        BitStream stream(buffer.data(), U32(buffer.size()));
        sent.write(mServer, &stream);
        served->deleteSelf();
        TestFileDataBlock* existing = c.sameClass ? new TestFileDataBlock : nullptr;
        SimDataBlock* held = existing ? static_cast<SimDataBlock*>(existing) : new OtherDataBlock;
        ASSERT_TRUE(held->addToSimWithId(id));
        stream.setBitPosition(0);
        SimDataBlockEvent received;
        received.unpack(mClient, &stream);
        ASSERT_FALSE(stream.hasError());
        received.process(mClient);
        EXPECT_EQ(Sim::lookupObjectById(id), held);
        if (existing) {
            EXPECT_EQ(existing->payload, std::string(3000, 'p'));
            EXPECT_EQ(existing->preloads, 1u);
            EXPECT_STREQ(NetConnection::getPacketError(), "");
        } else {
            EXPECT_STRNE(NetConnection::getPacketError(), "");
        }
        held->deleteSelf();
    }
}

TEST_F(DataBlockArrivalTest, ANewDataBlockIsRegisteredAndPreloadedInOrder) {
    TestFileDataBlock* served = addDataBlock(12);
    const SimObjectId id = served->getId();
    sendThenRemove(served);
    exchange(6);
    TestFileDataBlock* made = dynamic_cast<TestFileDataBlock*>(Sim::lookupObjectById(id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getGroup(), mClient);
    EXPECT_EQ(made->payload, std::string(12, 'p'));
    EXPECT_EQ(made->preloads, 1u);
}

TEST_F(DataBlockArrivalTest, AMissingFileIsFetchedAndLoadingResumes) {
    TestFileDataBlock* served = addDataBlock(5, "shapes/needed.dts");
    const SimObjectId id = served->getId();
    sendThenRemove(served);
    exchange(1);
    TestFileDataBlock* made = dynamic_cast<TestFileDataBlock*>(Sim::lookupObjectById(id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->preloads, 1u);
    ASSERT_EQ(mClient->missingFileList().size(), 1u);
    // Only the server has the file; it appears once the client has asked for it.
    mWorking.folder().write("shapes/needed.dts", "shape bytes");
    ResManager::get()->addFile("shapes/needed.dts");
    for (U32 i = 0; i < 40 && variable("$done").empty(); ++i) {
        exchange(1);
    }
    EXPECT_EQ(TempDir::read(mWorking.folder().file("dc/cache/shapes/needed.dts")), "shape bytes");
    EXPECT_EQ(made->preloads, 2u);
    EXPECT_EQ(variable("$done"), "[1]");
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(DataBlockArrivalTest, AFileNoServerHasEndsTheConnectionWithThePreloadError) {
    TestFileDataBlock* served = addDataBlock(5, "shapes/nowhere.dts");
    sendThenRemove(served);
    exchange(8);
    ASSERT_FALSE(mClient->errors.empty());
    EXPECT_EQ(mClient->errors[0], "missing shapes/nowhere.dts");
    EXPECT_TRUE(variable("$done").empty());
}

} // namespace
