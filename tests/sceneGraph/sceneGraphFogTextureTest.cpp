// The fog texture: alphas per column from the haze, per row from the volume fog, uploads
// only of changed texels, and finite values over flat terrain and a visible distance of 0.
#include "sceneGraphTestSupport.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "support/capturedLog.h"
#include "dgl/gBitmap.h"
#include "platform/glEntryTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

U8 alphaAt(const TextureHandle& texture, U32 column, U32 row) {
    return texture.getEntry()->bitmaps[0]->pixelAddress(column, row)[3];
}

} // namespace

TEST_F(SceneRenderTest, FogTextureColumnsFollowTheHaze) {
    add(new FlatTerrain(Box3F(Point3F(-500, -500, -10), Point3F(500, 500, 0)), 0, 3200));
    mGraph->setVisibleDistance(640.0f);
    mGraph->setFogDistance(320.0f);
    renderFrame();
    const TextureHandle& fog = mGraph->getFogTexture();
    ASSERT_FALSE(fog.isNull());
    EXPECT_FLOAT_EQ(mGraph->fogHeightMin(), 0.0f);
    EXPECT_FLOAT_EQ(mGraph->invFogHeightRange(), 0.01f);
    EXPECT_FLOAT_EQ(mGraph->invVisibleDistance(), 1.0f / 640.0f);
    // Column j stands for the distance 640 - 5 - 10 j.
    const struct {
        U32 column;
        F32 distance;
    } cases[] = {{0, 635}, {10, 535}, {31, 325}, {32, 315}, {63, 5}};
    for (const auto& c : cases) {
        const F32 t = (c.distance - 320.0f) / 320.0f - 1.0f;
        const F32 haze = c.distance <= 320.0f ? 0.0f : 1.0f - t * t;
        SCOPED_TRACE(c.column);
        EXPECT_EQ(alphaAt(fog, c.column, 0), U8(haze * 255.0f));
        EXPECT_EQ(alphaAt(fog, c.column, 63), U8(haze * 255.0f));
    }
    // The default fog colour gives the byte 128 in each colour channel.
    const U8* texel = fog.getEntry()->bitmaps[0]->pixelAddress(5, 5);
    EXPECT_EQ(texel[0], 128);
    EXPECT_EQ(texel[1], 128);
    EXPECT_EQ(texel[2], 128);
    EXPECT_NE(fog.glName(), 0u);
}

TEST_F(SceneRenderTest, FogTextureRowsAddTheVolumeFog) {
    add(new FlatTerrain(Box3F(Point3F(-500, -500, -10), Point3F(500, 500, 0)), 0, 3200));
    mGraph->setVisibleDistance(640.0f);
    mGraph->setFogDistance(640.0f);
    FogVolume low;
    low.minHeight = 0.0f;
    low.maxHeight = 50.0f;
    low.visibleDistance = 2000.0f;
    low.percentage = 1.0f;
    mGraph->setFogVolumes(1, &low);
    renderFrame(Point3F(0, 0, 50));
    const TextureHandle& fog = mGraph->getFogTexture();
    // Rows near the ground look down through the layer; rows above 50 see no volume fog.
    EXPECT_GT(alphaAt(fog, 0, 0), alphaAt(fog, 0, 40));
    EXPECT_EQ(alphaAt(fog, 0, 40), 0);
    // Nearer columns carry less of the row's fog.
    EXPECT_GE(alphaAt(fog, 0, 0), alphaAt(fog, 32, 0));
    EXPECT_GT(alphaAt(fog, 0, 0), 0);
}

TEST_F(SceneRenderTest, FogTextureStaysFiniteOnFlatTerrainAndNoVisibleDistance) {
    add(new FlatTerrain(Box3F(Point3F(-500, -500, -10), Point3F(500, 500, 0)), 640, 640));
    mGraph->setVisibleDistance(0.0f);
    mGraph->setFogDistance(0.0f);
    renderFrame();
    EXPECT_FLOAT_EQ(mGraph->invFogHeightRange(), 0.0f);
    EXPECT_FLOAT_EQ(mGraph->invVisibleDistance(), 0.0f);
    EXPECT_FLOAT_EQ(mGraph->fogHeightMin(), 20.0f);
    const GBitmap* bitmap = mGraph->getFogTexture().getEntry()->bitmaps[0];
    for (U32 row : {0u, 31u, 63u}) {
        for (U32 column : {0u, 31u, 63u}) {
            EXPECT_EQ(bitmap->pixelAddress(column, row)[3], 0) << row << " " << column;
        }
    }
}

TEST_F(SceneRenderTest, WithoutTerrainTheFogTextureKeepsItsContents) {
    renderFrame();
    const TextureHandle& fog = mGraph->getFogTexture();
    ASSERT_FALSE(fog.isNull());
    GBitmap* bitmap = fog.getEntry()->bitmaps[0];
    bitmap->pixelAddress(3, 3)[3] = 77;
    renderFrame();
    EXPECT_EQ(bitmap->pixelAddress(3, 3)[3], 77);
}

TEST_F(SceneRenderTest, VisibleDistanceScriptFunctions) {
    Con::evaluateScript("SetVisibleDistance(321.5);", false, nullptr);
    EXPECT_FLOAT_EQ(mGraph->getVisibleDistance(), 321.5f);
    EXPECT_STREQ(Con::evaluateScript("return GetVisibleDistance();", false, nullptr), "321.5");

    gClientSceneGraph = nullptr;
    CapturedLog log;
    Con::evaluateScript("SetVisibleDistance(5);", false, nullptr);
    EXPECT_STREQ(Con::evaluateScript("return GetVisibleDistance();", false, nullptr), "0");
    EXPECT_EQ(log.containing("gClientSceneGraph is NULL").size(), 2u);
    EXPECT_FLOAT_EQ(mGraph->getVisibleDistance(), 321.5f);
}

TEST_F(SceneRenderTest, ColouredFogMixesTheBandsColourAndIsWrittenOutOnce) {
    add(new FlatTerrain(Box3F(Point3F(-500, -500, -10), Point3F(500, 500, 0)), 0, 3200));
    mGraph->setVisibleDistance(640.0f);
    mGraph->setFogDistance(640.0f);
    mGraph->setFogColor(ColorF(0, 0, 1));
    FogVolume red;
    red.minHeight = 0.0f;
    red.maxHeight = 50.0f;
    red.visibleDistance = 100.0f;
    red.percentage = 1.0f;
    red.color = ColorF(1, 0, 0);
    mGraph->setFogVolumes(1, &red);
    std::remove("fogTextureTest.png");
    Con::setVariableBool("specialFog", true);
    renderFrame(Point3F(0, 0, 60));
    Con::setVariableBool("specialFog", false);
    const GBitmap* bitmap = mGraph->getFogTexture().getEntry()->bitmaps[0];
    // The far column of a row looking down through the red layer: red, opaque.
    const U8* throughLayer = bitmap->pixelAddress(0, 0);
    EXPECT_EQ(throughLayer[0], 255);
    EXPECT_EQ(throughLayer[2], 0);
    EXPECT_EQ(throughLayer[3], 255);
    // A row above the layer crosses no band: the fog colour with the haze, here none.
    const U8* above = bitmap->pixelAddress(0, 63);
    EXPECT_EQ(above[0], 0);
    EXPECT_EQ(above[2], 255);
    EXPECT_EQ(above[3], 0);

    FILE* dump = std::fopen("fogTextureTest.png", "rb");
    ASSERT_NE(dump, nullptr);
    std::fclose(dump);
    std::remove("fogTextureTest.png");
    Con::setVariableBool("specialFog", true);
    renderFrame(Point3F(0, 0, 60));
    Con::setVariableBool("specialFog", false);
    EXPECT_EQ(std::fopen("fogTextureTest.png", "rb"), nullptr);
}

// The texture is sent again only when its texels change: after frames from two heights and
// back, the GL texture holds what the bitmap holds each time.
TEST_F(SceneRenderTest, TheFogTextureFollowsItsBitmapWhenOnlySentOnChange) {
    add(new FlatTerrain(Box3F(Point3F(-500, -500, -10), Point3F(500, 500, 0)), 0, 3200));
    mGraph->setVisibleDistance(640.0f);
    mGraph->setFogDistance(640.0f);
    FogVolume low;
    low.minHeight = 0.0f;
    low.maxHeight = 50.0f;
    low.visibleDistance = 2000.0f;
    low.percentage = 1.0f;
    mGraph->setFogVolumes(1, &low);
    const U32 side = SceneGraph::FogTextureSize;
    std::vector<U8> sent(side * side * 4);
    std::vector<U8> previous;
    for (F32 height : {50.0f, 50.0f, 10.0f, 50.0f}) {
        SCOPED_TRACE(height);
        renderFrame(Point3F(0, 0, height));
        const TextureHandle& fog = mGraph->getFogTexture();
        glBindTexture(GL_TEXTURE_2D, fog.glName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, sent.data());
        const U8* bitmap = fog.getEntry()->bitmaps[0]->pixelAddress(0, 0);
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), bitmap));
        if (!previous.empty() && height == 10.0f) {
            EXPECT_NE(previous, sent); // the heights give different texels
        }
        previous = sent;
    }
}
