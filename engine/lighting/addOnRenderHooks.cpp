// The add-on's GL set-ups for the shape mesh renderer.
#include "lighting/addOnRenderHooks.h"

#include "lighting/lightingAddOn.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

void applySelfIllumination(U32 materialFlags, bool lit, F32 alpha) {
    if (materialFlags & SelfIlluminatedMaterialFlag) {
        const LightingModuleState& state = gLightingState;
        if (state.adaptiveSelfIllumination) {
            glDisable(GL_LIGHTING);
            const ColorF& sun = state.sunColour;
            glColor4f(sun.red, sun.green, sun.blue, alpha);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, alpha);
        }
        return;
    }
    if (!lit) {
        glColor4f(0.5f, 0.5f, 0.5f, alpha);
    }
}

void resetTextureCombine() {
    if (gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    }
}

void setupOverbrightModulate() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
}
