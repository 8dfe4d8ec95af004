// For the game-connection tests: a datablock class with a payload and the files its
// preload needs, another datablock class, a game connection over an in-memory channel, a
// fixture joining a client and a server so in a temporary working folder, and one that has
// the server ghost what the root group holds to the client.
#pragma once

#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class TestFileDataBlock : public SimDataBlock {
public:
    DECLARE_CONOBJECT(TestFileDataBlock, SimDataBlock);

    // The payload's size and bytes, then the count of files and their names.
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    // Each file is looked up as a loader would: a miss is recorded while tracking.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    std::string payload;
    std::string file; // names separated by spaces
    U32 preloads = 0;
};

class OtherDataBlock : public SimDataBlock {
public:
    DECLARE_CONOBJECT(OtherDataBlock, SimDataBlock);
};

class ChannelGameConnection : public GameConnection {
public:
    DECLARE_CONOBJECT(ChannelGameConnection, GameConnection);

    void sendPacket(BitStream& stream) override;
    void connectionError(const char* errorText) override { errors.push_back(errorText); }

    std::deque<std::string> outbox;
    std::vector<std::string> errors;
    ChannelGameConnection* peer = nullptr;
};

// A resource manager over a temporary working folder, and an established client and
// server whose packets arrive when the test exchanges them.
class GamePairTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestFileDataBlock* addDataBlock(U32 payloadBytes, const char* file = "");
    // Both send once; each packet arrives unless it is the dropEvery-th sent.
    void exchange(U32 rounds, U32 dropEvery = 0);
    // Ordered events of the server not yet acknowledged.
    S32 serverEventsInFlight() const {
        return mServer->nextSendEventSeq() - mServer->lastAckedEventSeq() - 1;
    }
    static std::string variable(const char* name);

    WorkingFolder mWorking;
    ChannelGameConnection* mClient = nullptr;
    ChannelGameConnection* mServer = nullptr;
    U32 mSent = 0;
};

// The pair with ghosting started; the server's scope object is a bare one, which scopes every
// ghostable object in the root group's tree.
class GhostPairTest : public GamePairTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each round the scope query comes due, dirty objects are flushed and both send.
    void pump(U32 rounds = 4);
    template <typename T> T* ghostOf(T* object) const {
        const GhostInfo* record = mServer->findGhostRecord(object);
        return record ? dynamic_cast<T*>(mClient->clientGhostAt(S32(record->index))) : nullptr;
    }

    NetObject* mCamera = nullptr;
};
