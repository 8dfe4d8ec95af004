// The terrain chunks of the lighting cache: a client block's light map saved whole into a
// chunk and applied back from one, its material textures rebuilt.
#include "terrain/terrSceneLightingHooks.h"

#include "core/bitStream.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "lighting/sceneLighting.h"
#include "terrain/blender.h"
#include "terrainTestFiles.h"

#include <cstring>
#include <vector>

using namespace TestTerrains;

namespace {

using TerrainChunk = SceneLighting::PersistInfo::TerrainChunk;
// A saved chunk and the block's light map both hold this many 16-bit texels, hence the byte count
// of Texels * 2 in the comparisons.
constexpr U32 Texels = 512 * 512;

class TerrainLightingCache : public TerrainFolderTest {
protected:
    void SetUp() override {
        TerrainFolderTest::SetUp();
        installTerrainSceneLightingHooks();
    }
    void TearDown() override {
        // Null when a test added no block or adding it failed; only a registered block may go
        // through deleteSelf.
        if (!mBlock.isNull()) {
            mBlock->deleteSelf();
        }
        // The environment is shared by the whole process, so a default one replaces it to keep the
        // installed hooks out of later tests.
        SceneLighting::environment() = SceneLighting::Environment();
        TerrainFolderTest::TearDown();
    }

    // A client ghost of a flat terrain with its one texture beside it.
    TerrainBlock* addClientBlock() {
        std::unique_ptr<TerrainFile> file = makeTerrain([](U32, U32) { return U16(0); });
        writeFile("terrains/flat.ter", writtenBytes(*file));
        GBitmap picture(16, 16, false, GBitmap::RGB);
        FileStream stream;
        EXPECT_TRUE(
            ResManager::get()->createFileForWrite(stream, "terrains/grass.dbm", File::Write));
        EXPECT_TRUE(picture.writeDbm(stream));
        // Closing comes before the block is added, so the texture is complete on disk when it is
        // looked up.
        stream.close();
        ResManager::get()->setCreateFunction(".dbm", constructBitmapDBM);
        U32 crc = 0;
        EXPECT_TRUE(ResManager::get()->getCRC("terrains/flat.ter", crc, InitialCrc));

        auto* block = new TerrainBlock;
        block->setNetFlags(NetObject::IsGhost);
        block->assignFieldByName("terrainFile", "terrains/flat.ter");
        std::vector<U8> buffer(1024);
        BitStream writer(buffer.data(), U32(buffer.size()));
        // The stream carries no field names: these writes must match the order and widths that
        // unpackUpdate reads, or every later field is misread.
        writer.writeBool(false); // no dynamic content
        writer.writeBool(false); // no inventory nugget
        writer.writeBool(true);  // initial state
        writer.write(crc);
        writer.writeSizedString("terrains/flat.ter");
        writer.writeSizedString("");
        writer.writeSizedString("");
        writer.write(1.0f);
        writer.write(0.01f);
        writer.write(S32(8));
        writer.write(S32(8));
        writer.write(U32(0));
        // Rounds the bits up to whole bytes, so a partly filled last byte is still read: 35 bits
        // give (35 + 7) / 8 = 5 bytes.
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        block->unpackUpdate(nullptr, &reader);
        // A block that failed to register is deleted directly, and the null result stops the test
        // at its first assertion.
        if (!block->addToSim()) {
            delete block;
            return nullptr;
        }
        mBlock = block;
        return block;
    }

    SimObjectPtr<TerrainBlock> mBlock;
};

} // namespace

TEST_F(TerrainLightingCache, TheLightMapTravelsWholeBothWays) {
    TerrainBlock* block = addClientBlock();
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->getLightMap());
    U16* texels = reinterpret_cast<U16*>(block->getLightMap()->pixels);
    for (U32 i = 0; i < Texels; ++i) {
        // The product is cut to 16 bits and the low bit set: texel 2 gets 14 | 1 = 15, texel 9363
        // gets 65541 - 65536 = 5.
        texels[i] = U16(i * 7 | 1);
    }
    const SceneLighting::Environment& env = SceneLighting::environment();
    TerrainChunk saved;
    ASSERT_TRUE(env.saveTerrainChunk(block, saved));
    EXPECT_EQ(std::memcmp(saved.lightMap.get(), texels, Texels * 2), 0);

    TerrainChunk loaded;
    for (U32 i = 0; i < Texels; ++i) {
        // Differs from the pattern already in the block, so a load that copies nothing fails the
        // comparison: texel 0 goes from 1 to 0xF001.
        loaded.lightMap[i] = U16(0xF000 | (i & 0xFFE) | 1);
    }
    ASSERT_TRUE(env.loadTerrainChunk(block, loaded));
    EXPECT_EQ(std::memcmp(block->getLightMap()->pixels, loaded.lightMap.get(), Texels * 2), 0);
    EXPECT_TRUE(block->getMaterialBlender()) << "the material textures were rebuilt";
}

TEST_F(TerrainLightingCache, ObjectsWithoutALightMapAreRefused) {
    const SceneLighting::Environment& env = SceneLighting::environment();
    TerrainChunk chunk;
    TerrainBlock unloaded; // never added: no file, no light map
    EXPECT_FALSE(env.saveTerrainChunk(&unloaded, chunk));
    EXPECT_FALSE(env.loadTerrainChunk(&unloaded, chunk));
    // A scene object that is no terrain block must be turned down by its type, before any light
    // map is looked for.
    SceneObject other;
    EXPECT_FALSE(env.saveTerrainChunk(&other, chunk));
    EXPECT_FALSE(env.loadTerrainChunk(&other, chunk));
}
