// BlockGameBase script methods on a registered station: cells in the packed and the
// two-argument forms with their refusals, the actions and their callbacks.
#include "game/blockGameTheGrind.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/blockGamePlayField.h"
#include "math/mRandom.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Registers a station by script under the name Station and records its callbacks as letters in
// $heard, so a test can check both which callbacks ran and in what order.
class StationMethodsTest : public testing::Test {
protected:
    void SetUp() override {
        ProcessRandom.setSeed(7);
        // The handlers exist before the station does, so none of its callbacks can be missed. The
        // datablock comes first because the station names it in its own initialiser.
        run("function BlockGameTheGrind::onFinishedPiece(%this) { $heard = $heard @ \"f\"; }"
            "function BlockGameTheGrind::onPieceMoved(%this) { $heard = $heard @ \"m\"; }"
            "function BlockGameTheGrind::onGameStart(%this) { $heard = $heard @ \"s\"; }"
            "$heard = \"\";"
            "new BlockGameBaseData(StationData);"
            "new BlockGameTheGrind(Station) { dataBlock = StationData; };");
        mStation = dynamic_cast<BlockGameTheGrind*>(Sim::lookupObject("Station"));
        ASSERT_NE(mStation, nullptr);
    }
    void TearDown() override {
        // The station goes before the datablock it uses. Script functions outlive the objects, so
        // empty bodies replace the handlers and later tests in this process add nothing to $heard.
        run("Station.delete(); StationData.delete();"
            "function BlockGameTheGrind::onFinishedPiece(%this) {}"
            "function BlockGameTheGrind::onPieceMoved(%this) {}"
            "function BlockGameTheGrind::onGameStart(%this) {}");
    }
    BlockGameTheGrind* mStation = nullptr;
};

} // namespace

TEST_F(StationMethodsTest, CellsInBothForms) {
    struct Case { const char* script; const char* result; };
    // The rows share one station and run in order: the second reads what the first stored. 4095
    // fills all 12 bits of a cell, so 4096 is refused and the old value stays. The field is 10
    // wide and 23 high, which makes "9 22" its last cell and "10 0" outside.
    const Case cases[] = {
        {"Station.setCell(3, 5, 4095); return Station.getCell(\"3 5\");", "4095"},
        {"return Station.getCell(3, 5);", "4095"},
        {"Station.setCell(\"3 5\", 4096); return Station.getCell(3, 5);", "4095"},
        {"Station.setCell(-1, 0, 2); return Station.getCell(0, 0);", "0"},
        {"return Station.getCell(\"10 0\");", "0"},
        {"Station.setAllCells(1); return Station.getCell(\"9 22\");", "1"},
        {"Station.setScore(250); return Station.getScore();", "250"},
        {"Station.setGameStationId(12); return Station.getGameStationId();", "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), c.result) << c.script;
    }
}

TEST_F(StationMethodsTest, ActionsAndCallbacks) {
    run("Station.action_GameStart(); Station.action_NewPiece();");
    ASSERT_GE(mStation->fallingPiece().indexInDictionary, 0);
    // Clockwise counts orientations down, so the spawned piece's 0 wraps to 3.
    run("Station.action_RotateCW();");
    EXPECT_EQ(mStation->fallingPiece().orientation, 3);
    run("Station.action_HardDrop();");
    EXPECT_LT(mStation->fallingPiece().indexInDictionary, 0);
    // Freezing with no piece changes nothing but still reports.
    run("Station.action_FinishCurrentPiece();");
    // The spawn, the turn and the hard drop give a single "m" between them. The first "f" is the
    // hard drop landing the piece, the second the freeze without one.
    EXPECT_EQ(run("return $heard;"), "smff");
    EXPECT_EQ(mStation->dropTimer(), 0u);
    EXPECT_EQ(mStation->gameState(), BlockGameBase::Playing);
    run("Station.action_GameOver();");
    EXPECT_EQ(mStation->gameState(), BlockGameBase::GameOverAfterGame);
}
