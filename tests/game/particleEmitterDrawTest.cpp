// ParticleEmitter drawing on Mesa (SDL's offscreen driver), read back: camera-facing squares
// of the particle's size and colour, the two blend choices, oriented quads, kinds lit by the
// lighting add-on, and the GL state left behind.
#include "game/particleEmitter.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/particleEmitterData.h"
#include "lighting/lightingPreferences.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The view covers world x and z 0..20 at this many pixels a unit, looking along +y.
constexpr S32 EmitterPixelsPerUnit = 4;
constexpr S32 EmitterViewUnits = 20;
const Point3F CameraPoint(10, -100, 10);
// GL_DEPTH_WRITEMASK, which the entry table's types leave out.
constexpr GLenum DepthWriteMask = 0x0B72;
const Point3F Centre(10, 5, 10);

class ParticleEmitterDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }

    void TearDown() override {
        if (mEmitter) {
            mEmitter->deleteSelf();
        }
        Con::evaluateScript("if (isObject(DrawnEmitter)) DrawnEmitter.delete();"
                            "if (isObject(DrawnParticle)) DrawnParticle.delete();",
                            false, nullptr);
    }

    // One still particle of edge 4 at the centre, of the colour given.
    void emitOne(const std::string& particle, const std::string& emitter) {
        const std::string script =
            "new ParticleData(DrawnParticle) { lifetimeMS = 10000;"
            "sizes[0] = 4; sizes[1] = 4; sizes[2] = 4; sizes[3] = 4;" +
            particle +
            "};"
            "new ParticleEmitterData(DrawnEmitter) { particles = \"DrawnParticle\";"
            "ejectionVelocity = 0; velocityVariance = 0;" +
            emitter + "};";
        Con::evaluateScript(script.c_str(), false, nullptr);
        mEmitter = new ParticleEmitter;
        ASSERT_TRUE(mEmitter->setDataBlock(
            asParticleEmitterData(Sim::lookupObject("DrawnEmitter"))));
        ASSERT_TRUE(mEmitter->addToSim());
        mEmitter->emitAtPoint(Centre, Point3F(0, 0, 1), 0.0f, Point3F(0, 0, 0), 1);
        mEmitter->advanceFrame(0.001f); // takes the colour and size of the keys
    }

    // Ortho over x and z, with the engine's axis change (y forward, z up).
    static void clear(F32 grey) {
        glViewport(0, 0, EmitterViewUnits * EmitterPixelsPerUnit,
                   EmitterViewUnits * EmitterPixelsPerUnit);
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, EmitterViewUnits, 0, EmitterViewUnits, -200, 200);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static U8 redAt(F32 x, F32 z) {
        U8 pixel[4] = {};
        glReadPixels(S32(x * EmitterPixelsPerUnit), S32(z * EmitterPixelsPerUnit), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixel);
        return pixel[0];
    }

    ParticleEmitter* mEmitter = nullptr;
};

} // namespace

TEST_F(ParticleEmitterDrawTest, AFacingParticleIsASquareOfItsSizeAndColour) {
    emitOne("colors[0] = \"1 0 0 1\"; colors[1] = \"1 0 0 1\";", "");
    clear(0.0f);
    mEmitter->renderParticles(CameraPoint);
    struct Case {
        const char* where;
        F32 x, z;
        bool lit;
    };
    const Case cases[] = {
        {"centre", 10, 10, true},      {"inside left", 8.5f, 10, true},
        {"inside top", 10, 11.5f, true}, {"outside right", 12.5f, 10, false},
        {"outside bottom", 10, 7.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(redAt(c.x, c.z) > 200, c.lit);
    }
    // The state is left as found: no blending or texturing, depth writes on.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(DepthWriteMask, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(modelView[0], 1.0f);
    EXPECT_EQ(modelView[12], 0.0f);
}

TEST_F(ParticleEmitterDrawTest, InverseAlphaBlendsWhereAdditiveOnlyAdds) {
    struct Case {
        const char* invAlpha;
        U8 low, high; // red over a white background
    };
    const Case cases[] = {{"false", 250, 255}, {"true", 120, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invAlpha);
        emitOne(std::string("colors[0] = \"0 0 0 0.5\"; colors[1] = \"0 0 0 0.5\";"
                            "useInvAlpha = ") +
                    c.invAlpha + ";",
                "");
        clear(1.0f);
        mEmitter->renderParticles(CameraPoint);
        const U8 red = redAt(10, 10);
        EXPECT_GE(red, c.low);
        EXPECT_LE(red, c.high);
        TearDown();
        mEmitter = nullptr;
    }
}

TEST_F(ParticleEmitterDrawTest, OrientedParticlesNeedADirection) {
    struct Case {
        const char* onVelocity;
        bool lit; // the particle does not move: only its ejection direction gives one
    };
    const Case cases[] = {{"true", false}, {"false", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onVelocity);
        emitOne("colors[0] = \"1 1 1 1\"; colors[1] = \"1 1 1 1\";",
                std::string("orientParticles = true; orientOnVelocity = ") + c.onVelocity + ";");
        clear(0.0f);
        mEmitter->renderParticles(CameraPoint);
        EXPECT_EQ(redAt(10, 10) > 200, c.lit);
        EXPECT_EQ(redAt(10, 11.5f) > 200, c.lit);
        EXPECT_FALSE(redAt(10, 12.5f) > 200);
        TearDown();
        mEmitter = nullptr;
    }
}

// A kind the lighting add-on may light goes through its combiners, which are undone after
// the draw; with the add-on's particle lighting switched off it shows its plain colour.
TEST_F(ParticleEmitterDrawTest, ALitKindIsDrawnThroughTheLightingAddOn) {
    const GLCapabilities saved = gGLCapabilities;
    gGLCapabilities.texEnvCombineSupported = true;
    gGLCapabilities.multitextureSupported = true;
    gGLCapabilities.maxTextureUnits = 2;
    const struct {
        U8 preference;
        bool plainRed;
    } cases[] = {{1, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.preference));
        gLightingPreferences.kvDynamicParticleSystemLighting = c.preference;
        emitOne("colors[0] = \"1 0 0 1\"; colors[1] = \"1 0 0 1\"; kvAllowLighting = true;", "");
        clear(0.0f);
        glColor4f(1, 1, 1, 1);
        mEmitter->renderParticles(CameraPoint);
        EXPECT_EQ(redAt(10, 10) > 200, c.plainRed);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GLint(GL_REPLACE));
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glActiveTextureARB(GL_TEXTURE0_ARB);
        TearDown();
        mEmitter = nullptr;
    }
    gLightingPreferences.kvDynamicParticleSystemLighting = 1;
    gGLCapabilities = saved;
}
