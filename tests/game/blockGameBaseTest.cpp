// BlockGameBase: the rules on a server station (idle play until game over and the restart,
// moves and turns, freezing), its ghost update (game state, score and level limits, cells
// with every bit), its script methods and its datablock stream.
#include "game/blockGameBase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/blockGamePlayField.h"
#include "math/mRandom.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A server station with a 10 x 23 field and a registered datablock. The datablock gets its id and
// joins the simulation before the station takes it, and the fixed seed restarts ProcessRandom's
// sequence for each test.
class BlockGameBaseTest : public testing::Test {
protected:
    void SetUp() override {
        BlockGameBase::setupPieceDictionary();
        ProcessRandom.setSeed(1234);
        ASSERT_TRUE(mData.assignDataBlockId() && mData.addToSim());
        ASSERT_TRUE(mStation.setDataBlock(&mData));
        ASSERT_TRUE(mStation.playField().setExtent(10, 23));
    }
    void TearDown() override { mData.removeFromSim(); }

    // One update of the server station read into a fresh ghost.
    void replicate(BlockGameBase& ghost, U32 mask) {
        // Writer and reader are two streams over one buffer, so the reader starts at the first bit
        // the writer wrote.
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        mStation.packUpdate(nullptr, mask, &out);
        BitStream in(buffer, sizeof(buffer));
        ghost.setNetFlags(NetObject::IsGhost);
        // The packet error is kept outside the ghost, so it is cleared here for the caller's check
        // to speak of this update only.
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
    }

    BlockGameBaseData mData;
    BlockGameBase mStation;
};

} // namespace

TEST_F(BlockGameBaseTest, IdleStationDropsPiecesUntilGameOverThenStartsOver) {
    U32 spawns = 0;
    U32 ticks = 0;
    // The bound of 100000 ticks makes a station that never reaches game over fail the state check
    // below instead of hanging the test.
    while (mStation.gameState() == BlockGameBase::Idle && ticks < 100000) {
        mStation.tickDropTimer();
        ++ticks;
        const BlockGameBase::ActivePiece& piece = mStation.fallingPiece();
        // A negative index means that no piece is falling. While one is, idle play only lets it
        // drop, so its column and orientation stay as they were at the start.
        if (piece.indexInDictionary >= 0) {
            EXPECT_EQ(piece.x, 3);
            EXPECT_EQ(piece.orientation, 0);
        }
        // Counts the ticks that end without a falling piece. More than one such tick shows that
        // play went on after the first piece came to rest.
        spawns += piece.indexInDictionary >= 0 ? 0 : 1;
    }
    ASSERT_EQ(mStation.gameState(), BlockGameBase::GameOverWhileIdle);
    EXPECT_GT(spawns, 1u);
    EXPECT_EQ(mStation.dropTimer(), BlockGameBase::GameOverTicks);
    // marginTop counts the empty rows above the highest filled one, so less than 4 means that the
    // stack has reached the top four rows.
    EXPECT_LT(mStation.playField().marginTop(), 4);
    // Starting at 1, the loop uses up all but one of the GameOverTicks. Each of those calls
    // returns false and keeps the state; the next one returns true and restarts the play.
    for (U32 i = 1; i < BlockGameBase::GameOverTicks; ++i) {
        EXPECT_FALSE(mStation.tickDropTimer());
    }
    EXPECT_EQ(mStation.gameState(), BlockGameBase::GameOverWhileIdle);
    EXPECT_TRUE(mStation.tickDropTimer());
    EXPECT_EQ(mStation.gameState(), BlockGameBase::Idle);
    U32 filled = 0;
    for (U32 i = 0; i < mStation.playField().cellCount(); ++i) {
        filled += mStation.playField().getCell(i) != 0;
    }
    EXPECT_EQ(filled, 0u); // cleared
    EXPECT_GE(mStation.fallingPiece().indexInDictionary, 0); // and a piece in the same step
}

TEST_F(BlockGameBaseTest, MovesTurnsAndFreezing) {
    mStation.gameStart();
    EXPECT_EQ(mStation.gameState(), BlockGameBase::Playing);
    mStation.newPiece();
    const BlockGameBase::ActivePiece& piece = mStation.fallingPiece();
    ASSERT_GE(piece.indexInDictionary, 0);
    // Orientations run from 0 to 3 and wrap, so one turn back from 0 gives 3. The opposite turn
    // below brings the piece to 0 again before it is moved up.
    mStation.movePiece(Point2I(0, 0), -1);
    EXPECT_EQ(piece.orientation, 3);
    mStation.movePiece(Point2I(0, 0), 1);
    // Thirty steps are more than the 23 rows of the field, so the piece meets the upper limit
    // wherever it started.
    for (U32 i = 0; i < 30; ++i) {
        mStation.movePiece(Point2I(0, 1), 0);
    }
    BlockGameBase::PlayField frame;
    // The frame may have empty rows at its top, so the limit applies to the highest filled row. A
    // frame 4 high with one empty top row stops at y = 20, since 20 + 4 - 1 - 1 = 22, the last of
    // rows 0 to 22.
    ASSERT_TRUE(piece.takeFrame(frame));
    // Never above the top row.
    EXPECT_EQ(piece.y + S32(frame.height()) - 1 - frame.marginTop(), 22);

    // The hard drop also freezes the piece: no falling piece is left, the timer stands at 0 and
    // the lowest row is no longer empty.
    mStation.hardDrop();
    EXPECT_LT(mStation.fallingPiece().indexInDictionary, 0);
    EXPECT_EQ(mStation.dropTimer(), 0u);
    EXPECT_EQ(mStation.playField().marginBottom(), 0);

    // Freezing with no falling piece changes no cell.
    const U32 before = mStation.playField().marginTop();
    mStation.finishCurrentPiece();
    EXPECT_EQ(mStation.playField().marginTop(), S32(before));
    EXPECT_EQ(mStation.dropTimer(), 0u);
}

TEST_F(BlockGameBaseTest, GhostReceivesGameStateWithScoreAndLevelLimits) {
    // 4095 is 2^12 - 1, so a cell sent with fewer than twelve bits would arrive changed.
    mStation.playField().setCell(2, 1, 4095);
    mStation.newPiece();
    struct Case { U32 score; U32 level; U32 sentScore; U32 receivedLevel; };
    // The largest score sent is 2^20 - 1 = 1048575. One more becomes 0, on the station itself as
    // well as on the ghost. Level 32 still arrives, while 33 arrives as 1.
    const Case cases[] = {
        {1048575, 1, 1048575, 1},
        {1048576, 32, 0, 32},
        {7, 33, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        mStation.score = c.score;
        mStation.level = c.level;
        // A new ghost for each case, so no value received earlier can make a check pass. It needs
        // its datablock before the update is read.
        BlockGameBase ghost;
        ASSERT_TRUE(ghost.setDataBlock(&mData));
        // No other mask bit is set, so the cell of 4095 checked below must travel with these two.
        replicate(ghost, BlockGameBase::GameStateMask | BlockGameBase::PieceMask);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        EXPECT_EQ(mStation.score, c.sentScore);
        EXPECT_EQ(ghost.score, c.sentScore);
        EXPECT_EQ(ghost.level, c.receivedLevel);
        EXPECT_EQ(ghost.playField().width(), 10u);
        EXPECT_EQ(ghost.playField().getCell(2, 1), 4095u);
        EXPECT_EQ(ghost.fallingPiece().indexInDictionary,
                  mStation.fallingPiece().indexInDictionary);
        EXPECT_EQ(ghost.nextPiece().x, mStation.nextPiece().x);
    }
}

TEST_F(BlockGameBaseTest, ConfigurationReachesTheGhost) {
    mStation.gameStationId = 77;
    mStation.fontSize = 30;
    mStation.outline = false;
    mStation.setTexturesPath("");
    BlockGameBase ghost;
    ASSERT_TRUE(ghost.setDataBlock(&mData));
    replicate(ghost, GameBase::InitialUpdateMask);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.gameStationId, 77u);
    EXPECT_EQ(ghost.fontSize, 30u);
    EXPECT_FALSE(ghost.outline);
    // The scale may lose a little on its way, so it is compared within 2 / 65535, about 0.00003.
    EXPECT_NEAR(ghost.textScale, mStation.textScale, 2.0f / 65535.0f);
}

TEST(BlockGameBaseDataTest, StreamCarriesFlickerModeAndColours) {
    BlockGameBaseData sent;
    sent.flickerMode = 2;
    sent.blockColor[3] = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    BlockGameBaseData received;
    // Set to a value other than the one sent, so that the 2 found later must have been read from
    // the stream.
    received.flickerMode = 0;
    received.unpackFromStream(&in);
    // Reading must use exactly as many bits as writing did, or whatever follows in the same stream
    // would be read from the wrong place.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(received.flickerMode, 2u);
    EXPECT_EQ(received.blockColor[3], ColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(received.blockColor[0].toColorI(), BlockGameBaseData().blockColor[0].toColorI());
}

TEST(BlockGameFlickerTest, RowsOfTheFlickerTable) {
    struct Case { U32 r; bool modeTwo; ColorF multipliers; F32 offset; };
    const ColorF kept(0.5f, 0.5f, 0.5f, 0.5f);
    // Among these cases rows 1 to 8 replace the multipliers and leave the offset at 0, while rows
    // 9 to 29 set the offset and leave the multipliers at kept.
    const Case cases[] = {
        {1, false, {0.4f, 0.4f, 0.4f, 2.0f}, 0.0f},
        {4, true, {3.0f, 3.0f, 3.0f, 0.8f}, 0.0f},
        {5, false, {9.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
        {6, false, {1.0f, 1.0f, 1.0f, 5.0f}, 0.0f},
        {7, false, {0.4f, 1.0f, 0.6f, 0.8f}, 0.0f},
        {8, true, {1.0f, 1.0f, 1.0f, 0.4f}, 0.0f},
        {9, false, kept, 0.3f},
        {9, true, kept, 1.0f},
        {12, false, kept, 0.2f},
        {20, true, kept, 0.2f},
        {23, false, kept, -0.1f},
        {29, true, kept, -0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r * 10 + c.modeTwo);
        MRandomLCG random;
        // Seeded anew for each case, so that no result depends on draws made by the cases before
        // it.
        random.setSeed(5);
        ColorF multipliers = kept;
        F32 offset = 0.0f;
        BlockGameBase::applyFlickerRow(c.r, c.modeTwo, random, multipliers, offset);
        EXPECT_EQ(multipliers, c.multipliers);
        EXPECT_FLOAT_EQ(offset, c.offset);
    }
    // The quiet rows: a slight alpha and a small skew from two further draws.
    for (U32 r : {2u, 21u, 22u, 30u, 4000u}) {
        for (bool modeTwo : {false, true}) {
            MRandomLCG random;
            random.setSeed(5);
            ColorF multipliers = kept;
            // Starts far outside the permitted skew, so the check below fails if the row leaves
            // the offset alone. Mode two allows half the skew of the other mode.
            F32 offset = 1.0f;
            BlockGameBase::applyFlickerRow(r, modeTwo, random, multipliers, offset);
            EXPECT_EQ(multipliers.red, 1.0f);
            EXPECT_GE(multipliers.alpha, 0.85f);
            EXPECT_LE(multipliers.alpha, 1.0f);
            EXPECT_LE(std::fabs(offset), modeTwo ? 0.005f : 0.01f);
        }
    }
}

TEST_F(BlockGameBaseTest, FlickerModeZeroIsPlainExceptTheGameOverTint) {
    mData.flickerMode = 0;
    mStation.updateFlicker();
    EXPECT_EQ(mStation.flickerMultipliers(), ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mStation.flickerOffset(), 0.0f);
    mStation.gameOver();
    for (U32 frame = 0; frame < 3; ++frame) { // the tint does not compound
        mStation.updateFlicker();
        // Each update starts again from plain white. Were the tint applied to the last result, the
        // second frame would give 10000 for red and 0.25 for green.
        EXPECT_EQ(mStation.flickerMultipliers(), ColorF(100.0f, 0.5f, 0.5f, 1.0f));
    }
}
