// The lighting add-on's particle lighting on Mesa: when it is active, the combiners it sets
// on both texture units and the normal toward the dominant light, each particle's colour and
// lighting, and everything undone at the end; inactive, the plain particle colour.
#include "lighting/kvParticleLighting.h"

#include "lighting/lightingAddOn.h"
#include "lighting/lightingPreferences.h"
#include "lightingTestEnvironment.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// State names for glGetFloatv, which the checks use to read back the colour and the normal last
// given to GL.
constexpr GLenum ParticleCurrentColor = 0x0B00;
constexpr GLenum CurrentNormal = 0x0B02;

// The clock stands still, so the shadow direction the check asks for later is taken at the same
// time as the one begin used.
U32 laterClock() {
    return 1000;
}

// Texture environment queries answer for the active texture unit, so the caller selects the unit
// first. The same goes for envColor.
GLint particleEnvInt(GLenum name) {
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

ColorF envColor() {
    GLfloat c[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    return ColorF(c[0], c[1], c[2], c[3]);
}

ColorF particleCurrentColor() {
    GLfloat c[4] = {};
    glGetFloatv(ParticleCurrentColor, c);
    return ColorF(c[0], c[1], c[2], c[3]);
}

void expectColor(const ColorF& actual, const ColorF& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-3f);
    EXPECT_NEAR(actual.green, expected.green, 1e-3f);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-3f);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-3f);
}

class ParticleLighting : public testing::Test {
protected:
    // The context is opened first because the checks make GL calls. The capabilities are copied
    // before they are overwritten, so that the checks depend on the values set here and TearDown
    // can restore the real ones.
    void SetUp() override {
        openLightingGLContext();
        mSaved = gGLCapabilities;
        gGLCapabilities.texEnvCombineSupported = true;
        gGLCapabilities.multitextureSupported = true;
        gGLCapabilities.maxTextureUnits = 2;
        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        setLightingClock(&laterClock);
        gLightingPreferences.kvDynamicParticleSystemLighting = 1;
    }
    // The global pointer is cleared before the graph it refers to is destroyed, so it never points
    // at a dead graph. The preference returns to 1, its default.
    void TearDown() override {
        gClientSceneGraph = nullptr;
        mGraph.reset();
        setLightingClock(nullptr);
        gGLCapabilities = mSaved;
        gLightingPreferences.kvDynamicParticleSystemLighting = 1;
    }

    GLCapabilities mSaved;
    std::unique_ptr<SceneGraph> mGraph;
    SceneObject mEmitter;
};

} // namespace

TEST_F(ParticleLighting, ItIsActiveOnlyWithALitKindThePreferenceAndTheCombiners) {
    // Only the first row meets every condition. Each later row breaks exactly one of them, so a
    // failure names the condition that is not checked. The combiners can be refused in two ways:
    // not supported, or supported but switched off.
    const struct {
        bool anyLit;
        U8 preference;
        bool combine;
        bool combineOff;
        S32 units;
        bool active;
    } cases[] = {
        {true, 1, true, false, 2, true},  {false, 1, true, false, 2, false},
        {true, 0, true, false, 2, false}, {true, 1, false, false, 2, false},
        {true, 1, true, true, 2, false},  {true, 1, true, false, 1, false},
    };
    for (const auto& c : cases) {
        gLightingPreferences.kvDynamicParticleSystemLighting = c.preference;
        gGLCapabilities.texEnvCombineSupported = c.combine;
        gGLCapabilities.disableEXTTexEnvCombine = c.combineOff;
        gGLCapabilities.maxTextureUnits = c.units;
        kvParticleLighting lighting;
        lighting.begin(&mEmitter, c.anyLit);
        EXPECT_EQ(lighting.isActive(), c.active)
            << c.anyLit << int(c.preference) << c.combine << c.combineOff << c.units;
        // Called for the inactive rows too: end has to accept a lighting that begin left inactive.
        lighting.end(&mEmitter);
        EXPECT_FALSE(lighting.isActive());
    }
}

TEST_F(ParticleLighting, ActiveLightingCombinesTextureColourAndDoubledLight) {
    kvParticleLighting lighting;
    lighting.begin(&mEmitter, true);
    ASSERT_TRUE(lighting.isActive());
    // Unit 0 multiplies the texture by the environment's constant colour. That constant is where
    // setParticleColor puts the particle's colour, which leaves the primary colour free to carry
    // the light.
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_COMBINE));
    EXPECT_EQ(particleEnvInt(GL_COMBINE_RGB), GLint(GL_MODULATE));
    EXPECT_EQ(particleEnvInt(GL_SOURCE0_RGB), GLint(GL_TEXTURE));
    EXPECT_EQ(particleEnvInt(GL_SOURCE1_RGB), GLint(GL_CONSTANT));
    EXPECT_EQ(particleEnvInt(GL_COMBINE_ALPHA), GLint(GL_MODULATE));
    EXPECT_EQ(particleEnvInt(GL_SOURCE1_ALPHA), GLint(GL_CONSTANT));
    // The queries below read the active unit, so unit 1 is selected for them and unit 0 is
    // selected again afterwards, as the later colour checks read unit 0.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_COMBINE));
    EXPECT_EQ(particleEnvInt(GL_SOURCE0_RGB), GLint(GL_PREVIOUS));
    EXPECT_EQ(particleEnvInt(GL_SOURCE1_RGB), GLint(GL_PRIMARY_COLOR));
    // Unit 1 multiplies the first unit's result by the primary colour and doubles it. An unlit
    // particle's grey of 0.5 gives 0.5 * 2 = 1 and leaves its colour unchanged, while a light
    // above 0.5 brightens it. The scale acts on RGB alone.
    EXPECT_EQ(particleEnvInt(GL_RGB_SCALE), 2);
    EXPECT_EQ(particleEnvInt(GL_COMBINE_ALPHA), GLint(GL_REPLACE));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // The quads face away from the direction the emitter's shadow would fall in.
    ShapeShadowState fresh;
    // A fresh state has no earlier direction to blend with, so the call gives the unsmoothed
    // direction for this emitter.
    const Point3F shadow = mGraph->getLightManager()->shapeShadowDirection(mEmitter, fresh);
    GLfloat normal[4] = {};
    glGetFloatv(CurrentNormal, normal);
    EXPECT_NEAR(normal[0], -shadow.x, 1e-4f);
    EXPECT_NEAR(normal[1], -shadow.y, 1e-4f);
    EXPECT_NEAR(normal[2], -shadow.z, 1e-4f);
    EXPECT_NEAR(shadow.length(), 1.0f, 1e-4f);

    // Each colour goes to the environment; the lighting follows the kind, grey when unlit.
    const ColorF red(1, 0, 0, 0.5f), blue(0, 0, 1, 1);
    // A colour that is clearly not grey, so the grey found after the next call must have been set
    // by it.
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    lighting.setParticleColor(red, false);
    expectColor(envColor(), red);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    expectColor(particleCurrentColor(), ColorF(0.5f, 0.5f, 0.5f, 1));
    lighting.setParticleColor(blue, true);
    expectColor(envColor(), blue);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Lighting is switched off behind the object's back. A second lit particle does not switch it
    // on again, because only a change between lit and unlit touches GL. Code that draws between
    // two particles therefore has to leave GL_LIGHTING as it found it.
    glDisable(GL_LIGHTING);
    lighting.setParticleColor(red, true); // no change of kind: the lighting is left alone
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Switched on again so that end has something to undo.
    glEnable(GL_LIGHTING);

    // Both units must return to GL_REPLACE, and unit 1 must also lose its texturing and its
    // doubling, or whatever is drawn next would come out too bright.
    lighting.end(&mEmitter);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_REPLACE));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_REPLACE));
    EXPECT_EQ(particleEnvInt(GL_RGB_SCALE), 1);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(ParticleLighting, InactiveLightingGivesThePlainColour) {
    // A known mode and a black constant colour are set first, so any write to the environment by
    // an inactive lighting would show.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(GL_MODULATE));
    const GLfloat black[4] = {0, 0, 0, 0};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, black);
    kvParticleLighting lighting;
    lighting.begin(&mEmitter, false);
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_MODULATE));
    const ColorF green(0, 1, 0, 0.25f);
    // Passing true for a lit particle makes no difference while inactive: the colour goes to the
    // current GL colour as it is, and the environment keeps its black.
    lighting.setParticleColor(green, true);
    expectColor(particleCurrentColor(), green);
    expectColor(envColor(), ColorF(0, 0, 0, 0));
    lighting.end(&mEmitter);
    EXPECT_EQ(particleEnvInt(GL_TEXTURE_ENV_MODE), GLint(GL_MODULATE));
}
