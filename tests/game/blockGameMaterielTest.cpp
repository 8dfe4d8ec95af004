// BlockGameMateriel: contact matching of a landed piece (an L touching three blocks, one
// cell touching three), group cascades after a blow-up, lost pieces of an unknown style,
// the drop intervals and the play style on the wire.
#include "game/blockGameMateriel.h"

#include "core/bitStream.h"
#include "game/blockGamePlayField.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PlayField = BlockGameBase::PlayField;

// A station whose falling piece the test places.
class TestMateriel : public BlockGameMateriel {
public:
    void place(S32 index, S32 x, S32 y) {
        mPiece->indexInDictionary = index;
        mPiece->colorNumber = pieceDictionary()[U32(index)]->colorNumber;
        mPiece->setOrientation(0);
        mPiece->x = x;
        mPiece->y = y;
    }
};

class MaterielTest : public testing::Test {
protected:
    void SetUp() override { BlockGameBase::setupPieceDictionary(); }
    TestMateriel mGame;
};

} // namespace

TEST_F(MaterielTest, ContactsOfALandedPiece) {
    // The L (colour 6) at (0, 1) fills (0, 1), (0, 2), (1, 2), (2, 2).
    struct Case { std::vector<Point2I> blocks; bool blowsUp; U32 marked; };
    const Case cases[] = {
        {{{0, 0}, {1, 3}, {2, 3}}, true, 7}, // three cells touch one block each
        {{{3, 2}, {2, 3}, {2, 1}}, true, 7}, // one cell touches three
        {{{3, 2}, {2, 3}}, false, 0},
    };
    for (const Case& c : cases) {
        mGame.reset();
        for (const Point2I& at : c.blocks) {
            mGame.playField().setCell(at, 6);
        }
        mGame.place(5, 0, 1);
        mGame.finishCurrentPiece();
        EXPECT_EQ(mGame.playField().getCell(1, 2, PlayField::ColorMask), 6u);
        EXPECT_EQ(mGame.dropTimer(), c.blowsUp ? 40u : 18u);
        EXPECT_EQ(mGame.totalPieces, c.marked);
        EXPECT_EQ(mGame.playField().getCell(c.blocks[1], PlayField::MarkedMask) != 0, c.blowsUp);
        EXPECT_LT(mGame.fallingPiece().indexInDictionary, 0);
    }
    // The block above the piece got the segment that faces it.
    EXPECT_EQ(mGame.playField().getCell(2, 3, PlayField::OutlineMask), 0x200u);

    // The next spawn clears outlines and blows the marked blocks away.
    mGame.reset();
    mGame.playField().setCell(4, 0, 6 | 8 | 0x30);
    mGame.playField().setCell(4, 1, 2);
    mGame.newPiece();
    EXPECT_EQ(mGame.playField().getCell(4, 0), 2u);
    EXPECT_GE(mGame.fallingPiece().indexInDictionary, 0);
}

TEST_F(MaterielTest, CascadeBlowsUpTheGroupThatFellTogether) {
    mGame.playStyle = BlockGameMateriel::GroupCascades;
    mGame.playField().setCell(0, 0, 1);
    mGame.playField().setCell(1, 0, 1);
    mGame.playField().setCell(2, 0, 2 | 8);
    mGame.playField().setCell(2, 1, 1);
    mGame.newPiece();
    EXPECT_EQ(mGame.playField().getCell(2, 0), 1u | 8u);
    EXPECT_EQ(mGame.playField().getCell(0, 0), 1u | 8u);
    EXPECT_EQ(mGame.score, 3u);
    EXPECT_EQ(mGame.dropTimer(), 40u);
    EXPECT_LT(mGame.fallingPiece().indexInDictionary, 0); // no spawn in this step

    mGame.newPiece(); // the group goes; nothing more matches
    EXPECT_EQ(mGame.playField().getCell(0, 0), 0u);
    EXPECT_EQ(mGame.score, 3u);
}

TEST_F(MaterielTest, UnknownPlayStyleLosesLandedPieces) {
    mGame.playStyle = 3;
    mGame.place(0, 2, 0);
    mGame.finishCurrentPiece();
    for (U32 i = 0; i < mGame.playField().cellCount(); ++i) {
        EXPECT_EQ(mGame.playField().getCell(i), 0u);
    }
    EXPECT_LT(mGame.fallingPiece().indexInDictionary, 0);
}

TEST_F(MaterielTest, DropIntervalsAndPlayStyleOnTheWire) {
    const U32 expected[] = {24, 24, 20, 17, 15, 12, 10, 9, 8, 5, 3, 3};
    for (U32 level = 0; level < 12; ++level) {
        mGame.level = level;
        EXPECT_EQ(mGame.dropIntervalTicks(), expected[level]) << level;
    }
    mGame.level = 1;
    mGame.playStyle = 2;
    U8 buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    mGame.packUpdate(nullptr, BlockGameBase::GameStateMask, &out);
    BitStream in(buffer, sizeof(buffer));
    // The ghost has had its datablock from its first update.
    BlockGameBaseData data;
    BlockGameMateriel ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(&data));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.playStyle, 2u);
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_STREQ(ghost.hudText(), "score: 0\nlevel: 1");
}
