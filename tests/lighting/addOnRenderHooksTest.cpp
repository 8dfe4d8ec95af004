// The add-on's shape hooks on Mesa: each material's colour (self-illuminated ones following
// the recorded sun colour when asked), and the doubled base combine and its reset.
#include "lighting/addOnRenderHooks.h"

#include "lighting/lightingAddOn.h"
#include "lightingTestEnvironment.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

namespace {

constexpr GLenum CurrentColor = 0x0B00;

ColorF currentColor() {
    GLfloat c[4] = {};
    glGetFloatv(CurrentColor, c);
    return ColorF(c[0], c[1], c[2], c[3]);
}

GLint envInt(GLenum name) {
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

GLfloat envFloat(GLenum name) {
    GLfloat value = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, name, &value);
    return value;
}

class AddOnRenderHooks : public testing::Test {
protected:
    void SetUp() override {
        openLightingGLContext();
        mSavedCaps = gGLCapabilities;
        mSavedState = gLightingState;
    }
    void TearDown() override {
        gGLCapabilities = mSavedCaps;
        gLightingState = mSavedState;
        glDisable(GL_LIGHTING);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    }

    GLCapabilities mSavedCaps;
    LightingModuleState mSavedState;
};

} // namespace

// The colour each material takes, and whether GL lighting stays on.
TEST_F(AddOnRenderHooks, MaterialColourFollowsSelfIlluminationAndLighting) {
    struct Case {
        U32 flags;
        bool adaptive;
        bool lit;
        ColorF colour;
        bool lightingAfter;
    };
    const ColorF sun(0.9f, 0.6f, 0.3f, 1.0f);
    const ColorF untouched(0.1f, 0.2f, 0.3f, 0.4f);
    const Case cases[] = {
        {SelfIlluminatedMaterialFlag, true, true, ColorF(0.9f, 0.6f, 0.3f, 0.75f), false},
        {SelfIlluminatedMaterialFlag, false, true, ColorF(1.0f, 1.0f, 1.0f, 0.75f), true},
        {SelfIlluminatedMaterialFlag, false, false, ColorF(1.0f, 1.0f, 1.0f, 0.75f), true},
        {0, true, false, ColorF(0.5f, 0.5f, 0.5f, 0.75f), true},
        // A lit plain material keeps the colour it had.
        {0, false, true, untouched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << c.adaptive << c.lit);
        gLightingState.adaptiveSelfIllumination = c.adaptive;
        gLightingState.sunColour = sun;
        glEnable(GL_LIGHTING);
        glColor4f(untouched.red, untouched.green, untouched.blue, untouched.alpha);
        applySelfIllumination(c.flags, c.lit, 0.75f);
        const ColorF got = currentColor();
        EXPECT_NEAR(got.red, c.colour.red, 1e-3f);
        EXPECT_NEAR(got.green, c.colour.green, 1e-3f);
        EXPECT_NEAR(got.blue, c.colour.blue, 1e-3f);
        EXPECT_NEAR(got.alpha, c.colour.alpha, 1e-3f);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) != 0, c.lightingAfter);
    }
}

// The doubled combine, and its reset only where multitexturing is usable.
TEST_F(AddOnRenderHooks, OverbrightCombineAndItsReset) {
    setupOverbrightModulate();
    EXPECT_EQ(envInt(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(envInt(GL_COMBINE_RGB), GL_MODULATE);
    EXPECT_EQ(envInt(GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(envInt(GL_SOURCE1_RGB), GL_PREVIOUS);
    EXPECT_EQ(envInt(GL_COMBINE_ALPHA), GL_MODULATE);
    EXPECT_EQ(envInt(GL_OPERAND1_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(envFloat(GL_RGB_SCALE), 2.0f);

    gGLCapabilities.multitextureSupported = true;
    gGLCapabilities.disableARBMultitexture = true;
    resetTextureCombine();
    EXPECT_EQ(envInt(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(envFloat(GL_RGB_SCALE), 2.0f);

    gGLCapabilities.disableARBMultitexture = false;
    resetTextureCombine();
    EXPECT_EQ(envInt(GL_TEXTURE_ENV_MODE), GL_REPLACE);
    EXPECT_EQ(envFloat(GL_RGB_SCALE), 1.0f);
}
