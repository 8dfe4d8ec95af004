// Haze, fog bands and fog culling of a render pass, without GL.
#include "sceneGraph/sceneRenderPass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the fog arithmetic of a render pass by building it from a hand-filled setup and a null
// graph, so no scene or context is needed. The two helpers supply camera, distances and fog
// layers; the pass turns the layers into bands above and below the camera, and the tests query
// haze, band fog and culling from it. Heights given to fogAmount and volumeFog are relative to the
// camera, whereas isFoggedOut takes the object's top and bottom as world heights.
SceneRenderPass::Setup setupAt(const Point3F& camera, F32 fogDistance, F32 visibleDistance) {
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    setup.camera = camera;
    setup.fogDistance = fogDistance;
    setup.visibleDistance = visibleDistance;
    return setup;
}

FogVolume volume(F32 minimum, F32 maximum, F32 visibleDistance, F32 percentage) {
    FogVolume fog;
    fog.minHeight = minimum;
    fog.maxHeight = maximum;
    fog.visibleDistance = visibleDistance;
    fog.percentage = percentage;
    fog.color = ColorF(0.2f, 0.4f, 0.6f);
    return fog;
}

} // namespace

TEST(SceneRenderPassFog, HazeRisesFromTheFogDistanceToTheVisibleDistance) {
    SceneRenderPass pass(nullptr, setupAt(Point3F(0, 0, 0), 100.0f, 200.0f));
    const struct {
        F32 distance;
        F32 fog;
    } cases[] = {
        {0.0f, 0.0f}, {100.0f, 0.0f}, {150.0f, 0.75f}, {200.0f, 1.0f}, {250.0f, 1.0f}, {1e9f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(pass.fogAmount(c.distance, 0.0f), c.fog, 1e-5f) << c.distance;
    }
    // The inverse of 200 - 100.
    EXPECT_FLOAT_EQ(pass.invFogRange(), 0.01f);
}

TEST(SceneRenderPassFog, EqualDistancesGiveTheFixedRangeAndStayFinite) {
    // Equal distances leave a range of zero, whose inverse would be infinite; the fixed 1000
    // stands in for it. Zero for both is the extreme case.
    for (F32 distance : {250.0f, 0.0f}) {
        SceneRenderPass pass(nullptr, setupAt(Point3F(0, 0, 0), distance, distance));
        EXPECT_FLOAT_EQ(pass.invFogRange(), 1000.0f);
        for (F32 d : {0.0f, distance, distance + 1.0f}) {
            EXPECT_TRUE(std::isfinite(pass.fogAmount(d, 0.0f))) << d;
        }
    }
}

TEST(SceneRenderPassFog, VolumeFogAlongTheBands) {
    // Camera at 10; a layer from 20 to 30 above it and one from 0 to 5 below it.
    const FogVolume volumes[2] = {volume(0, 5, 100, 1), volume(20, 30, 100, 1)};
    SceneRenderPass::Setup setup = setupAt(Point3F(0, 0, 10), 500.0f, 1000.0f);
    setup.fogVolumes = volumes;
    setup.fogVolumeCount = 2;
    SceneRenderPass pass(nullptr, setup);
    // A fatal check, so the indexing below never runs on a shorter list. Band heights are
    // thicknesses counted outwards from the camera: 10 clear up to 20, then 10 of fog up to 30.
    ASSERT_EQ(pass.upFogBands().size(), 2u);
    EXPECT_FALSE(pass.upFogBands()[0].isFog);
    EXPECT_FLOAT_EQ(pass.upFogBands()[0].height, 10.0f);
    EXPECT_TRUE(pass.upFogBands()[1].isFog);
    EXPECT_FLOAT_EQ(pass.upFogBands()[1].height, 10.0f);
    ASSERT_EQ(pass.downFogBands().size(), 2u);
    EXPECT_FLOAT_EQ(pass.downFogBands()[0].height, 5.0f);
    EXPECT_FLOAT_EQ(pass.downFogBands()[1].height, 5.0f);

    const struct {
        const char* name;
        F32 distance, height, fog;
    } cases[] = {
        {"level, through no band", 50, 0, 0.0f},
        {"up into the clear band only", 50, 5, 0.0f},
        // Half of a 40-unit line climbing 20 lies in the layer: 20 x 1/100.
        {"up through the layer's lower half", 40, 20, 0.2f},
        // Climbing 30 over 60: a third in the clear band, the rest in the layer.
        {"up past the layer", 60, 30, 0.2f},
        {"down into the low layer", 30, -10, 0.15f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fog is the length of line inside the layer divided by its visible distance. Going down,
        // a 30-unit line drops 5 clear and 5 in the layer, so 15 units lie in fog and 15 / 100
        // gives 0.15.
        EXPECT_NEAR(pass.volumeFog(c.distance, c.height), c.fog, 1e-4f);
    }
    SceneRenderPass::FogContribution entries[3];
    // The layer is 10 of the 30 climbed, so 20 of the 60 units give 0.2. The clear band adds no
    // entry, though the buffer has room for three.
    ASSERT_EQ(pass.fogBandContributions(60, 30, entries, 3), 1u);
    EXPECT_NEAR(entries[0].amount, 0.2f, 1e-4f);
    EXPECT_EQ(entries[0].color, ColorF(0.2f, 0.4f, 0.6f));
    // 2000 is past the visible distance of 1000, so haze alone is full and the band's share must
    // not push the sum above 1.
    EXPECT_FLOAT_EQ(pass.fogAmount(2000.0f, 30.0f), 1.0f);
}

TEST(SceneRenderPassFog, FogCullingOfCandidates) {
    // A thick layer from 0 to 5 under a camera at 10: objects deep in it are lost.
    const FogVolume dense = volume(0, 5, 1, 1);
    SceneRenderPass::Setup setup = setupAt(Point3F(0, 0, 10), 500.0f, 1000.0f);
    setup.fogVolumes = &dense;
    setup.fogVolumeCount = 1;
    SceneRenderPass pass(nullptr, setup);
    const struct {
        const char* name;
        F32 distance, top, bottom;
        bool foggedOut;
    } cases[] = {
        {"in the layer", 30, 2, 0, true},
        {"above the layer", 30, 9, 7, false},
        {"around the camera's height", 30, 12, 8, false},
        {"a flat object at the camera's height", 30, 10, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pass.isFoggedOut(c.distance, c.top, c.bottom), c.foggedOut);
    }
    // Without volumes nothing within the visible distance is fogged out.
    SceneRenderPass clear(nullptr, setupAt(Point3F(0, 0, 10), 500.0f, 1000.0f));
    EXPECT_FALSE(clear.isFoggedOut(999.0f, 2, 0));
}

TEST(SceneRenderPassFog, VolumesWithoutVisibilityStayFinite) {
    const FogVolume blind = volume(0, 5, 0, 1);
    SceneRenderPass::Setup setup = setupAt(Point3F(0, 0, 10), 0.0f, 0.0f);
    setup.fogVolumes = &blind;
    setup.fogVolumeCount = 1;
    setup.visibleDistanceMod = 0.0f;
    SceneRenderPass pass(nullptr, setup);
    // Measured from the camera at 10, -10 and -5 end exactly on the layer's floor and top, 0 is
    // level and 5 climbs where there is no layer.
    for (F32 height : {-10.0f, -5.0f, 0.0f, 5.0f}) {
        EXPECT_TRUE(std::isfinite(pass.volumeFog(10.0f, height))) << height;
        // A comparison with NaN is false, so this fails on an undefined result as well as on one
        // above 1.
        EXPECT_LE(pass.fogAmount(10.0f, height), 1.0f);
    }
}
