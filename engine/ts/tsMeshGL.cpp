// GL helpers of shape drawing.
#include "ts/tsMeshGL.h"

#include "dgl/textureManager.h"
#include "math/mMatrix.h"
#include "platform/glCapabilities.h"
#include "ts/tsMaterialList.h"

namespace TSGL {

namespace {

// In these four tables, entry i is the GL name for source i of a combine function, so a list may
// hold at most three sources.
const GLenum RgbSources[3] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
const GLenum RgbOperands[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
const GLenum AlphaSources[3] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
const GLenum AlphaOperands[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};

void combine(GLenum which, GLenum function, std::initializer_list<CombineSource> sources,
             const GLenum* sourceNames, const GLenum* operandNames) {
    // The combine settings take effect only while the unit's mode is GL_COMBINE.
    envMode(GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, which, GLint(function));
    U32 i = 0;
    for (const CombineSource& source : sources) {
        glTexEnvi(GL_TEXTURE_ENV, sourceNames[i], GLint(source.source));
        glTexEnvi(GL_TEXTURE_ENV, operandNames[i], GLint(source.operand));
        ++i;
    }
}

} // namespace

// This is the colour a combine source GL_CONSTANT refers to, and the one GL_BLEND mode mixes
// towards.
void envColor(F32 red, F32 green, F32 blue, F32 alpha) {
    const F32 color[4] = {red, green, blue, alpha};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
}

void combineRgb(GLenum function, std::initializer_list<CombineSource> sources) {
    combine(GL_COMBINE_RGB, function, sources, RgbSources, RgbOperands);
}

void combineAlpha(GLenum function, std::initializer_list<CombineSource> sources) {
    combine(GL_COMBINE_ALPHA, function, sources, AlphaSources, AlphaOperands);
}

// GL accepts only 1, 2 and 4 here.
void rgbScale(F32 scale) {
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
}

void resetTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Both texture matrix helpers end in modelview mode, so later matrix calls do not land on the
    // texture stack.
    glMatrixMode(GL_MODELVIEW);
}

void loadTextureMatrix(const F32* engineMatrix) {
    Matrix44F transposed;
    for (U32 r = 0; r < 4; ++r) {
        for (U32 c = 0; c < 4; ++c) {
            // The engine stores rows one after another while GL reads columns, so element 3 (row
            // 0, column 3) moves to (3, 0).
            transposed(c, r) = engineMatrix[r * 4 + c];
        }
    }
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(transposed.m);
    glMatrixMode(GL_MODELVIEW);
}

void setTexGen(GLenum mode, bool withR) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GLint(mode));
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GLint(mode));
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // Cube map lookups need a third coordinate; sphere mapping generates only S and T.
    if (withR) {
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GLint(mode));
        glEnable(GL_TEXTURE_GEN_R);
    }
}

void disableTexGen() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // Turned off whether or not setTexGen enabled it, so callers need not remember withR.
    glDisable(GL_TEXTURE_GEN_R);
}

// Set the array pointers before locking and pair each call with unlockArrays; the arrays must not
// change in between.
void lockArrays(S32 count) {
    if (TextureManager::compiledVertexArraysUsable()) {
        glLockArraysEXT(0, count);
    }
}

void unlockArrays() {
    if (TextureManager::compiledVertexArraysUsable()) {
        glUnlockArraysEXT();
    }
}

void sendAlphaColor(F32 alpha) {
    const F32 color[4] = {1.0f, 1.0f, 1.0f, alpha};
    // The current colour applies with lighting off and the material with lighting on, so the alpha
    // holds in both states.
    glColor4fv(color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, color);
}

} // namespace TSGL
