// Mission lighting of a terrain block: the terrain proxy's sun sweep into its colours and
// the packed light map, the static lights' texel map with its range, zones and wrap, and
// the light-map sample scene objects take.
#include "terrainRenderSupport.h"

#include "console/consoleVariables.h"
#include "dgl/gBitmap.h"
#include "lighting/lightingPreferences.h"
#include "collision/abstractPolyList.h"
#include "sceneGraph/lightManager.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/terrSceneLighting.h"

#include <cmath>
#include <memory>

namespace {

constexpr U32 Side = TerrainLightMapSide;

LightDescription sun(const Point3F& direction) {
    LightDescription light;
    light.type = LightDescription::Vector;
    light.direction = direction;
    light.direction.normalize();
    light.color = ColorF(0.8f, 0.6f, 0.4f, 1.0f);
    light.ambientColor = ColorF(0.1f, 0.1f, 0.1f, 1.0f);
    return light;
}

LightDescription staticPoint(const Point3F& position, F32 radius) {
    LightDescription light;
    light.type = LightDescription::KVStaticPoint;
    light.position = position;
    light.radius = radius;
    light.color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    return light;
}

// A static shape that casts shadows: a box in world space, its six faces as polygons and
// its box as the ray test.
class CasterBox : public SceneObject {
public:
    explicit CasterBox(const Box3F& box) {
        setObjBox(box);
        setTypeMask(StaticTSObjectType | StaticShadowCasterObjectType);
        recomputeWorldBox();
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(Matrix44F(), Point3F(1, 1, 1));
        list->emitBox(getObjBox());
        return true;
    }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        F32 t = 0.0f;
        Point3F normal;
        if (!getObjBox().collideLine(start, end, t, normal)) {
            return false;
        }
        info->t = t;
        info->object = this;
        return true;
    }
};

class TerrainSceneLightingTest : public TerrainRenderTest {
protected:
    void SetUp() override {
        TerrainRenderTest::SetUp();
        mSavedShadows = gLightingPreferences.kvLightingProfileAllowShadows;
        ASSERT_TRUE(makeBlock([](U32, U32) { return U16(0); },
                              {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
        mProxy.reset(new SceneLighting::TerrainProxy(mBlock));
        mProxy->init();
    }
    void TearDown() override {
        mProxy.reset();
        gLightingPreferences.kvLightingProfileAllowShadows = mSavedShadows;
        Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", 0);
        TerrainRenderTest::TearDown();
    }

    Point3F origin() const {
        Point3F p;
        mBlock->getTransform().getColumn(3, p);
        return p;
    }

    std::unique_ptr<SceneLighting::TerrainProxy> mProxy;
    U8 mSavedShadows = 1;
};

} // namespace

// A sun straight down adds nothing, not even its ambient colour; a slanted sun over flat
// ground gives every texel colour x the angle + ambient, at level 0 and averaged at level 1.
TEST_F(TerrainSceneLightingTest, SunSweepLightsFlatGround) {
    LightDescription down = sun(Point3F(0, 0, -1));
    ASSERT_TRUE(mProxy->prepareLight(&down));
    mProxy->light(&down);
    for (U32 i = 0; i < Side * Side; i += 4099) {
        EXPECT_EQ(mProxy->stockColours()[i].red, 0.0f);
    }
    for (S32 level : {0, 1}) {
        SCOPED_TRACE(level);
        mProxy->init();
        Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", level);
        LightDescription slanted = sun(Point3F(1, 1, -1)); // exactly diagonal: swept along x
        ASSERT_TRUE(mProxy->prepareLight(&slanted));
        mProxy->light(&slanted);
        const F32 angle = -slanted.direction.z;
        for (U32 i = 0; i < Side * Side; i += 7919) {
            EXPECT_NEAR(mProxy->stockColours()[i].red, 0.8f * angle + 0.1f, 1e-4f) << i;
            EXPECT_NEAR(mProxy->stockColours()[i].blue, 0.4f * angle + 0.1f, 1e-4f) << i;
        }
    }
    LightDescription spot = staticPoint(Point3F(), 1.0f);
    spot.type = LightDescription::Spot;
    EXPECT_FALSE(mProxy->prepareLight(&spot));
}

// A second sun adds its own average to the first one's and the sum is clamped; the last
// light packs the colours into the block's light map.
TEST_F(TerrainSceneLightingTest, SunsAddUpAndTheLastLightPacksTheMap) {
    Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", 1);
    LightDescription first = sun(Point3F(1, 0, -1));
    first.color = ColorF(0.2f, 0.2f, 0.2f, 1.0f);
    first.ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    LightDescription second = first;
    second.direction = first.direction;
    for (LightDescription* light : {&first, &second}) {
        ASSERT_TRUE(mProxy->prepareLight(light));
        mProxy->light(light);
        mProxy->finishLight(light == &second);
    }
    const F32 each = 0.2f * -first.direction.z;
    EXPECT_NEAR(mProxy->stockColours()[1234].red, 2.0f * each, 1e-4f);
    const U16 texel = reinterpret_cast<U16*>(mBlock->getLightMap()->pixelAddress(0, 0))[1234];
    EXPECT_EQ(texel & 1, 1);
    EXPECT_EQ((texel >> 1) & 31, U32(2.0f * each * 31.0f + 0.5f));
}

// A static light whose reach covers the whole terrain lights texels 0 to 510 on each axis;
// column and row 511 get its light only through the 2 x 2 filter; a light near the edge
// spreads across the wrap, and one restricted to interior zones lights nothing.
TEST_F(TerrainSceneLightingTest, StaticLightsCoverTheirRange) {
    const Point3F o = origin();
    const F32 world = 256.0f * F32(mBlock->getSquareSize());
    LightDescription wide = staticPoint(o + Point3F(world * 0.5f, world * 0.5f, 50.0f), 1e6f);
    kvTerrainLightMap map(mBlock);
    map.processLight(&wide);
    EXPECT_GT(map.texel(0, 0).red, 0.0f);
    EXPECT_GT(map.texel(510, 510).red, 0.0f);
    EXPECT_EQ(map.texel(511, 3).red, 0.0f);
    EXPECT_EQ(map.texel(3, 511).red, 0.0f);
    EXPECT_GT(SceneLighting::smStatistics.terrainLexelCount, 0);

    TerrainLightPass pass;
    pass.addLight(&wide);
    std::vector<ColorF> out(Side * Side, ColorF(0, 0, 0, 0));
    pass.light(mBlock, &wide, out.data());
    EXPECT_NEAR(out[3 * Side + 511].red,
                0.5f *
                    (map.texel(511, 3).red + map.texel(0, 3).red + map.texel(511, 4).red +
                     map.texel(0, 4).red) *
                    0.5f,
                1e-5f);
    EXPECT_GT(out[3 * Side + 511].red, 0.0f);

    // A light not taken by the pass adds nothing.
    LightDescription other = wide;
    std::vector<ColorF> untouched(Side * Side, ColorF(0, 0, 0, 0));
    pass.light(mBlock, &other, untouched.data());
    EXPECT_EQ(untouched[0].red, 0.0f);

    LightDescription zoned = wide;
    zoned.kvDiffuseRestrictZone = true;
    zoned.kvAmbientRestrictZone = true;
    zoned.zone[0] = 3;
    zoned.zone[1] = 4;
    kvTerrainLightMap zonedMap(mBlock);
    zonedMap.processLight(&zoned);
    for (U32 i = 0; i < Side * Side; i += 997) {
        EXPECT_EQ(zonedMap.texels[i].red, 0.0f);
    }
    zoned.zone[1] = 0; // the outside
    kvTerrainLightMap outside(mBlock);
    outside.processLight(&zoned);
    EXPECT_GT(outside.texel(100, 100).red, 0.0f);
}

// A small light near the terrain's corner lights texels at the low edge only; the filter
// carries it across to the texels at the far edge.
TEST_F(TerrainSceneLightingTest, EdgeLightWrapsThroughTheFilter) {
    const Point3F o = origin();
    const F32 texel = F32(mBlock->getSquareSize()) * 0.5f;
    LightDescription corner = staticPoint(o + Point3F(texel * 0.5f, texel * 0.5f, 1.0f), 20.0f);
    TerrainLightPass pass;
    pass.addLight(&corner);
    std::vector<ColorF> out(Side * Side, ColorF(0, 0, 0, 0));
    pass.light(mBlock, &corner, out.data());
    EXPECT_GT(out[0].red, 0.0f);
    EXPECT_GT(out[(Side - 1) * Side + (Side - 1)].red, 0.0f);
    EXPECT_EQ(out[(Side / 2) * Side + Side / 2].red, 0.0f);
}

// Installed, the scene objects' terrain sample reads the packed light map at the hit.
TEST_F(TerrainSceneLightingTest, SceneObjectsSampleThePackedMap) {
    const SceneObject::LightingHooks saved = SceneObject::lightingHooks();
    SceneLighting::TerrainProxy::install();
    ASSERT_TRUE(SceneObject::lightingHooks().sampleTerrainLightMap);
    U16* bits = reinterpret_cast<U16*>(mBlock->getLightMap()->pixelAddress(0, 0));
    for (U32 i = 0; i < Side * Side; ++i) {
        bits[i] = U16(1 | (31 << 6)); // green
    }
    RayHitInfo hit;
    hit.object = mBlock;
    hit.point = origin() + Point3F(10.0f, 10.0f, 0.0f);
    ColorF colour;
    EXPECT_TRUE(SceneObject::lightingHooks().sampleTerrainLightMap(hit, colour));
    EXPECT_NEAR(colour.green, 1.0f, 1e-4f);
    EXPECT_NEAR(colour.red, 0.0f, 1e-4f);
    hit.object = nullptr;
    EXPECT_FALSE(SceneObject::lightingHooks().sampleTerrainLightMap(hit, colour));
    SceneObject::setLightingHooks(saved);
}

// A shape standing over the flat ground shadows the texels its box shades: with lexel
// splits off they get the ambient colour alone, texels beside it stay lit, and with splits
// allowed (or shadows off) nothing is shaded. A static light behind the shape casts its
// shadow ray into it.
TEST_F(TerrainSceneLightingTest, StaticShapesShadowTheTerrain) {
    const Point3F o = origin();
    const Point3F centre = o + Point3F(400.0f, 400.0f, 0.0f);
    CasterBox shape(Box3F(centre + Point3F(-8, -8, 20), centre + Point3F(8, 8, 40)));
    Container::clientContainer().linkObject(&shape);
    const F32 texel = F32(mBlock->getSquareSize()) * 0.5f;
    const auto texelAt = [&](const Point3F& p) {
        const U32 x = U32((p.x - o.x) / texel);
        const U32 y = U32((p.y - o.y) / texel);
        return mProxy->stockColours()[y * Side + x];
    };
    LightDescription light = sun(Point3F(0.001f, 0.0f, -1.0f));
    const F32 lit = 0.8f * -light.direction.z + 0.1f;
    const struct {
        const char* name;
        U8 shadows;
        bool splits;
        F32 under;
    } cases[] = {
        {"shadows", 1, false, 0.1f},
        {"lexel splits", 1, true, lit},
        {"no shadows", 0, false, lit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLightingPreferences.kvLightingProfileAllowShadows = c.shadows;
        Con::setVariableBool("$pref::sceneLighting::terrainAllowLexelSplits", c.splits);
        mProxy->init();
        ASSERT_TRUE(mProxy->prepareLight(&light));
        mProxy->lightWithSun(&light, ::Vector<SceneLighting::ObjectProxy*>());
        EXPECT_NEAR(texelAt(centre + Point3F(0.5f, 0.5f, 0)).red, c.under, 1e-3f);
        EXPECT_NEAR(texelAt(centre + Point3F(40.5f, 0.5f, 0)).red, lit, 1e-3f);
    }
    Con::setVariableBool("$pref::sceneLighting::terrainAllowLexelSplits", false);

    gLightingPreferences.kvLightingProfileAllowShadows = 1;
    LightDescription above = staticPoint(centre + Point3F(0, 0, 60), 1000.0f);
    kvTerrainLightMap map(mBlock);
    map.processLight(&above);
    const U32 x = U32((centre.x - o.x) / texel);
    const U32 y = U32((centre.y - o.y) / texel);
    EXPECT_EQ(map.texel(x, y).red, 0.0f);
    EXPECT_GT(map.texel(x + 20, y).red, 0.0f);
    above.kvCastsShadows = false;
    kvTerrainLightMap unshadowed(mBlock);
    unshadowed.processLight(&above);
    EXPECT_GT(unshadowed.texel(x, y).red, 0.0f);
    Container::clientContainer().unlinkObject(&shape);
}
