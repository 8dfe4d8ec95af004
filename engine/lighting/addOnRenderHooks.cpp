// The add-on's GL set-ups for the shape, interior and terrain renderers and light shafts.
#include "lighting/addOnRenderHooks.h"

#include "lighting/lightingAddOn.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

namespace {

// The vertex comes last because glVertex takes the colour and texture coordinate current at that
// moment. It must be called between glBegin and glEnd.
void shaftCorner(const ColorF& colour, F32 s, F32 t, const Point3F& p) {
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glTexCoord2f(s, t);
    glVertex3f(p.x, p.y, p.z);
}

// One slab from the foot ends a and b through the foot middle, to the tail middle and the
// tail points.
void drawShaftSlab(const Point3F& a, const Point3F& b, const Point3F& footMiddle,
                   const Point3F& tailMiddle, const Point3F& tail1, const Point3F& tail2,
                   const ColorF& foot, const ColorF& tail, F32 texCoord, bool acrossX) {
    // Across x the texture coordinate s is fixed and t runs; across y the other way.
    auto corner = [&](const ColorF& colour, F32 run, const Point3F& p) {
        // run is the coordinate that goes 0 to 1 along the foot line; the flag decides whether it
        // becomes t or s.
        if (acrossX) {
            shaftCorner(colour, texCoord, run, p);
        } else {
            shaftCorner(colour, run, texCoord, p);
        }
    };
    // Two quads meeting at the middle make the running coordinate exactly 0.5 there. Both list
    // their corners in the same turning direction, so face culling treats the halves alike.
    glBegin(GL_QUADS);
    corner(foot, 0.0f, a);
    corner(foot, 0.5f, footMiddle);
    corner(tail, 0.5f, tailMiddle);
    corner(tail, 0.0f, tail1);
    glEnd();
    glBegin(GL_QUADS);
    corner(tail, 0.5f, tailMiddle);
    corner(foot, 0.5f, footMiddle);
    corner(foot, 1.0f, b);
    corner(tail, 1.0f, tail2);
    glEnd();
}

} // namespace

void applySelfIllumination(U32 materialFlags, bool lit, F32 alpha) {
    if (materialFlags & SelfIlluminatedMaterialFlag) {
        const LightingModuleState& state = gLightingState;
        // With GL lighting on, the current colour would normally not decide the result, so it is
        // switched off. It is not switched on again here. The sun's own alpha is ignored in favour
        // of the argument.
        if (state.adaptiveSelfIllumination) {
            glDisable(GL_LIGHTING);
            const ColorF& sun = state.sunColour;
            glColor4f(sun.red, sun.green, sun.blue, alpha);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, alpha);
        }
        return;
    }
    // Half grey cancels the doubling: a texel of 0.8 gives 0.8 * 0.5 * 2 = 0.8. For lit materials
    // the current colour is left alone and alpha has no effect.
    if (!lit) {
        glColor4f(0.5f, 0.5f, 0.5f, alpha);
    }
}

// The scale has no effect under GL_REPLACE, but it is stored in the unit and would come back with
// the next combine that does not set its own.
void resetTextureCombine() {
    if (gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    }
}

void setupOverbrightModulate() {
    // Sets the mode and the colour half; the lines after it add the alpha half, which is not
    // doubled by the colour scale.
    setupDoubledModulate();
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

// A combine still active then darkens by half: 0.6 * 0.5 gives 0.3 where the doubled one gave 0.6.
void resetTextureRgbScale() {
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
}

// Results above 1 are clamped: 0.8 * 0.9 * 2 = 1.44 becomes 1. On the first unit GL_PREVIOUS is
// the primary colour. Alpha keeps whatever combine the unit had, so callers that need a certain
// alpha must set it themselves.
void setupDoubledModulate() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
}

void setupTerrainModulate2x() {
    setupDoubledModulate();
}

void setupTerrainDetailBlend() {
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, grey);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
}

// The tail middle takes x and z from tail1 and y = 0, so the slab is flat only if tail2 has the
// same x and z.
void drawShaftSlabX(const Point2F& extent, const Point3F& tail1, const Point3F& tail2,
                    const ColorF& footColour, const ColorF& tailColour, F32 texCoord) {
    drawShaftSlab(Point3F(extent.x, -extent.y, 0.0f), Point3F(extent.x, extent.y, 0.0f),
                  Point3F(extent.x, 0.0f, 0.0f), Point3F(tail1.x, 0.0f, tail1.z), tail1, tail2,
                  footColour, tailColour, texCoord, true);
}

// Here the tail middle takes y and z from tail1 and x = 0. An extent of (2, 1) gives foot ends
// (-2, 1, 0) and (2, 1, 0).
void drawShaftSlabY(const Point2F& extent, const Point3F& tail1, const Point3F& tail2,
                    const ColorF& footColour, const ColorF& tailColour, F32 texCoord) {
    drawShaftSlab(Point3F(-extent.x, extent.y, 0.0f), Point3F(extent.x, extent.y, 0.0f),
                  Point3F(0.0f, extent.y, 0.0f), Point3F(0.0f, tail1.y, tail1.z), tail1, tail2,
                  footColour, tailColour, texCoord, false);
}
