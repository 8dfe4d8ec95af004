// Sky: drawing. The view is cleared to the fog colour, then the box around the camera, the
// cloud layers and the fog bands over the horizon are drawn with the camera at the origin.
#include "terrain/sky.h"

#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "dgl/textureManager.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/skyTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// computeFogBands returns no high band below this, even when the fog percentage scales the heights
// down to zero.
constexpr F32 MinimumBandHeight = 60.0f;
// Faces 0 to 3 are the sides, so a face index below TopFace means a side in renderSkyBox.
constexpr U32 TopFace = 4;
constexpr U32 BottomFace = 5;

// The product is truncated, so 0.5 gives 127 and 1.0 gives 255. Nothing is clamped: an opacity
// above 1 would wrap round in the byte, so callers must keep it within 0 to 1.
U8 opacityByte(F32 opacity) {
    return U8(S32(opacity * 255.0f));
}

} // namespace

// ---- Render hooks -------------------------------------------------------------------------

bool Sky::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // A repeated call for the same pass and state key queues nothing, so the sky is not drawn
    // twice. The pair is noted before the visibility test, so an invisible result is remembered as
    // well.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->sortType = SceneRenderImage::Sky;
    pass->queueImage(image);
    return false;
}

void Sky::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void Sky::renderObject(SceneRenderPass* pass) {
    // A texture preference that no longer matches the value in use is acted on here, before
    // anything is drawn.
    if (Con::getVariableBool("$pref::OpenGL::force16BitTexture", false) != mForce16BitApplied ||
        Con::getVariableBool("$pref::OpenGL::forcePalettedTexture", false) != mPalettedApplied) {
        applyFog();
    }
    glMatrixMode(GL_PROJECTION);
    // Saves the caller's projection. The matching pop is near the end of this method, after the
    // model-view stack has been used twice.
    glPushMatrix();
    pass->objectZoneExtent(this);

    // The clear: the whole view in the fog colour (the pass leaves the model-view matrix
    // current).
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity the vertices below are clip coordinates, so a square from -1
    // to 1 fills the viewport whatever the camera does, and z = 1 puts it at the far plane.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    // Source times one plus destination times zero: the fog colour replaces what was there and its
    // alpha does not mix.
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4ub(mFogColorBytes[0], mFogColorBytes[1], mFogColorBytes[2], mFogColorBytes[3]);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glEnd();
    glPopMatrix();

    glMatrixMode(GL_PROJECTION);
    // The zone's projection was overwritten by the identity for the clear, so it has to be set up
    // again before the box is drawn.
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Point3F& camera = pass->camera();
    // Moving by the camera position cancels the translation in the view matrix. The box, clouds
    // and bands can then use coordinates around the origin and never come nearer as the camera
    // moves.
    glTranslatef(camera.x, camera.y, camera.z);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The sky leaves no depth behind, so geometry drawn later is not hidden by a box that is
    // closer than it.
    glDepthMask(GL_FALSE);
    render(pass);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Sky::render(SceneRenderPass* pass) {
    if (gClientSceneGraph) {
        // The box size follows the modified visible distance, so the corners and then the cloud
        // points are rebuilt when that product changes, and not on each frame.
        const F32 v = gClientSceneGraph->getVisibleDistance() *
                      Con::getVariableFloat("$pref::visibleDistanceMod", 1.0f);
        if (v != mLastVisibleDistance) {
            computeSkyBox();
            for (CloudLayer& layer : mCloudLayers) {
                layer.setPoints();
            }
            mLastVisibleDistance = v;
        }
    }
    const U32 now = Sim::currentTime();
    // A box less than one unit across has no texture height to cut its sides by.
    if (S32(2.0f * mBoxCorner) != 0) {
        // How far the camera is below the top of the fog: with the top at 200 and the camera at 50
        // it is 150. It is negative above the fog, and zero without volumes, which also keeps
        // computeFogBands from being called with none.
        const F32 depth = mNumFogVolumes > 0 ? mFogTop - pass->camera().z : 0.0f;
        FogBands bands;
        if (depth > 0.0f) {
            bands = computeFogBands(pass->camera().z, depth);
        }
        // Both heights get the exact value of mHorizonHeight, because renderSkyBox compares
        // against it for equality to leave out the sides, and renderFogBands then skips the strip
        // between the rings.
        if (bands.lowHeight >= mHorizonHeight) {
            bands.lowHeight = bands.highHeight = mHorizonHeight;
        }
        // At full opacity the fog hides the whole box, and the clear has already filled the view
        // with its colour.
        if (bands.highOpacity < 1.0f || mNumFogVolumes == 0) {
            renderSkyBox(bands.lowHeight, bands.highOpacity);
        }
        if (bands.highOpacity < 1.0f || depth < 0.0f) {
            if (cloudsOn() && mCloudsVisible && skyOn()) {
                // Four planes through the camera, one per side, tilted to meet the box sides at
                // the low band. With s and c from atan2(lowHeight, corner), s * x + c * z is zero
                // at x = -corner, z = lowHeight, and positive above that line.
                const F32 a = std::atan2(bands.lowHeight, mBoxCorner);
                const F32 s = std::sin(a);
                const F32 c = std::cos(a);
                const Plane3F planes[4] = {Plane3F(s, 0.0f, c, 0.0f), Plane3F(-s, 0.0f, c, 0.0f),
                                           Plane3F(0.0f, s, c, 0.0f), Plane3F(0.0f, -s, c, 0.0f)};
                // The preference can lower the number of layers drawn, but each layer is still
                // told the full count.
                const S32 shown = std::min(S32(mNumCloudLayers), numCloudLayersPref());
                for (S32 i = 0; i < shown; ++i) {
                    mCloudLayers[i].render(now, U32(i), mNumCloudLayers, planes);
                }
            }
            if (!mNoRenderBans) {
                // The ring and skirt points must be computed first, since renderFogBands reads
                // them from the members.
                computeBandPoints(bands.lowHeight, bands.highHeight);
                glDisable(GL_TEXTURE_2D);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                renderFogBands(bands);
            }
            // Back to the state renderObject set for textured drawing, with blending off.
            glDisable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
        }
    }
    if (mFogDirty) {
        handFogVolumes();
        mFogDirty = false;
    }
    // Fog is stepped after the drawing, so a step shows from the next frame. The index test guards
    // the record lookup, and a state of 0 marks a volume that has reached its target.
    if (mStormFogOn) {
        if (mCurrentStormFogVolume < mNumFogVolumes &&
            mStormFog[mCurrentStormFogVolume].state != 0) {
            updateStormFog(now);
        }
        if (mRealFog != 0) {
            updateRealFog();
        }
    }
}

// ---- Geometry -----------------------------------------------------------------------------

F32 Sky::clientVisibleDistance() const {
    // The same product that render compares with mLastVisibleDistance; the two must stay alike or
    // the box would not match the distance it was rebuilt for. Without a client scene the sky's
    // own distance is used.
    if (gClientSceneGraph) {
        return gClientSceneGraph->getVisibleDistance() *
               Con::getVariableFloat("$pref::visibleDistanceMod", 1.0f);
    }
    return mVisibleDistance;
}

void Sky::computeSkyBox() {
    // The radius reaches from the centre to a box corner, so the half side is radius / sqrt(3). A
    // distance of 1000 gives a radius of 950 and a half side of about 548, which keeps the corners
    // inside the visible distance.
    mRadius = clientVisibleDistance() * 0.95f;
    CloudLayer::storm().radius = mRadius;
    const F32 m = mRadius / std::sqrt(3.0f);
    mBoxCorner = m;
    const Point3F upper[4] = {Point3F(-m, -m, m), Point3F(m, -m, m), Point3F(m, m, m),
                              Point3F(-m, m, m)};
    for (U32 i = 0; i < 4; ++i) {
        mCorners[i] = upper[i];
        mCorners[5 + i] = Point3F(upper[i].x, upper[i].y, -m);
    }
    // Entries 4 and 9 repeat the first upper and lower corner, so drawSideFace can take face + 1
    // for the fourth side without wrapping.
    mCorners[4] = mCorners[0];
    mCorners[9] = mCorners[5];
    // The search starts from zero, so the fog top is never below zero even if all volumes are.
    mFogTop = 0.0f;
    for (U32 i = 0; i < mNumFogVolumes; ++i) {
        mFogTop = std::max(mFogTop, mFogVolumes[i].maxHeight);
    }
    const TextureEntry* first = mSkyTextures[0].getEntry();
    const F32 w = first && first->textureWidth ? F32(first->textureWidth) : 512.0f;
    // Coordinates are inset by half a texel so that filtering does not reach past the image edge
    // and show seams between faces. For a width of 512 they run from 0.5 / 512 to 511.5 / 512. The
    // first texture's width serves all faces.
    mTexelLow = 0.5f / w;
    mTexelHigh = 0.5f / w + (w - 1.0f) / w;
    mHorizonHeight = m / std::sqrt(2.0f);
    mTopCentre = Point3F(0.0f, 0.0f, m);
}

// Needs at least one fog volume and a positive depth: n - 1 indexes the last volume and depth is a
// divisor below.
Sky::FogBands Sky::computeFogBands(F32 cameraZ, F32 depth) const {
    FogBands bands;
    const U32 n = mNumFogVolumes;
    const F32 v = mVisibleDistance;
    const F32 m = mBoxCorner;
    const F32 h = mHorizonHeight;
    const FogVolume& last = mFogVolumes[n - 1];
    // The percentage blends from the clear distance to the volume's own: with 1000, 400 and 0.5
    // this gives 700.
    const F32 e = v + (last.visibleDistance - v) * last.percentage;
    F32 height = e;
    for (U32 k = 0; k + 1 < n; ++k) {
        const FogVolume& volume = mFogVolumes[k];
        const F32 l = v + (volume.visibleDistance - v) * volume.percentage;
        // The part of the volume above the camera. A volume thicker than the last one uses up more
        // of the sight distance: 50 units at l = 350 cost 100 when e = 700. The remainder can fall
        // to zero or below, which the tests that follow allow for.
        const F32 t = volume.maxHeight - std::max(volume.minHeight, cameraZ);
        if (e > l && t > 0.0f) {
            height -= t * e / l;
        }
    }
    const F32 reach = height > 0.0f ? depth * m / (height * 0.2f) : 0.0f;
    bands.highHeight = h;
    if (reach < h) {
        bands.highHeight = std::max(reach, MinimumBandHeight);
    }
    if (height > depth) {
        // The sight line, of length height, meets the fog top at horizontal distance u, and w is
        // where that line crosses the box side. With height 500, depth 300 and m 500, u is 400 and
        // w is 375.
        const F32 u = std::sqrt(height * height - depth * depth);
        const F32 w = depth * m / u;
        bands.lowHeight = std::min(h, w);
        if (bands.lowHeight != h || bands.highHeight != h) {
            bands.lowOpacity = bands.lowHeight / h;
            bands.highOpacity = 0.0f;
        } else {
            // Both bands have reached the horizon height, so the excess of w over it now fades in
            // the top. Continuing those numbers, h is about 353.6, x about 28.6 and the top
            // opacity about 0.06; it is capped at 1.
            const F32 x = u / depth * (w - h);
            bands.highOpacity = m >= x ? x / m : 1.0f;
            bands.lowOpacity = 1.0f;
        }
    } else {
        // The sight distance ends before the fog top, so everything is fog. Render skips box,
        // clouds and bands on this opacity of 1.
        bands.lowOpacity = bands.highOpacity = 1.0f;
        bands.lowHeight = bands.highHeight = h;
    }
    // The heights shrink with the first volume's percentage, so the bands sink as the fog thins.
    // The minimum is applied again because this scaling can undercut it.
    bands.lowHeight *= mFogVolumes[0].percentage;
    bands.highHeight *= mFogVolumes[0].percentage;
    bands.highHeight = std::max(bands.highHeight, MinimumBandHeight);
    return bands;
}

void Sky::computeBandPoints(F32 lowHeight, F32 highHeight) {
    const F32 m = mBoxCorner;
    const F32 heights[2] = {lowHeight, highHeight};
    const F32 stepAngle = Math::Pi / 8.0f;
    for (U32 ring = 0; ring < 2; ++ring) {
        const F32 z = heights[ring];
        // A band above the box corner lies on the axis.
        const F32 share = 1.0f - (z / m) * (z / m);
        // Each ring lies on a sphere of radius m: with m = 500 and z = 300 the share is 0.64 and
        // the ring radius 400.
        const F32 r = share > 0.0f ? std::sqrt(share) * m : 0.0f;
        F32 angle = 0.0f;
        for (U32 k = 0; k < RingPoints; ++k, angle += stepAngle) {
            // The ring starts on the negative x axis and reaches the positive y axis after four
            // steps, the quarter that the skirt uses.
            mBandPoints[ring][k] = Point3F(-r * std::cos(angle), r * std::sin(angle), z);
        }
    }
    // The skirt fills one quarter between the low ring and the box edges. It is a fan from the
    // corner (-m, m), along the ring's first five points, and its outer points sit one unit under
    // the ring.
    const F32 below = lowHeight - 1.0f;
    mSkirtPoints[0] = Point3F(-m, m, below);
    mSkirtPoints[1] = Point3F(-m, 0.0f, below);
    for (U32 k = 0; k < 5; ++k) {
        mSkirtPoints[2 + k] = mBandPoints[0][k];
    }
    mSkirtPoints[7] = Point3F(0.0f, m, below);
}

// ---- Drawing ------------------------------------------------------------------------------

void Sky::drawSideFace(U32 face, F32 bandHeight) {
    KVUtil::Winding winding;
    winding.numPoints = 4;
    // Order matters: upper edge first, then the lower edge backwards. The texture coordinates
    // below are matched to the points by index.
    winding.points[0] = mCorners[face];
    winding.points[1] = mCorners[face + 1];
    winding.points[2] = mCorners[6 + face];
    winding.points[3] = mCorners[5 + face];
    if (!mNoRenderBans) {
        KVUtil::clipWinding(winding, Plane3F(0.0f, 0.0f, 1.0f, -bandHeight));
    }
    // Fewer than four points cannot fill the quad, so a side that the cut has used up is not
    // drawn.
    if (winding.numPoints < 4) {
        return;
    }
    const F32 top = mCorners[face].z;
    // Full height of the side in whole units, which must not be zero; render checks this before
    // drawing. With corners at 500 and -500 and a cut at 200, bottom is 300 / 1000 = 0.3, so the
    // image is cropped, not squeezed.
    const F32 whole = F32(S32(std::fabs(top) + std::fabs(mCorners[5 + face].z)));
    const F32 bottom = (top - winding.points[winding.numPoints - 1].z) / whole;
    const F32 coordinates[4][2] = {
        {mTexelLow, mTexelLow}, {mTexelHigh, mTexelLow}, {mTexelHigh, bottom}, {mTexelLow, bottom}};
    glBegin(GL_QUADS);
    for (U32 k = 0; k < 4; ++k) {
        const Point3F& p = winding.points[k];
        glTexCoord2f(coordinates[k][0], coordinates[k][1]);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void Sky::renderSkyBox(F32 bandHeight, F32 topOpacity) {
    const bool solid = !mUseSkyTextures || !skyOn();
    if (solid) {
        glDisable(GL_TEXTURE_2D);
        glColor4ub(mSolidColorBytes[0], mSolidColorBytes[1], mSolidColorBytes[2],
                   mSolidColorBytes[3]);
    }
    // The bottom has the highest face index, so taking one off the count leaves it out.
    const U32 faces = mRenderBottomTexture ? FaceCount : FaceCount - 1;
    const F32 coordinates[4][2] = {{mTexelLow, mTexelLow},
                                   {mTexelHigh, mTexelLow},
                                   {mTexelHigh, mTexelHigh},
                                   {mTexelLow, mTexelHigh}};
    for (U32 face = 0; face < faces; ++face) {
        // With the band at the horizon height the fog hides all but the top, which stays while it
        // is not fully fogged.
        const bool shown = bandHeight != mHorizonHeight || (face == TopFace && topOpacity < 1.0f);
        if (!shown || mSkyTextures[face].isNull()) {
            continue;
        }
        bindSkyTexture(mSkyTextures[face]);
        if (face < TopFace) {
            drawSideFace(face, bandHeight);
            continue;
        }
        // The two orders run opposite ways, so both quads turn the same side towards the camera
        // between them.
        const U32 top[4] = {3, 2, 1, 0};
        const U32 bottom[4] = {5, 6, 7, 8};
        const U32* corners = face == BottomFace ? bottom : top;
        glBegin(GL_QUADS);
        for (U32 k = 0; k < 4; ++k) {
            const Point3F& p = mCorners[corners[k]];
            glTexCoord2f(coordinates[k][0], coordinates[k][1]);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    if (solid) {
        glEnable(GL_TEXTURE_2D);
    }
}

void Sky::renderFogBands(const FogBands& bands) {
    const U8* c = mFogColorBytes;
    const U8 lowAlpha = opacityByte(bands.lowOpacity);
    // The strip fades from opaque fog at the low ring to lowAlpha at the high ring. It has no
    // height left once the low band is at the horizon.
    if (mHorizonHeight > bands.lowHeight) {
        glBegin(GL_TRIANGLE_STRIP);
        for (U32 k = 0; k < RingPoints; ++k) {
            const Point3F& low = mBandPoints[0][k];
            const Point3F& high = mBandPoints[1][k];
            glColor4ub(c[0], c[1], c[2], 255);
            glVertex3f(low.x, low.y, low.z);
            glColor4ub(c[0], c[1], c[2], lowAlpha);
            glVertex3f(high.x, high.y, high.z);
        }
        glEnd();
    }
    glBegin(GL_TRIANGLE_FAN);
    glColor4ub(c[0], c[1], c[2], opacityByte(bands.highOpacity));
    glVertex3f(mTopCentre.x, mTopCentre.y, mTopCentre.z);
    // The rim uses the alpha the strip ended with, so the two join without a visible edge.
    glColor4ub(c[0], c[1], c[2], lowAlpha);
    for (U32 k = 0; k < RingPoints; ++k) {
        const Point3F& p = mBandPoints[1][k];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();

    glPushMatrix();
    const F32 turns[4] = {0.0f, 90.0f, 180.0f, 270.0f};
    for (F32 turn : turns) {
        // The rotations accumulate, because the matrix is not restored between turns: 0, 90, 270
        // and 540 degrees, the last being the same as 180. Each quarter is still covered once.
        glRotatef(turn, 0.0f, 0.0f, 1.0f);
        glColor4ub(c[0], c[1], c[2], 255);
        glBegin(GL_TRIANGLE_FAN);
        for (const Point3F& p : mSkirtPoints) {
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    glPopMatrix();
}
