// Move commands: quantisation both ways, their bits, collection from the input variables
// and the trigger rule, and the two move queues: collection limit, credit, the move block
// with its resends, gaps and repeats, the server's bounded queue and the acknowledgement.
#include "game/gameConnection.h"
#include "game/moveManager.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "game/shapeBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr F32 MovePi = 3.14159265358979323846f;

// A client connection and a server connection joined by hand: blocks go from one to the
// other through a buffer.
class MoveQueues : public testing::Test {
protected:
    void SetUp() override {
        mClient = new GameConnection;
        mClient->setConnectionFlag(NetConnection::ConnectionToServer, true);
        mServer = new GameConnection;
        mControl = new ShapeBase;
        mServer->setControlObject(mControl);
        for (U32 i = 0; i < MoveCommand::TriggerCount; ++i) {
            MoveManager::smTriggerCount[i] = 0;
        }
        resetMoveTriggers();
    }
    void TearDown() override {
        delete mClient;
        delete mServer;
        delete mControl;
    }

    void queueMoves(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            mClient->collectMove();
        }
    }
    // The client's block reaches the server (or is lost).
    void sendBlock(bool delivered = true) {
        U8 buffer[1500];
        BitStream out(buffer, sizeof(buffer));
        mClient->writeMoveBlock(out);
        if (delivered) {
            BitStream in(buffer, sizeof(buffer));
            mServer->readMoveBlock(in);
        }
    }
    void sendAck() {
        U8 buffer[8];
        BitStream out(buffer, sizeof(buffer));
        mServer->writeMoveAck(out);
        BitStream in(buffer, sizeof(buffer));
        mClient->readMoveAck(in);
    }
    // A block written by hand: first id and the moves' forward values.
    void sendRawBlock(U32 first, const std::vector<F32>& forward) {
        U8 buffer[1500];
        BitStream out(buffer, sizeof(buffer));
        out.writeUnsigned(first, 32);
        out.writeUnsigned(U32(forward.size()), GameConnection::MoveCountBits);
        for (F32 y : forward) {
            MoveCommand move;
            move.y = y;
            move.clamp();
            move.writeBits(&out);
        }
        BitStream in(buffer, sizeof(buffer));
        mServer->readMoveBlock(in);
    }
    std::vector<U32> serverIds() const {
        std::vector<U32> ids;
        for (U32 i = 0; i < mServer->moveCount(); ++i) {
            ids.push_back(mServer->queuedMove(i).id);
        }
        return ids;
    }

    GameConnection* mClient = nullptr;
    GameConnection* mServer = nullptr;
    ShapeBase* mControl = nullptr;
};

} // namespace

TEST(MoveQuantization, Axes) {
    struct Case {
        F32 value;
        U32 quantized;
        F32 back;
    };
    const Case cases[] = {
        {1.0f, 32, 1.0f},
        {-1.0f, 0, -1.0f},
        {0.99f, 31, 0.9375f},
        {0.0f, 16, 0.0f},
        {2.0f, 32, 1.0f},
        {-7.0f, 0, -1.0f},
        {0.5f, 24, 0.5f},
        {-0.99f, 0, -1.0f},
        {std::numeric_limits<F32>::quiet_NaN(), 0, -1.0f},
        {std::numeric_limits<F32>::infinity(), 32, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MoveCommand::quantizeAxis(c.value), c.quantized);
        EXPECT_EQ(MoveCommand::axisOf(MoveCommand::quantizeAxis(c.value)), c.back);
    }
}

TEST(MoveQuantization, Angles) {
    struct Case {
        F32 radians;
        U32 quantized;
    };
    const Case cases[] = {
        {MovePi, 32768},
        {0.0f, 0},
        {-MovePi / 2, 0xC000},
        {MovePi / 2, 16384},
        {2 * MovePi + 0.0001f, 1},
        {-0.0001f, 0xFFFF},
        {std::numeric_limits<F32>::quiet_NaN(), 0},
        {std::numeric_limits<F32>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        EXPECT_EQ(MoveCommand::quantizeAngle(c.radians), c.quantized);
    }
    EXPECT_FLOAT_EQ(MoveCommand::angleOf(32768), -MovePi);
    EXPECT_FLOAT_EQ(MoveCommand::angleOf(16384), MovePi / 2);
    // Huge angles wrap instead of overflowing.
    EXPECT_LE(MoveCommand::quantizeAngle(1e30f), 0xFFFFu);
    EXPECT_LE(MoveCommand::quantizeAngle(-1e30f), 0xFFFFu);
}

TEST(MoveBits, RoundTripAndOutOfRangeAxes) {
    MoveCommand sent;
    sent.x = 0.5f;
    sent.y = -1.0f;
    sent.z = 1.0f;
    sent.yaw = 1.0f;
    sent.roll = -2.0f;
    sent.freeLook = 1;
    sent.trigger[0] = 1;
    sent.trigger[5] = 1;
    sent.clamp();
    U8 buffer[32] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.writeBits(&out);
    // Flags and 16 bits for yaw and roll, one flag for pitch, 18 axis bits, 7 flags.
    EXPECT_EQ(out.getBitPosition(), 17u + 1 + 17 + 18 + 7);
    BitStream in(buffer, sizeof(buffer));
    MoveCommand read;
    read.readBits(&in);
    EXPECT_EQ(read.px, sent.px);
    EXPECT_EQ(read.py, sent.py);
    EXPECT_EQ(read.pz, sent.pz);
    EXPECT_EQ(read.pyaw, sent.pyaw);
    EXPECT_EQ(read.ppitch, 0u);
    EXPECT_EQ(read.proll, sent.proll);
    EXPECT_EQ(read.x, 0.5f);
    EXPECT_FLOAT_EQ(read.yaw, MoveCommand::angleOf(sent.pyaw));
    EXPECT_EQ(read.freeLook, 1);
    EXPECT_EQ(std::vector<U8>(read.trigger, read.trigger + 6), (std::vector<U8>{1, 0, 0, 0, 0, 1}));

    // Six bits can say 63: held to 32.
    U8 raw[8] = {};
    BitStream wide(raw, sizeof(raw));
    wide.writeUnsigned(0, 3);
    wide.writeUnsigned(63, 6);
    wide.writeUnsigned(40, 6);
    wide.writeUnsigned(33, 6);
    BitStream back(raw, sizeof(raw));
    read.readBits(&back);
    EXPECT_EQ(read.px, 32u);
    EXPECT_EQ(read.py, 32u);
    EXPECT_EQ(read.pz, 32u);
    EXPECT_EQ(read.x, 1.0f);
}

TEST(MoveInput, VariablesGiveTheMoveAndTheLookResets) {
    MoveManager::registerVariables();
    Con::evaluateScript("$mvForwardAction = 1; $mvBackwardAction = 0.5; $mvRightAction = 0.25;"
                        "$mvYawLeftSpeed = 0.1; $mvYaw = 0.2; $mvFreeLook = 1;",
                        false, nullptr);
    const MoveCommand move = MoveManager::collect();
    EXPECT_EQ(move.y, 0.5f);
    EXPECT_EQ(move.x, 0.25f);
    EXPECT_FLOAT_EQ(move.yaw, MoveCommand::angleOf(MoveCommand::quantizeAngle(0.3f)));
    EXPECT_EQ(move.freeLook, 1);
    EXPECT_EQ(Con::getVariableFloat("$mvYaw", -1.0f), 0.0f);
    const MoveCommand next = MoveManager::collect();
    EXPECT_FLOAT_EQ(next.yaw, MoveCommand::angleOf(MoveCommand::quantizeAngle(0.1f)));
    Con::evaluateScript("$mvForwardAction = 0; $mvBackwardAction = 0; $mvRightAction = 0;"
                        "$mvYawLeftSpeed = 0; $mvFreeLook = 0;",
                        false, nullptr);
}

// Held (odd) counts are down at every move; a press and release between moves shows once.
TEST(MoveInput, TriggerRule) {
    resetMoveTriggers();
    struct Step {
        S32 count;
        U8 reported;
    };
    const Step steps[] = {{0, 0}, {2, 1}, {2, 0}, {4, 1}, {5, 1}, {5, 1}, {6, 0}, {8, 1}, {8, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        MoveManager::smTriggerCount[3] = step.count;
        EXPECT_EQ(MoveManager::collect().trigger[3], step.reported);
    }
    MoveManager::smTriggerCount[3] = 7;
    resetMoveTriggers();
    EXPECT_EQ(MoveManager::smTriggerCount[3], 0);
    EXPECT_EQ(MoveManager::collect().trigger[3], 0);
}

// ---- Queues ---------------------------------------------------------------------------------

TEST_F(MoveQueues, CollectionStopsAboveFortyFiveQueued) {
    queueMoves(45);
    EXPECT_EQ(mClient->moveCount(), 45u);
    mClient->collectMove();
    EXPECT_EQ(mClient->moveCount(), 46u);
    mClient->collectMove();
    EXPECT_EQ(mClient->moveCount(), 46u);
    EXPECT_EQ(mClient->queuedMove(45).id, 45u);
}

// A client with 8 moves, a server with credit 5: 5 consumed, 3 dropped.
TEST_F(MoveQueues, CreditFiveWithEightQueuedConsumesFive) {
    // Spend 25 of the 30 credits on moves first.
    queueMoves(25);
    sendBlock();
    MoveCommand* moves = nullptr;
    U32 count = 0;
    mServer->getMoveList(&moves, &count);
    EXPECT_EQ(count, 25u);
    mServer->clearMoves(count);
    EXPECT_EQ(mServer->moveCredit(), 5u);
    sendAck();
    queueMoves(8);
    sendBlock();
    ASSERT_EQ(mServer->moveCount(), 8u);
    mServer->getMoveList(&moves, &count);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(mServer->moveCount(), 5u);
    EXPECT_EQ(moves[0].id, 25u);
    mServer->clearMoves(count);
    EXPECT_FALSE(mServer->areMovesPending());
    EXPECT_EQ(mServer->moveCredit(), 0u);
    mServer->addMoveCredit(100);
    EXPECT_EQ(mServer->moveCredit(), 30u);
}

TEST_F(MoveQueues, MovesGoFourTimesExceptTheLast) {
    queueMoves(2);
    for (U32 i = 0; i < 4; ++i) {
        sendBlock(false);
    }
    EXPECT_EQ(mClient->queuedMove(0).sendCount, 4u);
    EXPECT_EQ(mClient->queuedMove(1).sendCount, 4u);
    sendBlock();
    // The last queued move goes once more; the first no longer.
    EXPECT_EQ(mClient->queuedMove(0).sendCount, 4u);
    EXPECT_EQ(mClient->queuedMove(1).sendCount, 5u);
    EXPECT_EQ(serverIds(), (std::vector<U32>{1}));
    // The server moved on to id 2: the lost id 0 is never filled.
    EXPECT_EQ(mServer->lastMoveAck(), 2u);
}

TEST_F(MoveQueues, BlocksWithGapsAreTakenWholeAndRepeatsDropped) {
    sendRawBlock(0, {1, 1});
    sendRawBlock(5, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(serverIds(), (std::vector<U32>{0, 1, 5, 6, 7}));
    // A resend overlapping what arrived adds only the new ones.
    sendRawBlock(6, {0.5f, 0.5f, -1});
    EXPECT_EQ(serverIds(), (std::vector<U32>{0, 1, 5, 6, 7, 8}));
    EXPECT_EQ(mServer->queuedMove(5).y, -1.0f);
    sendRawBlock(2, {1});
    EXPECT_EQ(mServer->moveCount(), 6u);
    EXPECT_EQ(mServer->lastMoveAck(), 9u);
}

// While nothing ticks, blocks keep coming: the queue holds the credit's moves and one block.
TEST_F(MoveQueues, TheServerQueueIsBounded) {
    for (U32 block = 0; block < 10; ++block) {
        sendRawBlock(block * 30, std::vector<F32>(30, 0.0f));
    }
    EXPECT_EQ(mServer->moveCount(), GameConnection::MaxServerQueuedMoves);
    EXPECT_EQ(mServer->lastMoveAck(), 300u);
    // Without a control object the credit empties the queue.
    mServer->setControlObject(nullptr);
    mServer->addMoveCredit(1);
    EXPECT_EQ(mServer->moveCount(), 0u);
}

TEST_F(MoveQueues, AcknowledgementsForgetConsumedMoves) {
    queueMoves(6);
    sendBlock();
    MoveCommand* moves = nullptr;
    U32 count = 0;
    mServer->getMoveList(&moves, &count);
    mServer->clearMoves(4);
    sendAck();
    EXPECT_EQ(mClient->firstMoveIndex(), 4u);
    EXPECT_EQ(mClient->moveCount(), 2u);
    EXPECT_EQ(mClient->lastClientMove(), 4u);
    EXPECT_EQ(mClient->queuedMove(0).id, 4u);

    // Prediction: the unpredicted moves, then none pending.
    mClient->getMoveList(&moves, &count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(moves[0].id, 4u);
    mClient->clearMoves(count);
    EXPECT_FALSE(mClient->areMovesPending());

    // An acknowledgement beyond what was sent removes only what was sent.
    queueMoves(3);
    sendBlock(false);
    queueMoves(2);
    U8 buffer[8];
    BitStream out(buffer, sizeof(buffer));
    out.writeUnsigned(1000, 32);
    BitStream in(buffer, sizeof(buffer));
    mClient->readMoveAck(in);
    EXPECT_EQ(mClient->firstMoveIndex(), 9u);
    EXPECT_EQ(mClient->moveCount(), 2u);
}

TEST_F(MoveQueues, ABacklogIsThirtyPredictedMoves) {
    queueMoves(30);
    EXPECT_FALSE(mClient->isBacklogged());
    MoveCommand* moves = nullptr;
    U32 count = 0;
    mClient->getMoveList(&moves, &count);
    mClient->clearMoves(count);
    EXPECT_TRUE(mClient->isBacklogged());
    EXPECT_FALSE(mServer->isBacklogged());
    mClient->clearMoves(5);
    EXPECT_EQ(mClient->lastClientMove(), 30u);
}

// The 64-byte record of a demo move block: each field little-endian at its offset, and read
// back whole.
TEST(MoveRecord, FieldsSitAtTheirOffsetsAndReadBack) {
    MoveCommand move;
    move.px = 3;
    move.pyaw = 0x1234;
    move.x = -0.5f;
    move.roll = 1.25f;
    move.id = 0x01020304;
    move.sendCount = 7;
    move.freeLook = 1;
    move.trigger[0] = 1;
    move.trigger[5] = 1;
    U8 record[MoveCommand::RecordBytes];
    move.writeRecord(record);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(record[12], 0x34);
    EXPECT_EQ(record[13], 0x12);
    EXPECT_EQ(record[27], 0xBF); // -0.5f is 0xBF000000
    EXPECT_EQ(record[48], 0x04);
    EXPECT_EQ(record[51], 0x01);
    EXPECT_EQ(record[52], 7);
    EXPECT_EQ(record[56], 1);
    EXPECT_EQ(record[57], 1);
    EXPECT_EQ(record[62], 1);
    EXPECT_EQ(record[63], 0);
    MoveCommand back;
    back.readRecord(record);
    EXPECT_EQ(back.px, 3u);
    EXPECT_EQ(back.pyaw, 0x1234u);
    EXPECT_EQ(back.x, -0.5f);
    EXPECT_EQ(back.roll, 1.25f);
    EXPECT_EQ(back.id, 0x01020304u);
    EXPECT_EQ(back.sendCount, 7u);
    EXPECT_EQ(back.freeLook, 1);
    EXPECT_EQ(back.trigger[0], 1);
    EXPECT_EQ(back.trigger[5], 1);
}
