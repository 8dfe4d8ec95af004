// The avatar's line-of-sight visibility on a client: rays from the camera to the centre and
// corners of its box through the interiors of the client container, re-tested only now and
// then and only when the avatar moved relative to the camera.
#include "game/player.h"

#include "core/log.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

namespace {

// What a ray met.
enum class RayBlocker { NoSurface, SeeThrough, Opaque, OtherObject };

RayBlocker classifyHit(const RayHitInfo& hit) {
    // Tested before the cast to U32 further down, where a negative index would turn into a huge
    // one.
    if (hit.surfaceIndex < 0) {
        return RayBlocker::NoSurface;
    }
    auto* interior = dynamic_cast<InteriorInstance*>(hit.object);
    if (!interior) {
        return RayBlocker::OtherObject;
    }
    // Surface flags are read from detail level 0, whichever level is being drawn.
    const Interior* level = interior->detailInterior(0);
    // A surface the interior cannot name counts as an opaque one.
    if (!level || U32(hit.surfaceIndex) >= level->surfaces.size()) {
        return RayBlocker::Opaque;
    }
    return (level->surfaces[U32(hit.surfaceIndex)].surfaceFlags & Interior::FlagTranslucent)
               ? RayBlocker::SeeThrough
               : RayBlocker::Opaque;
}

} // namespace

// Tests one point with up to two rays. The result decides visibility, while code records the
// reason for each tested point.
bool Player::tryHighFidelityIsPointVisible(const Point3F& camera, const Point3F& point,
                                           U8& code) {
    code = HighFidelityUntested;
    Container& container = Container::clientContainer();
    const U32 mask = U32(smHighFidelityCullMask);
    RayHitInfo toPoint;
    if (!container.rayCast(camera, point, mask, &toPoint)) {
        code = HighFidelityClear;
        return true;
    }
    // An opaque surface or another object ends the test at once, the latter leaving the code at
    // HighFidelityUntested. A missing or see-through surface goes on to the return ray.
    switch (classifyHit(toPoint)) {
    case RayBlocker::NoSurface:
        code = HighFidelityNoSurface;
        break;
    case RayBlocker::SeeThrough:
        code = HighFidelitySeeThrough;
        break;
    case RayBlocker::Opaque:
        code = HighFidelityBlocked;
        return false;
    case RayBlocker::OtherObject:
        return false;
    }
    // The way back decides: a one-sided surface may be met from one side only.
    RayHitInfo toCamera;
    if (!container.rayCast(point, camera, mask, &toCamera)) {
        Con::logInfo("tryHighFidelityIsPointVisible() - asymmetric!");
        code = HighFidelityClear;
        return true;
    }
    // Only an opaque surface on the way back blocks the point. Otherwise it counts as visible and
    // keeps the code from the first ray.
    if (classifyHit(toCamera) == RayBlocker::Opaque) {
        code = HighFidelityBlocked;
        return false;
    }
    return true;
}

bool Player::passesOcclusionTest(SceneRenderPass* pass) {
    // A mask of 0 switches the test off and makes the avatar visible.
    if (smHighFidelityCullMask == 0) {
        mHighFidelityVisible = true;
        return true;
    }
    // The texture pass reuses the last verdict, and only at high quality. It returns before the
    // countdown, so it does not use up any of the wait.
    if (gClientSceneGraph && gClientSceneGraph->isTexturePass()) {
        const RenderQualityManager* quality = RenderQualityManager::instance();
        return quality && quality->qualityLevel() == RenderQualityManager::QualityHigh &&
               mHighFidelityVisible;
    }
    // Spaces out the ray tests: with an interval of 5, five calls return the stored verdict and
    // the sixth may test again.
    if (mHighFidelityCountdown > 0) {
        --mHighFidelityCountdown;
        return mHighFidelityVisible;
    }
    mHighFidelityCountdown = mHighFidelityInterval;

    const Point3F position = getPosition();
    // Measured from the camera to the centre of the box, so an avatar and camera that move
    // together count as unmoved.
    const Point3F offset = position + mScaledBox.center() - pass->camera();
    // The length is squared, so the threshold amounts to a move of about 0.1 units. Below that the
    // old verdict stands and no ray is cast.
    if ((offset - mHighFidelityOffset).lengthSquared() < 0.010000001f) {
        return mHighFidelityVisible;
    }
    mHighFidelityVisible = false;
    // Avatars farther than a tenth of the visible distance are culled without rays: at 500 the
    // limit is 50.
    if (offset.length() > 0.1f * pass->visibleDistance()) {
        return false;
    }
    mHighFidelityOffset = offset;

    const Point3F lo = position + mScaledBox.min;
    const Point3F hi = position + mScaledBox.max;
    // Finer detail earns more rays: level 0 tests nine points, level 1 five, and higher levels the
    // centre alone. Without a shape instance the value 2 also gives just the centre.
    const S32 detail = mShapeInstance ? mShapeInstance->currentDetailIndex() : 2;
    U32 count = 0;
    mHighFidelityPoints[count++] = position + mScaledBox.center();
    // These four corners alternate, no two sharing an edge of the box, so they cover its extent
    // with half the rays. Level 0 adds the other four.
    if (detail <= 1) {
        mHighFidelityPoints[count++] = Point3F(lo.x, lo.y, lo.z);
        mHighFidelityPoints[count++] = Point3F(hi.x, hi.y, lo.z);
        mHighFidelityPoints[count++] = Point3F(lo.x, hi.y, hi.z);
        mHighFidelityPoints[count++] = Point3F(hi.x, lo.y, hi.z);
    }
    if (detail <= 0) {
        mHighFidelityPoints[count++] = Point3F(lo.x, lo.y, hi.z);
        mHighFidelityPoints[count++] = Point3F(hi.x, hi.y, hi.z);
        mHighFidelityPoints[count++] = Point3F(lo.x, hi.y, lo.z);
        mHighFidelityPoints[count++] = Point3F(hi.x, lo.y, lo.z);
    }
    mHighFidelityPointCount = count;

    bool visible = false;
    // Resets the codes first, so points the loop below does not reach read as untested and not as
    // an earlier result.
    for (U32 i = 0; i < count; ++i) {
        mHighFidelityCodes[i] = HighFidelityUntested;
    }
    // One visible point is enough, so the loop stops at the first. With smHighFidelityShowPoints
    // set it goes on, to give each point its own code.
    for (U32 i = 0; i < count && (!visible || smHighFidelityShowPoints != 0); ++i) {
        visible |= tryHighFidelityIsPointVisible(pass->camera(), mHighFidelityPoints[i],
                                                 mHighFidelityCodes[i]);
    }
    mHighFidelityVisible = visible;
    // Stores the camera position these rays started from, along with a flag that one has been
    // kept.
    if (smHighFidelityLatchCameraPos) {
        mHighFidelityCamera = pass->camera();
        mHighFidelityCameraLatched = true;
    }
    return visible;
}
