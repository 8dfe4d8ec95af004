// BlockGameTheGrind: scoring of rows completed at once at a level, the level rise, removal
// of full rows at the next spawn, the drop intervals, the station text and idle play.
#include "game/blockGameTheGrind.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "game/blockGamePlayField.h"
#include "math/mRandom.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a scripted station named Grind whose callbacks append their arguments to $heard, so the
// tests can compare the exact order and numbers of the reports.
class GrindTest : public testing::Test {
protected:
    void SetUp() override {
        ProcessRandom.setSeed(99);
        run("function BlockGameTheGrind::onNewLines(%this, %n, %lines) {"
            "  $heard = $heard @ \"lines \" @ %n @ \" \" @ %lines @ \";\"; }"
            "function BlockGameTheGrind::onNewScore(%this, %points, %score) {"
            "  $heard = $heard @ \"score \" @ %points @ \" \" @ %score @ \";\"; }"
            "function BlockGameTheGrind::onNewLevel(%this, %level) {"
            "  $heard = $heard @ \"level \" @ %level @ \";\"; }"
            "$heard = \"\";"
            "new BlockGameBaseData(GrindData);"
            "new BlockGameTheGrind(Grind) { dataBlock = GrindData; };");
        mGrind = dynamic_cast<BlockGameTheGrind*>(Sim::lookupObject("Grind"));
        ASSERT_NE(mGrind, nullptr);
    }
    void TearDown() override {
        // Guarded by isObject, since this also runs when SetUp failed before the objects existed.
        // The emptied handlers keep later tests from writing to the log.
        run("if (isObject(Grind)) Grind.delete(); if (isObject(GrindData)) GrindData.delete();"
            "function BlockGameTheGrind::onNewLines(%this, %n, %lines) {}"
            "function BlockGameTheGrind::onNewScore(%this, %points, %score) {}"
            "function BlockGameTheGrind::onNewLevel(%this, %level) {}");
    }
    // Writes full rows straight into the field, 10 being its width. Nothing is scored until
    // finishCurrentPiece looks for complete rows.
    void fillRows(S32 first, S32 count) {
        for (S32 y = first; y < first + count; ++y) {
            for (S32 x = 0; x < 10; ++x) {
                mGrind->playField().setCell(x, y, 3);
            }
        }
    }

    BlockGameTheGrind* mGrind = nullptr;
};

} // namespace

TEST_F(GrindTest, RowsCompletedAtOnceScoreByLevel) {
    struct Case { U32 rows; U32 level; U32 points; };
    // The points for the number of rows are multiplied by the level: four rows give 1200 at level
    // 1 and 1200 * 3 = 3600 at level 3.
    const Case cases[] = {{1, 1, 40}, {2, 1, 100}, {3, 1, 300}, {4, 1, 1200}, {4, 3, 3600},
                          {5, 1, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows * 10 + c.level);
        mGrind->reset();
        // Set after the reset, so that the scoring sees the level of this case.
        mGrind->level = c.level;
        fillRows(0, S32(c.rows));
        run("$heard = \"\";");
        mGrind->finishCurrentPiece();
        EXPECT_EQ(mGrind->score, c.points);
        EXPECT_EQ(mGrind->lines, c.rows);
        // Finishing only marks the full rows and sets a pause of 18 ticks; the cells stay in the
        // field until the next spawn removes them.
        EXPECT_EQ(mGrind->dropTimer(), 18u);
        EXPECT_EQ(mGrind->playField().getCell(0, 0, BlockGameBase::PlayField::MarkedMask), 8u);
        const std::string points = std::to_string(c.points);
        EXPECT_EQ(run("return $heard;"), "lines " + std::to_string(c.rows) + " " +
                                                 std::to_string(c.rows) + ";score " + points +
                                                 " " + points + ";");
    }
}

TEST_F(GrindTest, TenRowsRaiseTheLevel) {
    // The tenth row raises the level, but it is scored first at the old one: 40 * 1 = 40, where
    // level 2 would give 80. The log shows the same order.
    mGrind->lines = 9;
    fillRows(0, 1);
    run("$heard = \"\";");
    mGrind->finishCurrentPiece();
    EXPECT_EQ(mGrind->level, 2u);
    EXPECT_EQ(run("return $heard;"), std::string("lines 1 10;score 40 40;level 2;"));
    EXPECT_EQ(mGrind->dropIntervalTicks(), 18u);
    EXPECT_STREQ(mGrind->hudText(), "score: 40\nlevel: 2");
}

TEST_F(GrindTest, FullRowsLeaveWhenTheNextPieceSpawns) {
    fillRows(0, 1);
    mGrind->playField().setCell(0, 1, 5); // a partial row between two full ones
    fillRows(2, 1);
    // Full only through outline bits: removed, though never marked.
    for (S32 x = 0; x < 10; ++x) {
        // 0x10 has no colour bits, so finishing does not count this row and lines ends at 2. The
        // spawn still takes it away, since there any non-zero cell counts as filled.
        mGrind->playField().setCell(x, 3, 0x10);
    }
    mGrind->playField().setCell(4, 4, 6);
    mGrind->finishCurrentPiece();
    EXPECT_EQ(mGrind->lines, 2u);
    mGrind->newPiece();
    // Rows 0, 2 and 3 are gone, so the partial row 1 drops to 0 and row 4 to 1. Rows move down
    // whole: the empty cells beside the 5 stay empty.
    EXPECT_EQ(mGrind->playField().getCell(0, 0), 5u);
    EXPECT_EQ(mGrind->playField().getCell(4, 1), 6u);
    EXPECT_EQ(mGrind->playField().getCell(1, 0), 0u);
    EXPECT_GE(mGrind->fallingPiece().indexInDictionary, 0);
}

TEST_F(GrindTest, DropIntervalsByLevel) {
    // Indexed by level. Level 0 drops as slowly as level 1, and level 11 is no faster than level
    // 10.
    const U32 expected[] = {24, 24, 18, 13, 10, 8, 6, 5, 4, 3, 2, 2};
    for (U32 level = 0; level < 12; ++level) {
        mGrind->level = level;
        EXPECT_EQ(mGrind->dropIntervalTicks(), expected[level]) << level;
    }
    EXPECT_EQ(mGrind->playField().visibleRect().height, 20);
    EXPECT_EQ(mGrind->playField().height(), 23u);
}

TEST_F(GrindTest, IdleStationDropsARowEveryIntervalUntilGameOverThenStartsOver) {
    const U32 interval = mGrind->dropIntervalTicks();
    ASSERT_EQ(interval, 24u);
    // -1 means no piece was seen on the previous tick, so the next one seen counts as a fresh
    // spawn.
    S32 lastIndex = -1;
    S32 lastY = 0;
    U32 sinceDrop = 0;
    U32 drops = 0;
    U32 ticks = 0;
    // The tick limit ends the loop if the game never does; the state check after it then fails.
    while (mGrind->gameState() == BlockGameBase::Idle && ticks < 100000) {
        mGrind->tick(nullptr);
        ++ticks;
        ++sinceDrop;
        const BlockGameBase::ActivePiece& piece = mGrind->fallingPiece();
        // Between pieces the old height is forgotten. Otherwise a spawn at the top would be
        // compared with the row where the last piece landed.
        if (piece.indexInDictionary < 0) {
            lastIndex = -1;
            continue;
        }
        EXPECT_EQ(piece.x, 3);
        EXPECT_EQ(piece.orientation, 0);
        if (lastIndex >= 0 && piece.y != lastY) {
            EXPECT_EQ(piece.y, lastY - 1);
            EXPECT_EQ(sinceDrop, interval) << "drop " << drops;
            ++drops;
        }
        // Both a spawn and a drop restart the count, so the first drop of a piece must also take a
        // full 24 ticks.
        if (lastIndex < 0 || piece.y != lastY) {
            sinceDrop = 0;
        }
        lastIndex = piece.indexInDictionary;
        lastY = piece.y;
    }
    ASSERT_EQ(mGrind->gameState(), BlockGameBase::GameOverWhileIdle);
    EXPECT_GT(drops, 20u);
    // Starts at 1 to stop one tick short: the game over must still hold here, and the single tick
    // after the loop must end it.
    for (U32 i = 1; i < BlockGameBase::GameOverTicks; ++i) {
        mGrind->tick(nullptr);
    }
    EXPECT_EQ(mGrind->gameState(), BlockGameBase::GameOverWhileIdle);
    mGrind->tick(nullptr);
    EXPECT_EQ(mGrind->gameState(), BlockGameBase::Idle);
    EXPECT_EQ(mGrind->lines, 0u);
    EXPECT_EQ(mGrind->score, 0u);
    U32 filled = 0;
    for (U32 i = 0; i < mGrind->playField().cellCount(); ++i) {
        filled += mGrind->playField().getCell(i) != 0;
    }
    EXPECT_EQ(filled, 0u);
}
