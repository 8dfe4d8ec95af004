// The game-connection test classes and their fixture.
#include "gameTestConnections.h"

#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "platform/platformTime.h"

#include <cstdio>
#include <iterator>
#include <sstream>

// Runs two game connections in one process with no socket between them. Each half's sendPacket
// stores bytes in its own outbox, and exchange passes them to the peer's processRawPacket, so
// nothing arrives until a test calls exchange or pump. The datablock class writes itself to a
// stream and reads itself back, and its preload fails while a file it names can't be found.
IMPLEMENT_CO_DATABLOCK(TestFileDataBlock);
IMPLEMENT_CO_DATABLOCK(OtherDataBlock);
IMPLEMENT_CONOBJECT(ChannelGameConnection);

// The order must match unpackFromStream. Names are split at white space, so "a  b" is sent as a
// count of 2 and comes back as "a b".
void TestFileDataBlock::packToStream(BitStream* stream) {
    stream->write(U32(payload.size()));
    stream->writeBytes(U32(payload.size()), payload.data());
    std::istringstream names(file);
    std::vector<std::string> list{std::istream_iterator<std::string>(names), {}};
    stream->write(U32(list.size()));
    for (const std::string& name : list) {
        stream->writeSizedString(name.c_str());
    }
}

void TestFileDataBlock::unpackFromStream(BitStream* stream) {
    U32 size = 0;
    stream->read(&size);
    // The size is checked before it is used to allocate; a larger one leaves payload and file as
    // they were and the rest of the block unread.
    if (size > 100000) {
        return;
    }
    payload.assign(size, '\0');
    stream->readBytes(size, &payload[0]);
    U32 count = 0;
    stream->read(&count);
    file.clear();
    for (U32 i = 0; i < count && i < 100 && !stream->hasError(); ++i) {
        char name[Stream::SizedStringBufferSize];
        stream->readSizedString(name);
        file += (i ? " " : "") + std::string(name);
    }
}

// An empty file list succeeds. On failure errorText lists just the absent names: for "a b" with b
// absent it reads "missing b".
bool TestFileDataBlock::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    ++preloads;
    ResManager* resources = ResManager::get();
    std::istringstream names(file);
    std::string name;
    std::string missing;
    while (names >> name) {
        // Without a resource manager each name counts as missing.
        if (!resources || !resources->findWithCacheFallback(name.c_str())) {
            if (resources) {
                resources->findEntry(name.c_str());
            }
            missing += missing.empty() ? name : " " + name;
        }
    }
    if (missing.empty()) {
        return true;
    }
    snprintf(errorText, errorTextSize, "missing %s", missing.c_str());
    return false;
}

// Copies the bytes, so a queued packet doesn't depend on the stream's buffer.
void ChannelGameConnection::sendPacket(BitStream& stream) {
    outbox.emplace_back(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
}

void GamePairTest::SetUp() {
    ResManager::create(false);
    NetConnection::clearPacketError();
    mClient = new ChannelGameConnection;
    mServer = new ChannelGameConnection;
    mClient->addToSim();
    mServer->addToSim();
    // The peers are linked before either half is established, as exchange follows peer without a
    // null check.
    mClient->peer = mServer;
    mServer->peer = mClient;
    mClient->onConnectionEstablished(true);
    mServer->onConnectionEstablished(false);
}

void GamePairTest::TearDown() {
    mClient->deleteSelf();
    mServer->deleteSelf();
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
    NetConnection::clearPacketError();
}

TestFileDataBlock* GamePairTest::addDataBlock(U32 payloadBytes, const char* file) {
    TestFileDataBlock* block = new TestFileDataBlock;
    block->payload.assign(payloadBytes, 'p');
    block->file = file;
    EXPECT_TRUE(block->assignDataBlockId() && block->addToSim());
    return block;
}

// The client's packets are delivered before the server sends, so the server can answer within the
// same round. The drop count runs on across calls and both halves: with dropEvery 3, packets 3, 6
// and 9 are lost.
void GamePairTest::exchange(U32 rounds, U32 dropEvery) {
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

std::string GamePairTest::variable(const char* name) {
    return Con::getVariableValue(name);
}

void GhostPairTest::SetUp() {
    GamePairTest::SetUp();
    mCamera = new NetObject;
    ASSERT_TRUE(mCamera->addToSim());
    mServer->setScopeObject(mCamera);
    mServer->activateGhosting(false);
    // Ghosting may need packets both ways before it counts as started, hence up to five rounds.
    for (U32 i = 0; i < 5 && !mServer->isGhostingStarted(); ++i) {
        pump(1);
    }
    ASSERT_TRUE(mServer->isGhostingStarted());
}

void GhostPairTest::TearDown() {
    mCamera->deleteSelf();
    GamePairTest::TearDown();
}

void GhostPairTest::pump(U32 rounds) {
    // The flush comes before the exchange so that changes made since the last round can go out in
    // this one.
    for (U32 i = 0; i < rounds; ++i) {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        NetObject::flushDirtyObjects();
        exchange(1);
    }
}
