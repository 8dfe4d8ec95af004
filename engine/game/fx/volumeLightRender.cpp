// volumeLight: queuing the shaft as one sorted translucent image and drawing it in object
// space: the foot quad and two quads per band across x and across y, with the light's
// flare drawn first.
#include "game/fx/volumeLight.h"

#include "dgl/viewGL.h"
#include "lighting/addOnRenderHooks.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netObject.h"

namespace {

// Must be called between glBegin and glEnd. Colour and texture coordinate come first because
// glVertex3f takes whatever is current at that moment.
void corner(const ColorF& colour, F32 u, F32 v, const Point3F& p) {
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glTexCoord2f(u, v);
    glVertex3f(p.x, p.y, p.z);
}

Point3F volumeLightRenderNormalised(Point3F v) {
    v.normalize();
    return v;
}

} // namespace

// The key is stored before the tests, so a light that fails them is not tested again for the same
// key. Without a texture nothing is queued, and the static light's drawing in renderObject is
// skipped with it.
bool volumeLight::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastShaftKey == stateKey) {
        return false;
    }
    mLastShaftKey = stateKey;
    if (!getEnable() || !mShaftTexture.glName() || !pass->isObjectVisible(this)) {
        return false;
    }
    auto* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    // The sort point has to be on the image before it is queued, as translucent images are ordered
    // by it.
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void volumeLight::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void volumeLight::renderObject(SceneRenderPass* pass) {
    // Runs before the matrices are pushed, so the static light's part is drawn without this
    // object's transform applied here.
    kvUniversalStaticLight::renderObject(pass);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // From here on drawShaft can use object coordinates, with the foot at z 0.
    ViewGL::multiplyCurrentMatrix(getTransform());
    drawShaft();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// A band across x lies at a fixed x and runs along y. With the defaults and offset 3, a is (3, -3,
// 0) and the light (0, 0, -8); the ray (3, -3, 8), scaled to length 15, puts tailA near (7.97,
// -7.97, 13.25).
volumeLight::Band volumeLight::bandAt(bool acrossX, F32 offset) const {
    const F32 hx = xExtent * 0.5f;
    const F32 hy = yExtent * 0.5f;
    const Point3F light(0.0f, 0.0f, -lpDistance);
    Band band;
    band.a = acrossX ? Point3F(offset, -hy, 0.0f) : Point3F(-hx, offset, 0.0f);
    band.b = acrossX ? Point3F(offset, hy, 0.0f) : Point3F(hx, offset, 0.0f);
    band.tailA = band.a + volumeLightRenderNormalised(band.a - light) * shootDistance;
    band.tailB = band.b + volumeLightRenderNormalised(band.b - light) * shootDistance;
    // a and b mirror each other about the middle, so their ray ends share the other two
    // coordinates and tailA alone gives the midpoint.
    band.tailMiddle = acrossX ? Point3F(band.tailA.x, 0.0f, band.tailA.z)
                              : Point3F(0.0f, band.tailA.y, band.tailA.z);
    band.footMiddle = acrossX ? Point3F(offset, 0.0f, 0.0f) : Point3F(0.0f, offset, 0.0f);
    return band;
}

void volumeLight::drawShaft() {
    const F32 hx = xExtent * 0.5f;
    const F32 hy = yExtent * 0.5f;
    // The fade scales alpha only: 0.2 at a fade of 0.5 becomes 0.1.
    const ColorF foot(footColour.red, footColour.green, footColour.blue,
                      footColour.alpha * fadeAmount);
    const ColorF tail(tailColour.red, tailColour.green, tailColour.blue,
                      tailColour.alpha * fadeAmount);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    // Light is added to what is behind it, so overlapping bands brighten each other and their
    // order does not matter.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    mShaftTexture.noteInView();
    glBindTexture(GL_TEXTURE_2D, mShaftTexture.glName());

    glEnable(GL_DEPTH_TEST);
    // The foot quad writes depth; writing is turned off again before the bands, which would
    // otherwise hide one another.
    glDepthMask(GL_TRUE);
    // Takes the fade alone as alpha, so the foot stays visible even when footColour has an alpha
    // of 0.
    const ColorF footQuad(footColour.red, footColour.green, footColour.blue, fadeAmount);
    glBegin(GL_QUADS);
    corner(footQuad, 0.0f, 0.0f, Point3F(-hx, -hy, 0.0f));
    corner(footQuad, 1.0f, 0.0f, Point3F(hx, -hy, 0.0f));
    corner(footQuad, 1.0f, 1.0f, Point3F(hx, hy, 0.0f));
    corner(footQuad, 0.0f, 1.0f, Point3F(-hx, hy, 0.0f));
    glEnd();
    glDepthMask(GL_FALSE);

    // A count of 0 would divide by zero: no bands then, as for a negative one.
    for (S32 i = subdivideU; subdivideU > 0 && i >= 0; --i) {
        // With 32 steps over an extent of 6, i = 8 gives x -1.5 and texture coordinate 0.25; i = 0
        // and i = 32 land on the edges at -3 and 3.
        const F32 x = F32(i) * xExtent / F32(subdivideU) - hx;
        const Band band = bandAt(true, x);
        drawShaftSlabX(Point2F(x, hy), band.tailA, band.tailB, foot, tail,
                       F32(i) / F32(subdivideU));
    }
    // Includes both ends like the loop above, and crosses its bands at right angles so the shaft
    // has body from either side.
    for (S32 j = 0; subdivideV > 0 && j <= subdivideV; ++j) {
        const F32 y = F32(j) * yExtent / F32(subdivideV) - hy;
        const Band band = bandAt(false, y);
        drawShaftSlabY(Point2F(hx, y), band.tailA, band.tailB, foot, tail,
                       F32(j) / F32(subdivideV));
    }
    // Depth writing has to be back on for whatever is drawn next; renderObject does not restore
    // it.
    glDepthMask(GL_TRUE);
}
