// FluidSurface: drawing one frame's tessellation through a shader effect: three texture
// units of coordinates (the drifting surface twice and the depth map), the effect's
// matrices, eye, drift and samplers, and one draw per pass of its technique.
#include "terrain/fluidSurface.h"

#include "dgl/viewGL.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/fluidDrawing.h"
#include "terrain/waterReflection.h"

using namespace FluidDrawing;

namespace {

// Unit's vertex and texture-coordinate arrays from the offsets, texturing on.
void setUnit(GLenum unit, size_t coordinates) {
    // Leaves the unit selected, which the caller relies on: the texture matrix calls after it act
    // on this unit's own stack. The position array is not per unit, so repeating it for each unit
    // sets the same pointer again.
    glActiveTextureARB(unit);
    glClientActiveTextureARB(unit);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, Stride, field(offsetof(FluidSurface::Vertex, position)));
    texCoordsFrom(coordinates);
    glEnable(GL_TEXTURE_2D);
}

// Undoes setUnit. popMatrix may be true only for a unit whose texture matrix was pushed, since
// popping a stack with nothing pushed is a GL error.
void endUnit(GLenum unit, bool popMatrix) {
    glActiveTextureARB(unit);
    glClientActiveTextureARB(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (popMatrix) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

} // namespace

void FluidSurface::renderShader(bool& eyeUnder, ShaderManager::ShaderEffect* effect,
                                SceneRenderPass* pass) {
    updateTime();
    eyeUnder = runQuadTree();
    const Point2F drift = computeDrift();
    const bool mirrored = pass && pass->mirrorFlip;
    glDepthMask(GL_FALSE);
    cullAwayFromEye(eyeUnder, mirrored);
    const bool locked = compiledArraysUsable();
    if (locked) {
        glLockArraysEXT(0, GLsizei(smVertices.size()));
    }
    // Replaces the stored opacity, which becomes the alpha of the colour given to each pass below.
    mSettings.surfaceOpacity = 1.0f;

    setUnit(GL_TEXTURE0_ARB, offsetof(Vertex, surface));
    // Unit 0 is still selected, so the push and the drift land on its texture stack. The matching
    // pop is in endUnit.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(drift.x, drift.y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    setUnit(GL_TEXTURE1_ARB, offsetof(Vertex, surface));
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // GL applies the last call first: a coordinate is shifted by the parallax-scaled drift and
    // then turned 30 degrees, so the second layer crosses the first.
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(drift.x * mSettings.parallax, drift.y * mSettings.parallax, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    // The depth coordinates are used without a drift. No matrix is pushed here, which is why unit
    // 2 ends with popMatrix false.
    setUnit(GL_TEXTURE2_ARB, offsetof(Vertex, depth));

    // Without an effect or shader support nothing is drawn, but the state set above is still
    // undone below.
    if (effect && ShaderManager::shadersEnabled()) {
        Matrix44F modelView;
        Matrix44F projection;
        ViewGL::readModelview(modelView);
        ViewGL::readProjection(projection);
        Matrix44F worldViewProjection = projection;
        worldViewProjection.postMultiply(modelView);
        // fullInverse works in place, so it gets a copy and modelView stays intact for worldView.
        Matrix44F inverse = modelView;
        inverse.fullInverse();
        effect->setMatrix("worldViewProjection", worldViewProjection.m);
        effect->setMatrix("worldView", modelView.m);
        effect->setMatrix("worldViewInverse", inverse.m);
        effect->setFloat3("eyePosition", mEye.x, mEye.y, mEye.z);
        effect->setFloat("SurfaceParallax", &mSettings.parallax);
        effect->setFloat3("BaseDrift", drift.x, drift.y, 0.0f);
        // Mirroring swaps the sides, so two swaps cancel out. An eye over the surface in a plain
        // pass, or under it in a mirrored one, gives 1; the other two combinations give 0.
        const F32 above = (eyeUnder == mirrored) ? 1.0f : 0.0f;
        effect->setFloat("camAboveSurface", &above);
        // The game view's mirrored picture when it has one; else the environment seen from
        // above stands in for it, filling its whole texture.
        WaterReflection reflection;
        if (WaterReflections::current(reflection)) {
            effect->setFloat3("textureRatio", reflection.widthRatio, reflection.heightRatio,
                              1.0f);
            effect->setSampler("reflectionMapSampler", reflection.glName);
        } else {
            effect->setFloat3("textureRatio", 1.0f, 1.0f, 1.0f);
            effect->setSampler("reflectionMapSampler", mTextures[EnvMapOverTexture].glName());
        }
        effect->setSampler("normalMapSampler", mTextures[NormalMapTexture].glName());
        effect->setSampler("depthMapSampler", mTextures[DepthMapA].glName());
        effect->setSampler("reflectionCubeMapSampler", mTextures[ReflectionCubeMap].glName());
        // An effect's passes may change server and client state alike. Saving both means the clean
        // up finds the units as setUnit left them.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        for (ShaderManager::ShaderEffect::Pass p = effect->firstPass(); p;
             p = effect->nextPass(p)) {
            effect->setPassState(p);
            // Set after the pass state, and again for each pass, so a colour left by the effect
            // does not carry into the draw.
            glColor4f(1.0f, 1.0f, 1.0f, mSettings.surfaceOpacity);
            drawTriangles();
            effect->resetPassState(p);
        }
        glPopClientAttrib();
        glPopAttrib();
    }

    // The environment mode belongs to the selected unit, so unit 2 is chosen before it is reset.
    // Ending the units in the order 2, 1, 0 leaves unit 0 selected for later drawing.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    endUnit(GL_TEXTURE2_ARB, false);
    endUnit(GL_TEXTURE1_ARB, true);
    endUnit(GL_TEXTURE0_ARB, true);
    if (locked) {
        glUnlockArraysEXT();
    }
    glMatrixMode(GL_MODELVIEW);
    endCulling(mirrored);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}
