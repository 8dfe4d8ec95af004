// Tests of the ".ter" reader and writer and of the tree, chunk and region rebuilds.
#include "terrain/terrFile.h"

#include "support/capturedLog.h"
#include "terrainTestFiles.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace TestTerrains;

namespace {

U16 rippled(U32 x, U32 y) {
    // The product is taken before the remainder, so results stay below 40000 and fit a U16; (1, 1)
    // gives 129 * 17 = 2193. The function is pure, which lets tests call it again for the expected
    // heights.
    return U16((x * 37 + y * 91 + (x * y) % 23) * 17 % 40000);
}

// A file whose squares can be predicted from their index, with two named materials and both
// scripts. The two alpha maps hold 100 and 155, which add up to 255.
FileDescription twoMaterialFile(U8 version) {
    FileDescription d;
    d.version = version;
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        // The product wraps at 65536, so index 1000 holds 7000 but 9363 holds 5.
        d.heights[i] = U16(i * 7);
        // The low bits are the material and 0x80 is the square's modified flag. Index 3 gives 1,
        // index 5 gives 0x80 and index 15 has both, 0x81.
        d.materials[i] = U8((i % 3 == 0 ? 1 : 0) | (i % 5 == 0 ? 0x80 : 0));
    }
    d.names[0] = "sand";
    d.names[1] = "rock";
    d.alphaMaps = {filledMap(100), filledMap(155)};
    d.textureScript = "texture script";
    d.heightfieldScript = "heightfield\nscript";
    return d;
}

} // namespace

TEST(TerrainFileRead, VersionsZeroToThreeLoadAndOlderOnesAskForAResave) {
    struct Case {
        U8 version;
        bool loads;
        bool banner;
        bool scripts;
    };
    // Versions 0 to 2 load with the banner and without scripts, 3 is the current form and carries
    // them, and higher numbers are refused.
    const Case cases[] = {
        {0, true, true, false}, {1, true, true, false},   {2, true, true, false},
        {3, true, false, true}, {4, false, false, false}, {255, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        CapturedLog log;
        std::unique_ptr<TerrainFile> file = readBytes(buildFile(twoMaterialFile(c.version)));
        ASSERT_EQ(file != nullptr, c.loads);
        const auto banner =
            log.containing("PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!");
        EXPECT_EQ(banner.size(), c.banner ? 1u : 0u);
        EXPECT_EQ(log.containing(" ****************************************************").size(),
                  c.banner ? 6u : 0u);
        if (!file) {
            continue;
        }
        EXPECT_EQ(file->heights[1000], U16(7000));
        EXPECT_EQ(file->materialIndex[3], 1);
        // Square 5 has 0x80 in its byte and square 6 doesn't, so the flag must be split off from
        // the material index when reading.
        EXPECT_EQ(file->squareFlags[5], TerrainFile::Modified);
        EXPECT_EQ(file->squareFlags[6], 0);
        EXPECT_STREQ(file->getTextureScript(), c.scripts ? "texture script" : "");
        EXPECT_STREQ(file->getHeightfieldScript(), c.scripts ? "heightfield\nscript" : "");
    }
}

TEST(TerrainFileRead, VersionOneDerivesItsAlphaMapsFromTheMaterialBytes) {
    FileDescription d = twoMaterialFile(1);
    std::unique_ptr<TerrainFile> file = readBytes(buildFile(d));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->alphaMaps[0] && file->alphaMaps[1]);
    EXPECT_FALSE(file->alphaMaps[2]);
    // Indexes 0 and 65535 are multiples of both 3 and 5, so their byte is 0x81. They would pick a
    // wrong material if the modified flag weren't masked off first.
    for (U32 i : {0u, 1u, 2u, 3u, 65535u}) {
        const U32 m = i % 3 == 0 ? 1 : 0;
        EXPECT_EQ(file->alphaMaps[m][i], 255) << i;
        EXPECT_EQ(file->alphaMaps[1 - m][i], 0) << i;
    }
}

TEST(TerrainFileRead, NamesMoveUpOverEmptyOnesAndOnlyTheirMapsAreRead) {
    FileDescription d;
    d.names = {"", "A", "", "B", "", "", "", ""};
    // A file has one map for each name that isn't empty, not for each of the eight slots. A reader
    // that counted slots would take script bytes for maps.
    d.alphaMaps = {filledMap(10), filledMap(20)};
    std::unique_ptr<TerrainFile> file = readBytes(buildFile(d));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->materialNames[0], "A");
    EXPECT_STREQ(file->materialNames[1], "B");
    for (U32 i = 2; i < 8; ++i) {
        EXPECT_EQ(file->materialNames[i], nullptr) << i;
        EXPECT_EQ(file->alphaMaps[i], nullptr) << i;
    }
    EXPECT_EQ(file->alphaMaps[0][7], 10);
    EXPECT_EQ(file->alphaMaps[1][7], 20);
}

TEST(TerrainFileRead, AFileCutAnywhereIsRefused) {
    const std::string whole = buildFile(twoMaterialFile(3));
    const U32 namesStart = 1 + 131072 + 65536;
    // Names are a length byte and their text: 1 + 4 for "sand", 1 + 4 for "rock" and one zero byte
    // for each of the six empty ones, 16 in all.
    const U32 mapsStart = namesStart + 1 + 4 + 1 + 4 + 6;
    const U32 scriptsStart = mapsStart + 2 * 65536;
    // The cuts fall inside and at the edges of each section: heights, materials, names, maps, a
    // script's length and its text. For example, 131072 lacks the last byte of the heights, since
    // the version byte comes first.
    const U32 cuts[] = {0,
                        1,
                        2,
                        131072,
                        namesStart - 1,
                        namesStart,
                        namesStart + 3,
                        mapsStart - 1,
                        mapsStart,
                        scriptsStart - 1,
                        scriptsStart + 2,
                        scriptsStart + 4 + 3,
                        U32(whole.size()) - 1};
    // The whole file has to load, or the refusals below would prove nothing about the cuts.
    ASSERT_TRUE(readBytes(whole));
    for (U32 cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(readBytes(whole.substr(0, cut)));
    }
}

TEST(TerrainFileRead, AScriptLengthBeyondTheFileIsRefusedBeforeReading) {
    FileDescription d = twoMaterialFile(3);
    // With both scripts empty the file ends in two 4-byte lengths, so the first of them starts 8
    // bytes before the end.
    d.textureScript.clear();
    d.heightfieldScript.clear();
    std::string bytes = buildFile(d);
    // The texture script's length: claims 4 GB.
    const size_t at = bytes.size() - 8;
    for (U32 i = 0; i < 4; ++i) {
        bytes[at + i] = char(0xFF);
    }
    EXPECT_FALSE(readBytes(bytes));
}

TEST(TerrainFileWrite, SaveAndReloadGiveTheSameBytes) {
    std::unique_ptr<TerrainFile> first = readBytes(buildFile(twoMaterialFile(3)));
    ASSERT_TRUE(first);
    const std::string bytes = writtenBytes(*first);
    // The names have no gaps and both maps cover ground, so the writer has nothing to drop and
    // gives back exactly the bytes it was read from.
    EXPECT_EQ(bytes, buildFile(twoMaterialFile(3)));
    std::unique_ptr<TerrainFile> second = readBytes(bytes);
    ASSERT_TRUE(second);
    EXPECT_EQ(writtenBytes(*second), bytes);
}

TEST(TerrainFileWrite, ADroppedMaterialKeepsLaterSquaresOnTheirMaterials) {
    FileDescription d;
    d.names = {"m0", "m1", "m2", "m3", "", "", "", ""};
    // The map of "m2" is zero throughout, which makes the writer drop that material though a
    // quarter of the squares name it.
    d.alphaMaps = {filledMap(1), filledMap(2), filledMap(0), filledMap(3)};
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        d.materials[i] = U8(i % 4);
    }
    std::unique_ptr<TerrainFile> file = readBytes(buildFile(d));
    ASSERT_TRUE(file);
    const std::string bytes = writtenBytes(*file);
    EXPECT_EQ(file->materialNames[2], nullptr) << "cleared in memory too";

    // On disk: an empty third name and three maps.
    const U32 namesStart = 1 + 131072 + 65536;
    // The length 7 is given because the text contains a zero byte, the empty third name, at which
    // a plain literal would end.
    EXPECT_EQ(bytes.substr(namesStart, 9), std::string("\x02m0\x02m1\x00", 7) + "\x02m");
    // Three names of 3 bytes, the dropped name's zero byte, four empty slots, three maps, and two
    // script lengths of 4 bytes.
    EXPECT_EQ(bytes.size(), namesStart + 3 * 3 + 1 + 4 + 3 * 65536 + 8);

    std::unique_ptr<TerrainFile> reloaded = readBytes(bytes);
    ASSERT_TRUE(reloaded);
    EXPECT_STREQ(reloaded->materialNames[2], "m3");
    for (U32 i : {0u, 1u, 2u, 3u, 4u, 7u}) {
        SCOPED_TRACE(i);
        const U32 before = i % 4;
        // Squares of the dropped "m2" fall back to slot 0. The others must follow their material:
        // "m3" moves from slot 3 to 2 on reading, so their stored index has to match its new
        // place.
        const char* wanted = before == 2 ? "m0" : file->materialNames[before];
        EXPECT_STREQ(reloaded->materialNames[reloaded->materialIndex[i]], wanted);
    }
    EXPECT_EQ(reloaded->alphaMaps[2][5], 3);
}

TEST(TerrainFileWrite, LongNamesAreCutAndSavingNeedsAWritablePath) {
    TerrainFile file;
    const std::string longName(300, 'n');
    file.materialNames[0] = StringTable::global()->intern(longName.c_str(), true);
    file.ensureAlphaMap(0);
    // One covered vertex is enough to keep the material; with an empty map it would be dropped and
    // its name wouldn't be written.
    file.alphaMaps[0][0] = 1;
    std::unique_ptr<TerrainFile> reloaded = readBytes(writtenBytes(file));
    ASSERT_TRUE(reloaded);
    // A name's length is stored in one byte, so 255 characters are the most a file can hold.
    EXPECT_EQ(std::string(reloaded->materialNames[0]), longName.substr(0, 255));

    ResManager::create(false);
    {
        // The inner block ends the working folder before the manager it was set up under is
        // destroyed.
        WorkingFolder working;
        CapturedLog log;
        EXPECT_FALSE(file.save("../outside.ter"));
        EXPECT_FALSE(file.save("/tmp/absolute.ter"));
        EXPECT_TRUE(file.save("terrains/inside.ter"));
        EXPECT_EQ(TempDir::read(working.folder().path() + "/terrains/inside.ter"),
                  writtenBytes(file));
    }
    ResManager::destroy();
}

TEST(TerrainFileTree, LevelZeroFollowsTheCheckerboardAndTheTreeHoldsHeightRanges) {
    std::unique_ptr<TerrainFile> file = makeTerrain(rippled);
    // A square is split along its main diagonal when x + y is even: (0, 0) and (255, 1), with sum
    // 256, but not (1, 0) or (0, 1).
    EXPECT_TRUE(file->gridBlock(0, 0, 0).flags & GridBlock::SplitMain);
    EXPECT_FALSE(file->gridBlock(0, 1, 0).flags & GridBlock::SplitMain);
    EXPECT_FALSE(file->gridBlock(0, 0, 1).flags & GridBlock::SplitMain);
    EXPECT_TRUE(file->gridBlock(0, 255, 1).flags & GridBlock::SplitMain);
    // Brute-force ranges of a few blocks, the last column wrapping to column 0.
    struct Block {
        U32 level;
        S32 x;
        S32 y;
    };
    for (const Block& b :
         {Block{0, 255, 255}, Block{3, 248, 8}, Block{8, 0, 0}, Block{5, 224, 224}}) {
        SCOPED_TRACE(testing::Message() << b.level << " " << b.x << " " << b.y);
        U16 low = 0xFFFF;
        U16 high = 0;
        const S32 size = 1 << b.level;
        // The loops include the far edge: a block of 8 squares has 9 vertices a side. The mask
        // wraps that edge, so the block at x 248 also counts column 256 & 255 = 0.
        for (S32 j = 0; j <= size; ++j) {
            for (S32 i = 0; i <= size; ++i) {
                const U16 h = rippled((b.x + i) & 255, (b.y + j) & 255);
                low = std::min(low, h);
                high = std::max(high, h);
            }
        }
        EXPECT_EQ(file->gridBlock(b.level, b.x, b.y).minHeight, low);
        EXPECT_EQ(file->gridBlock(b.level, b.x, b.y).maxHeight, high);
    }
}

TEST(TerrainFileTree, SplitErrorsMeasureTheChosenDiagonal) {
    // One raised vertex inside an 8 x 8 block: both splits miss it by the same height.
    std::unique_ptr<TerrainFile> file =
        makeTerrain([](U32 x, U32 y) { return U16(x == 3 && y == 5 ? 320 : 0); });
    // The block's four corners are at 0, so either diagonal puts the surface at 0 under the raised
    // vertex and misses it by its full 320.
    EXPECT_EQ(file->gridBlock(3, 0, 0).splitError, 320);
    // A fold along the main diagonal of the level-4 block (0, 0): only the main split
    // follows it exactly, so it is chosen there.
    std::unique_ptr<TerrainFile> fold = makeTerrain(
        [](U32 x, U32 y) { return U16(10 * std::max(std::min(x, 16u), std::min(y, 16u))); });
    // The corners are 0, 160, 160 and 160. Split along the main diagonal the surface at the
    // middle, (8, 8), is 80, which is right; the other diagonal would give 160, an error of 80.
    const GridBlock& block = fold->gridBlock(4, 0, 0);
    EXPECT_TRUE(block.flags & GridBlock::SplitMain);
    EXPECT_EQ(block.splitError, 0);
}

TEST(TerrainFileTree, MaterialBitsAndTheSummaryFollowTheAlphaMaps) {
    std::unique_ptr<TerrainFile> file = makeTerrain([](U32, U32) { return U16(0); });
    file->materialNames[1] = StringTable::global()->intern("rock", true);
    file->ensureAlphaMap(1);
    file->alphaMaps[1][TerrainFile::squareIndex(10, 20)] = 9;
    // makeTerrain's tree predates the new alpha map, so the material bits are wrong until it is
    // built again.
    file->buildHeightTree();
    const U16 rock = 0x0008 << 1;
    // The vertex is a corner of four squares.
    for (S32 x : {9, 10}) {
        for (S32 y : {19, 20}) {
            EXPECT_TRUE(file->gridBlock(0, x, y).flags & rock) << x << " " << y;
        }
    }
    EXPECT_FALSE(file->gridBlock(0, 11, 20).flags & rock);
    EXPECT_TRUE(file->gridBlock(1, 9, 19).flags & rock);
    // The summary has one entry for each 2 x 2 block, 128 to a row: squares (9, 19) give 9 * 128 +
    // 4 = 1156, the same block that level 1 returns.
    EXPECT_EQ(file->materialSummary[(19 / 2) * 128 + 9 / 2], file->gridBlock(1, 9, 19).flags);
}

TEST(TerrainFileTree, RegionUpdatesGiveAFullBuildsRangesAndChunks) {
    std::unique_ptr<TerrainFile> edited = makeTerrain(rippled);
    // A fixed seed gives the same heights in each run, so a failure can be repeated.
    std::mt19937 random(7);
    struct Region {
        S32 x0, y0, x1, y1;
    };
    // One region lies inside the grid and two touch its edges, where a changed vertex also belongs
    // to blocks on the opposite side. The edits add up from one region to the next, so an entry
    // left stale is still found later.
    for (const Region& r :
         {Region{10, 20, 14, 30}, Region{0, 0, 3, 2}, Region{250, 252, 255, 255}}) {
        SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0);
        for (S32 y = r.y0; y <= r.y1; ++y) {
            for (S32 x = r.x0; x <= r.x1; ++x) {
                edited->heights[TerrainFile::squareIndex(x, y)] = U16(random() % 60000);
            }
        }
        edited->updateHeightTreeRegion(r.x0, r.y0, r.x1, r.y1);
        TerrainFile full;
        // Only the heights are copied, so the comparison is limited to height ranges and chunk
        // errors.
        std::memcpy(full.heights, edited->heights, sizeof(full.heights));
        full.buildHeightTree();
        for (U32 i = 0; i < TerrainFile::GridBlockCount; ++i) {
            ASSERT_EQ(edited->gridBlocks[i].minHeight, full.gridBlocks[i].minHeight) << i;
            ASSERT_EQ(edited->gridBlocks[i].maxHeight, full.gridBlocks[i].maxHeight) << i;
        }
        for (U32 i = 0; i < TerrainFile::ChunkSide * TerrainFile::ChunkSide; ++i) {
            ASSERT_EQ(edited->detailChunks[i].error1, full.detailChunks[i].error1) << i;
            ASSERT_EQ(edited->detailChunks[i].error2, full.detailChunks[i].error2) << i;
            ASSERT_EQ(edited->detailChunks[i].error3, full.detailChunks[i].error3) << i;
        }
    }
}

TEST(TerrainFileTree, DetailChunkErrorsGrowWithTheSpacing) {
    // A bump at a spacing-2 edge midpoint, a 2 x 2 cell centre and a spacing-4 midpoint.
    struct Case {
        U32 x, y;
        U16 error1, error2, error3;
    };
    // In the last case spacing 2 keeps the bump but puts (1, 0) halfway up to it, at 32 instead of
    // 0. Spacing 4 drops the bump itself and misses it by 64.
    const Case cases[] = {{1, 0, 64, 64, 64}, {1, 1, 0, 64, 64}, {2, 0, 32, 32, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        std::unique_ptr<TerrainFile> file =
            makeTerrain([&](U32 x, U32 y) { return U16(x == c.x + 4 && y == c.y + 8 ? 64 : 0); });
        // The offsets 4 and 8 above put the bump in the chunk at column 1, row 2, as a chunk is 4
        // squares wide.
        const DetailChunk& chunk = file->detailChunks[2 * TerrainFile::ChunkSide + 1];
        EXPECT_EQ(chunk.error1, c.error1);
        EXPECT_EQ(chunk.error2, c.error2);
        EXPECT_EQ(chunk.error3, c.error3);
    }
}

TEST(TerrainFileTree, EmptyFlagsReachEveryLevel) {
    std::unique_ptr<TerrainFile> file = makeTerrain(rippled);
    // The hole covers exactly the second chunk and one level-2 block. The 16 bits of emptyMask
    // stand for its 4 x 4 squares, and the level-3 block around it is still partly solid.
    for (S32 y = 0; y < 4; ++y) {
        for (S32 x = 4; x < 8; ++x) {
            file->squareFlags[TerrainFile::squareIndex(x, y)] |= TerrainFile::Empty;
        }
    }
    file->rebuildEmptyFlags();
    EXPECT_EQ(file->detailChunks[1].emptyMask, 0xFFFF);
    EXPECT_EQ(file->detailChunks[0].emptyMask, 0);
    EXPECT_TRUE(file->gridBlock(2, 4, 0).flags & GridBlock::AllEmpty);
    EXPECT_TRUE(file->gridBlock(0, 7, 3).flags & GridBlock::AllEmpty);
    EXPECT_FALSE(file->gridBlock(3, 0, 0).flags & GridBlock::AllEmpty);
    // A full build also records the partly empty blocks.
    file->buildHeightTree();
    EXPECT_TRUE(file->gridBlock(3, 0, 0).flags & GridBlock::HasEmpty);
    EXPECT_FALSE(file->gridBlock(3, 8, 0).flags & GridBlock::HasEmpty);
}
