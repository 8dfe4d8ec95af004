// The Terraformer's exchanges with the outside over a local pair: heights written into and
// read from a real terrain block and terrain file, material alphas on the client's block,
// raw height files and PNG pictures in a temporary folder, the camera, and the preview.
#include "editorTestSupport.h"
#include "gameViewTestSupport.h"
#include "support/capturedLog.h"

#include "console/sim.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "editor/guiTerrPreviewCtrl.h"
#include "editor/terraformer.h"
#include "terrain/terrData.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class TerraformerOutputTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        writeTerrain(mFolder, "terrains/flat.ter", [](U32, U32) { return U16(50 * 32); });
        eval("new TerrainBlock(Terrain) { terrainFile = \"terrains/flat.ter\"; };"
             "new Terraformer(TF);");
        exchange(10);
        mTf = dynamic_cast<Terraformer*>(Sim::lookupObject("TF"));
        mBlock = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
        ASSERT_TRUE(mTf && mBlock && mBlock->getFile());
    }
    void TearDown() override {
        eval("TF.delete(); if (isObject(Terrain)) Terrain.delete();");
        GameViewTest::TearDown();
    }
    template <class F> void fill(S32 r, F f) {
        Heightfield& field = *mTf->getRegister(r);
        for (U32 y = 0; y < field.size(); ++y) {
            for (U32 x = 0; x < field.size(); ++x) {
                field.at(x, y) = f(x, y);
            }
        }
    }
    F32 cell(S32 r, U32 x, U32 y) { return mTf->getRegister(r)->at(x, y); }
    void restoreName() { eval(std::to_string(mBlock->getId()) + ".setName(\"Terrain\");"); }
    U16 height(U32 x, U32 y) { return mBlock->getFile()->height(S32(x), S32(y)); }
    static std::vector<U8> fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<U8>(std::istreambuf_iterator<char>(in), {});
    }
    // A registered picture of one colour.
    static void writePicture(const char* path, U32 side, const ColorI& color) {
        GBitmap picture(side, side, false, GBitmap::RGB);
        for (U32 y = 0; y < side; ++y) {
            for (U32 x = 0; x < side; ++x) {
                picture.writePixel(x, y, color);
            }
        }
        FileStream stream;
        ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, path, File::Write));
        ASSERT_TRUE(picture.savePng(stream));
    }
    Point3F viewerPosition() const {
        Point3F position;
        mViewer->getTransform().getColumn(3, position);
        return position;
    }

    Terraformer* mTf = nullptr;
    TerrainBlock* mBlock = nullptr;
};

} // namespace

TEST_F(TerraformerOutputTest, RegistersBecomeTerrainHeightsOverTheBaseHeight) {
    fill(1, [](U32 x, U32 y) { return x == 0 && y == 0 ? 0.0f : 1.0f; });
    EXPECT_EQ(eval("return TF.setTerrain(1);"), "1");
    EXPECT_EQ(height(0, 0), 3200);   // 100 m
    EXPECT_EQ(height(1, 0), 12800);  // 400 m
    EXPECT_EQ(height(255, 255), 12800);
    EXPECT_EQ(mBlock->getFile()->gridBlock(TerrainFile::TreeLevels - 1, 0, 0).maxHeight, 12800)
        << "the height tree is rebuilt";
    // The camera, below the new ground, is lifted 10 m above it.
    EXPECT_NEAR(viewerPosition().z, 410.0f, 0.01f);
    // A shift of one square moves the register under the terrain by one column.
    eval("TF.setShift(8, 0); TF.setTerrain(1);");
    EXPECT_EQ(height(255, 0), 3200);
    EXPECT_EQ(height(0, 0), 12800);
    // Without the terrain nothing is written.
    eval("Terrain.setName(\"\");");
    EXPECT_EQ(eval("return TF.setTerrain(1);"), "0");
    restoreName();
}

TEST_F(TerraformerOutputTest, TerrainHeightsAndFilesComeBackInMetres) {
    writeTerrain(mFolder, "terrains/ramp.ter", [](U32 x, U32) { return U16(x * 32); });
    eval("TF.terrainData(1); TF.terrainFile(2, \"terrains/ramp.ter\");");
    EXPECT_EQ(cell(1, 17, 3), 50.0f);
    EXPECT_EQ(cell(2, 17, 3), 17.0f);
    EXPECT_EQ(cell(2, 255, 0), 255.0f);
    // Failures still answer true.
    EXPECT_EQ(eval("return TF.terrainFile(2, \"terrains/missing.ter\");"), "1");
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"TF.terrainFile(2, \"terrains/missing.ter\");",
         "Terraformer::terrainFile - invalid terrain file 'terrains/missing.ter'."},
        {"TF.setTerrainInfo(512, 8, 100, 300, 0); TF.terrainData(2);",
         "Terraformer::terrainData - invalid blocksize."},
        {"TF.setTerrainInfo(512, 8, 100, 300, 0); TF.terrainFile(2, \"terrains/ramp.ter\");",
         "Terraformer::terrainFile - invalid blocksize."},
        {"TF.setTerrainInfo(256, 8, 100, 300, 0); Terrain.setName(\"\"); TF.terrainData(2);",
         "Terraformer::terrainData - TerrainBlock 'terrain' not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fill(2, [](U32, U32) { return 7.0f; });
        CapturedLog log;
        eval(c.script);
        EXPECT_FALSE(log.containing(c.message).empty());
        EXPECT_EQ(cell(2, 9, 9), 0.0f) << "the register is cleared";
    }
    restoreName();
}

TEST_F(TerraformerOutputTest, RawHeightFilesSpanTheRegisterSizeTimes32) {
    fill(1, [](U32 x, U32 y) { return x == 3 && y == 0 ? 1.0f : x == 0 && y == 0 ? 0.0f : 0.5f; });
    EXPECT_EQ(eval("return TF.saveHeightField(1, \"out/heights.raw\");"), "1");
    std::vector<U8> bytes = fileBytes("out/heights.raw");
    ASSERT_EQ(bytes.size(), 131072u);
    auto value = [&](U32 column, U32 row) {
        const U32 at = 2 * (row * 256 + column);
        return U32(bytes[at]) | U32(bytes[at + 1]) << 8;
    };
    EXPECT_EQ(value(0, 0), 0u);
    EXPECT_EQ(value(3, 0), 8192u);
    EXPECT_EQ(value(9, 9), 4096u);
    // Shifted by two columns, column 1 shows register column 3.
    eval("TF.setShift(2, 0); TF.saveHeightField(1, \"out/shifted.raw\");");
    bytes = fileBytes("out/shifted.raw");
    ASSERT_EQ(bytes.size(), 131072u);
    EXPECT_EQ(value(1, 0), 8192u);
    // A path outside the working folder is not written; the call still answers true.
    EXPECT_EQ(eval("return TF.saveHeightField(1, \"../escaped.raw\");"), "1");
    EXPECT_TRUE(fileBytes("../escaped.raw").empty());
}

TEST_F(TerraformerOutputTest, PicturesShowRegistersAndLoadBackAsGrey) {
    eval("TF.setTerrainInfo(64, 8, 100, 300, 0.5);");
    // Bottom rows low (water), top rows high (land).
    fill(1, [](U32, U32 y) { return F32(y); });
    std::unique_ptr<GBitmap> shaded(mTf->shadedBitmap(1));
    ColorI color;
    // The picture's top row is register row 63, the maximum: bright green.
    shaded->readPixel(5, 0, color);
    EXPECT_EQ(color, ColorI(20, 255, 20, 255));
    // Register row 0 is the minimum: black, at the bottom.
    shaded->readPixel(5, 63, color);
    EXPECT_EQ(color, ColorI(0, 0, 0, 255));
    // Register row 16 is under water, a third of the way to blue.
    shaded->readPixel(5, 63 - 16, color);
    const F32 u = (16.0f / 63.0f) / 0.5f;
    EXPECT_EQ(color, ColorI(U8(20 * u + 0.5f), U8(20 * u + 0.5f), U8(255 * u + 0.5f), 255));
    fill(2, [](U32 x, U32) { return x < 32 ? 0.5f : 2.0f; });
    std::unique_ptr<GBitmap> grey(mTf->greyscaleBitmap(2));
    grey->readPixel(3, 3, color);
    EXPECT_EQ(color, ColorI(127, 127, 127, 255));
    grey->readPixel(40, 3, color);
    EXPECT_EQ(color, ColorI(255, 255, 255, 255));

    // Saved, the shaded picture loads back with register row 0 from its bottom row.
    EXPECT_EQ(eval("return TF.saveGreyscale(1, \"out/shaded.png\");"), "1");
    ASSERT_TRUE(ResManager::get()->addFile("out/shaded.png"));
    EXPECT_EQ(eval("return TF.loadGreyscale(3, \"out/shaded.png\");"), "1");
    EXPECT_NEAR(cell(3, 5, 63), 0.0011679687f * 20 + 0.0022929688f * 255 + 0.0004453125f * 20,
                1e-5f);
    EXPECT_EQ(cell(3, 5, 0), 0.0f);
    writePicture("out/white.png", 64, ColorI(255, 255, 255, 255));
    EXPECT_EQ(eval("return TF.loadGreyscale(3, \"out/white.png\");"), "1");
    EXPECT_NEAR(cell(3, 10, 10), 0.99609375f, 1e-6f);
    // A picture smaller than the register, or a missing one, leaves the register alone.
    writePicture("out/small.png", 32, ColorI(0, 0, 0, 255));
    for (const char* name : {"out/small.png", "out/none.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(eval(std::string("return TF.loadGreyscale(3, \"") + name + "\");"), "0");
        EXPECT_NEAR(cell(3, 10, 10), 0.99609375f, 1e-6f);
    }
}

TEST_F(TerraformerOutputTest, MaterialWeightsBecomeAlphasOnTheClientBlock) {
    eval("TF.setTerrainInfo(256, 8, 100, 300, 0);");
    // Register 1 strong at the left, 2 strong at the right, 3 shares the name of 1.
    fill(1, [](U32 x, U32) { return x < 128 ? 0.9f : 0.1f; });
    fill(2, [](U32 x, U32) { return x < 128 ? 0.1f : 0.9f; });
    fill(3, [](U32, U32) { return 0.0f; });
    EXPECT_EQ(eval("return TF.setMaterials(\"1 2 3\", \"grass rock GRASS\");"), "1");
    NetConnection* local = NetConnection::getLocalClientConnection();
    auto* client = dynamic_cast<TerrainBlock*>(
        NetConnection::getConnectionToServer()->clientGhostAt(local->getGhostIndex(mBlock)));
    ASSERT_NE(client, nullptr);
    TerrainFile& file = *client->getFile();
    EXPECT_STRCASEEQ(file.materialNames[0], "grass");
    EXPECT_STRCASEEQ(file.materialNames[1], "rock");
    EXPECT_EQ(file.materialNames[2], nullptr);
    U8 alphas[TerrainFile::MaterialGroups];
    client->getMaterialAlphas(10, 10, alphas);
    EXPECT_EQ(alphas[0], 255);  // 0.1 is below 15 % of the total
    EXPECT_EQ(alphas[1], 0);
    EXPECT_EQ(file.materialIndex[TerrainFile::squareIndex(10, 10)] & 7, 0);
    client->getMaterialAlphas(200, 10, alphas);
    EXPECT_EQ(alphas[0], 0);
    EXPECT_EQ(alphas[1], 255);
    EXPECT_EQ(file.materialIndex[TerrainFile::squareIndex(200, 10)] & 7, 1);

    // Nine names, fewer names than registers, or another register size change nothing.
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"TF.setMaterials(\"1 2 3 4 5 6 7 8 9\", \"a b c d e f g h i\")",
         "maximum number of DML Material Exceeded"},
        {"TF.setMaterials(\"1 2 3\", \"a b\")", "Terraformer::setMaterials"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        EXPECT_EQ(eval(std::string("return ") + c.script + ";"), "0");
        EXPECT_FALSE(log.containing(c.message).empty());
        EXPECT_STRCASEEQ(file.materialNames[0], "grass");
        EXPECT_EQ(file.materialNames[2], nullptr);
    }
    // No register: every square is slot 0 alone.
    EXPECT_EQ(eval("return TF.setMaterials(\"\", \"\");"), "1");
    client->getMaterialAlphas(200, 10, alphas);
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(alphas[1], 0);
}

TEST_F(TerraformerOutputTest, TheCameraStaysAboveTheGround) {
    eval("TF.setCameraPosition(12, 34, -5);");
    EXPECT_NEAR(viewerPosition().x, 12.0f, 1e-4f);
    EXPECT_NEAR(viewerPosition().y, 34.0f, 1e-4f);
    EXPECT_NEAR(viewerPosition().z, 60.0f, 1e-3f);
    eval("TF.setCameraPosition(1, 2, 75);");
    EXPECT_EQ(eval("return TF.getCameraPosition();"), "1.000000 2.000000 75.000000");
    // Two arguments mean z = 0, under the 50 m ground.
    eval("TF.setCameraPosition(3, 4);");
    EXPECT_NEAR(viewerPosition().z, 60.0f, 1e-3f);
}

TEST_F(TerraformerOutputTest, PreviewsHandTheirPictureToTheControl) {
    auto* view = static_cast<GuiTerrPreviewCtrl*>(
        makeView("Preview", "GuiTerrPreviewCtrl", RectI(0, 0, 256, 256)));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->bitmap().isNull());
    // A missing control is ignored.
    eval("TF.preview(NoSuchControl, 1);");
    fill(1, [](U32, U32) { return 0.5f; });
    eval("TF.preview(Preview, 1);");
    ASSERT_FALSE(view->bitmap().isNull());
    EXPECT_STREQ(view->bitmap().getEntry()->name, "tfImage");
    // The grey picture tiles the control; away from markers a pixel shows it.
    WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(60, 60), ColorI(127, 127, 127, 255));
    EXPECT_EQ(pixels.at(200, 30), ColorI(127, 127, 127, 255));
    eval("TF.previewScaled(Preview, 1);");
    pixels = frame();
    EXPECT_EQ(pixels.at(60, 60), ColorI(0, 0, 0, 255)) << "a flat register shades black";
}
