// Interior detail maps on Mesa: the mip chain fading to grey, the textures made per material
// from the material property map, their binding on units 2 and 3, the doubled combine that
// leaves grey surfaces unchanged, and the light-map combines.
#include "lighting/interiorDetailMaps.h"

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "dgl/textureManager.h"
#include "lighting/lightingPreferences.h"
#include "lightingTestEnvironment.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Exercises interior detail maps from the picture file to the drawn pixel. Pictures are written to
// disk, added to the resource manager and tied to materials through the property map; the maps
// under test then load them and bind them on two texture units. The fixture sets up the managers
// and capabilities this path needs and undoes them in reverse dependency order. Helpers that
// switch texture units go back to unit 0, which the calls after them count on.
constexpr GLenum Unit3 = GL_TEXTURE2_ARB + 1;
constexpr GLenum TextureBinding2D = 0x8069;

GLint boundTextureOn(GLenum unit) {
    glActiveTextureARB(unit);
    GLint name = 0;
    glGetIntegerv(TextureBinding2D, &name);
    // The active unit is global GL state; left elsewhere, later texture calls would act on the
    // wrong unit.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return name;
}

GLint envIntOn(GLenum unit, GLenum name) {
    glActiveTextureARB(unit);
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return value;
}

void writePicture(const char* path, U32 side, U8 value, GBitmap::BitmapFormat format) {
    GBitmap picture(side, side, false, format);
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            picture.writePixel(x, y, ColorI(value, value, value, 255));
        }
    }
    FileStream stream;
    // A failed ASSERT returns from this helper only, so the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(stream.open(path, File::Write)) << path;
    ASSERT_TRUE(picture.savePng(stream) && stream.close()) << path;
    // Adds the file just written to the resource manager, which was created before the file
    // existed.
    ResManager::get()->addFile(path);
}

class InteriorDetailMapsTest : public testing::Test {
protected:
    void SetUp() override {
        // The context has to be open before the texture manager starts, and the resource manager
        // has to exist before the .png loader is registered with it.
        openLightingGLContext();
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        mSavedCaps = gGLCapabilities;
        mSavedPreferences = gLightingPreferences;
        mSavedMappings = MaterialPropertyMap::instance()->mappings;
        gGLCapabilities.multitextureSupported = true;
        gGLCapabilities.disableARBMultitexture = false;
        // Units 2 and 3 are used, which takes at least four units.
        gGLCapabilities.maxTextureUnits = 4;
        gLightingPreferences.kvDetailMaps = true;
    }
    void TearDown() override {
        // The member outlives this function, so its textures are let go here, while the texture
        // manager still exists.
        mMaps.release();
        MaterialPropertyMap::instance()->mappings = mSavedMappings;
        gLightingPreferences = mSavedPreferences;
        gGLCapabilities = mSavedCaps;
        TextureManager::shutdown();
        ResManager::destroy();
    }
    // Ties a material name to a detail picture by adding to the shared property map; TearDown puts
    // the saved list back, so entries do not reach the next test.
    void mapDetail(const char* material, const char* detail) {
        MaterialPropertyMap::MaterialMapping mapping;
        mapping.name = internString(material);
        mapping.detailTexture = internString(detail);
        MaterialPropertyMap::instance()->mappings.pushBack(mapping);
    }

    InteriorDetailMaps mMaps;
    GLCapabilities mSavedCaps;
    LightingPreferences mSavedPreferences;
    Vector<MaterialPropertyMap::MaterialMapping> mSavedMappings;
};

} // namespace

// A 16 x 16 picture has 5 levels: f = 1, 0.6, 0.2, 0, 0 around 127, truncated; alpha is left.
TEST_F(InteriorDetailMapsTest, MipLevelsFadeToFlatGrey) {
    struct Case {
        U8 value;
        U8 levels[5];
    };
    // 227 is 100 above 127, so the levels keep 100, 60, 20, 0 and 0 of that difference. 27 is 100
    // below and climbs toward 127 by the same steps.
    const Case cases[] = {
        {227, {227, 187, 147, 127, 127}},
        {27, {27, 67, 107, 127, 127}},
        {127, {127, 127, 127, 127, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        GBitmap picture(16, 16, true, GBitmap::RGBA);
        ASSERT_EQ(picture.numMipLevels, 5u);
        // Each level is filled with the same value, not scaled down from the one above, so the
        // numbers show the fade of that level alone.
        for (U32 level = 0; level < 5; ++level) {
            U8* p = picture.pixelAddress(0, 0, level);
            for (U32 i = 0; i < picture.mipWidth(level) * picture.mipHeight(level); ++i) {
                p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = c.value;
                p[4 * i + 3] = 200;
            }
        }
        ASSERT_TRUE(fadeDetailMipLevels(picture));
        for (U32 level = 0; level < 5; ++level) {
            SCOPED_TRACE(level);
            // Red is checked on the first texel, blue and alpha on the last, so a fade that stops
            // before the end of a level is noticed.
            const U32 last = picture.mipWidth(level) * picture.mipHeight(level) - 1;
            const U8* p = picture.pixelAddress(0, 0, level);
            EXPECT_EQ(p[0], c.levels[level]);
            EXPECT_EQ(p[4 * last + 2], c.levels[level]);
            EXPECT_EQ(p[4 * last + 3], 200);
        }
    }
    // A picture in the alpha format is refused, which the return value tells.
    GBitmap grey(4, 4, true, GBitmap::Alpha);
    EXPECT_FALSE(fadeDetailMipLevels(grey));
}

// Each material with a readable detail picture gets its own texture; the others none, and
// bind the grey texture on both detail units instead. Without detail maps nothing is bound.
TEST_F(InteriorDetailMapsTest, MaterialsTakeTheirDetailOrTheGreyTexture) {
    std::filesystem::create_directories("details");
    writePicture("details/rough.png", 16, 200, GBitmap::RGB);
    mapDetail("stone", "details/rough");
    // This mapping names a picture that is not written, while plain has no mapping at all; both
    // have to end up without a texture.
    mapDetail("brick", "details/absent");
    MaterialList materials;
    for (const char* name : {"stone", "plain", "brick"}) {
        materials.push(name);
    }
    gLightingPreferences.kvDetailMaps = false;
    // With the preference off, binding must not load anything either.
    mMaps.bindDetailMaps(materials, 0);
    EXPECT_FALSE(mMaps.loaded());

    gLightingPreferences.kvDetailMaps = true;
    // Nothing has been loaded yet, so this call has to load the maps first and then bind the one
    // for material 0.
    mMaps.bindDetailMaps(materials, 0);
    ASSERT_TRUE(mMaps.loaded());
    // The list keeps one entry per material, null where there is no picture, so a material's index
    // is also its texture's.
    ASSERT_EQ(mMaps.detailTextures.size(), 3u);
    EXPECT_FALSE(mMaps.detailTextures[0].isNull());
    EXPECT_TRUE(mMaps.detailTextures[1].isNull());
    EXPECT_TRUE(mMaps.detailTextures[2].isNull());
    ASSERT_FALSE(mMaps.greyDetailTexture.isNull());
    const GLint stone = GLint(mMaps.detailTextures[0].glName());
    const GLint grey = GLint(mMaps.greyDetailTexture.glName());
    EXPECT_EQ(boundTextureOn(GL_TEXTURE2_ARB), stone);
    EXPECT_EQ(boundTextureOn(Unit3), stone);
    // 1 has no mapping, 2 has no readable picture, and 7 lies past the end of the three materials.
    for (U32 material : {1u, 2u, 7u}) {
        SCOPED_TRACE(material);
        mMaps.bindDetailMaps(materials, material);
        EXPECT_EQ(boundTextureOn(GL_TEXTURE2_ARB), grey);
        EXPECT_EQ(boundTextureOn(Unit3), grey);
    }
}

namespace {

// Position and texture coordinate are interleaved, so both arrays step by the size of this struct,
// one starting at x and the other at s.
struct DetailVertex {
    F32 x, y;
    F32 s, t;
};

// A window-filling square of the primary colour through the detail units alone.
ColorF drawThroughDetailUnits(const TextureHandle& detail, const ColorF& primary) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The window spans 0 to 1, so each corner's position is also its texture coordinate.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Turns texturing off on unit 0, so that no texture there changes the primary colour on its
    // way to the detail units.
    glDisable(GL_TEXTURE_2D);
    const DetailVertex square[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(DetailVertex), &square[0].x);
    enableDetailMapping(&square[0].s, sizeof(DetailVertex));
    // The textures are bound by hand and not through bindDetailMaps, so that the grey one can be
    // drawn as well as a material's own.
    for (GLenum unit : {GL_TEXTURE2_ARB, Unit3}) {
        glActiveTextureARB(unit);
        glBindTexture(GL_TEXTURE_2D, detail.glName());
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glColor4f(primary.red, primary.green, primary.blue, 1.0f);
    glDrawArrays(GL_QUADS, 0, 4);
    // Has to follow the draw, since it switches the detail units off again.
    disableDetailMapping();
    glDisableClientState(GL_VERTEX_ARRAY);
    U8 rgba[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorF(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1.0f);
}

} // namespace

// Grey detail leaves the colour as it is; white detail doubles it on each of the two units.
// Afterwards the units are off again, at scale 1.
TEST_F(InteriorDetailMapsTest, GreyDetailLeavesTheColourAndWhiteQuadruplesIt) {
    std::filesystem::create_directories("details");
    writePicture("details/white.png", 2, 255, GBitmap::RGB);
    mapDetail("chalk", "details/white");
    MaterialList materials;
    materials.push("chalk");
    mMaps.loadDetailMaps(materials);
    ASSERT_FALSE(mMaps.detailTextures[0].isNull());

    const ColorF grey =
        drawThroughDetailUnits(mMaps.greyDetailTexture, ColorF(0.4f, 0.6f, 0.2f, 1));
    EXPECT_NEAR(grey.red, 0.4f, 0.02f);
    EXPECT_NEAR(grey.green, 0.6f, 0.02f);
    EXPECT_NEAR(grey.blue, 0.2f, 0.02f);
    // The white picture's top level (f = 1) at the size drawn.
    const ColorF white =
        drawThroughDetailUnits(mMaps.detailTextures[0], ColorF(0.1f, 0.2f, 0.3f, 1));
    // White doubles on each of the two units: 0.1 becomes 0.4 and 0.2 becomes 0.8. 0.3 would
    // become 1.2 and is clamped to 1.
    EXPECT_NEAR(white.red, 0.4f, 0.02f);
    EXPECT_NEAR(white.green, 0.8f, 0.02f);
    EXPECT_NEAR(white.blue, 1.0f, 0.02f);
    for (GLenum unit : {GL_TEXTURE2_ARB, Unit3}) {
        glActiveTextureARB(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_EQ(envIntOn(unit, GL_TEXTURE_ENV_MODE), GL_REPLACE);
    }
}

// The light-map combine doubles texture x previous and takes the texture's alpha; the
// guarded forms do nothing without usable multitexturing; the finish resets unit 1's scale.
TEST_F(InteriorDetailMapsTest, LightMapCombines) {
    // Starts each case from values the combines change: mode and alpha at modulate, scale at 1.
    // What a case leaves untouched then reads back as these.
    auto reset = [] {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    };
    struct Case {
        void (*setup)();
        bool multitexture;
        bool combined;
        bool alphaReplaced;
    };
    // The plain forms run with multitexturing off and still combine; the guarded ones appear once
    // with it and once without. The last column tells the forms that take the texture's alpha from
    // those that leave the alpha combine alone.
    const Case cases[] = {
        {setupLightMapCombine, false, true, true},
        {setupLightMapCombineNoAlpha, false, true, false},
        {setupLightMapCombineIfMultitexture, true, true, true},
        {setupLightMapCombineIfMultitexture, false, false, false},
        {setupLightMapCombineNoAlphaIfMultitexture, true, true, false},
        {setupLightMapCombineNoAlphaIfMultitexture, false, false, false},
    };
    for (U32 i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        gGLCapabilities.multitextureSupported = c.multitexture;
        reset();
        c.setup();
        EXPECT_EQ(envIntOn(GL_TEXTURE0_ARB, GL_TEXTURE_ENV_MODE),
                  c.combined ? GL_COMBINE : GL_MODULATE);
        EXPECT_EQ(envIntOn(GL_TEXTURE0_ARB, GL_COMBINE_ALPHA),
                  c.alphaReplaced ? GL_REPLACE : GL_MODULATE);
        GLfloat scale = 0;
        // envIntOn has left unit 0 active, so this reads the unit the setup ran on.
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
        EXPECT_EQ(scale, c.combined ? 2.0f : 1.0f);
    }
    reset();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    // Unit 1 gets a scale of 2, so that a reset to 1 can be seen.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    gGLCapabilities.multitextureSupported = false;
    // Called from unit 0 without multitexturing, the guarded finish has to leave unit 1 at 2; the
    // plain one below sets it to 1 regardless.
    finishLightMapCombineIfMultitexture();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 2.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    finishLightMapCombine();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // TearDown does not touch the texture environment, so unit 0 is taken off the modulate mode
    // that reset left.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
