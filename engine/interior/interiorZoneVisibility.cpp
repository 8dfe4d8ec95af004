// The portal walks: which zones the camera sees and through which screen rectangles (the
// rendering walk), and which zones can be seen from a point at all (the scoping walk).
#include "interior/interior.h"

#include "core/log.h"
#include "dgl/viewGL.h"
#include "interior/csgPlane.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>

namespace {

// A path of zones deeper than this is not followed (each step is a level of recursion), and
// a walk stops descending after this many steps: a file whose portals all share one plane
// through the camera would otherwise have the walk try every order of its zones.
constexpr U32 InteriorZoneVisibilityMaxPathDepth = 1024;
// The count runs over the whole walk and is not given back when a branch returns. Once it is
// passed, zones still reached are marked, but their portals are no longer followed.
constexpr U32 InteriorZoneVisibilityMaxWalkSteps = 65536;

// A rectangle in frustum-window units, x to the right and y up.
struct ZoneRect {
    // x and y are the left and bottom edges, so the top is y + height, unlike the viewport, whose
    // rows run down.
    F64 x, y, width, height;

    F64 right() const { return x + width; }
    F64 top() const { return y + height; }
};

// The result also covers the gap between the two: {0, 0, 2, 2} and {3, 1, 1, 1} give {0, 0, 4, 2}.
// A merged rectangle can therefore let through more than its parts did, never less.
ZoneRect boundingRect(const ZoneRect& a, const ZoneRect& b) {
    const F64 x = std::min(a.x, b.x);
    const F64 y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.top(), b.top()) - y};
}

// The state of one rendering walk; rebuilt by each walk, read until the next. Its lists keep
// their storage from walk to walk.
struct RenderWalk {
    F64 window[4]; // left, right, bottom, top
    F64 nearDistance, farDistance;
    S32 viewport[4]; // x, y (rows down from the top), width, height
    // Takes object-space points straight to clip space, so portal points need no step through
    // camera space.
    Matrix44F objectProjection;
    Point3F camera; // object space
    Plane3F frustumPlanes[5];
    struct ZoneWork {
        ZoneRect rect;
        // rect holds a meaningful value only while this is set; a new walk clears the flag and
        // leaves the old rectangle.
        bool reached;
    };
    Vector<ZoneWork> zones;
    // The zones entered on the way to the one being visited, without that zone itself: it is
    // pushed just before a descent and popped right after.
    Vector<U16> path;
    U32 steps;
    // Shared by all levels of the recursion and clipped in place, so nothing may rely on its
    // contents across a call to walkZone.
    Vector<Point3F> polygon;
    // Indexed by zone number.
    Vector<Interior::ZoneVisibility> results;
};

// One instance serves all interiors, so a walk overwrites the results of the one before, whichever
// interior that was for. Two walks must not run at the same time.
RenderWalk& renderWalk() {
    static RenderWalk walk;
    return walk;
}

bool onPath(const Vector<U16>& path, U16 zone) {
    return std::find(path.begin(), path.end(), zone) != path.end();
}

// The projection GL builds for the window, read back; GL's matrix and the frustum the view
// keeps are given back as they were.
Matrix44F projectionOf(const F64 window[4], F64 nearDistance, F64 farDistance) {
    F64 kept[6];
    ViewGL::getFrustum(&kept[0], &kept[1], &kept[2], &kept[3], &kept[4], &kept[5]);
    // The four window edges are divided by this before they are handed back below, while near and
    // far are not. A scale of zero or less counts as 1, which keeps the division defined.
    const F64 viewScale = ViewGL::smViewScale > 0.0f ? F64(ViewGL::smViewScale) : 1.0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // GL's frustum call multiplies onto the current matrix, so the copy on the stack has to start
    // as identity.
    glLoadIdentity();
    ViewGL::setFrustum(window[0], window[1], window[2], window[3], nearDistance, farDistance);
    Matrix44F projection;
    ViewGL::readProjection(projection);
    // This comes before the pop, so that anything the call does to the pushed projection is
    // discarded with it.
    ViewGL::setFrustum(kept[0] / viewScale, kept[1] / viewScale, kept[2] / viewScale,
                       kept[3] / viewScale, kept[4], kept[5]);
    glPopMatrix();
    // The matrix mode is not saved: it is GL_MODELVIEW afterwards, whatever it was before.
    glMatrixMode(GL_MODELVIEW);
    return projection;
}

// Needs the window and both distances already stored in walk. It leaves the object projection, the
// camera and the frustum planes all in the interior's object space, where the portal points and
// planes are, so the walk itself transforms nothing but projected corners.
void setUpView(RenderWalk& walk, const Matrix44F& transform, const Point3F& scale) {
    const Matrix44F projection = projectionOf(walk.window, walk.nearDistance, walk.farDistance);
    Matrix44F modelview;
    ViewGL::readModelview(modelview);
    Matrix44F objectToCamera;
    MathBackend::matrixMultiply(modelview, transform, objectToCamera);
    MathBackend::matrixScale(objectToCamera, scale);
    MathBackend::matrixMultiply(projection, objectToCamera, walk.objectProjection);
    Matrix44F cameraToObject = objectToCamera;
    // When the full inverse reports failure, the other inverse is applied and the walk goes on
    // with its result.
    if (!cameraToObject.fullInverse()) {
        MathBackend::matrixInverse(cameraToObject);
    }
    // The camera is the origin of camera space, so sending the origin through the inverse gives
    // its place in object space. The plane call below takes that point, so it has to come after
    // this.
    walk.camera.set(0.0f, 0.0f, 0.0f);
    cameraToObject.transformPointInPlace(walk.camera);
    // The planes face into the view also under a mirrored model-view, so mirrored walks use
    // them as they are.
    KVUtil::objectSpaceFrustumPlanes(walk.window[0], walk.window[1], walk.window[2],
                                     walk.window[3], walk.nearDistance, walk.farDistance,
                                     cameraToObject, walk.camera, walk.frustumPlanes);
}

// The window rectangle the clipped polygon covers; false when nothing of it is in view.
bool projectPolygon(RenderWalk& walk, ZoneRect& out) {
    for (const Plane3F& plane : walk.frustumPlanes) {
        // Clipping happens in object space before the perspective divide, so only corners inside
        // the planes are divided by w. The polygon is cut in place and must be refilled before the
        // next call.
        CSGPlane::clipWindingToPlaneFront(plane, walk.polygon);
        if (walk.polygon.empty()) {
            return false;
        }
    }
    // Starting values far outside the range -1 to 1, so the first corner replaces them. The
    // polygon is not empty at this point, so there is a first corner.
    F64 low[2] = {1e10, 1e10};
    F64 high[2] = {-1e10, -1e10};
    for (const Point3F& p : walk.polygon) {
        Point4F projected;
        MathBackend::matrixMulPoint4F(walk.objectProjection, Point4F(p.x, p.y, p.z, 1.0f),
                                      projected);
        const F64 xy[2] = {projected.x / projected.w, projected.y / projected.w};
        for (U32 axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], xy[axis]);
            high[axis] = std::max(high[axis], xy[axis]);
        }
    }
    const F64* w = walk.window;
    // Rounding in the clip and the divide can land slightly past the edge; clamping keeps the
    // rectangle inside the window.
    const F64 l = std::clamp(low[0], -1.0, 1.0), r = std::clamp(high[0], -1.0, 1.0);
    const F64 b = std::clamp(low[1], -1.0, 1.0), t = std::clamp(high[1], -1.0, 1.0);
    // Maps -1..1 onto the window. With a window from -2 to 2, l = -0.5 and r = 0.5 give x = -2 +
    // 0.5 * 0.5 * 4 = -1 and width = 1 * 0.5 * 4 = 2, the middle half.
    out.x = w[0] + (l + 1.0) * 0.5 * (w[1] - w[0]);
    out.width = (r - l) * 0.5 * (w[1] - w[0]);
    out.y = w[2] + (b + 1.0) * 0.5 * (w[3] - w[2]);
    out.height = (t - b) * 0.5 * (w[3] - w[2]);
    return true;
}

// Rectangles that merely touch do not count: 0..2 and 2..3 have a common width of 0. out is
// written even when the answer is false and may then have a negative size.
bool intersect(const ZoneRect& a, const ZoneRect& b, ZoneRect& out) {
    const F64 x = std::max(a.x, b.x);
    const F64 y = std::max(a.y, b.y);
    out = {x, y, std::min(a.right(), b.right()) - x, std::min(a.top(), b.top()) - y};
    return out.width > 0.0 && out.height > 0.0;
}

// The rectangle snapped outward to whole pixels, at least one each way, with the window
// widened to match.
Interior::ZoneVisibility snapToPixels(const RenderWalk& walk, const ZoneRect& rect) {
    const F64 L = walk.window[0], R = walk.window[1], B = walk.window[2], T = walk.window[3];
    const F64 X = walk.viewport[0], Y = walk.viewport[1];
    const F64 W = walk.viewport[2], H = walk.viewport[3];
    F64 l = rect.x, r = rect.right(), b = rect.y, t = rect.top();
    // Edges in fractional pixels. With a window from -1 to 1 over 100 columns from 0, l = -0.505
    // gives 24.75 and r = 0.505 gives 75.25, which snap to columns 24 and 76.
    const F64 x0f = X + W * (l - L) / (R - L);
    const F64 x1f = X + W - W * (R - r) / (R - L);
    const F64 x0 = std::max(std::floor(x0f), X);
    F64 x1 = std::min(std::ceil(x1f), X + W);
    // Floor and ceiling meet when both edges fall on the same whole pixel, which would make an
    // empty viewport.
    if (x1 - x0 <= 1.0) {
        x1 = x0 + 1.0;
    }
    // Window units per pixel. Each edge moves by the fraction the snapping added: in the example
    // 0.75 * 0.02 takes l to -0.52, exactly column 24, so the picture is not stretched against the
    // pixels. A viewport without width gives 0 in place of a division by zero.
    const F64 sx = W > 0.0 ? (R - L) / W : 0.0;
    l -= (x0f - x0) * sx;
    r += (x1 - x1f) * sx;
    // Rows count down from the top, so the top edge t gives the first row and the bottom edge b
    // the last. With 50 rows over -1 to 1, t = 0.5 gives 12.5, snaps to row 12, and t moves up to
    // 0.52.
    const F64 y0f = Y + H * (T - t) / (T - B);
    const F64 y1f = Y + H - H * (b - B) / (T - B);
    const F64 y0 = std::max(std::floor(y0f), Y);
    F64 y1 = std::min(std::ceil(y1f), Y + H);
    if (y1 - y0 <= 1.0) {
        y1 = y0 + 1.0;
    }
    const F64 sy = H > 0.0 ? (T - B) / H : 0.0;
    t += (y0f - y0) * sy;
    b -= (y1 - y1f) * sy;
    Interior::ZoneVisibility v;
    v.visible = true;
    v.left = l;
    v.right = r;
    v.bottom = b;
    v.top = t;
    v.viewportX = S32(x0);
    v.viewportY = S32(y0);
    v.viewportWidth = S32(x1 - x0);
    v.viewportHeight = S32(y1 - y0);
    return v;
}

// The rectangles collected at one step of the walk: in the scratch block, or, when it has
// no room, merged into one bounding rectangle.
class RectList {
public:
    // capacity must be the most rectangles that can be added, since add does not check it. mBytes
    // then doubles as the mode: nonzero means the scratch block is held, zero means everything
    // merges into mMerged.
    explicit RectList(U32 capacity) : mBytes(capacity * sizeof(ZoneRect)) {
        mRects = reinterpret_cast<ZoneRect*>(ScratchBlock::take(mBytes));
        if (!mRects) {
            mRects = &mMerged;
            mBytes = 0;
        }
    }
    ~RectList() {
        // Only a size is handed back, not an address, so nested lists have to end innermost first;
        // their scopes in walkZone see to that.
        if (mBytes != 0) {
            ScratchBlock::giveBack(mBytes);
        }
    }
    // A copy would give the same scratch bytes back twice, and its pointer could refer to the
    // other list's mMerged.
    RectList(const RectList&) = delete;
    RectList& operator=(const RectList&) = delete;

    void add(const ZoneRect& rect) {
        if (mBytes != 0) {
            mRects[mCount++] = rect;
        } else {
            mMerged = mCount == 0 ? rect : boundingRect(mMerged, rect);
            mCount = 1;
        }
    }
    // Valid only while the list lives. In merged mode it points at the single rectangle inside the
    // list itself.
    const ZoneRect* rects() const { return mRects; }
    U32 count() const { return mCount; }

private:
    ZoneRect* mRects;
    ZoneRect mMerged = {0, 0, 0, 0};
    U32 mBytes;
    U32 mCount = 0;
};

// The portal's other zone and the side of its plane that faces into it from zone.
struct PortalStep {
    U16 otherZone;
    S32 expectedSide;
};

// A portal with the same zone on both sides yields that zone again, which walkZone skips.
PortalStep portalStep(const Interior::Portal& portal, U16 zone) {
    if (portal.frontZone == zone) {
        return {portal.backZone, 1};
    }
    return {portal.frontZone, -1};
}

// Records the rectangles for the zone, then follows its portals depth first with the parts of them
// visible through each opening. A zone reached by several paths gets one bounding rectangle in
// work, but each descent carries its own separate rectangles, so the merging does not widen what
// is seen further on. rects stays the caller's and must outlive the call.
void walkZone(const Interior& in, U16 zone, const ZoneRect* rects, U32 rectCount) {
    RenderWalk& walk = renderWalk();
    RenderWalk::ZoneWork& work = walk.zones[zone];
    for (U32 i = 0; i < rectCount; ++i) {
        work.rect = work.reached ? boundingRect(work.rect, rects[i]) : rects[i];
        work.reached = true;
    }
    // Tested after the zone is recorded, so a zone at the limit is still drawn and just not looked
    // through. The depth test comes first, and a call stopped by it uses up no step.
    if (walk.path.size() >= InteriorZoneVisibilityMaxPathDepth ||
        ++walk.steps > InteriorZoneVisibilityMaxWalkSteps) {
        return;
    }
    const Interior::Zone& z = in.zones[zone];
    for (U32 k = 0; k < z.portalCount; ++k) {
        const Interior::Portal& portal = in.portals[in.zonePortals[z.portalStart + k]];
        const PortalStep step = portalStep(portal, zone);
        // The path does not contain the zone being visited, hence the separate test. Skipping
        // zones on the path keeps the walk from circling, while a zone may still be entered again
        // by another path.
        if (step.otherZone == zone || onPath(walk.path, step.otherZone)) {
            continue;
        }
        const S32 side = in.getPlane(portal.planeRef).classifyPoint(walk.camera);
        // Seen edge on, the opening would project to no area and be lost although the camera may
        // be passing through it, so the rectangles go on unclipped.
        if (side == 0) {
            walk.path.pushBack(zone);
            walkZone(in, step.otherZone, rects, rectCount);
            walk.path.popBack();
        } else if (side == step.expectedSide) {
            // Each pair of span and incoming rectangle adds at most one entry: 3 spans and 2
            // rectangles need room for 6.
            RectList seen(portal.spanCount * rectCount);
            for (U32 s = 0; s < portal.spanCount; ++s) {
                const Interior::WindingSpan& span = in.windingSpans[portal.spanStart + s];
                walk.polygon.clearKeepingStorage();
                for (U32 i = 0; i < span.windingCount; ++i) {
                    walk.polygon.pushBack(in.points[in.windings[span.windingStart + i]].point);
                }
                ZoneRect opening;
                if (!projectPolygon(walk, opening)) {
                    continue;
                }
                for (U32 i = 0; i < rectCount; ++i) {
                    ZoneRect common;
                    // An opening over 0..4 with incoming 1..2 and 3..6 passes on 1..2 and 3..4,
                    // provided they also overlap in y.
                    if (intersect(opening, rects[i], common)) {
                        seen.add(common);
                    }
                }
            }
            // With nothing left in common the other zone is not seen this way and the branch ends.
            // Otherwise the descent waits until all spans are done, because it overwrites the
            // shared polygon.
            if (seen.count() != 0) {
                walk.path.pushBack(zone);
                walkZone(in, step.otherZone, seen.rects(), seen.count());
                walk.path.popBack();
            }
        }
    }
}

void runZoneVisibility(const Interior& in, const F64 window[4], const S32 viewport[4], F64 nearDistance,
                       F64 farDistance, S32 cameraZone, const Matrix44F& transform,
                       const Point3F& scale) {
    RenderWalk& walk = renderWalk();
    std::copy(window, window + 4, walk.window);
    std::copy(viewport, viewport + 4, walk.viewport);
    walk.nearDistance = nearDistance;
    walk.farDistance = farDistance;
    setUpView(walk, transform, scale);
    walk.results.setSize(in.zones.size());
    // A camera zone that is negative or past the end gives no place to start, so all zones count
    // as visible through the full window and viewport. The walk's zone list is left untouched.
    if (cameraZone < 0 || U32(cameraZone) >= in.zones.size()) {
        for (Interior::ZoneVisibility& v : walk.results) {
            v = {true,        window[0],   window[1],   window[2],  window[3],
                 viewport[0], viewport[1], viewport[2], viewport[3]};
        }
        return;
    }
    // Sized to this interior's zones without giving storage back.
    while (walk.zones.size() > in.zones.size()) {
        walk.zones.popBack();
    }
    while (walk.zones.size() < in.zones.size()) {
        walk.zones.pushBack({});
    }
    for (U32 i = 0; i < in.zones.size(); ++i) {
        walk.zones[i].reached = false;
        walk.results[i].visible = false;
    }
    walk.path.clearKeepingStorage();
    walk.steps = 0;
    // From left, right, bottom, top to corner and size: {-2, 2, -1, 1} becomes {-2, -1, 4, 2}.
    const ZoneRect whole = {window[0], window[2], window[1] - window[0], window[3] - window[2]};
    walkZone(in, U16(cameraZone), &whole, 1);
    // Snapped only now, since a zone's rectangle can keep growing until the walk has ended.
    for (U32 i = 0; i < in.zones.size(); ++i) {
        if (walk.zones[i].reached) {
            walk.results[i] = snapToPixels(walk, walk.zones[i].rect);
        }
    }
}

// For a zone that is not visible only the flag is written; its frustum and viewport keep their
// earlier values and mean nothing while render is false.
void copyZoneAnswer(const Interior::ZoneVisibility& answer, SceneRenderPass::ZoneState& state) {
    state.render = answer.visible;
    if (!answer.visible) {
        return;
    }
    state.frustum[0] = answer.left;
    state.frustum[1] = answer.right;
    state.frustum[2] = answer.bottom;
    state.frustum[3] = answer.top;
    state.viewport[0] = answer.viewportX;
    state.viewport[1] = answer.viewportY;
    state.viewport[2] = answer.viewportWidth;
    state.viewport[3] = answer.viewportHeight;
}

} // namespace

// Writes nothing to the pass: the answer is read through zoneVisibility() before another walk
// replaces it.
void Interior::computeZoneVisibility(SceneRenderPass* pass, U32 startZoneState, S32 cameraZone,
                                     const Matrix44F& transform, const Point3F& scale,
                                     bool mirrored) {
    const SceneRenderPass::ZoneState& start = pass->zoneState(startZoneState);
    runZoneVisibility(*this, start.frustum, start.viewport, pass->nearPlane(), pass->farPlane(),
                      cameraZone, transform, scale);
}

bool Interior::prepareZoneVisibility(SceneRenderPass* pass, U32 startZoneState, S32 cameraZone,
                                     U32 firstZoneState, const Matrix44F& transform,
                                     const Point3F& scale, bool useViewAndReport, bool useView,
                                     bool mirrored) {
    // Either flag makes the walk start from the pass's base state in place of the given one; only
    // useViewAndReport also writes to it afterwards.
    SceneRenderPass::ZoneState& start = useViewAndReport || useView
                                            ? pass->baseState()
                                            : pass->zoneState(startZoneState);
    runZoneVisibility(*this, start.frustum, start.viewport, pass->nearPlane(), pass->farPlane(),
                      cameraZone, transform, scale);
    const Vector<ZoneVisibility>& results = renderWalk().results;
    // Zone 0 is left out, so zone k lands in state firstZoneState + k - 1: with 5 as the first,
    // zone 1 goes to 5 and zone 3 to 7. The copy stops at the pass's last state.
    for (U32 k = 1; k < results.size() && firstZoneState + k - 1 < pass->zoneStateCount(); ++k) {
        copyZoneAnswer(results[k], pass->zoneState(firstZoneState + k - 1));
    }
    const bool outsideVisible = !results.empty() && results[0].visible;
    // Narrows the base state to what is seen of zone 0. This has to follow the walk, which reads
    // its window and viewport from that same state. If zone 0 is not seen, the base state stays as
    // it was.
    if (useViewAndReport && outsideVisible) {
        copyZoneAnswer(results[0], pass->baseState());
    }
    return outsideVisible;
}

// The reference is to the shared list, so a later walk of any interior changes what it shows.
const Vector<Interior::ZoneVisibility>& Interior::zoneVisibility() {
    return renderWalk().results;
}
