// Lightning: queuing as one translucent image and drawing every live bolt as a textured
// camera-facing strip, additive, optionally fogged with the scene's fog colour.
#include "game/fx/lightning.h"

#include "interior/interiorGL.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

namespace {

// Draws the lightning of one object. A visible Lightning queues a single translucent image per
// state key; when that image is rendered, renderObject sets up additive blending and optional fog,
// then walks the strikes and their bolts. renderBolt draws a bolt as one triangle strip and
// recurses into its splits, while renderSegment turns each node list into pairs of strip vertices.
bool fogUsable() {
    return gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture &&
           gGLCapabilities.fogCoordSupported && !gGLCapabilities.disableEXTFogCoord;
}

void vertex(F32 u, F32 v, const Point3F& p) {
    glTexCoord2f(u, v);
    glVertex3f(p.x, p.y, p.z);
}

} // namespace

bool Lightning::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The key is stored before the visibility test, so a second call with the same key neither
    // tests nor queues the object again.
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::EndSort;
        pass->queueImage(image);
    }
    return false;
}

void Lightning::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void Lightning::renderObject(SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Without depth writes, overlapping strips add their light instead of cutting one another off.
    glDepthMask(GL_FALSE);
    if (useFog && fogUsable()) {
        const ColorF& fog = pass->fogColor();
        const GLfloat colour[4] = {fog.red, fog.green, fog.blue, 0.5f};
        glEnable(InteriorGL::Fog);
        glFogi(InteriorGL::FogCoordinateSource, InteriorGL::FragmentDepth);
        glFogfv(InteriorGL::FogColor, colour);
        glFogi(InteriorGL::FogMode, GL_LINEAR);
        glFogf(InteriorGL::FogStart, 0.0f);
        glFogf(InteriorGL::FogEnd, 1.0f);
    }
    for (LightningStrike& strike : mStrikes) {
        if (mLightningData) {
            mLightningData->textures[0].noteInView();
            glBindTexture(GL_TEXTURE_2D, mLightningData->textures[0].glName());
        }
        for (LightningBolt& bolt : strike.bolts) {
            if (bolt.fading) {
                // A fadeAmount of 0.25 gives alpha 0.75; past 1 the difference turns negative and
                // is held at 0, which adds nothing to the picture.
                const F32 alpha = 1.0f - bolt.fadeAmount;
                glColor4f(fadeColor.red, fadeColor.green, fadeColor.blue,
                          alpha > 0.0f ? alpha : 0.0f);
            } else {
                glColor4f(color.red, color.green, color.blue, color.alpha);
            }
            renderBolt(bolt, pass->camera());
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(InteriorGL::Fog);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void Lightning::renderBolt(LightningBolt& bolt, const Point3F& camera) {
    // Returning here also skips the splits, so no branch appears before the bolt it grows from.
    if (!bolt.started) {
        return;
    }
    // A live bolt changes shape every frame until it fades.
    if (!bolt.fading) {
        bolt.generateMinorNodes();
    }
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i < bolt.minor.size(); ++i) {
        renderSegment(bolt.minor[i], camera, bolt.width, i + 1 == bolt.minor.size());
    }
    glEnd();
    for (const std::unique_ptr<LightningBolt>& split : bolt.splits) {
        if (bolt.fading) {
            // Fading moves down one level before each recursion and so reaches every depth. Splits
            // set no colour of their own and are drawn with that of the top bolt.
            split->fading = true;
        }
        renderBolt(*split, camera);
    }
}

void Lightning::renderSegment(const LightningNodeList& list, const Point3F& camera, F32 width,
                              bool last) {
    for (U32 i = 0; i < list.numNodes; ++i) {
        const bool final = i + 1 == list.numNodes;
        // The final node of a list but the last is where the next list starts.
        if (final && !last) {
            // With two lists of five nodes, the first emits four points and the second five, so
            // the shared point isn't doubled.
            continue;
        }
        const Point3F& point = list.nodes[i].point;
        // The final node has no successor and takes the direction from its predecessor, so the
        // last list needs at least two nodes.
        Point3F direction =
            final ? point - list.nodes[i - 1].point : list.nodes[i + 1].point - point;
        direction.normalize();
        Point3F side;
        // The cross product is perpendicular to both the view line and the bolt, which turns the
        // strip's flat side to the camera.
        mCrossProduct(point - camera, direction, side);
        side.normalize();
        side = side * (width / 2.0f);
        const F32 u = F32(i % 2);
        vertex(u, 1.0f, point - side);
        vertex(u, 0.0f, point + side);
    }
}
