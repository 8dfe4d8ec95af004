// BlockGameBase: the script methods: cells, score, the game actions and the station id.
#include "game/blockGameBase.h"

#include "console/consoleFunctions.h"
#include "game/blockGamePlayField.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

// The cell named by "x y" in one argument, or by x and y in two.
Point2I cellArgument(S32 argc, const char** argv, S32 first, S32 valueArgs) {
    // valueArgs is the number of arguments after the cell, so the test asks whether two or more
    // are left for the cell itself. For setCell(x, y, value) argc is 5 and 5 - 2 - 1 = 2, so x and
    // y are read apart; for setCell("x y", value) it is 4 and 1 is left, so the pair is parsed
    // from one string.
    Point2I point;
    if (argc - first - valueArgs >= 2) {
        point.x = stringToInt(argv[first]);
        point.y = stringToInt(argv[first + 1]);
    } else if (std::sscanf(argv[first], "%d %d", &point.x, &point.y) != 2) {
        // A string without two numbers may have filled x alone, so both are replaced and the
        // caller gets (-1, -1), a point left of and below the cell at (0, 0).
        point = Point2I(-1, -1);
    }
    return point;
}

} // namespace

// The value is the last argument in either form, hence argv[argc - 1].
ConsoleMethod(BlockGameBase, setCell, void, 4, 5, "(\"x y\", value) or (x, y, value)") {
    const Point2I point = cellArgument(argc, argv, 2, 1);
    object->playField().setCell(point, U32(stringToInt(argv[argc - 1])));
    object->markDirty(BlockGameBase::GameStateMask);
}

ConsoleMethod(BlockGameBase, getCell, S32, 3, 4, "(\"x y\") or (x, y)") {
    return S32(object->playField().getCell(cellArgument(argc, argv, 2, 0)));
}

ConsoleMethod(BlockGameBase, setAllCells, void, 3, 3, "(value)") {
    object->playField().setAllCells(U32(stringToInt(argv[2])));
    object->markDirty(BlockGameBase::GameStateMask);
}

ConsoleMethod(BlockGameBase, setScore, void, 3, 3, "(score)") {
    // A negative score from script turns into a very large unsigned one, which packUpdate resets
    // to zero if it is over MaxScore.
    object->score = U32(stringToInt(argv[2]));
    object->markDirty(BlockGameBase::GameStateMask);
}

ConsoleMethod(BlockGameBase, getScore, S32, 2, 2, "()") {
    return S32(object->score);
}

ConsoleMethod(BlockGameBase, action_NewPiece, void, 2, 2, "()") {
    object->newPiece();
}

ConsoleMethod(BlockGameBase, action_ChooseNextPiece, void, 2, 2, "()") {
    object->chooseNextPiece();
}

ConsoleMethod(BlockGameBase, action_AdvancePieces, void, 2, 2, "()") {
    object->advancePieces();
}

ConsoleMethod(BlockGameBase, action_FinishCurrentPiece, void, 2, 2, "()") {
    object->finishCurrentPiece();
}

ConsoleMethod(BlockGameBase, action_Reset, void, 2, 2, "()") {
    object->reset();
}

ConsoleMethod(BlockGameBase, action_GameStart, void, 2, 2, "()") {
    object->gameStart();
}

ConsoleMethod(BlockGameBase, action_GameOver, void, 2, 2, "()") {
    object->gameOver();
}

// The four moves pass a step of one cell and no turn. Rows count upwards, so MoveUp adds 1 to y
// and MoveDown takes 1 away.
ConsoleMethod(BlockGameBase, action_MoveLeft, void, 2, 2, "()") {
    object->movePiece(Point2I(-1, 0), 0);
}

ConsoleMethod(BlockGameBase, action_MoveRight, void, 2, 2, "()") {
    object->movePiece(Point2I(1, 0), 0);
}

ConsoleMethod(BlockGameBase, action_MoveUp, void, 2, 2, "()") {
    object->movePiece(Point2I(0, 1), 0);
}

ConsoleMethod(BlockGameBase, action_MoveDown, void, 2, 2, "()") {
    object->movePiece(Point2I(0, -1), 0);
}

// The piece table lists its frames a quarter turn counter-clockwise apart, so this turn is +1 and
// the clockwise one is -1.
ConsoleMethod(BlockGameBase, action_RotateCCW, void, 2, 2, "()") {
    object->movePiece(Point2I(0, 0), 1);
}

ConsoleMethod(BlockGameBase, action_RotateCW, void, 2, 2, "()") {
    object->movePiece(Point2I(0, 0), -1);
}

ConsoleMethod(BlockGameBase, action_HardDrop, void, 2, 2, "()") {
    object->hardDrop();
}

ConsoleMethod(BlockGameBase, setTexturesPath, void, 3, 3, "(path)") {
    object->setTexturesPath(argv[2]);
}

ConsoleMethod(BlockGameBase, getGameStationId, S32, 2, 2, "()") {
    return S32(object->gameStationId);
}

ConsoleMethod(BlockGameBase, setGameStationId, void, 3, 3, "(id)") {
    object->gameStationId = U32(stringToInt(argv[2]));
    // The id is written only in the initial-update block, so changing it later has to raise that
    // mask, which sends the whole configuration again.
    object->markDirty(GameBase::InitialUpdateMask);
}
