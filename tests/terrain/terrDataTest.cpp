// Tests of the terrain block: adding to the world on server and client, heights and
// normals, empty-square runs, the ghost form, editing and the script functions.
#include "terrain/terrData.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "collision/concretePolyList.h"
#include "dgl/gBitmap.h"
#include "dgl/materialPropertyMap.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "terrain/blender.h"
#include "terrainTestFiles.h"

#include <cmath>
#include <iterator>
#include <vector>

using namespace TestTerrains;

namespace {

// The first update of a server block: the scene object's two empty flags, then the
// terrain's initial state with count runs, of which runsSent are written (0, 1, 2, ...).
void writeInitialState(BitStream& stream, U32 crc, const char* file, S32 squareSize, U32 count,
                       U32 runsSent, F32 bumpScale = 1.0f) {
    // The order of these writes is the wire format that unpackUpdate reads. A field added to or
    // moved in the block's update has to change here as well, or the fields after it are read from
    // the wrong bits. Passing a runsSent below count gives an update that promises more runs than
    // it holds.
    stream.writeBool(false); // no dynamic content
    stream.writeBool(false); // no inventory nugget
    stream.writeBool(true);  // initial state
    stream.write(crc);
    stream.writeSizedString(file);
    stream.writeSizedString("");
    stream.writeSizedString("");
    stream.write(bumpScale);
    stream.write(0.01f);
    stream.write(S32(8));
    stream.write(squareSize);
    stream.write(count);
    for (U32 i = 0; i < runsSent; ++i) {
        stream.write(S32(i));
    }
}

// The largest value, at (255, 255), is 8160 + 16320 = 24480, so the sum stays inside a U16. Within
// one tile the surface is a single plane, which lets the tests work out heights between vertices
// by hand.
U16 slope(U32 x, U32 y) {
    return U16(x * 32 + y * 64); // 1 unit per square along x, 2 along y
}

// Fixture that owns the blocks a test adds to the sim. addBlock records them in mObjects and
// TearDown deletes what is left, so a failed ASSERT in the middle of a test doesn't leave a block
// behind for the next one.
class TerrainBlockTest : public TerrainFolderTest {
protected:
    // The blocks go before the base fixture is torn down, while the folder and resources they were
    // loaded from are still set up. A pointer whose object a test has already deleted reads as
    // null and is skipped.
    void TearDown() override {
        for (SimObjectPtr<SimObject>& object : mObjects) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        // The packet error is static state of NetConnection, so a message left by one test would
        // otherwise show up in the next.
        NetConnection::clearPacketError();
        TerrainFolderTest::TearDown();
    }

    // Saves the terrain at terrains/<name> and registers it.
    void saveTerrain(TerrainFile& file, const std::string& name) {
        // writtenBytes runs the terrain's own writer, which drops materials whose alpha map covers
        // nothing and clears them in memory too. The file passed in can therefore come back
        // changed.
        writeFile("terrains/" + name, writtenBytes(file));
    }
    // A registered block of the file (a client ghost when asked); null when onAdd failed.
    TerrainBlock* addBlock(const char* file, bool ghost = false, U32 crc = 0,
                           const char* name = nullptr) {
        auto* block = new TerrainBlock;
        // The flag has to be set before the block is added, since it decides whether the add takes
        // the client's path, with its checksum comparison and textures, or the server's.
        if (ghost) {
            block->setNetFlags(NetObject::IsGhost);
        }
        block->assignFieldByName("terrainFile", file);
        // A ghost gets its update before it is added: the add compares the checksum from the
        // server with that of the local file, so the checksum must already be in place.
        if (ghost) {
            sendInitialState(crc, file, block);
        }
        // A name is needed when the test's scripts call methods on the block, as in
        // "Terrain.save(...)".
        const bool added = name ? block->addToSimNamed(name) : block->addToSim();
        if (!added) {
            // A block that failed to add isn't owned by the sim and isn't in mObjects, so it is
            // freed here and callers see null.
            delete block;
            return nullptr;
        }
        mObjects.push_back(SimObjectPtr<SimObject>(block));
        return block;
    }
    // A server's first update for the file and checksum, read into the ghost.
    static void sendInitialState(U32 crc, const char* file, TerrainBlock* ghost) {
        std::vector<U8> buffer(1024);
        BitStream writer(buffer.data(), U32(buffer.size()));
        writeInitialState(writer, crc, file, 8, 0, 0);
        // The bit count is rounded up to whole bytes, for example 9 bits to (9 + 7) / 8 = 2. The
        // reader ends where the written data ends instead of running on through the zeroed rest of
        // the buffer.
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        ghost->unpackUpdate(nullptr, &reader);
    }
    U32 fileCRC(const std::string& path) {
        U32 crc = 0;
        // The checksum starts from InitialCrc, as in the direct calculation over the file's bytes
        // in the save test; another start value would give another result for the same file. A
        // file the manager can't find fails the test here and yields 0.
        EXPECT_TRUE(ResManager::get()->getCRC(path.c_str(), crc, InitialCrc));
        return crc;
    }

    // These pointers go null when their object is deleted, so a test may delete a block itself
    // without TearDown deleting it twice.
    std::vector<SimObjectPtr<SimObject>> mObjects;
};

} // namespace

TEST_F(TerrainBlockTest, TheServerBlockCentresItsGridAndTakesTheChecksum) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    const U32 crc = fileCRC("terrains/slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->getCRC(), crc);
    // The grid is 256 squares of 8 units, 2048 across. Half of that, 1024, is the offset that puts
    // the middle of the grid at the world's origin.
    EXPECT_EQ(block->getPosition(), Point3F(-1024.0f, -1024.0f, 0.0f));
    EXPECT_EQ(block->getTypeMask(), U32(StaticObjectType | TerrainObjectType |
                                        StaticRenderedObjectType | StaticShadowCasterObjectType));
    EXPECT_TRUE(block->isScopeAlways());
    // The grid repeats beyond its own 2048 units, so the box reaches far past one tile: 1e8 in
    // object space, shifted by the position's -1024.
    EXPECT_EQ(block->getWorldBox().max.x, 1e8f - 1024.0f);
    EXPECT_EQ(block->getMaterialBlender(), nullptr) << "the server draws nothing";
}

TEST_F(TerrainBlockTest, ClientsReportMissingAndMismatchedFiles) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    const U32 crc = fileCRC("terrains/slope.ter");
    struct Case {
        const char* name;
        const char* file;
        bool ghost;
        U32 crc;
        const char* error;
    };
    // The server's failure leaves the packet error empty; the message is for clients. In the last
    // case the file exists and only the checksum is off by one, which separates a mismatch from a
    // missing file.
    const Case cases[] = {
        {"server, missing file", "terrains/none.ter", false, 0, ""},
        {"client, missing file", "terrains/none.ter", true, 0,
         "You are missing a file needed to play this mission: terrains/none.ter"},
        {"client, other file", "terrains/slope.ter", true, crc + 1,
         "Your terrain file doesn't match the version that is running on the server."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the first one expects an empty string and the others must
        // not pass on a message left from before.
        NetConnection::clearPacketError();
        EXPECT_EQ(addBlock(c.file, c.ghost, c.crc), nullptr);
        EXPECT_STREQ(NetConnection::getPacketError(), c.error);
    }
}

TEST_F(TerrainBlockTest, AClientBuildsItsBlenderOrFailsOnMissingTextures) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    const U32 crc = fileCRC("terrains/slope.ter");
    {
        CapturedLog log;
        // The checksum matches here, so the failure comes from the texture and not from the file
        // comparison. The material "grass" has no folder of its own and is looked for beside the
        // terrain file, hence "terrains/grass" in the log.
        EXPECT_EQ(addBlock("terrains/slope.ter", true, crc), nullptr);
        EXPECT_EQ(log.containing("Missing terrain texture: terrains/grass").size(), 1u);
    }
    // The texture beside the terrain file, at another size: converted for the blender.
    GBitmap picture(64, 32, false, GBitmap::RGB);
    for (U32 y = 0; y < 32; ++y) {
        for (U32 x = 0; x < 64; ++x) {
            picture.writePixel(x, y, ColorI(200, 100, 50));
        }
    }
    FileStream stream;
    ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, "terrains/grass.dbm", File::Write));
    ASSERT_TRUE(picture.writeDbm(stream));
    // The stream is closed before the block is added so that the whole picture is on disk when the
    // texture is loaded.
    stream.close();
    // The manager needs a create function for the extension before it can turn the file into a
    // bitmap, so this comes before the second attempt to add the block.
    ResManager::get()->setCreateFunction(".dbm", constructBitmapDBM);
    TerrainBlock* block = addBlock("terrains/slope.ter", true, crc);
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->getMaterialBlender());
    EXPECT_EQ(block->getMaterialBlender()->count(), 1u);
    // The texel has red in its low byte: 200 is 0xC8, 100 is 0x64 and 50 is 0x32, giving 0x3264C8.
    // As the picture has one colour throughout, the change of size can't alter the value.
    EXPECT_EQ(block->getMaterialBlender()->sourceTexel(0, 0, 3, 3, 1, 1), 0x3264C8u);
    // Loading also replaces the name in the file with the path the texture was found under.
    EXPECT_STREQ(block->getFile()->materialNames[0], "terrains/grass");
    ASSERT_TRUE(block->getLightMap());
    EXPECT_EQ(block->getLightMap()->width, 512u);
}

TEST_F(TerrainBlockTest, EachMaterialSlotFindsItsPropertiesByItsLastName) {
    Con::evaluateScript("addMaterialMapping(\"sand\", \"color: 1 0 0 1 0\");"
                        "addMaterialMapping(\"rock\", \"sound: 2\");"
                        "addMaterialMapping(\"terrain.moss\", \"sound: 1\");",
                        false, nullptr);
    MaterialPropertyMap* map = MaterialPropertyMap::instance();
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    struct Case {
        const char* name; // null: an empty slot
        const char* mapping; // null: none
    };
    // The named slots come first and the empty one last. Reading a file moves names up over empty
    // ones, so a gap in the middle would shift the later cases to other slots.
    const Case cases[] = {
        {"terrain.sand", "sand"},       // the prefix dropped
        {"textures/Rock", "rock"},      // the part after the last '/', any case
        {"terrain.tex/a/sand", "sand"}, // both
        {"terrain.moss", nullptr},      // looked up without its prefix
        {"grass", nullptr},
        {nullptr, nullptr},
    };
    // The loop runs over the slots past the table as well and sets them to null, so names that
    // makeTerrain may have put there can't take part.
    for (U32 slot = 0; slot < TerrainFile::MaterialGroups; ++slot) {
        const char* name = slot < std::size(cases) ? cases[slot].name : nullptr;
        file->materialNames[slot] = name ? StringTable::global()->intern(name, true) : nullptr;
        // A file keeps only the materials that cover some of the ground.
        if (name && file->ensureAlphaMap(slot)) {
            file->alphaMaps[slot][slot] = 255;
        }
    }
    saveTerrain(*file, "sand.ter");
    TerrainBlock* block = addBlock("terrains/sand.ter");
    ASSERT_TRUE(block);
    for (U32 slot = 0; slot < std::size(cases); ++slot) {
        const Case& c = cases[slot];
        SCOPED_TRACE(c.name ? c.name : "empty");
        const S32 expected = c.mapping ? map->indexOf(c.mapping) : -1;
        // indexOf gives -1 for a name it doesn't know, the same value a failed lookup gives.
        // Without this check a mapping that was never added would let the comparison below pass
        // for the wrong reason.
        ASSERT_TRUE(!c.mapping || expected >= 0);
        EXPECT_EQ(block->materialPropertyIndex(slot), expected);
    }
    const MaterialPropertyMap::MaterialMapping* sand =
        map->entryAt(block->materialPropertyIndex(0));
    ASSERT_NE(sand, nullptr);
    // The first four numbers of "color: 1 0 0 1 0" are the red, green, blue and alpha of the first
    // colour.
    EXPECT_EQ(sand->colors[0], ColorF(1, 0, 0, 1));
    // The map is a single instance shared by the whole program, so the mappings are removed before
    // other tests look up materials.
    map->mappings.clear();
}

TEST_F(TerrainBlockTest, HeightsAndNormalsWrapAndFollowTheSplit) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    // Raw heights are in 1/32 unit, so 32 * 10 raises this one vertex from 0 to 10 units. The
    // table of cases below keeps clear of it; the separate check after the loop uses it.
    file->heights[TerrainFile::squareIndex(0, 0)] = 32 * 10;
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    // Heights of the slope: x + 2 y in squares (raw /32), with square size 8.
    struct Case {
        F32 x, y;
        F32 height;
    };
    const Case cases[] = {
        {8.0f * 5 + 4.0f, 8.0f * 7 + 2.0f, 5.5f + 2 * 7.25f},
        {-4.0f, 8.0f * 3, 133.5f}, // square 255: halfway from column 255 to column 0
        {8.0f * 9 + 3.0f, 8.0f * 9 + 3.0f, 9.375f + 2 * 9.375f}, // on the main diagonal
        {8.0f * 256 + 8.0f * 2 + 4.0f, 8.0f * 4, 2.5f + 8.0f},   // the next tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        F32 height = 0.0f;
        // The point is in object space, where the grid starts at 0, so the block's -1024 offset
        // plays no part. The first case is (44, 58): 5.5 squares along x and 7.25 along y, height
        // 5.5 + 14.5 = 20.
        ASSERT_TRUE(block->heightAt(Point2F(c.x, c.y), &height));
        EXPECT_NEAR(height, c.height, 1e-3f);
    }
    // x = -0.5 s lies in square 255, whose far corners are the raised vertex (0, 0) and
    // (0, 1): reached only through the wrap.
    F32 wrapped = 0.0f;
    // Square (255, 0) has an odd coordinate sum and is split along the other diagonal, so the
    // point lies in the triangle of (255, 0), (0, 0) and (255, 1), with heights 255, 10 and 257.
    // That gives 255 - 0.5 * 245 + 0.0625 * 2 = 132.625.
    ASSERT_TRUE(block->heightAt(Point2F(-4.0f, 0.5f), &wrapped));
    EXPECT_NEAR(wrapped, 10.0f + 0.0625f * 2.0f + 0.5f * 245.0f, 1e-3f);
    Point3F normal;
    // Square (20, 20) is split along its main diagonal. The point at (1, 6) within it is in one
    // triangle and the point at (6, 1) used below is in the other; both triangles lie in the same
    // plane and share a normal.
    ASSERT_TRUE(block->normalAt(Point2F(8.0f * 20 + 1.0f, 8.0f * 20 + 6.0f), &normal));
    Point3F wanted(-1.0f, -2.0f, 8.0f);
    wanted.normalize();
    EXPECT_NEAR(normal.x, wanted.x, 1e-5f);
    EXPECT_NEAR(normal.y, wanted.y, 1e-5f);
    EXPECT_NEAR(normal.z, wanted.z, 1e-5f);
    Point3F raw;
    // With the last argument false the normal keeps its raw length: minus the rise over one square
    // along x and y, and the square size as z. These are whole numbers, so an exact comparison
    // holds.
    ASSERT_TRUE(block->normalAt(Point2F(8.0f * 20 + 6.0f, 8.0f * 20 + 1.0f), &raw, false));
    EXPECT_EQ(raw, Point3F(-1.0f, -2.0f, 8.0f));
}

TEST_F(TerrainBlockTest, EmptySquaresAnswerNothingAndTravelAsRuns) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    // (10, 10), then (1, 2) and (2, 2).
    block->assignFieldByName("emptySquares", "68106 131585");
    // Assigning the field just stores the runs. The squares of the loaded file are marked by this
    // call, so it has to come before the queries.
    ASSERT_TRUE(block->unpackEmpties());
    F32 height = 0.0f;
    Point3F normal;
    const Point2F hole(8.0f * 10 + 3.0f, 8.0f * 10 + 3.0f);
    EXPECT_FALSE(block->heightAt(hole, &height));
    EXPECT_FALSE(block->normalAt(hole, &normal));
    EXPECT_FALSE(block->normalAndHeightAt(hole, &normal, &height));
    EXPECT_TRUE(block->getFile()->isEmpty(1, 2) && block->getFile()->isEmpty(2, 2));
    EXPECT_FALSE(block->getFile()->isEmpty(3, 2));
    // Packing rebuilds the runs from the squares' flags in index order, so they come back sorted,
    // the run at 513 before the one at 2570, whatever order the field had.
    block->packEmptySquares();
    ASSERT_EQ(block->getEmptySquareRuns().size(), 2u);
    EXPECT_EQ(block->getEmptySquareRuns()[0], 513 + (2 << 16));
    EXPECT_EQ(block->getEmptySquareRuns()[1], 2570 + (1 << 16));
}

TEST_F(TerrainBlockTest, RunsOutsideTheGridAreRefused) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    struct Case {
        const char* runs;
        bool valid;
        U32 firstEmpty;
        U32 lastEmpty;
    };
    // The first entry has the longest length 16 bits can hold, 65535 from index 0, and leaves the
    // last square solid. The second starts on the last square with length 2, so its end falls one
    // past the grid; the call fails, but the square inside the grid is still marked.
    const Case cases[] = {
        {"-65536", true, 0, 65534},      // 0 | 65535 << 16
        {"196607", false, 65535, 65535}, // 65535 | 2 << 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        block->assignFieldByName("emptySquares", c.runs);
        CapturedLog log;
        EXPECT_EQ(block->unpackEmpties(), c.valid);
        EXPECT_EQ(log.containing("TerrainBlock::unpackEmpties: invalid entry.").size(),
                  c.valid ? 0u : 1u);
        const U16* flags = block->getFile()->squareFlags;
        EXPECT_TRUE(flags[c.firstEmpty] & TerrainFile::Empty);
        EXPECT_TRUE(flags[c.lastEmpty] & TerrainFile::Empty);
        // In the second case this looks at square 65534, which the first case had emptied:
        // unpacking has to clear the earlier flags before it applies the new runs. The conditions
        // keep both neighbour checks inside the array.
        if (c.firstEmpty > 0) {
            EXPECT_FALSE(flags[c.firstEmpty - 1] & TerrainFile::Empty);
        }
        if (c.lastEmpty < 65535) {
            EXPECT_FALSE(flags[c.lastEmpty + 1] & TerrainFile::Empty);
        }
        // The level-0 block at (255, 255) belongs to square 255 * 256 + 255 = 65535. Its flag must
        // agree with the square's even after a refused entry, so the tree is brought up to date on
        // failure too.
        EXPECT_EQ((block->getFile()->gridBlock(0, 255, 255).flags & GridBlock::AllEmpty) != 0,
                  (flags[65535] & TerrainFile::Empty) != 0);
    }
}

TEST_F(TerrainBlockTest, PackingKeepsAHundredRuns) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    // The values stand just below, at and above the limit. The message is already logged at
    // exactly 100 runs, when the list is full, although nothing has been left out yet.
    for (U32 holes : {99u, 100u, 150u}) {
        SCOPED_TRACE(holes);
        for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
            block->getFile()->squareFlags[i] &= ~TerrainFile::Empty;
        }
        for (U32 i = 0; i < holes; ++i) {
            // Two solid squares between the holes keep them from joining, so the number of holes
            // equals the number of runs.
            block->getFile()->squareFlags[i * 3] |= TerrainFile::Empty;
        }
        CapturedLog log;
        block->packEmptySquares();
        EXPECT_EQ(block->getEmptySquareRuns().size(), std::min(holes, 100u));
        EXPECT_EQ(log.containing("TerrainBlock::packEmptySquares: More than 100 run pairs "
                                 "encountered.  Extras will not persist.")
                      .size(),
                  holes >= 100 ? 1u : 0u);
        // The runs kept are the first in index order. With 150 holes the last one kept is hole 99,
        // at index 297 with length 1: 297 + 65536 = 65833.
        EXPECT_EQ(block->getEmptySquareRuns().last(),
                  S32(3 * (std::min(holes, 100u) - 1) | 1 << 16));
    }
}

TEST_F(TerrainBlockTest, TheGhostFormCarriesFieldsAndRuns) {
    TerrainBlock server;
    server.assignFieldByName("terrainFile", "terrains/a.ter");
    server.assignFieldByName("detailTexture", "terrains/detail");
    server.assignFieldByName("bumpTexture", "terrains/bump");
    server.assignFieldByName("bumpScale", "0");
    server.assignFieldByName("bumpOffset", "0.25");
    server.assignFieldByName("zeroBumpScale", "5");
    server.assignFieldByName("squareSize", "16");
    // The runs travel as plain integers and aren't checked on the way. The entry 5 has a length of
    // 0 and still arrives, because this ghost has no file to apply it to.
    server.assignFieldByName("emptySquares", "5 70000");
    TerrainBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    std::vector<U8> buffer(1024);
    {
        BitStream writer(buffer.data(), U32(buffer.size()));
        CapturedLog log;
        // The bump scale of 0 is replaced while packing, not when the field is assigned, so the
        // log has to be capturing before this call.
        server.packUpdate(nullptr, TerrainBlock::InitMask, &writer);
        EXPECT_EQ(
            log.containing("Bump scale cannot be less than or equal to 0.  Setting to 0.0001.")
                .size(),
            1u);
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        ghost.unpackUpdate(nullptr, &reader);
        EXPECT_FALSE(reader.hasError());
    }
    EXPECT_STREQ(ghost.getTerrainFileName(), "terrains/a.ter");
    EXPECT_STREQ(ghost.getDetailTextureName(), "terrains/detail");
    EXPECT_STREQ(ghost.getBumpTextureName(), "terrains/bump");
    EXPECT_FLOAT_EQ(ghost.getBumpScale(), 0.0001f);
    EXPECT_FLOAT_EQ(ghost.getBumpOffset(), 0.25f);
    EXPECT_EQ(ghost.getZeroBumpScale(), 5);
    EXPECT_EQ(ghost.getSquareSize(), 16);
    ASSERT_EQ(ghost.getEmptySquareRuns().size(), 2u);
    EXPECT_EQ(ghost.getEmptySquareRuns()[0], 5);
    EXPECT_EQ(ghost.getEmptySquareRuns()[1], 70000);

    // A later update: only the runs, and only when they changed.
    server.assignFieldByName("emptySquares", "9");
    // The first pass sends "9", which replaces the ghost's two earlier runs. The server then
    // changes to "11", but the second pass has an empty mask, so the ghost must still hold 9.
    for (U32 mask : {TerrainBlock::EmptySquaresMask, 0u}) {
        SCOPED_TRACE(mask);
        BitStream writer(buffer.data(), U32(buffer.size()));
        server.packUpdate(nullptr, mask, &writer);
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        ghost.unpackUpdate(nullptr, &reader);
        ASSERT_EQ(ghost.getEmptySquareRuns().size(), 1u);
        EXPECT_EQ(ghost.getEmptySquareRuns()[0], 9);
        server.assignFieldByName("emptySquares", "11");
    }
}

TEST_F(TerrainBlockTest, BadRunCountsFloatsAndSquareSizesInAnUpdate) {
    struct Case {
        const char* name;
        U32 count;
        U32 runsSent;
        S32 squareSize;
        F32 bumpScale;
        bool error;
    };
    // Broken counts and floats that aren't finite are packet errors. A square size of zero or less
    // isn't: it is logged and replaced by 8, and the rest of the update is applied.
    const Case cases[] = {
        {"sane", 2, 2, 8, 1.0f, false},
        {"past the packet", 20, 2, 8, 1.0f, true},
        {"implausible", 40000, 40000, 8, 1.0f, true},
        {"zero square size", 0, 0, 0, 1.0f, false},
        {"negative square size", 0, 0, -4, 1.0f, false},
        {"bump scale not a number", 0, 0, 8, std::nanf(""), true},
        {"infinite bump scale", 0, 0, 8, HUGE_VALF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetConnection::clearPacketError();
        // The 40000 runs take 160000 bytes and must fit, so that the "implausible" case is refused
        // for its count and not because its data ends early.
        std::vector<U8> buffer(200000);
        BitStream stream(buffer.data(), U32(buffer.size()));
        writeInitialState(stream, 1, "x", c.squareSize, c.count, c.runsSent, c.bumpScale);
        TerrainBlock ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        CapturedLog log;
        // The reader's size is cut to what was written. That is what makes "past the packet" fail:
        // 20 runs need 80 bytes and 8 are there.
        BitStream reader(buffer.data(), (stream.getBitPosition() + 7) / 8);
        ghost.unpackUpdate(nullptr, &reader);
        EXPECT_EQ(NetConnection::getPacketError()[0] != '\0', c.error);
        if (!c.error) {
            EXPECT_EQ(ghost.getSquareSize(), c.squareSize > 0 ? c.squareSize : 8);
            EXPECT_EQ(ghost.getEmptySquareRuns().size(), c.count);
            EXPECT_EQ(log.containing("squareSize").size(), c.squareSize > 0 ? 0u : 1u);
        } else {
            EXPECT_EQ(ghost.getEmptySquareRuns().size(), 0u) << "nothing half applied";
        }
    }
}

TEST_F(TerrainBlockTest, EditingHeightsMaterialsAndAlphas) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    struct Case {
        F32 height;
        U16 raw;
    };
    // Heights are multiplied by 32 and cut to a whole number, then held to the U16 range: 10.7
    // gives 342.4 and so 342, 0.03 gives 0.96 and so 0, and 5000 gives 160000, held at 65535.
    for (const Case& c : {Case{10.7f, 342}, Case{-3.0f, 0}, Case{5000.0f, 65535}, Case{0.03f, 0}}) {
        SCOPED_TRACE(c.height);
        // Coordinates outside the grid wrap at 256: 259 becomes 3 and -1 becomes 255.
        block->setHeight(259, -1, c.height);
        EXPECT_EQ(block->getFile()->height(3, 255), c.raw);
    }
    // Names are compared without regard to case, so this finds the file's own "grass" in slot 0. A
    // new name takes the next free slot and gets an alpha map with it.
    EXPECT_EQ(block->findOrAddMaterial("GRASS"), 0);
    EXPECT_EQ(block->findOrAddMaterial("rock"), 1);
    ASSERT_TRUE(block->getFile()->alphaMaps[1]);
    const U8 alphas[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    block->setMaterialAlphas(7, 9, alphas);
    U8 read[8];
    block->getMaterialAlphas(7, 9, read);
    // Values for slots without an alpha map are dropped on writing and read back as 0, so just the
    // first two of the eight survive.
    EXPECT_EQ(std::vector<U8>(read, read + 8), (std::vector<U8>{1, 2, 0, 0, 0, 0, 0, 0}));
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
    block->setMaterialNames(7, names);
    // Seven names leave slot 7 as the last free one. After "h" has taken it there is no room, and
    // -1 is the answer.
    EXPECT_EQ(block->findOrAddMaterial("h"), 7);
    EXPECT_EQ(block->findOrAddMaterial("i"), -1);
    // Vertex (7, 9) is a corner of square (6, 8), so an update of that single vertex has to reach
    // the square before it. The bit for material 1 is 0x0008 << 1, set because its alpha there is
    // 2.
    block->updateMaterialFlagsRegion(7, 9, 7, 9);
    EXPECT_TRUE(block->getFile()->gridBlock(0, 6, 8).flags & (0x0008 << 1));
}

TEST_F(TerrainBlockTest, ScriptsMakeSaveAndQueryTerrains) {
    Con::evaluateScript("makeTestTerrain(\"terrains/test\", \"grass.png\");", false, nullptr);
    Con::evaluateScript("makeTestTerrain(\"terrains/four.TER\", \"a.png\", \"b.jpg\");", false,
                        nullptr);
    // The scripts have just written these files, so they are made known to the manager before a
    // block asks for one.
    ResManager::get()->addFile("terrains/test.ter");
    ResManager::get()->addFile("terrains/four.TER");
    std::unique_ptr<TerrainFile> test = readBytes(readFile("terrains/test.ter"));
    ASSERT_TRUE(test);
    EXPECT_STREQ(test->materialNames[0], "Default");
    EXPECT_EQ(test->materialNames[1], nullptr);
    EXPECT_EQ(test->height(64, 64), 20000);
    EXPECT_EQ(test->height(192, 64), 20000);
    EXPECT_EQ(test->height(0, 0), 0);
    std::unique_ptr<TerrainFile> four = readBytes(readFile("terrains/four.TER"));
    ASSERT_TRUE(four);
    EXPECT_STREQ(four->materialNames[0], "a");

    // The name is what the script calls below use to reach the block.
    TerrainBlock* block = addBlock("terrains/test.ter", false, 0, "Terrain");
    ASSERT_TRUE(block);
    // World (0, 0) is square (128, 128): the corner between the four hills.
    EXPECT_STREQ(Con::evaluateScript("return getTerrainHeight(\"0 0\");", false, nullptr), "0");
    // World -512 is object -512 + 1024 = 512, which is vertex 64 at 8 units a square. The raw
    // height there is 20000, and 20000 / 32 = 625.
    const F32 top =
        std::atof(Con::evaluateScript("return getTerrainHeight(\"-512 -512\");", false, nullptr));
    EXPECT_NEAR(top, 625.0f, 1e-3f);

    Con::evaluateScript("Terrain.setTextureScript(\"texture text\");", false, nullptr);
    EXPECT_STREQ(Con::evaluateScript("return Terrain.getTextureScript();", false, nullptr),
                 "texture text");
    EXPECT_STREQ(Con::evaluateScript("return Terrain.getHeightfieldScript();", false, nullptr), "");
    struct Case {
        const char* name;
        const char* written;
    };
    // The extension is added unless the name already ends in it, in either case of letters.
    // Another extension is kept and ".ter" goes after it.
    const Case cases[] = {{"terrains/saved.TER", "terrains/saved.TER"},
                          {"terrains/plain", "terrains/plain.ter"},
                          {"terrains/notes.txt", "terrains/notes.txt.ter"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string call = std::string("return Terrain.save(\"") + c.name + "\");";
        EXPECT_STREQ(Con::evaluateScript(call.c_str(), false, nullptr), "1");
        std::unique_ptr<TerrainFile> saved = readBytes(readFile(c.written));
        ASSERT_TRUE(saved);
        EXPECT_STREQ(saved->getTextureScript(), "texture text");
    }
    // A path that leaves the game's folder isn't written, and the script gets 0.
    EXPECT_STREQ(Con::evaluateScript("return Terrain.save(\"../outside\");", false, nullptr), "0");
}

// A block saved over its own file takes the new file's checksum, which the lighting cache
// and members joining later compare, and sends it to its ghosts; the next load of the file
// has the edited heights. Saved under another name the block keeps its checksum.
TEST_F(TerrainBlockTest, SavedOverItsOwnFileTheBlockTakesTheNewChecksum) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    const U32 loadedCrc = fileCRC("terrains/slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter", false, 0, "Terrain");
    ASSERT_TRUE(block);
    block->setHeight(10, 20, 77.0f);
    // Adding and editing the block may have set dirty bits. They are cleared so that an InitMask
    // seen later can only come from a save.
    block->clearDirtyBits(~0u);

    EXPECT_STREQ(Con::evaluateScript("return Terrain.save(\"terrains/copy.ter\");", false,
                                     nullptr), "1");
    EXPECT_EQ(block->getCRC(), loadedCrc) << "another file leaves the block as it was";
    EXPECT_EQ(block->dirtyMask() & TerrainBlock::InitMask, 0u);

    EXPECT_STREQ(Con::evaluateScript("return Terrain.save(\"terrains/slope.ter\");", false,
                                     nullptr), "1");
    const std::string bytes = readFile("terrains/slope.ter");
    // Worked out from the bytes on disk, independently of the block, so the comparison shows that
    // the block's checksum is that of the file really written.
    const U32 savedCrc = crc32Update(bytes.data(), S32(bytes.size()), InitialCrc);
    EXPECT_NE(savedCrc, loadedCrc);
    EXPECT_EQ(block->getCRC(), savedCrc);
    EXPECT_NE(block->dirtyMask() & TerrainBlock::InitMask, 0u) << "ghosts are sent it";

    TerrainBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    std::vector<U8> buffer(1024);
    BitStream writer(buffer.data(), U32(buffer.size()));
    block->packUpdate(nullptr, block->dirtyMask(), &writer);
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost.unpackUpdate(nullptr, &reader);
    EXPECT_EQ(ghost.getCRC(), savedCrc);

    // Loaded again from the disk, the file has the edited height and the same checksum.
    mObjects.back()->deleteSelf();
    mObjects.pop_back();
    // The manager may still hold the loaded file. Emptying it, after the block that used the file
    // is gone, makes the next load read the disk.
    ResManager::get()->purgeAll();
    EXPECT_EQ(fileCRC("terrains/slope.ter"), savedCrc);
    TerrainBlock* again = addBlock("terrains/slope.ter");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getCRC(), savedCrc);
    EXPECT_EQ(again->getFile()->height(10, 20), U16(77 * 32));
    // The neighbour still has its original height, 11 * 32 + 20 * 64 = 1632, so the edit changed
    // just its own vertex.
    EXPECT_EQ(again->getFile()->height(11, 20), slope(11, 20));
}

TEST_F(TerrainBlockTest, TheServerContainerFindsTheTerrainByRayAndBox) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock* block = addBlock("terrains/slope.ter");
    ASSERT_TRUE(block);
    // World (4, 4) is object (1028, 1028): square (128, 128), height 128.5 + 2 x 128.5.
    RayHitInfo info;
    // The container works in world space, so the block's position counts here, unlike in heightAt.
    ASSERT_TRUE(
        Container::serverContainer().rayCast({4, 4, 1000}, {4, 4, 0}, TerrainObjectType, &info));
    EXPECT_EQ(info.object, block);
    EXPECT_NEAR(info.point.z, 385.5f, 1e-2f);
    ConcretePolyList list;
    // World 1 to 7 is object 1025 to 1031, wholly inside square (128, 128), which spans 1024 to
    // 1032. The box is tall enough to hold the surface there, so the square's two triangles are
    // the result.
    const Box3F box(Point3F(1, 1, 0), Point3F(7, 7, 1000));
    Container::serverContainer().gatherPolygons(box, TerrainObjectType, &list, nullptr, nullptr);
    EXPECT_EQ(list.polygons().size(), 2u);
}

TEST_F(TerrainBlockTest, AGhostWithItsFileAppliesChangedRunsAtOnce) {
    std::unique_ptr<TerrainFile> file = makeTerrain(slope);
    saveTerrain(*file, "slope.ter");
    TerrainBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // The file is set by hand instead of by adding the ghost to the sim, which would also need the
    // textures on disk.
    ghost.setFile(ResManager::get()->acquire("terrains/slope.ter", false, false));
    ASSERT_TRUE(ghost.getFile());
    TerrainBlock server;
    server.assignFieldByName("emptySquares", "66051"); // square (3, 2): index 515, length 1
    std::vector<U8> buffer(256);
    BitStream writer(buffer.data(), U32(buffer.size()));
    server.packUpdate(nullptr, TerrainBlock::EmptySquaresMask, &writer);
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost.unpackUpdate(nullptr, &reader);
    // No call to unpackEmpties is needed: a ghost that has its file marks the squares while it
    // reads the update.
    EXPECT_TRUE(ghost.getFile()->isEmpty(3, 2));
    EXPECT_FALSE(ghost.getFile()->isEmpty(4, 2));
    F32 height = 0.0f;
    EXPECT_FALSE(ghost.heightAt(Point2F(3 * 8 + 4, 2 * 8 + 4), &height));
    ghost.setFile(nullptr);
}
