// SceneRenderPass: construction, queuing, visibility questions, projections and drawing.
#include "sceneGraph/sceneRenderPass.h"

#include "console/consoleVariables.h"
#include "core/vector.h"
#include "dgl/renderPassClock.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>

// Collects the images of one view, answers which objects that view can see, and draws the images
// in an order that lets translucent ones blend. queueImage sorts images into lists, and render
// orders them, builds a BSP tree from the plane images, drops the point images into its leaves and
// walks it from back to front. Visibility tests and projections share mZoneStates, which holds a
// window, a viewport and cached clip planes for each zone. The pass owns its queued images and
// child passes. render loads the view matrix but not the projection.
SceneRenderPass::SceneRenderPass(SceneRenderPass* parent, const Setup& setup)
    : mParent(parent), mCamera(setup.camera), mNearPlane(setup.nearPlane),
      mFarPlane(setup.farPlane), mVisibleDistanceMod(setup.visibleDistanceMod),
      mFogColor(setup.fogColor), mFogDistance(setup.fogDistance),
      mVisibleDistance(setup.visibleDistance), mInvFogRange(1000.0f),
      mEnvironmentMap(setup.environmentMap), mWorldToCamera(setup.worldToCamera),
      mCameraToWorld(setup.cameraToWorld) {
    // One state for each zone of the setup, indexed by zone number. The methods below skip a ref
    // whose zone lies outside this size.
    mZoneStates.setSize(setup.zoneCount);
    for (U32 i = 0; i < 4; ++i) {
        mBaseState.frustum[i] = setup.frustum[i];
        mBaseState.viewport[i] = setup.viewport[i];
    }
    setupFog(setup.fogVolumes, setup.fogVolumeCount);
    // Node 0 is the root and starts as a leaf; insertion and drawing both begin there, so it must
    // exist even when no plane image is queued.
    mBsp.pushBack(BspNode());
}

SceneRenderPass::~SceneRenderPass() {
    for (SceneRenderPass* child : mChildren) {
        delete child;
    }
    // The lists are the only owners. The BSP nodes and leaf chains point at the same images and
    // must not delete them.
    for (Vector<SceneRenderImage*>* list :
         {&mOpaque, &mPlane, &mPoint, &mType6, &mType7, &mOther}) {
        for (SceneRenderImage* image : *list) {
            delete image;
        }
    }
}

U32 SceneRenderPass::translucentCount() const {
    return mPlane.size() + mPoint.size() + mType6.size() + mType7.size() + mOther.size();
}

// Takes ownership of the image. An opaque image ignores its sort type here, which matters only
// later in sortLists; a translucent one of a type without its own list lands in mOther and is
// drawn last.
void SceneRenderPass::queueImage(SceneRenderImage* image) {
    if (!image->isTranslucent) {
        mOpaque.pushBack(image);
        return;
    }
    switch (image->sortType) {
    case SceneRenderImage::Point:
        mPoint.pushBack(image);
        break;
    case SceneRenderImage::Plane:
        mPlane.pushBack(image);
        break;
    case SceneRenderImage::BeginSort:
        mType6.pushBack(image);
        break;
    case SceneRenderImage::Precipitation:
        mType7.pushBack(image);
        break;
    default:
        mOther.pushBack(image);
        break;
    }
}

// Puts the point of the object's box nearest to the camera into poly[0], which later picks the BSP
// leaf and the drawing distance. A camera inside the box gives its own position, so the distance
// is about zero.
void SceneRenderPass::setImageSortPoint(SceneObject* object, SceneRenderImage* image) {
    Point3F local;
    object->mRenderWorldToObj.transformPointTo(mCamera, local);
    const Point3F& scale = object->mObjScale;
    // The clamp works in unscaled box space, so the scale is divided out and multiplied back after
    // it. With a scale of 2, a box reaching x = 1 and the camera at local x = 6, 6 becomes 3,
    // clamps to 1 and ends as 2. An axis scaled to zero yields 0 instead of a division by zero.
    local = Point3F(scale.x != 0.0f ? local.x / scale.x : 0.0f,
                    scale.y != 0.0f ? local.y / scale.y : 0.0f,
                    scale.z != 0.0f ? local.z / scale.z : 0.0f);
    local = object->mObjBox.clampPoint(local);
    local = Point3F(local.x * scale.x, local.y * scale.y, local.z * scale.z);
    object->mRenderObjToWorld.transformPointTo(local, image->poly[0]);
}

// The value is handed back to the owner in render, when it is asked for the clip plane of this
// pass. Without an owner, render sets no clip plane.
void SceneRenderPass::setOwner(SceneObject* owner, S32 value) {
    mOwner = owner;
    mOwnerValue = value;
}

void SceneRenderPass::addPortalRequest(SceneObject* object, S32 value, U32 zoneStateIndex,
                                       const Point3F& cameraPoint, bool flip) {
    PortalRequest request;
    request.object = object;
    request.value = value;
    request.zoneStateIndex = zoneStateIndex;
    request.cameraPoint = cameraPoint;
    request.flip = flip;
    mPortalRequests.pushBack(request);
}

// ---- Visibility ----------------------------------------------------------------------------

void SceneRenderPass::farCorners(const F64 window[4], Point3F out[4]) const {
    // The window is measured on the near plane, so its edges grow by far / near: with near 0.1 and
    // far 100, a left edge of -0.05 becomes -50. A near distance of zero falls back to a ratio of
    // 1.
    const F64 toFar = mNearPlane != 0.0 ? mFarPlane / mNearPlane : 1.0;
    const F32 far = F32(mFarPlane);
    const Point3F corners[4] = {
        Point3F(F32(window[0] * toFar), far, F32(window[3] * toFar)),
        Point3F(F32(window[1] * toFar), far, F32(window[3] * toFar)),
        Point3F(F32(window[1] * toFar), far, F32(window[2] * toFar)),
        Point3F(F32(window[0] * toFar), far, F32(window[2] * toFar)),
    };
    for (U32 i = 0; i < 4; ++i) {
        mCameraToWorld.transformPointTo(corners[i], out[i]);
    }
}

// Computed on first use by isBoxVisible and then kept. Code that changes the state's frustum
// afterwards has to clear clipPlanesValid, or tests go on using the old planes.
void SceneRenderPass::buildZoneClipPlanes(ZoneState& state) {
    Point3F world[4];
    farCorners(state.frustum, world);
    KVUtil::buildPyramidPlanes(mCamera, world, state.clipPlanes);
    state.clipPlanesValid = true;
}

bool SceneRenderPass::objectBoxInside(SceneObject* object, const Box3F& box,
                                      const Plane3F planes[5]) {
    const Point3F& scale = object->mObjScale;
    // mRenderObjToWorld is applied to a box that already has the scale in it, so the scale goes
    // into the corners first.
    const Box3F scaled(Point3F(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z),
                       Point3F(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z));
    const Matrix44F& transform = object->mRenderObjToWorld;
    Point3F centre;
    transform.transformPointTo(scaled.center(), centre);
    const Point3F half = scaled.extents() * 0.5f;
    Point3F axes[3];
    for (U32 i = 0; i < 3; ++i) {
        // Each axis is a half extent turned into world space: half extents of 2, 1 and 3 start as
        // (2,0,0), (0,1,0) and (0,0,3) before the rotation.
        Point3F axis;
        axis[i] = half[i];
        transform.rotateVectorTo(axis, axes[i]);
    }
    for (U32 p = 0; p < 5; ++p) {
        // One plane with a negative result is enough to reject the box. The rest pass, including
        // boxes that only partly reach into the pyramid.
        if (planes[p].classifyBox(centre, axes[0], axes[1], axes[2]) < 0) {
            return false;
        }
    }
    return true;
}

// An object may be filed in several zones, and one zone in which it shows is enough. An object
// without refs, or with refs only in zones this pass does not render, is not visible.
bool SceneRenderPass::isBoxVisible(SceneObject* object, const Box3F& box) {
    for (SceneObjectRef* ref = object->mZoneRefs; ref; ref = ref->nextOfObject) {
        if (ref->zone < 0 || U32(ref->zone) >= mZoneStates.size()) {
            continue;
        }
        ZoneState& state = mZoneStates[U32(ref->zone)];
        if (!state.render) {
            continue;
        }
        if (!state.clipPlanesValid) {
            buildZoneClipPlanes(state);
        }
        if (objectBoxInside(object, box, state.clipPlanes)) {
            return true;
        }
    }
    return false;
}

bool SceneRenderPass::isObjectVisible(SceneObject* object) {
    // The box test comes first because it is cheap and spares hidden objects the walk over the
    // anti-portals.
    if (!isBoxVisible(object, object->mObjBox)) {
        return false;
    }
    SceneGraph* graph = object->getSceneGraph();
    if (graph && graph->isClient() && !graph->antiPortals().empty() &&
        Con::getVariableBool("$UserPref::Render::antiPortals", false)) {
        for (SceneObject* portalObject : graph->antiPortals()) {
            SceneAntiPortal* portal = dynamic_cast<SceneAntiPortal*>(portalObject);
            // An anti-portal is not tested against itself, so it cannot hide itself.
            if (portal && portalObject != object && portal->isActive() &&
                portal->occludes(this, object)) {
                return false;
            }
        }
    }
    return object->passesRenderFilter(this);
}

// ---- Projections ---------------------------------------------------------------------------

void SceneRenderPass::loadProjection(const F64 frustum[4], const S32 viewport[4]) {
    // The stored windows include the view scale; GL draws the unscaled frustum.
    const F64 scale = ViewGL::smViewScale > 0.0f ? F64(ViewGL::smViewScale) : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setFrustum(frustum[0] / scale, frustum[1] / scale, frustum[2] / scale,
                       frustum[3] / scale, mNearPlane, mFarPlane);
    // Leaves the modelview matrix selected, so callers can go on to load object transforms without
    // switching modes.
    glMatrixMode(GL_MODELVIEW);
    ViewGL::setViewportRect(RectI(viewport[0], viewport[1], viewport[2], viewport[3]));
}

void SceneRenderPass::applyProjection() {
    loadProjection(mBaseState.frustum, mBaseState.viewport);
}

void SceneRenderPass::setZoneProjection(U32 zone) {
    if (zone < mZoneStates.size()) {
        loadProjection(mZoneStates[zone].frustum, mZoneStates[zone].viewport);
    }
}

// Loads one projection that covers every rendered zone the object is filed in, so a single draw
// reaches all of its visible parts.
void SceneRenderPass::objectZoneExtent(SceneObject* object) {
    F64 window[4] = {0, 0, 0, 0};
    S32 left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (SceneObjectRef* ref = object->mZoneRefs; ref; ref = ref->nextOfObject) {
        if (ref->zone < 0 || U32(ref->zone) >= mZoneStates.size() ||
            !mZoneStates[U32(ref->zone)].render) {
            continue;
        }
        const ZoneState& state = mZoneStates[U32(ref->zone)];
        const S32 stateRight = state.viewport[0] + state.viewport[2];
        const S32 stateBottom = state.viewport[1] + state.viewport[3];
        // The first usable zone seeds the union. Starting from the zeros above would stretch it to
        // the origin even when no zone reaches there.
        if (!any) {
            for (U32 i = 0; i < 4; ++i) {
                window[i] = state.frustum[i];
            }
            left = state.viewport[0];
            top = state.viewport[1];
            right = stateRight;
            bottom = stateBottom;
            any = true;
            continue;
        }
        // The viewport is merged by its edges, not by its size: {0,0,100,50} and {80,20,60,60}
        // have right edges 100 and 140 and bottom edges 50 and 80, which gives {0,0,140,80}.
        window[0] = std::fmin(window[0], state.frustum[0]);
        window[1] = std::fmax(window[1], state.frustum[1]);
        window[2] = std::fmin(window[2], state.frustum[2]);
        window[3] = std::fmax(window[3], state.frustum[3]);
        left = std::min(left, state.viewport[0]);
        top = std::min(top, state.viewport[1]);
        right = std::max(right, stateRight);
        bottom = std::max(bottom, stateBottom);
    }
    // Without a rendered zone there is no window to merge, and an empty one would make a
    // degenerate frustum, so the pass's base projection is used.
    if (!any) {
        applyProjection();
        return;
    }
    const S32 viewport[4] = {left, top, right - left, bottom - top};
    loadProjection(window, viewport);
}

// ---- Drawing -------------------------------------------------------------------------------

void SceneRenderPass::sortLists() {
    std::stable_sort(mOpaque.begin(), mOpaque.end(),
                     [](const SceneRenderImage* a, const SceneRenderImage* b) {
                         if (a->sortType != b->sortType) {
                             return a->sortType < b->sortType;
                         }
                         return a->textureKey < b->textureKey;
                     });
    // Point images are ordered only by texture here; their distance order is worked out for each
    // leaf in drawLeaf.
    std::stable_sort(mPoint.begin(), mPoint.end(),
                     [](const SceneRenderImage* a, const SceneRenderImage* b) {
                         return a->textureKey < b->textureKey;
                     });
    // The order decides the shape of the tree: the image with the greatest planeDistance is
    // inserted first and becomes the root split.
    std::stable_sort(mPlane.begin(), mPlane.end(),
                     [](const SceneRenderImage* a, const SceneRenderImage* b) {
                         return a->planeDistance > b->planeDistance;
                     });
}

// Sinks the image down to a leaf and splits that leaf with its plane. An image crossing an earlier
// plane goes down both sides, but owned stays true on just one, so it divides both halves and is
// still drawn once.
void SceneRenderPass::insertIntoBsp(SceneRenderImage* image, U32 node, bool owned) {
    while (true) {
        if (mBsp[node].front == LeafIndex) {
            // The leaf becomes a node on the image's plane with two new leaves.
            const U32 front = mBsp.size();
            // The new leaves take the next two indices: a tree of 1 node gets front 1 and back 2.
            // The reference to the node is taken only after both pushes, since growing mBsp may
            // move its nodes.
            mBsp.pushBack(BspNode());
            mBsp.pushBack(BspNode());
            BspNode& split = mBsp[node];
            split.plane = image->plane;
            split.front = front;
            split.back = front + 1;
            // An unowned copy still splits the space, so later images are ordered against its
            // plane, but it leaves the node without an image to draw.
            if (owned) {
                split.nodeImage = image;
            }
            return;
        }
        const Plane3F plane = mBsp[node].plane;
        bool anyFront = false;
        bool anyBack = false;
        F32 sum = 0.0f;
        for (const Point3F& corner : image->poly) {
            const F32 distance = plane.distanceTo(corner);
            sum += distance;
            // A corner exactly on the plane counts as front, so an image lying wholly in an
            // earlier plane goes to the front side.
            anyFront = anyFront || distance >= 0.0f;
            anyBack = anyBack || distance < 0.0f;
        }
        if (anyFront && anyBack) {
            // The side with the larger share of the corner distances owns the image: 3, 3, -1 and
            // -1 add up to 4, so the front draws it. The recursion may grow mBsp, which is why the
            // node is looked up again by index below.
            insertIntoBsp(image, mBsp[node].front, owned && sum >= 0.0f);
            owned = owned && sum < 0.0f;
            node = mBsp[node].back;
            continue;
        }
        node = anyFront ? mBsp[node].front : mBsp[node].back;
    }
}

// Descends by poly[0] alone, so the image is never split. The leaf chain is built by prepending,
// which is harmless to the distance order because drawLeaf sorts it again.
void SceneRenderPass::insertPointImage(SceneRenderImage* image) {
    U32 node = 0;
    while (mBsp[node].front != LeafIndex) {
        node = mBsp[node].plane.distanceTo(image->poly[0]) >= 0.0f ? mBsp[node].front
                                                                   : mBsp[node].back;
    }
    image->nextInLeaf = mBsp[node].leafImages;
    mBsp[node].leafImages = image;
}

namespace {

// The frame's pass an object's drawing is charged to.
RenderPassClock::Pass clockPassOf(const SceneObject* object) {
    // The first matching bit wins, so an object carrying several type bits is charged to the
    // earliest pass tested here.
    const U32 type = object->getTypeMask();
    if (type & TerrainObjectType) {
        return RenderPassClock::Terrain;
    }
    if (type & InteriorObjectType) {
        return RenderPassClock::Interiors;
    }
    if (type & PlayerObjectType) {
        return RenderPassClock::Avatars;
    }
    if (type & WaterObjectType) {
        return RenderPassClock::Water;
    }
    if (type & EnvironmentObjectType) {
        return RenderPassClock::Sky;
    }
    return RenderPassClock::Shapes;
}

// The frame's scratch lists, kept from frame to frame. A nested draw (an object drawing a
// pass of its own) works above the caller's entries and leaves them as they were.
Vector<SceneRenderImage*>& leafScratch() {
    static Vector<SceneRenderImage*> images;
    return images;
}

// A node is visited twice: with drawOwn false to expand it, and with drawOwn true to draw its own
// image between its two subtrees.
struct BspStep {
    U32 node;
    bool drawOwn;
};

Vector<BspStep>& bspScratch() {
    static Vector<BspStep> steps;
    return steps;
}

} // namespace

void SceneRenderPass::drawImage(SceneRenderImage* image) {
    SceneObject* object = image->obj;
    // The editors' "noShow" hides an object from their view while they run.
    if (!object || (NetObject::isEditorActive() && object->isNoShow())) {
        return;
    }
    object->mSeenThisFrame = true;
    // A named local, so the scope lasts until the function returns and covers the renderImage
    // call.
    RenderPassClock::Scope objectPass(clockPassOf(object));
    object->renderImage(this, image);
}

void SceneRenderPass::drawLeaf(SceneRenderImage* first) {
    Vector<SceneRenderImage*>& images = leafScratch();
    // Entries below base belong to an outer draw still in progress. The sort, the loop and the
    // final popping all stay above it.
    const U32 base = images.size();
    for (SceneRenderImage* image = first; image; image = image->nextInLeaf) {
        image->pointDistanceSq = (image->poly[0] - mCamera).lengthSquared();
        images.pushBack(image);
    }
    // Farthest first for blending: a squared distance of 9 is drawn before one of 4. On equal
    // distances the image with drawFirstOnTie goes first.
    std::stable_sort(images.begin() + base, images.end(),
                     [](const SceneRenderImage* a, const SceneRenderImage* b) {
                         if (a->pointDistanceSq != b->pointDistanceSq) {
                             return a->pointDistanceSq > b->pointDistanceSq;
                         }
                         return a->drawFirstOnTie && !b->drawFirstOnTie;
                     });
    const U32 end = images.size();
    // Indexed rather than iterated, because drawing an image may start a nested pass that pushes
    // onto the same list and moves its storage.
    for (U32 i = base; i < end; ++i) {
        drawImage(images[i]);
    }
    // Popped, not resized: the list keeps its storage for the next leaf.
    while (images.size() > base) {
        images.popBack();
    }
}

void SceneRenderPass::drawBsp(U32 root) {
    // An explicit stack: a deep tree of plane images must not exhaust the call stack.
    Vector<BspStep>& stack = bspScratch();
    const U32 base = stack.size();
    stack.pushBack({root, false});
    while (stack.size() > base) {
        // Copied out before the pop, since the slot is reused by the pushes below and by nested
        // draws.
        const BspStep step = stack.last();
        stack.popBack();
        const BspNode& node = mBsp[step.node];
        if (step.drawOwn) {
            if (node.nodeImage) {
                drawImage(node.nodeImage);
            }
            continue;
        }
        if (node.front == LeafIndex) {
            drawLeaf(node.leafImages);
            continue;
        }
        // With the camera on the front side, the back subtree is drawn first, then the node's
        // image, then the front subtree. Each node is thus painted from far to near.
        const bool cameraInFront = node.plane.distanceTo(mCamera) >= 0.0f;
        const U32 nearSide = cameraInFront ? node.front : node.back;
        const U32 farSide = cameraInFront ? node.back : node.front;
        // Pushed in reverse: far side, own image, near side.
        stack.pushBack({nearSide, false});
        stack.pushBack({step.node, true});
        stack.pushBack({farSide, false});
    }
}

// The tree is not cleared first, so render expects to run once for a pass. No image may be queued
// on this pass during drawing, as the loops iterate its lists directly.
void SceneRenderPass::render() {
    sortLists();
    // All plane images go in before any point image. A leaf split later would keep its chain in an
    // inner node, where drawBsp does not look for it.
    for (SceneRenderImage* image : mPlane) {
        insertIntoBsp(image, 0, true);
    }
    for (SceneRenderImage* image : mPoint) {
        insertPointImage(image);
    }
    glPushMatrix();
    ViewGL::replaceCurrentMatrix(mWorldToCamera);
    // The owner's world plane, given under this pass's own view, keeps what lies in front of
    // the portal at any nesting depth.
    const bool clipped = mOwner != nullptr;
    if (clipped) {
        F64 equation[4] = {0, 0, 0, 0};
        mOwner->subPassClipPlane(U32(mOwnerValue), equation);
        // OpenGL transforms the equation by the modelview matrix current at this call and stores
        // the result, so the view must already be loaded, while the object transforms set later do
        // not move the plane.
        glClipPlane(GL_CLIP_PLANE0, equation);
        glEnable(GL_CLIP_PLANE0);
    }
    // Opaque images go first so that the depth they write can hide translucent ones behind them
    // and the blending has a finished background.
    for (SceneRenderImage* image : mOpaque) {
        drawImage(image);
    }
    for (SceneRenderImage* image : mType6) {
        drawImage(image);
    }
    for (SceneRenderImage* image : mType7) {
        drawImage(image);
    }
    drawBsp(0);
    for (SceneRenderImage* image : mOther) {
        drawImage(image);
    }
    glPopMatrix();
    if (clipped) {
        glDisable(GL_CLIP_PLANE0);
    }
}
