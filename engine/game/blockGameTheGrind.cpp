// BlockGameTheGrind: marking and scoring full rows, removing them at the next spawn, the
// level's drop interval and the station text.
#include "game/blockGameTheGrind.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "game/blockGamePlayField.h"

#include <algorithm>
#include <cstdio>

// Scores and clears full rows in two stages that share the play field. finishCurrentPiece marks
// the full rows, then updates lines, score and level and runs the script callbacks; the rows stay
// in the grid until newPiece takes them out. dropIntervalTicks and hudText just read the resulting
// level and score.
IMPLEMENT_CO_NETOBJECT(BlockGameTheGrind);

namespace {

const U32 BlockGameTheGrindDropIntervals[] = {24, 24, 18, 13, 10, 8, 6, 5, 4, 3, 2};

// Whether every cell of the row has a non-zero value under mask.
bool rowFull(BlockGameBase::PlayField& field, S32 row, U32 mask) {
    for (S32 x = 0; x < S32(field.width()); ++x) {
        if (field.getCell(x, row, mask) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

BlockGameTheGrind::BlockGameTheGrind() {
    playField().setExtent(Columns, Rows);
    playField().setVisibleSize(Columns, VisibleRows);
}

void BlockGameTheGrind::registerFields() {
    Parent::registerFields();
    beginFieldGroup("BlockGameTheGrind");
    declareScalarField("lines", TypeU32, Offset(lines, BlockGameTheGrind));
    declareScalarField("ticksAfterNewLines", TypeU32,
                       Offset(ticksAfterNewLines, BlockGameTheGrind));
    endFieldGroup("BlockGameTheGrind");
    setupPieceDictionary();
}

void BlockGameTheGrind::registerGlobals() {
    ShapeBase::registerGlobals();
}

U32 BlockGameTheGrind::pointsForRows(U32 rows) {
    static const U32 Points[] = {0, 40, 100, 300, 1200};
    // Five or more rows go past the table: 5 gives 2000.
    return rows < 5 ? Points[rows] : 400 * rows;
}

void BlockGameTheGrind::finishCurrentPiece() {
    Parent::finishCurrentPiece();
    PlayField& field = playField();
    U32 rows = 0;
    for (S32 y = 0; y < S32(field.height()); ++y) {
        if (rowFull(field, y, PlayField::ColorMask)) {
            for (S32 x = 0; x < S32(field.width()); ++x) {
                // Sets the mark bit alone, so the colour stays: a cell of 5 becomes 13.
                field.setCell(x, y, PlayField::MarkedMask, PlayField::MarkedMask);
            }
            ++rows;
        }
    }
    if (rows == 0) {
        return;
    }
    mDropTimer = ticksAfterNewLines;
    // Uses the level from before any rise below: four rows at level 2 earn 2400.
    const U32 points = pointsForRows(rows) * level;
    lines += rows;
    score += points;
    if (isServerObject() && isProperlyAdded()) {
        Con::executeObjectMethod(this, 3, "onNewLines", Con::NumberText{U32(rows)}.text,
                                 Con::NumberText{U32(lines)}.text);
        Con::executeObjectMethod(this, 3, "onNewScore", Con::NumberText{U32(points)}.text,
                                 Con::NumberText{U32(score)}.text);
    }
    if (lines >= level * 10) {
        // This can only raise the level: at level 2, 18 lines plus 4 make 22 and so level 3, while
        // a game at level 5 stays there until 50 lines.
        level = lines / 10 + 1;
        if (isServerObject() && isProperlyAdded()) {
            const Con::NumberText a{U32(level)};
            Con::executeObjectMethod(this, 2, "onNewLevel", a.text);
        }
    }
    markDirty(GameStateMask);
}

void BlockGameTheGrind::newPiece() {
    Parent::newPiece();
    PlayField& field = playField();
    // y stays put after a removal because the row above has dropped into it: with rows 3 and 4
    // full, both go while y is 3.
    for (S32 y = 0; y < S32(field.height());) {
        if (!rowFull(field, y, PlayField::AllBits)) {
            ++y;
            continue;
        }
        for (S32 x = 0; x < S32(field.width()); ++x) {
            field.removeCell(x, y, false);
        }
        markDirty(GameStateMask);
    }
}

void BlockGameTheGrind::reset() {
    Parent::reset();
    // The level rule reads this total: 37 old lines would lift level 1 to 4 at the next full row.
    lines = 0;
}

U32 BlockGameTheGrind::dropIntervalTicks() {
    // Levels past 10 keep the last entry, 2 ticks.
    return BlockGameTheGrindDropIntervals[std::min<U32>(level, 10)];
}

const char* BlockGameTheGrind::hudText() {
    std::snprintf(mHudText, sizeof(mHudText), "score: %i\nlevel: %i", S32(score), S32(level));
    return mHudText;
}
