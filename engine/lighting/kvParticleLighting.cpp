// kvParticleLighting: the combiner set-up of lit particles and its undoing.
#include "lighting/kvParticleLighting.h"

#include "lighting/lightingPreferences.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"

namespace {

// Two units are needed because begin lays the lit colour over the textured particle in a second
// stage.
bool combinersUsable() {
    const GLCapabilities& caps = gGLCapabilities;
    return caps.texEnvCombineSupported && !caps.disableEXTTexEnvCombine &&
           caps.multitextureSupported && !caps.disableARBMultitexture &&
           caps.maxTextureUnits >= 2;
}

void envi(GLenum name, GLenum value) {
    glTexEnvi(GL_TEXTURE_ENV, name, GLint(value));
}

} // namespace

// Decides once whether this batch is lit; setParticleColor and end follow mActive. When it is set,
// setupLights here must be paired with the resetLights in end.
void kvParticleLighting::begin(SceneObject* emitter, bool anyParticleAllowsLighting) {
    mActive = anyParticleAllowsLighting && gLightingPreferences.kvDynamicParticleSystemLighting &&
              combinersUsable();
    mLit = false;
    mLitSet = false;
    if (!mActive) {
        return;
    }
    emitter->setupLights();
    if (gClientSceneGraph && gClientSceneGraph->getLightManager()) {
        const Point3F toward =
            gClientSceneGraph->getLightManager()->shapeShadowDirection(*emitter, mShadow);
        // The normal is current GL state, so particles drawn without normals of their own are all
        // lit by this one.
        glNormal3f(-toward.x, -toward.y, -toward.z);
    }
    // Unit 0: texture x particle colour, colour and alpha.
    envi(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    envi(GL_COMBINE_RGB, GL_MODULATE);
    envi(GL_SOURCE0_RGB, GL_TEXTURE);
    envi(GL_OPERAND0_RGB, GL_SRC_COLOR);
    // The particle colour comes from the environment constant because, with GL lighting on, the
    // primary colour holds the lighting result that unit 1 needs.
    envi(GL_SOURCE1_RGB, GL_CONSTANT);
    envi(GL_OPERAND1_RGB, GL_SRC_COLOR);
    envi(GL_COMBINE_ALPHA, GL_MODULATE);
    envi(GL_SOURCE0_ALPHA, GL_TEXTURE);
    envi(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    envi(GL_SOURCE1_ALPHA, GL_CONSTANT);
    envi(GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    // Unit 1: the result x the lit colour, doubled; alpha passes.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    envi(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    envi(GL_COMBINE_RGB, GL_MODULATE);
    envi(GL_SOURCE0_RGB, GL_PREVIOUS);
    envi(GL_OPERAND0_RGB, GL_SRC_COLOR);
    envi(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    envi(GL_OPERAND1_RGB, GL_SRC_COLOR);
    // Doubling makes a lit colour of 0.5 neutral, so brighter light can lift a particle above its
    // own colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    envi(GL_COMBINE_ALPHA, GL_REPLACE);
    envi(GL_SOURCE0_ALPHA, GL_PREVIOUS);
    envi(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    // Unit 0 must stay active, since setParticleColor writes the environment colour to the active
    // unit.
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The first particle always sets the lighting, since none came before it.
void kvParticleLighting::setParticleColor(const ColorF& color, bool allowsLighting) {
    if (!mActive) {
        glColor4f(color.red, color.green, color.blue, color.alpha);
        return;
    }
    // GL does not accept these state changes between glBegin and glEnd, so call this before a
    // particle's vertices.
    const GLfloat environment[4] = {color.red, color.green, color.blue, color.alpha};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environment);
    // Lighting is switched only when the flag changes, so a run of like particles costs just the
    // colour update.
    if (allowsLighting == mLit && mLitSet) {
        return;
    }
    mLit = allowsLighting;
    mLitSet = true;
    if (allowsLighting) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
        // Without lighting the primary colour is this grey, and 0.5 x 2 on unit 1 leaves the
        // particle as it is. It is set only on a switch, so the current colour must not change
        // between unlit particles.
        glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    }
}

void kvParticleLighting::end(SceneObject* emitter) {
    if (!mActive) {
        return;
    }
    emitter->resetLights();
    glDisable(GL_LIGHTING);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    // The scale belongs to unit 1 and would double whatever next uses that unit's combiner.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    envi(GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    envi(GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // A second end then does nothing, and a setParticleColor outside begin and end uses the plain
    // colour.
    mActive = false;
    mLitSet = false;
}
