// BlockGameTheGrind: the line-clearing game: full rows blink when a piece lands, score by
// how many complete at once, and leave when the next piece spawns; the level rises every
// ten rows and shortens the drop interval.
#pragma once

#include "game/blockGameBase.h"

class BlockGameTheGrind : public BlockGameBase {
public:
    DECLARE_CONOBJECT(BlockGameTheGrind, BlockGameBase);

    static constexpr U32 Columns = 10;
    static constexpr U32 Rows = 23;
    static constexpr U32 VisibleRows = 20;
    static constexpr U32 HudTextSize = 256;

    BlockGameTheGrind();
    // Registers the fields and rebuilds the shared piece dictionary.
    static void registerFields();
    static void registerGlobals();

    bool isClassBlockGameTheGrind() const override { return true; }
    void newPiece() override;
    void finishCurrentPiece() override;
    void reset() override;
    U32 dropIntervalTicks() override;
    const char* hudText() override;

    // Points for rows completed at once, before the level factor.
    static U32 pointsForRows(U32 rows);

    U32 lines = 0;
    U32 ticksAfterNewLines = 18;

private:
    char mHudText[HudTextSize] = {};
};
