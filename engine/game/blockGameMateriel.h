// BlockGameMateriel: the colour-matching game: a landed piece touching enough blocks of its
// colour (play style 0), or completing a large enough group (styles 1 and 2), makes the
// blocks blink and blow up at the next spawn; style 2 lets the fallen blocks cascade.
#pragma once

#include "game/blockGameBase.h"

class BlockGameMateriel : public BlockGameBase {
public:
    DECLARE_CONOBJECT(BlockGameMateriel, BlockGameBase);

    enum PlayStyle : U32 { ContactMatching = 0, GroupMatching = 1, GroupCascades = 2 };
    static constexpr U32 PlayStyleBits = 2;
    static constexpr U32 HudTextSize = 256;

    BlockGameMateriel();
    // Registers the fields and rebuilds the shared piece dictionary.
    static void registerFields();
    static void registerGlobals();

    void newPiece() override;
    void finishCurrentPiece() override;
    void reset() override;
    U32 dropIntervalTicks() override;
    const char* hudText() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    U32 totalPieces = 0;
    U32 ticksAfterNewLines = 18;
    U32 ticksAfterBlowUp = 40;
    U32 matchThreshhold = 3;
    bool matchDiagonals = false;
    U32 playStyle = ContactMatching;

private:
    void matchContacts(const PlayField& frame);
    void matchGroups(const PlayField& frame);
    void searchCascades();
    U32 markedCount();

    char mHudText[HudTextSize] = {};
};
