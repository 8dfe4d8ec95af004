// The falling-block games' grid and pieces: extents, masked cells, removal with and without
// collapse, overlay collisions, flood fill, the seven dictionary pieces, frame texts, and
// the grid and piece wire forms read field by field.
#include "game/blockGamePlayField.h"

#include "core/bitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PlayField = BlockGameBase::PlayField;
using Piece = BlockGameBase::Piece;
using ActivePiece = BlockGameBase::ActivePiece;

// The frame's filled cells as rows from the top, "#" filled.
std::string picture(const PlayField& field) {
    std::string text;
    // Signed on purpose: an unsigned y would never fall below 0 and the loop would not end. Rows
    // count upwards from the bottom, so the top one is height - 1.
    for (S32 y = S32(field.height()) - 1; y >= 0; --y) {
        for (S32 x = 0; x < S32(field.width()); ++x) {
            // Only the colour bits decide, so a cell that holds just outline or mark bits shows as
            // empty.
            text += field.getCell(x, y, PlayField::ColorMask) ? '#' : '.';
        }
        text += y ? "/" : "";
    }
    return text;
}

// One column from the bottom up, so the index is y. Values are whole cells, and a mark left behind
// would show in a comparison.
std::vector<U32> column(const PlayField& field, S32 x) {
    std::vector<U32> values;
    for (S32 y = 0; y < S32(field.height()); ++y) {
        values.push_back(field.getCell(x, y));
    }
    return values;
}

} // namespace

TEST(PlayFieldTest, ExtentAndCellLimits) {
    PlayField field;
    // 22 * 23 = 506 cells stay within the limit of 512, while 23 * 23 = 529 and 513 * 1 do not. A
    // refused extent leaves the old one in force.
    ASSERT_TRUE(field.setExtent(22, 23));
    EXPECT_EQ(field.cellCount(), 506u);
    EXPECT_FALSE(field.setExtent(23, 23));
    EXPECT_EQ(field.cellCount(), 506u);
    EXPECT_FALSE(field.setExtent(513, 1));

    EXPECT_TRUE(field.setCell(3, 4, 4095));
    EXPECT_FALSE(field.setCell(3, 4, 4096));
    EXPECT_EQ(field.getCell(3, 4), 4095u);
    // A masked read leaves the bit in its place: the mark comes back as 8, not 1.
    EXPECT_EQ(field.getCell(3, 4, PlayField::MarkedMask), 8u);
    // A masked write replaces only the bits under the mask. Clearing the three colour bits of 4095
    // leaves 4088, read back here by cell index, x + y * width = 3 + 4 * 22 = 91.
    EXPECT_TRUE(field.setCell(Point2I(3, 4), 0, PlayField::ColorMask));
    EXPECT_EQ(field.getCell(3 + 4 * 22), 4088u);

    // Refused positions change nothing and read as 0.
    EXPECT_FALSE(field.setCell(-1, 0, 1));
    EXPECT_FALSE(field.setCell(0, 23, 1));
    EXPECT_FALSE(field.setCell(506u, 1));
    // x is checked by itself: 22 + 0 * 22 would be a valid index, the first cell of row 1, yet the
    // position lies outside.
    EXPECT_EQ(field.getCell(Point2I(22, 0)), 0u);

    EXPECT_FALSE(field.setOffset(-1025, 0));
    EXPECT_FALSE(field.setOffset(0, 1024));
    EXPECT_TRUE(field.setOffset(-1024, 1023));
}

TEST(PlayFieldTest, RemoveMarkedWithAndWithoutCollapse) {
    // Both modes let the cells above a removed one fall by one row. Collapse also closes the gaps
    // that were already there: from {1, 9, 0, 2} the 2 lands on the 1, without it the empty cell
    // between them stays and the 2 stops at y 2.
    struct Case { bool collapse; std::vector<U32> after; };
    for (const Case& c : {Case{true, {1, 2, 0, 0}}, Case{false, {1, 0, 2, 0}}}) {
        SCOPED_TRACE(c.collapse);
        PlayField field;
        ASSERT_TRUE(field.setExtent(2, 4));
        // From the bottom up; 9 is colour 1 with the mark bit 8.
        const U32 before[] = {1, 9, 0, 2};
        for (S32 y = 0; y < 4; ++y) {
            field.setCell(1, y, before[y]);
        }
        field.setCell(0, 3, 9);
        // One marked cell in each column gives 2 in both modes; a gap closed by the collapse is
        // not counted.
        EXPECT_EQ(field.removeMarked(PlayField::MarkedMask, c.collapse), 2u);
        EXPECT_EQ(column(field, 1), c.after);
        EXPECT_EQ(column(field, 0), std::vector<U32>(4, 0)); // a marked top cell just goes
    }
}

TEST(PlayFieldTest, OverlayCountsCellsOutsideAndOnBlocks) {
    PlayField field;
    ASSERT_TRUE(field.setExtent(4, 4));
    field.setCell(1, 0, 3);
    PlayField frame;
    ASSERT_TRUE(frame.setExtent(2, 2));
    frame.setCell(0, 0, 5);
    frame.setCell(1, 1, 5);

    struct Case { Point2I at; U32 collisions; };
    // The frame fills its (0, 0) and (1, 1), so each position tests two cells. At (1, 0) they fall
    // on (1, 0), which is taken, and (2, 1), which is free; at (2, 3) the second falls on (3, 4),
    // above the grid. A cell outside counts the same as one on a block.
    const Case cases[] = {
        {{2, 2}, 0}, // fits
        {{1, 0}, 1}, // lower cell on the block
        {{2, 3}, 1}, // upper cell above the top row
        {{4, 3}, 2}, // both outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x * 10 + c.at.y);
        EXPECT_EQ(field.overlay(frame, c.at, true), c.collisions);
    }
    EXPECT_EQ(field.getCell(2, 2), 0u); // tests write nothing

    // The frame's own offset is added to the position given: (1, 2) becomes (2, 2), and the filled
    // cells land on (2, 2) and (3, 3).
    frame.setOffset(1, 0);
    EXPECT_EQ(field.overlay(frame, Point2I(1, 2), false), 0u);
    EXPECT_EQ(field.getCell(2, 2), 5u);
    EXPECT_EQ(field.getCell(3, 3), 5u);
    // Filled cells now lie in columns 1 to 3. The one at (3, 3) touches the top row and the right
    // column, hence the two zero margins.
    EXPECT_EQ(field.occupiedBounds().x, 1);
    EXPECT_EQ(field.occupiedBounds().width, 3);
    EXPECT_EQ(field.marginTop(), 0);
    EXPECT_EQ(field.marginRight(), 0);
}

TEST(PlayFieldTest, EmptyGridBoundsAndMargins) {
    PlayField field;
    ASSERT_TRUE(field.setExtent(5, 3));
    // With nothing filled, each margin runs across the whole grid, and the occupied bounds are as
    // wide as the grid rather than zero. Callers can't tell an empty grid from a full one by that
    // width.
    EXPECT_EQ(field.marginLeft(), 5);
    EXPECT_EQ(field.marginBottom(), 3);
    EXPECT_EQ(field.marginRight(), 5);
    EXPECT_EQ(field.marginTop(), 3);
    EXPECT_EQ(field.occupiedBounds().width, 5);
    EXPECT_EQ(field.visibleRect().height, 3);
}

TEST(PlayFieldTest, FloodFillJoinsCornersOnlyWithDiagonals) {
    struct Case { bool diagonals; U32 size; };
    for (const Case& c : {Case{true, 3}, Case{false, 2}}) {
        PlayField field;
        ASSERT_TRUE(field.setExtent(3, 3));
        field.setCell(0, 0, 4);
        field.setCell(1, 0, 4);
        field.setCell(2, 1, 4); // touches (1, 0) only at a corner
        // Another colour in the cell that would join (1, 0) to (2, 1) by edges, so only the corner
        // step can reach (2, 1).
        field.setCell(2, 0, 1);
        // Cells whose colour bits equal 4 are joined and get 8 under the mark mask. The colour
        // survives, so a reached cell reads 4 + 8 = 12, and the result is the number of cells
        // reached.
        EXPECT_EQ(field.floodFill(Point2I(0, 0), 4, 8, PlayField::ColorMask,
                                  PlayField::MarkedMask, c.diagonals),
                  c.size);
        EXPECT_EQ(field.getCell(2, 1, PlayField::MarkedMask) != 0, c.diagonals);
        EXPECT_EQ(field.getCell(1, 0), 12u);
    }
}

TEST(PieceDictionaryTest, SevenPiecesOfFourFrames) {
    BlockGameBase::setupPieceDictionary();
    BlockGameBase::setupPieceDictionary(); // rebuilding replaces, not appends
    const Vector<Piece*>& pieces = BlockGameBase::pieceDictionary();
    ASSERT_EQ(pieces.size(), 7u);
    // Indexed by piece, then orientation. Shapes with fewer distinct turns repeat their frames, so
    // each piece has four and an orientation from 0 to 3 can be used as a frame index directly.
    const char* const expected[7][4] = {
        {"..../.##./.##./....", "..../.##./.##./....", "..../.##./.##./....",
         "..../.##./.##./...."},
        {"..../..../###./.#..", "..../.#../.##./.#..", "..../.#../###./....",
         "..../.#../##../.#.."},
        {"..../..../####/....", "..#./..#./..#./..#.", "..../..../####/....",
         "..#./..#./..#./..#."},
        {"..../..../.##./##..", "..../.#../.##./..#.", "..../..../.##./##..",
         "..../.#../.##./..#."},
        {"..../..../##../.##.", "..../..#./.##./.#..", "..../..../##../.##.",
         "..../..#./.##./.#.."},
        {"..../..../###./#...", "..../.#../.#../.##.", "..../..#./###./....",
         "..../##../.#../.#.."},
        {"..../..../###./..#.", "..../.##./.#../.#..", "..../#.../###./....",
         "..../.#../.#../##.."},
    };
    for (U32 p = 0; p < 7; ++p) {
        EXPECT_EQ(pieces[p]->colorNumber, p);
        for (U32 o = 0; o < 4; ++o) {
            EXPECT_EQ(picture(pieces[p]->frame(o)), expected[p][o]) << p << " " << o;
        }
    }

    // A taken frame carries the colour index colour number + 1.
    ActivePiece piece;
    // Piece 5 in orientation 1 is "..../.#../.#../.##.", which fills (1, 2) and leaves (0, 2)
    // empty. The stored value is 5 + 1 = 6, since a colour of 0 would read as an empty cell.
    piece.indexInDictionary = 5;
    piece.colorNumber = 5;
    // Orientations wrap in both directions: -3 + 4 = 1.
    piece.setOrientation(-3);
    EXPECT_EQ(piece.orientation, 1);
    PlayField frame;
    ASSERT_TRUE(piece.takeFrame(frame));
    EXPECT_EQ(frame.getCell(1, 2), 6u);
    EXPECT_EQ(frame.getCell(0, 2), 0u);
    // Valid indexes are 0 to 6. Negative ones stand for no piece, and 7 is the first past the end.
    for (S32 index : {-1, -5, 7, 9}) {
        piece.indexInDictionary = index;
        EXPECT_FALSE(piece.takeFrame(frame)) << index;
    }
}

TEST(PieceDictionaryTest, FrameTextsThatAreRefused) {
    // A cell takes two characters, "[]" filled and ".." empty, so a 4 by 4 frame needs 32. The
    // spaces between rows take no part: the frames are joined below without one.
    const std::string frame = "[]....[] ........ ........ ........";
    const std::string four = frame + frame + frame + frame;
    struct Case { std::string text; bool accepted; };
    const Case cases[] = {
        {four, true},
        {four + ".", false},                // odd number of characters
        {four + "..", false},               // not a whole number of frames
        {frame + frame + frame, false},     // three frames
        {four + frame, false},              // five frames
    };
    for (const Case& c : cases) {
        Piece piece;
        EXPECT_EQ(piece.setFrames(4, 4, c.text.c_str()), c.accepted) << c.text;
    }
    Piece piece;
    ASSERT_TRUE(piece.setFrames(4, 4, four.c_str()));
    // The text reads from the top row down, so its first row becomes y 3, although y counts
    // upwards.
    EXPECT_EQ(picture(piece.frame(0)), "#..#/..../..../....");
    EXPECT_EQ(piece.frame(0).marginTop(), 0);
}

TEST(BlockGameFormsTest, GridFormFieldByField) {
    PlayField sent;
    ASSERT_TRUE(sent.setExtent(2, 1));
    sent.setOffset(-3, 500);
    sent.setCell(0, 0, 0x5);
    sent.setCell(1, 0, 0xF0A); // outline, mark and colour 2
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.pack(&out);
    // Width and height take 8 bits each, and each offset a sign with 9 bits of magnitude. A cell
    // is 3 colour bits and a flag, followed by the other 9 bits only when the flag is set. The
    // plain cell costs 4 bits and the other 13, for a total of 53.
    EXPECT_EQ(out.getBitPosition(), 8u + 8 + 10 + 10 + (3 + 1) + (3 + 1 + 9));

    BitStream in(buffer, sizeof(buffer));
    EXPECT_EQ(in.readUnsigned(8), 2u);
    EXPECT_EQ(in.readUnsigned(8), 1u);
    // The sign comes before the magnitude, and true means negative.
    EXPECT_TRUE(in.readBool());
    EXPECT_EQ(in.readUnsigned(9), 3u);
    EXPECT_FALSE(in.readBool());
    EXPECT_EQ(in.readUnsigned(9), 500u);
    EXPECT_EQ(in.readUnsigned(3), 5u);
    EXPECT_FALSE(in.readBool());
    EXPECT_EQ(in.readUnsigned(3), 2u);
    EXPECT_TRUE(in.readBool());
    // The flagged remainder is the cell without its colour bits: 0xF0A >> 3 = 0x1E1.
    EXPECT_EQ(in.readUnsigned(9), 0xF0Au >> 3);

    BitStream again(buffer, sizeof(buffer));
    PlayField received;
    ASSERT_TRUE(received.unpack(&again));
    EXPECT_EQ(received.getCell(1, 0), 0xF0Au);
    EXPECT_EQ(received.offset().x, -3);
    EXPECT_EQ(received.offset().y, 500);
}

TEST(BlockGameFormsTest, ReceivedGridOver512CellsIsRefused) {
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    // Only the header is written: 255 * 255 = 65025 cells is far over the limit, so the extent
    // alone must cause the refusal. The receiving grid then has to keep both its size and its
    // contents.
    out.writeUnsigned(255, 8);
    out.writeUnsigned(255, 8);
    out.writeSignMagnitude(0, 10);
    out.writeSignMagnitude(0, 10);
    PlayField field;
    ASSERT_TRUE(field.setExtent(3, 3));
    field.setCell(1, 1, 7);
    BitStream in(buffer, sizeof(buffer));
    EXPECT_FALSE(field.unpack(&in));
    EXPECT_EQ(field.cellCount(), 9u);
    EXPECT_EQ(field.getCell(1, 1), 7u);
}

TEST(BlockGameFormsTest, PieceFormFieldByField) {
    struct Case { S32 index; };
    // Neither index names a dictionary piece, yet both must arrive unchanged: the form carries any
    // index of up to 4 bits with a sign, and it is takeFrame that refuses those outside the
    // dictionary.
    for (const Case& c : {Case{-5}, Case{9}}) {
        ActivePiece sent;
        sent.indexInDictionary = c.index;
        sent.setOrientation(3);
        sent.x = -7;
        sent.y = 21;
        sent.colorNumber = 6;
        U8 buffer[16] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.pack(&out);
        // Index as sign and 4 bits, orientation as sign and 2, x and y as sign and 9 each, colour
        // number as 5 plain bits: 33 in all.
        EXPECT_EQ(out.getBitPosition(), 5u + 3 + 10 + 10 + 5);

        BitStream in(buffer, sizeof(buffer));
        EXPECT_EQ(in.readBool(), c.index < 0);
        EXPECT_EQ(in.readUnsigned(4), U32(c.index < 0 ? -c.index : c.index));
        EXPECT_FALSE(in.readBool());
        EXPECT_EQ(in.readUnsigned(2), 3u);
        EXPECT_TRUE(in.readBool());
        EXPECT_EQ(in.readUnsigned(9), 7u);
        EXPECT_FALSE(in.readBool());
        EXPECT_EQ(in.readUnsigned(9), 21u);
        EXPECT_EQ(in.readUnsigned(5), 6u);

        BitStream again(buffer, sizeof(buffer));
        ActivePiece received;
        received.unpack(&again);
        EXPECT_EQ(received.indexInDictionary, c.index);
        EXPECT_EQ(received.x, -7);
        EXPECT_EQ(received.y, 21);
        EXPECT_EQ(received.orientation, 3);
    }
}
