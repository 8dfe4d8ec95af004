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
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// A datablock of the tests: a payload of a given size and a file its preload needs.
class TestFileDataBlock : public SimDataBlock {
public:
    DECLARE_CONOBJECT(TestFileDataBlock, SimDataBlock);

    void packToStream(BitStream* stream) override {
        stream->write(U32(payload.size()));
        stream->writeBytes(U32(payload.size()), payload.data());
        stream->writeSizedString(file.c_str());
    }
    void unpackFromStream(BitStream* stream) override {
        U32 size = 0;
        stream->read(&size);
        if (size > 100000) {
            return;
        }
        payload.assign(size, '\0');
        stream->readBytes(size, &payload[0]);
        char text[Stream::SizedStringBufferSize];
        stream->readSizedString(text);
        file = text;
    }
    // The file is looked up as a loader would: a miss is recorded while tracking.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override {
        ++preloads;
        ResManager* resources = ResManager::get();
        if (file.empty() || (resources && resources->findWithCacheFallback(file.c_str()))) {
            return true;
        }
        if (resources) {
            resources->findEntry(file.c_str());
        }
        snprintf(errorText, errorTextSize, "missing %s", file.c_str());
        return false;
    }

    std::string payload;
    std::string file;
    U32 preloads = 0;
};
IMPLEMENT_CO_DATABLOCK(TestFileDataBlock);

// Another datablock class, for a class mismatch.
class OtherDataBlock : public SimDataBlock {
public:
    DECLARE_CONOBJECT(OtherDataBlock, SimDataBlock);
};
IMPLEMENT_CO_DATABLOCK(OtherDataBlock);

namespace {

// A game connection whose packets go into an in-memory channel.
class ChannelGameConnection : public GameConnection {
public:
    void sendPacket(BitStream& stream) override {
        outbox.emplace_back(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
    }
    void connectionError(const char* errorText) override { errors.push_back(errorText); }

    std::deque<std::string> outbox;
    std::vector<std::string> errors;
    ChannelGameConnection* peer = nullptr;
};

const char* const TransferScripts = R"(
function onDataBlockObjectReceived(%index, %total) {
    $received = $received @ %index @ "/" @ %total @ " ";
}
function GameConnection::onDataBlocksDone(%this, %sequence) {
    $done = $done @ "[" @ %sequence @ "]";
}
)";

class DataBlockTransferTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        Con::evaluateScript(TransferScripts, false, nullptr);
        Con::setVariableValue("$received", "");
        Con::setVariableValue("$done", "");
        NetConnection::clearPacketError();
        mClient = new ChannelGameConnection;
        mServer = new ChannelGameConnection;
        mClient->addToSim();
        mServer->addToSim();
        mClient->peer = mServer;
        mServer->peer = mClient;
        mClient->onConnectionEstablished(true);
        mServer->onConnectionEstablished(false);
    }
    void TearDown() override {
        mClient->deleteSelf();
        mServer->deleteSelf();
        SimDataBlock::deleteAllDataBlocks();
        ResManager::destroy();
        NetConnection::clearPacketError();
    }

    TestFileDataBlock* addDataBlock(U32 payloadBytes, const char* file = "") {
        TestFileDataBlock* block = new TestFileDataBlock;
        block->payload.assign(payloadBytes, 'p');
        block->file = file;
        EXPECT_TRUE(block->assignDataBlockId() && block->addToSim());
        return block;
    }

    // Both send once; each packet arrives unless it is the dropEvery-th of its sender.
    void exchange(U32 rounds, U32 dropEvery = 0) {
        for (U32 i = 0; i < rounds; ++i) {
            for (ChannelGameConnection* half : {mClient, mServer}) {
                half->maybeSendPacket(true, true);
                while (!half->outbox.empty()) {
                    std::string bytes = half->outbox.front();
                    half->outbox.pop_front();
                    if (dropEvery && ++mSent % dropEvery == 0) {
                        continue;
                    }
                    BitStream stream(bytes.data(), U32(bytes.size()));
                    half->peer->processRawPacket(stream);
                }
            }
        }
    }

    // Ordered events of the server not yet acknowledged.
    S32 serverEventsInFlight() const {
        return mServer->nextSendEventSeq() - mServer->lastAckedEventSeq() - 1;
    }

    static std::string variable(const char* name) { return Con::getVariableValue(name); }

    WorkingFolder mWorking;
    ChannelGameConnection* mClient = nullptr;
    ChannelGameConnection* mServer = nullptr;
    U32 mSent = 0;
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
