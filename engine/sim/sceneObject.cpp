// SceneObject: construction, registration, world membership, transforms, boxes, the ray
// test against the object box and the operations zone managers and mirrors must override.
#include "sim/sceneObject.h"

#include "math/mathBackend.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"
#include "platform/platformAssert.h"
#include "sceneGraph/sceneGraph.h"

#include <cmath>

// Keeps an object's derived placement (inverse matrix, scaled box, world box with its sphere,
// render copies) in step with its transform, scale and object box, and files the object in the
// container and scene graph of its side. Position, scale and inspector changes funnel through
// setTransform, which rebuilds the derived values first and re-files the object only when the
// matrix differs. The scene graph pointer and zone filings are set and cleared by
// attachToSceneGraph and detachFromSceneGraph, while updateViewState turns a per-frame seen flag
// into visible and hidden notifications. Lighting, markers and the viewer lookup come from hooks
// shared by the whole process, and each may be absent.
IMPLEMENT_CO_NETOBJECT(SceneObject);

namespace {
SceneObject::LightingHooks gLightingHooks;
SceneObject::ViewObjectFunction gViewObjectFunction = nullptr;
// Borrowed pointer: the installed Markers object must outlive its use here, since nothing in this
// code copies or deletes it.
const SceneObject::Markers* gMarkers = nullptr;

const char* const MissingZoneOverlapOverride =
    "Pure virtual (essentially) function called.  Should never execute this";
const char* const MissingOverride = "Error, (essentially) pure virtual function called.  Any "
                                    "object this is called on should override this function";

// Exact comparison without tolerance: the slightest drift in one element counts as a move, and so
// does a NaN, which never equals itself.
bool sameMatrix(const Matrix44F& a, const Matrix44F& b) {
    for (U32 i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

// The box with both corners multiplied by scale component-wise.
Box3F scaledBox(const Box3F& box, const Point3F& scale) {
    // The corners are not reordered, so min stays below max only while the scale components are
    // positive.
    return Box3F({box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z},
                 {box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z});
}

// The world bounds of box under transform, with the sphere around them.
void worldBounds(const Matrix44F& transform, const Box3F& box, Box3F& out, Point3F& center,
                 F32& radius) {
    // transformBox works in place on the copy. The sphere encloses the resulting axis-aligned box,
    // not the original one: half extents of (1, 2, 2) give a radius of 3.
    out = box;
    MathBackend::transformBox(transform, out.min, out.max);
    center = out.center();
    radius = (out.max - center).length();
}
} // namespace

void SceneObject::setLightingHooks(const LightingHooks& hooks) {
    // Replaces the whole set: an entry left null in hooks drops the one installed before.
    gLightingHooks = hooks;
}

const SceneObject::LightingHooks& SceneObject::lightingHooks() {
    return gLightingHooks;
}

S32 SceneObject::zoneOfRef(U32 index) const {
    const SceneObjectRef* ref = mZoneRefs;
    // The chain has no random access, so index costs that many steps. An empty chain, or one that
    // ends early, leaves ref null and gives -1.
    for (U32 i = 0; ref && i < index; ++i) {
        ref = ref->nextOfObject;
    }
    return ref ? ref->zone : -1;
}

void SceneObject::setViewObjectFunction(ViewObjectFunction function) {
    gViewObjectFunction = function;
}

void SceneObject::setMarkers(const Markers* markers) {
    gMarkers = markers;
}

void SceneObject::renderSelectionMarker(SceneRenderPass* pass, SceneRenderImage*) {
    if (gMarkers) {
        gMarkers->drawSelectionMarker(*this, pass);
    }
}

void SceneObject::renderBoundingBoxes(SceneRenderPass*, SceneRenderImage*) {
    if (gMarkers) {
        gMarkers->drawBoundingBoxes(*this);
    }
}

SceneObject::SceneObject() : mObjScale(1.0f, 1.0f, 1.0f) {
    // mBinRange has no initializer in the class, so it would hold garbage until this fill.
    for (U32& bin : mBinRange) {
        bin = ~0u;
    }
    mLightingProperties.owner = this;
}

SceneObject::~SceneObject() {
    // An object destroyed while still in the world leaves no reference to itself behind.
    removeFromWorld();
}

// Derived values are built only after the parent accepts the registration. The object is not yet
// in a container or scene graph here; the subclass calls addToWorld for that.
bool SceneObject::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mWorldToObj = mObjToWorld;
    MathBackend::matrixInverse(mWorldToObj);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
    onOwnerAdd(this, isGhost());
    return true;
}

void SceneObject::onRemove() {
    onOwnerRemove();
    Parent::onRemove();
}

void SceneObject::inspectPostApply() {
    Parent::inspectPostApply();
    if (isServerObject()) {
        // The stored values are passed back through the setters to rebuild the inverse, the boxes
        // and the render transform; setScale also marks SceneObjectMask dirty.
        setTransform(mObjToWorld);
        setScale(mObjScale);
    }
}

void SceneObject::onCustomSpaceEditorEnable() {
    if (getInventoryNuggetID() >= 0) {
        addTypeMask(UsableObjectType);
    }
}

void SceneObject::onCustomSpaceEditorDisable() {
    // A space marked usable keeps its type bit after the editor closes. A negative nugget ID, the
    // default, means the bit is not touched.
    if (getInventoryNuggetID() >= 0 && !mIsSpaceUsable) {
        removeTypeMask(UsableObjectType);
    }
}

U32 SceneObject::resumeCollision() {
    // Suspensions nest: after two suspendCollision calls the first resume returns 1 and the second
    // 0. The test stops the unsigned count from wrapping on an unmatched resume.
    if (mCollisionOffCount > 0) {
        --mCollisionOffCount;
    }
    return mCollisionOffCount;
}

void SceneObject::addToWorld() {
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    SceneGraph* graph = isGhost() ? gClientSceneGraph : gServerSceneGraph;
    container.linkObject(this);
    if (graph) {
        graph->attachObject(this);
    }
}

// Undoes addToWorld in reverse order. Either half is skipped when its pointer is null, so an
// object that never joined the world passes through unchanged.
void SceneObject::removeFromWorld() {
    if (mSceneGraph) {
        mSceneGraph->detachObject(this);
    }
    if (mContainer) {
        mContainer->unlinkObject(this);
    }
}

void SceneObject::onRemoveFromScene() {
    removeFromWorld();
    // The qualified call runs this class's onRemove and bypasses a subclass override.
    SceneObject::onRemove();
}

void SceneObject::recomputeWorldBox() {
    mScaledObjBox = scaledBox(mObjBox, mObjScale);
    worldBounds(mObjToWorld, mScaledObjBox, mWorldBox, mWorldSphereCenter, mWorldSphereRadius);
}

void SceneObject::recomputeRenderWorldBox() {
    worldBounds(mRenderObjToWorld, scaledBox(mObjBox, mObjScale), mRenderWorldBox,
                mRenderWorldSphereCenter, mRenderWorldSphereRadius);
}

void SceneObject::refileInWorld() {
    // An object with no zone filings is not given any here; only one already filed is taken out
    // and filed afresh.
    if (mSceneGraph && mZoneRefCount > 0) {
        mSceneGraph->removeFromZones(this);
        mSceneGraph->addToZones(this);
    }
    if (mContainer) {
        mContainer->refileIfMoved(this);
    }
}

void SceneObject::setTransform(const Matrix44F& transform) {
    // Compared before the assignment below, which would make the two matrices equal. Callers such
    // as setScale pass mObjToWorld itself, and that counts as unchanged.
    const bool unchanged = sameMatrix(transform, mObjToWorld);
    mObjToWorld = transform;
    mWorldToObj = transform;
    MathBackend::matrixAffineInverse(mWorldToObj);
    recomputeWorldBox();
    if (!unchanged) {
        refileInWorld();
    }
    if (isGhost()) {
        markLightingDirty();
    }
    // The render transform snaps to the new placement, replacing one set separately through
    // applyRenderTransform.
    applyRenderTransform(transform);
}

void SceneObject::setPositionRotation(const Point3F& position, const Quat4F& rotation) {
    Matrix44F transform;
    rotation.toMatrix(transform);
    transform.setColumn(3, position);
    SceneObject::setTransform(transform);
}

void SceneObject::setScale(const Point3F& scale) {
    const bool unchanged = scale == mObjScale;
    // Stored before setTransform, whose box rebuild reads mObjScale.
    mObjScale = scale;
    setTransform(mObjToWorld);
    // The boxes grew or shrank under an unchanged transform: file them again.
    if (!unchanged) {
        refileInWorld();
    }
    onScaleChanged();
    // Computed again after onScaleChanged, so a change the hook makes to mObjBox is reflected in
    // the scaled box.
    mScaledObjBox = scaledBox(mObjBox, mObjScale);
    markDirty(SceneObjectMask);
}

// Touches only the render side: the collision transform, the world box and the zone filings stay
// as they are.
void SceneObject::applyRenderTransform(const Matrix44F& transform) {
    mRenderObjToWorld = transform;
    mRenderWorldToObj = transform;
    MathBackend::matrixInverse(mRenderWorldToObj);
    recomputeRenderWorldBox();
}

Point3F SceneObject::getPosition() const {
    Point3F position;
    mObjToWorld.getColumn(3, position);
    return position;
}

Point3F SceneObject::renderPosition() const {
    Point3F position;
    mRenderObjToWorld.getColumn(3, position);
    return position;
}

void SceneObject::setPosition(const Point3F& position) {
    Matrix44F transform = mObjToWorld;
    transform.setColumn(3, position);
    // The virtual call lets a subclass override see the move, unlike setPositionRotation.
    setTransform(transform);
}

// Slab test of a segment in object space against the unscaled object box. It keeps the latest
// entry and earliest exit as fractions of the segment. For a box from -1 to 1 on each axis, a
// segment from (-3, 0, 0) to (1, 0, 0) enters at (-1 + 3) / 4 = 0.5 with object-space normal (-1,
// 0, 0). info is written only on a hit.
bool SceneObject::testRayBox(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    F32 enter = -1.0f;
    F32 leave = 3.4e38f;
    S32 enterAxis = -1;
    F32 enterSign = 0.0f;
    for (U32 axis = 0; axis < 3; ++axis) {
        const F32 s = start[axis];
        const F32 e = end[axis];
        const F32 low = mObjBox.min[axis];
        const F32 high = mObjBox.max[axis];
        if (s == e) {
            // Parallel to this slab: inside it or no hit.
            if (s < low || s > high) {
                return false;
            }
            continue;
        }
        const bool rising = s < e;
        // Both ends lie beyond the same face of this slab, so the segment cannot touch the box.
        if (rising ? (s > high || e < low) : (s < low || e > high)) {
            return false;
        }
        const F32 entryFace = rising ? low : high;
        const F32 exitFace = rising ? high : low;
        if (rising ? s < low : s > high) {
            const F32 fraction = (entryFace - s) / (e - s);
            // The segment is inside the box only once it has entered each slab, so the largest
            // fraction wins; on a tie the earlier axis keeps the normal.
            if (fraction > enter) {
                enter = fraction;
                enterAxis = S32(axis);
                enterSign = rising ? -1.0f : 1.0f;
            }
        }
        if (rising ? e > high : e < low) {
            leave = std::fmin(leave, (exitFace - s) / (e - s));
        }
    }
    // No entry axis means the start is already inside the box, which counts as no hit. Entering
    // after leaving is a miss past a corner: from (-3, 0, 0) to (1, 8, 0) against the same box, x
    // enters at 0.5 but y leaves at 0.125.
    if (enterAxis < 0 || enter < 0.0f || enter > leave) {
        return false;
    }
    Point3F normal;
    normal[U32(enterAxis)] = enterSign;
    info->object = this;
    info->t = enter;
    mObjToWorld.rotateVectorTo(normal, info->normal);
    info->material = 0;
    return true;
}

Box3F SceneObject::worldBoxInObjectSpace(const Box3F& worldBox) const {
    Box3F local = worldBox;
    MathBackend::transformBox(mWorldToObj, local.min, local.max);
    const Point3F& scale = mObjScale;
    // mWorldToObj carries no scale, so it is divided out afterwards: a local extent of 4 under
    // scale 2 covers 2 of the object box. No scale component may be zero.
    return Box3F(Point3F(local.min.x / scale.x, local.min.y / scale.y, local.min.z / scale.z),
                 Point3F(local.max.x / scale.x, local.max.y / scale.y, local.max.z / scale.z));
}

bool SceneObject::objBoxesOverlap(const SceneObject& other) const {
    // The other box as a centre and half extents along its own axes, carried into this
    // object's space.
    const Box3F& otherBox = other.mScaledObjBox;
    Matrix44F otherPlacement = other.mObjToWorld;
    Point3F otherCenter;
    otherPlacement.transformPointTo(otherBox.center(), otherCenter);
    // Half extents are measured from the box centre, so the translation must be that centre rather
    // than the object's origin. A box from 0 to 2 on x, unrotated at x = 10, is placed at 11 with
    // half extent 1.
    otherPlacement.setColumn(3, otherCenter);
    Matrix44F inThisSpace;
    MathBackend::matrixMultiply(mWorldToObj, otherPlacement, inThisSpace);
    const Point3F halfExtents = otherBox.extents() * 0.5f;
    return mBoxOverlapsTransformedBox(mScaledObjBox, halfExtents, inThisSpace);
}

bool SceneObject::isViewerNear(const SceneObject& viewer) const {
    const Point3F viewerCenter = viewer.mWorldBox.center();
    return mWorldBox.containsPoint(viewerCenter) ||
           (viewerCenter - mWorldBox.center()).lengthSquared() < 1000.0f;
}

void SceneObject::onBecameVisible() {
    if (!isDynamicContent() || !isGhost() || mViewState != InView || !isDownloadReady()) {
        return;
    }
    SceneObject* viewer = gViewObjectFunction ? gViewObjectFunction() : nullptr;
    if (viewer && isViewerNear(*viewer)) {
        startDownload();
    }
}

void SceneObject::updateViewState() {
    if (mViewState == NotInView && mSeenThisFrame) {
        // Set before the call because onBecameVisible returns early unless the state is InView.
        mViewState = InView;
        onBecameVisible();
    } else if (mViewState == InView && !mSeenThisFrame) {
        mViewState = NotInView;
        onBecameHidden();
    }
    // Cleared each time, so an object not marked again before the next call counts as out of view.
    mSeenThisFrame = false;
}

bool SceneObject::attachToSceneGraph(SceneGraph* graph) {
    mSceneGraph = graph;
    graph->addToZones(this);
    // Starting out of view makes the first frame that sees the object raise onBecameVisible, even
    // after a move between graphs.
    mViewState = NotInView;
    mSeenThisFrame = false;
    return true;
}

void SceneObject::detachFromSceneGraph() {
    if (mSceneGraph) {
        // Needs the graph pointer, so it runs before the pointer is cleared. The view state is
        // then reset without calling onBecameHidden.
        mSceneGraph->removeFromZones(this);
    }
    mSceneGraph = nullptr;
    mViewState = NotInView;
    mSeenThisFrame = false;
}

void SceneObject::setupLights() {
    if (gLightingHooks.setupLights) {
        gLightingHooks.setupLights(this);
    }
}

void SceneObject::resetLights() {
    if (gLightingHooks.resetLights) {
        gLightingHooks.resetLights(this);
    }
}

void SceneObject::reportMissingOverride(const char* message) const {
    reportAssert(AssertFatal, "engine/sim/sceneObject", __LINE__, message);
}

bool SceneObject::findOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    reportMissingOverride(MissingZoneOverlapOverride);
    // Should the report return, the caller reads an empty zone list instead of an unset count.
    count = 0;
    return false;
}

U32 SceneObject::zoneOfPoint(const Point3F& point) {
    reportMissingOverride(MissingOverride);
    return 0;
}

void SceneObject::computeSubPassModelView(U32 subPass, const Matrix44F& modelView, Matrix44F& out) {
    reportMissingOverride(MissingOverride);
}

void SceneObject::prepareSubPass(U32 subPass, const Point3F& cameraPoint) {
    reportMissingOverride(MissingOverride);
}

bool SceneObject::computeSubPassFrustum(U32 subPass, const F64* zoneWindow, F64 nearDistance,
                                        F64 farDistance, F64* outWindow, S32* outViewport,
                                        bool parentFlipped) {
    reportMissingOverride(MissingOverride);
    // A false result comes with outWindow and outViewport left unwritten.
    return false;
}

void SceneObject::beforeSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) {
    reportMissingOverride(MissingOverride);
}

void SceneObject::afterSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) {
    reportMissingOverride(MissingOverride);
}

void SceneObject::subPassClipPlane(U32 subPass, F64* outPlane) {
    reportMissingOverride(MissingOverride);
}
