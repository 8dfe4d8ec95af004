// FluidSurface: the fixed-function drawing of one frame's tessellation, multi-textured
// with the shore depth maps where the GL offers two units, else in single-texture passes.
// Every pass draws the whole shared buffer as indexed triangles.
#include "terrain/fluidSurface.h"

#include "sceneGraph/sceneRenderPass.h"
#include "terrain/fluidDrawing.h"

#include <cmath>

using namespace FluidDrawing;

namespace {

// The depth map of unit 1 over the depth-map coordinates.
void setDepthUnit(const TextureHandle& depthMap) {
    // The server and client sides each have their own unit selector: enabling, environment and
    // binding follow the first, the coordinate pointer follows the second. Both go back to unit 0
    // at the end, because callers set up their own texture there without selecting it.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    // Modulating multiplies what unit 0 produced by the depth map, so the map fades each layer
    // along the shore.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    bindTexture(depthMap);
    texCoordsFrom(offsetof(FluidSurface::Vertex, depth));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

} // namespace

// Gives the texture shift for the current mTime, so updateTime has to run first. With the depth
// mask the shift grows along the flow direction and is also kept in mDrift: a rate of 0.1 at 90
// degrees after 10 seconds gives about (0, 1).
Point2F FluidSurface::computeDrift() {
    if (mSettings.depthMask) {
        const F32 angle = mSettings.flowAngle * Pi / 180.0f;
        const F32 distance = mSettings.flowRate * mTime;
        mDrift = Point2F(distance * std::cos(angle), distance * std::sin(angle));
        return mDrift;
    }
    // Without the mask the surface slides along one axis and sways along the other in an 8-second
    // cycle: at 4 seconds the shift is (0.08, -0.03). The fmod keeps the cosine's argument within
    // one turn.
    return Point2F(mTime * 0.02f, std::cos(std::fmod(mTime * Pi / 4.0f, 2.0f * Pi)) * 0.03f);
}

// The time comes first, since the drift depends on it. The caller gets eyeUnder even when there is
// nothing to draw, and the empty return comes before any GL state is changed, so it has nothing to
// restore.
void FluidSurface::renderFixed(bool& eyeUnder, SceneRenderPass* pass) {
    updateTime();
    eyeUnder = runQuadTree();
    if (mSettings.specularOn) {
        computeSpecular();
    }
    const Point2F drift = computeDrift();
    const Point2F parallaxDrift(drift.x * mSettings.parallax, drift.y * mSettings.parallax);
    // A null pass counts as not mirrored.
    const bool mirrored = pass && pass->mirrorFlip;
    if (smIndices.empty()) {
        return;
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, Stride, field(offsetof(Vertex, position)));
    // An enabled colour array would override glColor4f, which the wire frame and the plain texture
    // passes rely on.
    glDisableClientState(GL_COLOR_ARRAY);
    // Two draws: half-transparent grey without the depth test shows the lines hidden behind the
    // scene, then solid yellow with the test marks the visible ones. The ordinary passes still
    // follow, so fill mode has to be back by the end.
    if (mWireFrame) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        drawTriangles();
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        drawTriangles();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // The surface is still tested against the scene, but its overlapping blended passes leave the
    // depth buffer alone until the clean up.
    glDepthMask(GL_FALSE);
    cullAwayFromEye(eyeUnder, mirrored);
    const TextureHandle& reflection =
        mTextures[eyeUnder ? EnvMapUnderTexture : EnvMapOverTexture];

    const bool multiTexture = mSettings.depthMask && gGLCapabilities.multitextureSupported &&
                              !gGLCapabilities.disableARBMultitexture;
    const bool locked = multiTexture && compiledArraysUsable();
    // Positions are the same in every pass, so locking lets GL reuse the transformed vertices
    // while colours and coordinates change. The buffer must not change until the unlock after the
    // last draw.
    if (locked) {
        glLockArraysEXT(0, GLsizei(smVertices.size()));
    }
    if (multiTexture) {
        // This overwrites the opacity stored by setup, and it lasts beyond this frame.
        mSettings.surfaceOpacity = 1.0f;
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        const Point2F none;
        struct Pass {
            const TextureHandle* texture;
            size_t coordinates;
            F32 rotation;
            F32 scale;
            Point2F translation;
            const TextureHandle* depthMap;
            S64 vertexColors; // -1: none
        };
        // The order matters. Drawing with a colour array leaves the current colour undefined, so
        // the three passes that need the white set above come before the two with vertex colours.
        // The loop also skips rows by their index, 3 for specular and 4 for reflection, so a moved
        // row needs its test moved too.
        const Pass passes[5] = {
            {&mTextures[SurfaceTexture], offsetof(Vertex, surface), 0.0f, 1.0f, drift,
             &mTextures[DepthMapA], -1},
            {&mTextures[SurfaceTexture], offsetof(Vertex, surface), 30.0f, 1.0f, parallaxDrift,
             &mTextures[DepthMapA], -1},
            {&mTextures[ShoreTexture], offsetof(Vertex, shore), 0.0f, 1.0f, drift,
             &mTextures[DepthMapB], -1},
            {&mTextures[SpecularMaskTexture], offsetof(Vertex, surface), 30.0f, 0.2f, none,
             &mTextures[DepthMapA], S64(offsetof(Vertex, specular))},
            {&reflection, offsetof(Vertex, reflection), 0.0f, 1.0f, none, &mTextures[DepthMapA],
             S64(offsetof(Vertex, color))},
        };
        for (U32 i = 0; i < 5; ++i) {
            if ((i == 3 && !mSettings.specularOn) ||
                (i == 4 && mSettings.reflectionIntensity <= 0.0f)) {
                continue;
            }
            const Pass& p = passes[i];
            bindTexture(*p.texture);
            texCoordsFrom(p.coordinates);
            setTextureMatrix(p.rotation, p.scale, p.translation);
            if (p.vertexColors >= 0) {
                // The additive blend is chosen for unit 0 and the normal one again while
                // setting up unit 1, so these passes blend like the others.
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                colorsFrom(size_t(p.vertexColors));
            } else {
                glDisableClientState(GL_COLOR_ARRAY);
            }
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            setDepthUnit(*p.depthMap);
            drawTriangles();
        }
        // The fog, untextured on both units.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glDisable(GL_TEXTURE_2D);
        // This acts on unit 0, which setDepthUnit left selected on the client side. Unit 1 keeps
        // its coordinate array until the clean up, harmless with its texturing off.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        setTextureMatrix(0.0f, 1.0f, none);
        colorsFrom(offsetof(Vertex, fog));
        drawTriangles();
    } else {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        // Coordinates are generated from object positions, so one texture repeat spans 48 units: a
        // vertex at x = 96 gets s = 2.
        const GLfloat planeS[4] = {1.0f / 48.0f, 0.0f, 0.0f, 0.0f};
        const GLfloat planeT[4] = {0.0f, 1.0f / 48.0f, 0.0f, 0.0f};
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        bindTexture(mTextures[SurfaceTexture]);
        glMatrixMode(GL_TEXTURE);
        glTranslatef(drift.x, drift.y, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1.0f, 1.0f, 1.0f, mSettings.surfaceOpacity);
        drawTriangles();
        glMatrixMode(GL_TEXTURE);
        // These calls multiply onto the drift already in the matrix. A coordinate is therefore
        // shifted by the parallax drift, turned 30 degrees and then shifted by the plain drift,
        // which keeps the second layer from lining up with the first.
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        glTranslatef(parallaxDrift.x, parallaxDrift.y, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        drawTriangles();
        // Generated coordinates would replace the reflection coordinates taken from the vertices
        // below.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        setTextureMatrix(0.0f, 1.0f, Point2F());
        texCoordsFrom(offsetof(Vertex, reflection));
        bindTexture(reflection);
        // The reflection is added to what is there, scaled by source alpha: an intensity of 0.25
        // adds a quarter of an opaque texel's colour.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1.0f, 1.0f, 1.0f, mSettings.reflectionIntensity);
        drawTriangles();
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        colorsFrom(offsetof(Vertex, fog));
        drawTriangles();
    }

    // Clean up: both units untextured with identity texture matrices, arrays off.
    if (multiTexture) {
        // Unit 1 goes first so that unit 0 is selected again for the shared lines below, which act
        // on the selected unit only.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    setTextureMatrix(0.0f, 1.0f, Point2F());
    glDisable(GL_TEXTURE_2D);
    if (locked) {
        glUnlockArraysEXT();
    }
    glMatrixMode(GL_MODELVIEW);
    // Takes the same mirrored flag as the cullAwayFromEye call it undoes.
    endCulling(mirrored);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}
