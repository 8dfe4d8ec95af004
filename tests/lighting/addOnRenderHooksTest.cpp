// The add-on's shape hooks on Mesa: each material's colour (self-illuminated ones following
// the recorded sun colour when asked), and the doubled base combine and its reset.
#include "lighting/addOnRenderHooks.h"

#include "lighting/lightingAddOn.h"
#include "lightingTestEnvironment.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls the add-on's render hooks on a live GL context and checks what they leave behind. The
// result is read in three ways: by querying GL state, by reading back a pixel of a drawn frame,
// and by swapping entry points for recorders that keep the vertices. The fixture saves the global
// capabilities and lighting state before a test and puts them back afterwards, so tests may change
// both freely. GL's own state is returned to fixed values instead, partly by the fixture and
// partly by restoreFrameState.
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
        // The context is opened first, before the globals are copied, so the copies hold whatever
        // values stand once it is open.
        openLightingGLContext();
        mSavedCaps = gGLCapabilities;
        mSavedState = gLightingState;
    }
    void TearDown() override {
        gGLCapabilities = mSavedCaps;
        gLightingState = mSavedState;
        // These settings live in GL and not in the saved structs, so they are set back by hand to
        // the values the tests leave as their common ground.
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
    // With the adaptive flag a self-illuminated material takes the sun colour and turns lighting
    // off; without it the colour is white and lighting stays. An unlit plain material gets half
    // grey. In these rows the alpha is the 0.75 passed to the hook, while the untouched row keeps
    // 0.4.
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
        // Set again for each case, because the first one leaves lighting off and would spoil the
        // check of the next.
        glEnable(GL_LIGHTING);
        // A colour unlike any result makes a hook that sets nothing visible: alpha stays 0.4 and
        // does not become 0.75.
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
    // Scale 2 on a modulate of texture and previous colour gives twice their product.
    EXPECT_EQ(envFloat(GL_RGB_SCALE), 2.0f);

    // Multitexturing is supported but switched off by the second flag, so the reset has to leave
    // the combine and its scale alone. Clearing that flag below makes the same call take effect.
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

namespace {

// A 2 x 2 texture of one colour on the active unit, and a frame of 64 x 64 pixels drawn in
// window coordinates.
GLuint makeSolidTexture(U8 red, U8 green, U8 blue) {
    // Four texels of three bytes each, matching the GL_RGB upload below.
    const U8 texels[4 * 3] = {red, green, blue, red, green, blue,
                              red, green, blue, red, green, blue};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded. The default minifying filter wants mip levels, and without them
    // the texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A row is 2 x 3 = 6 bytes. The default alignment of 4 would make GL step 8 bytes to the
    // second row and read past the array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    return name;
}

void windowProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel in a frame of 64 x 64, so the squares below cover it whole.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // With lighting on, the colour set by glColor4f would not be the one drawn.
    glDisable(GL_LIGHTING);
}

void fillFrame(const ColorF& colour) {
    // Blending and texturing are turned off so that the frame takes exactly this colour. Callers
    // have to enable texturing again before they draw the textured square.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(colour.red, colour.green, colour.blue, 1.0f);
    glRectf(0, 0, 64, 64);
}

void drawTexturedSquare() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(64, 0);
    glTexCoord2f(1, 1);
    glVertex2f(64, 64);
    glTexCoord2f(0, 1);
    glVertex2f(0, 64);
    glEnd();
}

ColorF framePixel() {
    U8 rgba[4] = {};
    // The centre pixel stands for the frame, since the fill, the texture and the square are each
    // of one colour. Alpha is not taken from the frame but returned as 1.
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorF(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1.0f);
}

void expectColour(const ColorF& got, const ColorF& want) {
    // 0.02 is about 5 steps of 255, enough for the rounding of 8-bit texels and pixels. Alpha is
    // not compared.
    EXPECT_NEAR(got.red, want.red, 0.02f);
    EXPECT_NEAR(got.green, want.green, 0.02f);
    EXPECT_NEAR(got.blue, want.blue, 0.02f);
}

void restoreFrameState(GLuint texture) {
    glDeleteTextures(1, &texture);
    glDisable(GL_BLEND);
    // One and zero are GL's default blend factors; the fixture's TearDown does not reset blending,
    // so it is done here.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
}

} // namespace

// The terrain's detail pass over a frame: a grey detail texel, or a detail faded out by the
// primary alpha, leaves the frame as it was; a full detail texel multiplies it by twice
// its value.
TEST_F(AddOnRenderHooks, TerrainDetailBlendFadesTowardTheUnchangedFrame) {
    struct Case {
        U8 texel;
        F32 primaryAlpha;
        ColorF frame;
    };
    const ColorF before(0.4f, 0.2f, 0.3f, 1.0f);
    // The frame is multiplied by twice the faded detail. Texel 128 is about 0.5, so the factor is
    // about 1. White at alpha 1 gives 2, turning 0.4 into 0.8. White at alpha 0.5 lies at 0.75
    // between white and grey, so the factor is 1.5 and 0.4 becomes 0.6.
    const Case cases[] = {
        {128, 1.0f, before},
        {255, 0.0f, before},
        {255, 1.0f, ColorF(0.8f, 0.4f, 0.6f, 1.0f)},
        {0, 1.0f, ColorF(0.0f, 0.0f, 0.0f, 1.0f)},
        // Half faded: halfway between the detail (white) and grey.
        {255, 0.5f, ColorF(0.6f, 0.3f, 0.45f, 1.0f)},
    };
    windowProjection();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.texel) << " alpha " << c.primaryAlpha);
        // The pass blends with what is already there, so the frame is painted afresh for each
        // case.
        fillFrame(before);
        const GLuint texture = makeSolidTexture(c.texel, c.texel, c.texel);
        glEnable(GL_TEXTURE_2D);
        setupTerrainDetailBlend();
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        // With the unit's scale at 1, the doubling has to come from blending with the frame.
        EXPECT_EQ(envFloat(GL_RGB_SCALE), 1.0f);
        // White leaves the texel's colour alone, so only the alpha drives the fade.
        glColor4f(1.0f, 1.0f, 1.0f, c.primaryAlpha);
        drawTexturedSquare();
        expectColour(framePixel(), c.frame);
        restoreFrameState(texture);
    }
}

// The terrain's doubled modulate multiplies texture and colour at twice the product; the
// scale reset leaves the mode as it was.
TEST_F(AddOnRenderHooks, TerrainModulateDoublesAndTheScaleResets) {
    windowProjection();
    fillFrame(ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    // Each channel reaches one half by another pair: 64/255 x 1 x 2, 128/255 x 0.5 x 2 and 1 x
    // 0.25 x 2 are all about 0.5.
    const GLuint texture = makeSolidTexture(64, 128, 255);
    glEnable(GL_TEXTURE_2D);
    setupTerrainModulate2x();
    glColor4f(1.0f, 0.5f, 0.25f, 1.0f);
    drawTexturedSquare();
    expectColour(framePixel(), ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    resetTextureRgbScale();
    EXPECT_EQ(envFloat(GL_RGB_SCALE), 1.0f);
    // Only the scale goes back to 1; the combine mode has to survive the reset.
    EXPECT_EQ(envInt(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    restoreFrameState(texture);
}

namespace {

// The corners one shaft slab draws: position, colour and texture coordinate, and how many
// quads hold them.
struct ShaftCorner {
    Point3F position;
    ColorF colour;
    F32 s, t;
};
// GL entry points are plain functions without an object to write to, so the recorders below share
// these globals.
std::vector<ShaftCorner> gCorners;
// Colour and texture coordinate persist from one vertex to the next, as GL's current values do, so
// a hook may set them once for several corners.
ColorF gCornerColour;
F32 gCornerS = 0.0f;
F32 gCornerT = 0.0f;
U32 gQuadCount = 0;

void recordBegin(GLenum mode) {
    // Other primitive modes are not counted, so a slab drawn as something else fails the check for
    // two quads.
    gQuadCount += mode == GL_QUADS ? 1 : 0;
}
void recordEnd() {}
void recordColour(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gCornerColour = ColorF(r, g, b, a);
}
void recordTexCoord(GLfloat s, GLfloat t) {
    gCornerS = s;
    gCornerT = t;
}
void recordVertex(GLfloat x, GLfloat y, GLfloat z) {
    // The vertex call completes a corner: it takes the colour and texture coordinate set last, so
    // those have to be set before it.
    gCorners.push_back({Point3F(x, y, z), gCornerColour, gCornerS, gCornerT});
}

std::vector<ShaftCorner> recordSlab(bool acrossX) {
    // The whole table is copied so that one assignment puts every entry back.
    const GLEntryTable saved = gGLEntries;
    gGLEntries.glBegin.activePointer = recordBegin;
    gGLEntries.glEnd.activePointer = recordEnd;
    gGLEntries.glColor4f.activePointer = recordColour;
    gGLEntries.glTexCoord2f.activePointer = recordTexCoord;
    gGLEntries.glVertex3f.activePointer = recordVertex;
    gCorners.clear();
    gQuadCount = 0;
    // These colours have to equal those the test below expects. The foot has alpha 0.8 and the
    // tail 0, so a slab fades out along its length.
    const ColorF foot(1.0f, 0.5f, 0.25f, 0.8f);
    const ColorF tail(0.1f, 0.2f, 0.3f, 0.0f);
    if (acrossX) {
        // For the slab across x, the first point gives x = 3 and a half width of 2 in y, so the
        // foot line runs from y = -2 to 2. For the one across y the roles swap: half width 2 in x,
        // at y = -3.
        drawShaftSlabX(Point2F(3, 2), Point3F(5, -4, 9), Point3F(5, 4, 9), foot, tail, 0.75f);
    } else {
        drawShaftSlabY(Point2F(2, -3), Point3F(-4, -5, 9), Point3F(4, -5, 9), foot, tail, 0.25f);
    }
    // Without this, later drawing would still end in the recorders and never reach GL.
    gGLEntries = saved;
    return gCorners;
}

} // namespace

// A slab runs from its foot line (foot colour) to its tail points (tail colour) in two quads
// that meet at the middle; across x the texture's s is fixed and t runs, across y the other
// way.
TEST_F(AddOnRenderHooks, ShaftSlabsRunFromTheFootLineToTheTails) {
    const ColorF foot(1.0f, 0.5f, 0.25f, 0.8f);
    const ColorF tail(0.1f, 0.2f, 0.3f, 0.0f);
    struct Case {
        bool acrossX;
        ShaftCorner corners[8];
    };
    // The feet lie at z = 0 and the tails at z = 9. The middle corners come from averaging: tails
    // at y = -4 and 4 meet at 0, where t is 0.5. Both quads of a slab repeat this middle edge,
    // which is why six different points fill eight corners.
    const Case cases[] = {
        {true,
         {{Point3F(3, -2, 0), foot, 0.75f, 0.0f},
          {Point3F(3, 0, 0), foot, 0.75f, 0.5f},
          {Point3F(5, 0, 9), tail, 0.75f, 0.5f},
          {Point3F(5, -4, 9), tail, 0.75f, 0.0f},
          {Point3F(5, 0, 9), tail, 0.75f, 0.5f},
          {Point3F(3, 0, 0), foot, 0.75f, 0.5f},
          {Point3F(3, 2, 0), foot, 0.75f, 1.0f},
          {Point3F(5, 4, 9), tail, 0.75f, 1.0f}}},
        {false,
         {{Point3F(-2, -3, 0), foot, 0.0f, 0.25f},
          {Point3F(0, -3, 0), foot, 0.5f, 0.25f},
          {Point3F(0, -5, 9), tail, 0.5f, 0.25f},
          {Point3F(-4, -5, 9), tail, 0.0f, 0.25f},
          {Point3F(0, -5, 9), tail, 0.5f, 0.25f},
          {Point3F(0, -3, 0), foot, 0.5f, 0.25f},
          {Point3F(2, -3, 0), foot, 1.0f, 0.25f},
          {Point3F(4, -5, 9), tail, 1.0f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acrossX ? "across x" : "across y");
        const std::vector<ShaftCorner> got = recordSlab(c.acrossX);
        EXPECT_EQ(gQuadCount, 2u);
        // Stops the test before the loop indexes corners that were not recorded.
        ASSERT_EQ(got.size(), 8u);
        for (U32 i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const ShaftCorner& want = c.corners[i];
            EXPECT_EQ(got[i].position.x, want.position.x);
            EXPECT_EQ(got[i].position.y, want.position.y);
            EXPECT_EQ(got[i].position.z, want.position.z);
            // Alpha and red are enough to tell foot from tail: 0.8 and 1.0 against 0.0 and 0.1.
            EXPECT_EQ(got[i].colour.alpha, want.colour.alpha);
            EXPECT_EQ(got[i].colour.red, want.colour.red);
            EXPECT_EQ(got[i].s, want.s);
            EXPECT_EQ(got[i].t, want.t);
        }
    }
}
