// fxFoliageReplicator drawing: the billboards in the culling cells in view, swaying and
// brightening from the cos and sin tables, faded by distance and fog, each a quad facing the
// camera horizontally while standing upright; the placement rings while editing and the
// culling cells with UseDebugInfo.
#include "game/fx/fxFoliageReplicator.h"

#include "dgl/viewGL.h"
#include "game/fx/fxReplicatorPlacement.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>

namespace {

// Not in the core GL header the engine uses.
constexpr GLenum AlphaTest = 0x0BC0;
constexpr GLenum Greater = 0x0204;
constexpr GLenum FrontFace = 0x0B46;
constexpr F32 PhaseCycle = 720.0f;
const ColorF VisibleNodeColour(0.0f, 0.8f, 0.1f, 0.2f);
const ColorF HiddenNodeColour(0.0f, 0.1f, 8.0f, 0.2f);

// The table index of a phase; the phase itself stays within 0..720.
U32 phaseIndex(F32 phase) {
    // The fraction is dropped, so 12.7 reads entry 12, the value for 6 degrees. The upper clamp
    // keeps a phase of exactly 720 inside the table, and the lower one avoids converting a
    // negative float to unsigned.
    return std::min<U32>(U32(std::max(phase, 0.0f)), 719);
}

// Rates are in half-degree steps per second. fmod is used because a long gap between frames can
// span several cycles: 700 advanced at 50 for 30 seconds is 2200, which wraps to 40.
void advancePhase(F32& phase, F32 rate, F32 seconds) {
    phase += rate * seconds;
    if (phase >= PhaseCycle) {
        phase = std::fmod(phase, PhaseCycle);
    }
}

void enableAlphaBlend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

// ---- View volume ------------------------------------------------------------------------

void FoliageViewVolume::build(SceneRenderPass* pass, F32 distance) {
    camera = pass->camera();
    const F64* frustum = pass->baseState().frustum;
    // The extents belong to the near plane and grow in proportion to depth: with a near plane of
    // 0.1 and a distance of 60, an extent of 0.08 becomes 48. A zero near plane leaves them
    // unscaled instead of dividing by zero.
    const F32 k = pass->nearPlane() != 0.0 ? F32(F64(distance) / pass->nearPlane()) : 1.0f;
    const F32 left = F32(frustum[0]) * k;
    const F32 right = F32(frustum[1]) * k;
    const F32 bottom = F32(frustum[2]) * k;
    const F32 top = F32(frustum[3]) * k;
    const Matrix44F& toWorld = pass->cameraToWorld();
    toWorld.transformPointTo(Point3F(left, distance, top), leftTop);
    toWorld.transformPointTo(Point3F(left, distance, bottom), leftBottom);
    toWorld.transformPointTo(Point3F(right, distance, top), rightTop);
    toWorld.transformPointTo(Point3F(right, distance, bottom), rightBottom);
    box = Box3F(camera, camera);
    for (const Point3F& corner : {leftTop, leftBottom, rightTop, rightBottom}) {
        box.growToIncludePoint(corner);
    }
    // The order of the points fixes which way each plane faces; swapping two would make
    // isBoxVisible reject what is in view. No near plane is needed, as the side planes meet at the
    // camera.
    planes[0].setFromThreePoints(camera, leftTop, leftBottom);
    planes[1].setFromThreePoints(camera, rightTop, leftTop);
    planes[2].setFromThreePoints(camera, rightBottom, rightTop);
    planes[3].setFromThreePoints(camera, leftBottom, rightBottom);
    planes[4].setFromThreePoints(leftTop, rightTop, rightBottom);
}

bool FoliageViewVolume::isBoxVisible(const Box3F& worldBox, const Matrix44F& renderTransform) const {
    if (!box.overlapsBox(worldBox)) {
        return false;
    }
    Matrix44F toObject = renderTransform;
    toObject.fullInverse();
    Point3F low, high;
    toObject.transformPointTo(worldBox.min, low);
    toObject.transformPointTo(worldBox.max, high);
    Point3F centre = (low + high) * 0.5f;
    const Point3F half = (high - low) * 0.5f;
    Point3F axes[3] = {Point3F(half.x, 0, 0), Point3F(0, half.y, 0), Point3F(0, 0, half.z)};
    renderTransform.transformPointInPlace(centre);
    for (Point3F& axis : axes) {
        renderTransform.rotateVector(axis);
    }
    // A box is rejected only when it lies wholly behind a single plane. One that straddles a plane
    // is kept, so the test errs towards keeping cells.
    for (const Plane3F& plane : planes) {
        if (plane.classifyBox(centre, axes[0], axes[1], axes[2]) == -1) {
            return false;
        }
    }
    return true;
}

void FoliageViewVolume::drawNodeBox(const Box3F& box, const ColorF& colour, F32 boxHeight) {
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    const F32 x0 = box.min.x, x1 = box.max.x, y0 = box.min.y, y1 = box.max.y;
    const F32 z0 = box.min.z;
    const F32 z1 = box.min.z + (box.max.z - box.min.z) * boxHeight;
    const Point3F faces[6][4] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
    };
    for (const auto& face : faces) {
        glBegin(GL_LINE_LOOP);
        for (const Point3F& corner : face) {
            glVertex3f(corner.x, corner.y, corner.z);
        }
        glEnd();
    }
}

// ---- Queuing ----------------------------------------------------------------------------

bool fxFoliageReplicator::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // A repeated key means the object was already handled for it. The key is stored before the
    // visibility test, so an object out of view is not tested again under the same key either.
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(this, image);
        pass->queueImage(image);
    }
    return false;
}

void fxFoliageReplicator::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

// ---- Drawing ----------------------------------------------------------------------------

void fxFoliageReplicator::renderObject(SceneRenderPass* pass) {
    const U32 now = getAccumulatedTimeMs();
    // The unsigned difference stays right when the millisecond counter wraps. The first draw
    // measures from 0 and can give a large step, which advancePhase absorbs by wrapping.
    const F32 seconds = F32(now - mLastDrawTime) * 0.001f;
    mLastDrawTime = now;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    if (isEditorActive() && showPlacementArea) {
        glPushMatrix();
        ViewGL::multiplyCurrentMatrix(getTransform());
        enableAlphaBlend();
        drawPlacementRings();
        glDisable(GL_BLEND);
        glPopMatrix();
        mRingRotation = U32(F32(mRingRotation) + seconds * 1000.0f) % 360;
    }
    // Reset before the test, so drawnCount gives 0 while the foliage is hidden or absent. The
    // empty check also keeps drawBillboards from reading the tables before a planting has filled
    // them.
    mDrawnCount = 0;
    if (!hideFoliage && !mBillboards.empty()) {
        drawBillboards(pass, seconds);
    }
    // glPopMatrix works on the stack of the current mode, so projection is selected again to match
    // the first push.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void fxFoliageReplicator::drawPlacementRings() {
    const U32 inner[2] = {innerRadiusX, innerRadiusY};
    const U32 outer[2] = {outerRadiusX, outerRadiusY};
    drawReplicatorRings(inner, outer, placementAreaHeight, placementColour, mRingRotation);
}

// Gathers the billboards in view into mDrawList. A cell out of view drops its whole subtree, which
// relies on each parent box enclosing its children. A billboard listed in several visible leaves
// is appended once for each, and drawBillboards skips the repeats.
void fxFoliageReplicator::drawCullTree(const FoliageCullNode* node,
                                       const Matrix44F& renderTransform, bool debug) {
    if (!mViewVolume.isBoxVisible(node->box, renderTransform)) {
        if (debug) {
            FoliageViewVolume::drawNodeBox(node->box, HiddenNodeColour, mNodeBoxHeight);
        }
        return;
    }
    if (debug) {
        FoliageViewVolume::drawNodeBox(node->box, VisibleNodeColour, mNodeBoxHeight);
    }
    if (node->level == 0) {
        mDrawList.appendAll(node->billboards);
        return;
    }
    for (const FoliageCullNode* child : node->children) {
        if (child) {
            drawCullTree(child, renderTransform, debug);
        }
    }
}

void fxFoliageReplicator::drawBillboards(SceneRenderPass* pass, F32 seconds) {
    // The cosine swings the luminance about the middle of its range: limits of 0.7 and 1.0 give a
    // middle of 0.85 and an amplitude of 0.15, so a cosine of -1 yields 0.7.
    const F32 lumMid = (minLuminance + maxLuminance) * 0.5f;
    const F32 lumAmp = maxLuminance - lumMid;
    const F32* cosines = cosTable();
    const F32* sines = sinTable();
    F32 luminance = 1.0f;
    F32 swayX = 0.0f;
    F32 swayY = 0.0f;
    // Synchronised sway is worked out once here and shared by the whole list; otherwise the loop
    // below sets both offsets for each billboard. With sway off they stay 0.
    if (swayOn && swaySync) {
        const U32 k = phaseIndex(mGlobalSwayPhase);
        swayX = cosines[k] * swayMagSide;
        swayY = sines[k] * swayMagFront;
        advancePhase(mGlobalSwayPhase, mGlobalSwayRate, seconds);
    }
    if (lightOn && lightSync) {
        luminance = cosines[phaseIndex(mGlobalLightPhase)] * lumAmp + lumMid;
        advancePhase(mGlobalLightPhase, mGlobalLightRate, seconds);
    }
    mDrawList.clear();
    if (useCulling) {
        mViewVolume.build(pass, std::min(F32(pass->farPlane()), viewDistance + fadeInRegion));
        if (useDebugInfo) {
            enableAlphaBlend();
        }
        drawCullTree(mCullNodes.front().get(), getRenderTransform(), useDebugInfo);
        if (useDebugInfo) {
            glDisable(GL_BLEND);
        }
    } else {
        for (auto& billboard : mBillboards) {
            mDrawList.append(billboard.get());
        }
    }
    // The serial moves on before the loop, so it is already 1 at the first draw and differs from
    // the lastFrame of 0 in a new billboard. Without this step, last frame's marks would match and
    // those billboards would be skipped.
    mFrameSerial += 1;
    if (mDrawList.count() == 0) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    mTexture.noteInView();
    glBindTexture(GL_TEXTURE_2D, mTexture.glName());
    enableAlphaBlend();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(AlphaTest);
    // The test sees the texture alpha multiplied by the vertex alpha, so fading also eats into the
    // visible shape. With a cutoff of 0.2, a billboard faded to 0.2 or less disappears entirely.
    glAlphaFunc(Greater, alphaCutoff);
    // The quads are wound clockwise as the camera sees them.
    GLint frontFace = GL_CCW;
    glGetIntegerv(FrontFace, &frontFace);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (U32 i = 0; i < mDrawList.count(); ++i) {
        FoliageBillboard* billboard = mDrawList[i];
        if (billboard->lastFrame == mFrameSerial) {
            continue; // already drawn from another leaf
        }
        billboard->lastFrame = mFrameSerial;
        if (swayOn && !swaySync) {
            const U32 k = phaseIndex(billboard->swayPhase);
            swayX = cosines[k] * swayMagSide;
            swayY = sines[k] * swayMagFront;
            // The phase advances even if drawBillboard then rejects the billboard for distance or
            // fog. Billboards missing from the draw list keep their phase until they are listed
            // again.
            advancePhase(billboard->swayPhase, billboard->swayRate, seconds);
        }
        if (lightOn && !lightSync) {
            luminance = cosines[phaseIndex(billboard->lightPhase)] * lumAmp + lumMid;
            advancePhase(billboard->lightPhase, billboard->lightRate, seconds);
        }
        drawBillboard(pass, billboard, seconds, swayX, swayY, luminance);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GLenum(frontFace));
    glDisable(AlphaTest);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

void fxFoliageReplicator::drawBillboard(SceneRenderPass* pass, FoliageBillboard* billboard,
                                        F32, F32 swayX, F32 swayY, F32 luminance) {
    Point3F base;
    billboard->transform.getColumn(3, base);
    const Point3F camera = pass->camera();
    const F32 distance = (base - camera).length();
    if (distance > pass->visibleDistance()) {
        return;
    }
    const F32 visibility = 1.0f - pass->fogAmount(distance, base.z - camera.z);
    if (visibility < 0.0001f) {
        return;
    }
    if (distance < viewClosest - fadeOutRegion || distance > viewDistance + fadeInRegion) {
        return;
    }
    F32 alpha = 1.0f;
    // Between the limits alpha stays 1. With a view distance of 50 and a fade length of 10, a
    // distance of 55 gives 1 - 5 * 0.1 = 0.5; the near side works the same way towards the camera.
    if (distance < viewClosest) {
        alpha = 1.0f - (viewClosest - distance) * mInvFadeOut;
    } else if (distance > viewDistance) {
        alpha = 1.0f - (distance - viewDistance) * mInvFadeIn;
    }
    // The stronger of the distance fade and the fog wins; the two are not multiplied together.
    alpha = std::min(alpha, visibility);
    ++mDrawnCount;

    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(billboard->transform);
    // Facing the camera horizontally: the quad's x along the screen, its z kept upright.
    Matrix44F view;
    ViewGL::readModelview(view);
    // Replacing the first two columns removes the camera's turn from the quad's x and y. The third
    // column still carries the world's up direction and the fourth the base point, so the plant
    // stays upright and in place.
    view.setColumn(0, Point3F(1, 0, 0));
    view.setColumn(1, Point3F(0, 1, 0));
    ViewGL::replaceCurrentMatrix(view);
    const F32 left = billboard->flipped ? 1.0f : 0.0f;
    const F32 right = 1.0f - left;
    const F32 halfWidth = billboard->width * 0.5f;
    glBegin(GL_QUADS);
    glColor4f(luminance, luminance, luminance, alpha);
    glTexCoord2f(left, 0.0f);
    // Only the two top corners take the sway offsets. The bottom corners stay on the base point,
    // so the plant bends from a fixed root.
    glVertex3f(swayX - halfWidth, swayY, billboard->height);
    glTexCoord2f(right, 0.0f);
    glVertex3f(swayX + halfWidth, swayY, billboard->height);
    if (groundAlpha < 1.0f) {
        // The lower corners get their own alpha and the quad blends between the two. Taking the
        // minimum keeps a distant plant from being more solid at its foot than at its top: 0.2
        // above stays 0.2 with a ground alpha of 0.3.
        glColor4f(luminance, luminance, luminance, std::min(alpha, groundAlpha));
    }
    glTexCoord2f(right, 1.0f);
    glVertex3f(halfWidth, 0.0f, 0.0f);
    glTexCoord2f(left, 1.0f);
    glVertex3f(-halfWidth, 0.0f, 0.0f);
    glEnd();
    glPopMatrix();
}
