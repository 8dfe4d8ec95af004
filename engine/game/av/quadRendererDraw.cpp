// QuadRenderer drawing: the render image, the textured strip and the two measures the
// advertising engine reads (view angle and screen coverage).
#include "game/av/quadRenderer.h"

#include "dgl/viewGL.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>

namespace {

// The square's corners in object space, in strip order: u = 0 lies at x = +0.5, v = 0 at
// z = +0.5.
struct StripCorner {
    F32 x, z;
    // Flags rather than coordinates, because the extents differ between objects while this table
    // is shared.
    bool uAtExtent, vAtExtent;
};
constexpr StripCorner StripCorners[4] = {
    {-0.5f, 0.5f, true, false},
    {-0.5f, -0.5f, true, true},
    {0.5f, 0.5f, false, false},
    {0.5f, -0.5f, false, true},
};

F32 triangleArea(const Point2F& a, const Point2F& b, const Point2F& c) {
    // Half the absolute cross product of two edges, so the winding of the corners does not matter.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

} // namespace

bool QuadRenderer::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // A repeated call with the same pass and key queues nothing, so the square is not drawn twice.
    // The pair is stored before the visibility test, so a hidden square is not tested again
    // either.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        image->sortType = SceneRenderImage::Normal;
        pass->queueImage(image);
    }
    return false;
}

void QuadRenderer::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    // Saved here and restored after the draw, so that whatever objectZoneExtent() does to the
    // projection ends with this square.
    glPushMatrix();
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    drawQuad();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void QuadRenderer::drawQuad() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    // Issued after the transform, so it acts on the corners first and stretches the square along
    // its own axes.
    glScalef(mObjScale.x, mObjScale.y, mObjScale.z);
    applyDrawColour();
    // Asked once and kept: this virtual call's answer decides the texture setup, the coordinates
    // and the cleanup, which must agree.
    const U32 texture = getTextureHandle();
    if (texture != 0) {
        // Modulating multiplies the picture by the draw colour; the mode is put back to GL_REPLACE
        // below.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBegin(GL_TRIANGLE_STRIP);
    for (const StripCorner& corner : StripCorners) {
        if (texture != 0) {
            glTexCoord2f(corner.uAtExtent ? mTexExtentU : 0.0f,
                         corner.vAtExtent ? mTexExtentV : 0.0f);
        }
        glVertex3f(corner.x, 0.0f, corner.z);
    }
    glEnd();
    if (texture != 0) {
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glPopMatrix();
}

U32 QuadRenderer::getTextureHandle() {
    return mTextureHandle.glName();
}

void QuadRenderer::applyDrawColour() {
    glColor4f(mColour.red * mTint.red, mColour.green * mTint.green, mColour.blue * mTint.blue,
              mColour.alpha * mTint.alpha);
}

F32 QuadRenderer::viewAngleFactor(const Matrix44F& camera) const {
    Point3F normal(0.0f, 1.0f, 0.0f);
    getTransform().rotateVector(normal);
    Point3F axis;
    camera.getColumn(1, axis);
    const F32 d = normal.x * axis.x + normal.y * axis.y + normal.z * axis.z;
    // Maps the dot product from -1..1 onto 0..pi in a straight line, so 0 gives pi / 2 and 0.5
    // gives 0.75 pi; it is not the true angle between the axes.
    return (d + 1.0f) * 0.5f * Math::Pi;
}

F32 QuadRenderer::screenCoverage(const Matrix44F& worldToCamera,
                                 const Matrix44F& projection) const {
    // Corners pass through these from right to left: object to world, to camera, to projection.
    // The object scale is applied to them by hand below.
    Matrix44F full = projection;
    full.postMultiply(worldToCamera);
    full.postMultiply(getTransform());
    // The corners around the square, each projected and clamped to the screen.
    const Point3F corners[4] = {Point3F(-0.5f, 0.0f, 0.5f), Point3F(-0.5f, 0.0f, -0.5f),
                                Point3F(0.5f, 0.0f, -0.5f), Point3F(0.5f, 0.0f, 0.5f)};
    Point2F screen[4];
    for (U32 i = 0; i < 4; ++i) {
        Point3F p(corners[i].x * mObjScale.x, corners[i].y * mObjScale.y,
                  corners[i].z * mObjScale.z);
        full.transformPointInPlace(p);
        // The floor keeps the divisor positive for a corner at or behind the eye; such a corner
        // with x = 1 gives 10000 and is clamped to 1.
        const F32 depth = std::max(p.z, 0.0001f);
        screen[i] = Point2F(std::clamp(p.x / depth, -1.0f, 1.0f),
                            std::clamp(p.y / depth, -1.0f, 1.0f));
    }
    // The screen runs from -1 to 1 both ways, an area of 4, hence the quarter: a square filling it
    // gives (2 + 2) * 0.25 = 1.
    return (triangleArea(screen[0], screen[1], screen[2]) +
            triangleArea(screen[0], screen[2], screen[3])) *
           0.25f;
}
