// The scene-graph tests' GL context, graph and test objects.
#include "sceneGraphTestSupport.h"

#include "core/resManager.h"
#include "dgl/textureManager.h"
#include "platform/platformWindow.h"
#include "sim/container.h"
#include "support/offscreenGL.h"

namespace {

// Gives the rendering tests a graph to draw and objects whose drawing can be counted, logged and
// read back. A test adds objects through SceneRenderTest, then renderFrame sets projection and
// camera and hands over to the graph. While the view renders, each object's queueRenderImages puts
// images, zone states or portal requests into the pass, and renderImage draws a quad and appends
// its name to the shared draw log. Graph, root and log start afresh for each test, whereas the GL
// context is opened once per suite and must exist before a frame is rendered.
Matrix44F identity() {
    return Matrix44F();
}
} // namespace

// ASSERT_TRUE records a fatal failure and returns at once, which compiles only in a function
// returning void.
void openSceneGLContext() {
    ASSERT_TRUE(openOffscreenGL(320, 240));
}

void closeSceneGLContext() {
    closeOffscreenGL();
}

// The function-local static is built on first call and shared by every object, so names from
// different objects interleave in true drawing order. SetUp has to clear it, or names from an
// earlier test would remain.
std::vector<std::string>& drawLog() {
    static std::vector<std::string> log;
    return log;
}

// ---- QuadObject ----------------------------------------------------------------------------

QuadObject::QuadObject(const char* quadName, const Box3F& box, const ColorF& quadColor,
                       S32 quadSortType, bool isTranslucent, U32 key)
    : name(quadName), color(quadColor), sortType(quadSortType), translucent(isTranslucent),
      textureKey(key) {
    // The object box has to be set before the world box is recomputed from it.
    setObjBox(box);
    setTypeMask(StaticObjectType);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

bool QuadObject::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                   bool modifyBaseState) {
    // A second call with the same pass and key stops here, so one image is queued however often
    // the object is reached under that key. The pair is recorded before the visibility test, so an
    // object found hidden is not tested again either.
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
    image->sortType = sortType;
    image->isTranslucent = translucent;
    image->textureKey = textureKey;
    const Box3F& box = getWorldBox();
    if (sortType == SceneRenderImage::Plane && customPlane) {
        image->plane = plane;
        for (U32 i = 0; i < 4; ++i) {
            image->poly[i] = corners[i];
        }
        image->planeDistance = planeDistance;
    } else if (sortType == SceneRenderImage::Plane) {
        // The normal points along -y, towards a camera at smaller y. With the box's minimum y at
        // 10, a point at y = 10 gives -10 + 10 = 0 and the origin gives +10, so the origin lies on
        // the front side.
        image->plane = Plane3F(0, -1, 0, box.min.y);
        image->poly[0] = Point3F(box.min.x, box.min.y, box.min.z);
        image->poly[1] = Point3F(box.max.x, box.min.y, box.min.z);
        image->poly[2] = Point3F(box.max.x, box.min.y, box.max.z);
        image->poly[3] = Point3F(box.min.x, box.min.y, box.max.z);
        image->planeDistance = planeDistance;
    } else if (translucent && sortType == SceneRenderImage::Point) {
        // Only translucent Point images are given a sort point; the remaining sort types are
        // queued with just the fields set above.
        pass->setImageSortPoint(this, image);
    }
    ++queued;
    pass->queueImage(image);
    return false;
}

void QuadObject::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    ++drawn;
    drawLog().push_back(name);
    const Box3F& box = getWorldBox();
    if (translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(color.red, color.green, color.blue, color.alpha);
    // This array hides the member of the same name, so a custom plane changes only the sorting
    // data while the quad drawn stays that of the box. The corners are world coordinates, which
    // suits the plain world-to-camera matrix loaded by renderFrame.
    const GLfloat corners[12] = {box.min.x, box.min.y, box.min.z, box.max.x, box.min.y, box.min.z,
                                 box.max.x, box.min.y, box.max.z, box.min.x, box.min.y, box.max.z};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
}

// ---- ZoneManagerBox -------------------------------------------------------------------------------

ZoneManagerBox::ZoneManagerBox(const Box3F& box, U32 count) : mCount(count) {
    setObjBox(box);
    setTypeMask(StaticObjectType);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

bool ZoneManagerBox::attachToSceneGraph(SceneGraph* graph) {
    const bool attached = SceneObject::attachToSceneGraph(graph);
    // One call claims mCount consecutive numbers, and zoneRangeStart() is the first of them.
    graph->claimZoneRange(this, mCount);
    return attached;
}

void ZoneManagerBox::detachFromSceneGraph() {
    // The range is given back before the base class detaches, while getSceneGraph() still yields
    // the graph. An object that is in no graph skips the release.
    if (getSceneGraph()) {
        getSceneGraph()->releaseZoneRange(this);
    }
    SceneObject::detachFromSceneGraph();
}

bool ZoneManagerBox::findOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    count = 0;
    // The smallest of the three limits decides how many zones are reported. With a range starting
    // at 1, mCount 4 and zonesPerObject 1, only zone 1 is written; with zonesPerObject 100 it
    // would be zones 1 to 4.
    for (U32 i = 0; i < zonesPerObject && i < mCount && i < SceneGraph::MaxZonesPerObject; ++i) {
        zones[count++] = U32(zoneRangeStart()) + i;
    }
    // Managers further out are asked unless the object lies wholly inside.
    return !getWorldBox().containsBox(object->getWorldBox());
}

U32 ZoneManagerBox::zoneOfPoint(const Point3F& point) {
    // Zone 0 belongs to the root, so it serves as the answer for a point outside this box.
    return getWorldBox().containsPoint(point) ? U32(zoneRangeStart()) : 0;
}

bool ZoneManagerBox::scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) {
    // Only the first zone of the range is ever marked; entries of other zones are left as they
    // were, never cleared. The result is true only for a viewpoint inside a box that sees out.
    if (getWorldBox().containsPoint(viewPoint) || visibleFromOutside) {
        zoneStates[zoneRangeStart()] = 1;
    }
    return getWorldBox().containsPoint(viewPoint) && seesOut;
}

bool ZoneManagerBox::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                bool modifyBaseState) {
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    const bool inside = startZone == U32(zoneRangeStart());
    if (inside || visibleFromOutside) {
        SceneRenderPass::ZoneState& state = pass->zoneState(U32(zoneRangeStart()));
        // The zone takes over the base state and then switches its own rendering on. The valid
        // flag is cleared so that clip planes copied from the base state do not count as this
        // zone's own.
        state = pass->baseState();
        state.render = true;
        state.clipPlanesValid = false;
    }
    return inside && modifyBaseState && seesOut;
}

// ---- FlatTerrain ---------------------------------------------------------------------------

FlatTerrain::FlatTerrain(const Box3F& box, U16 minimum, U16 maximum)
    : minimumHeight(minimum), maximumHeight(maximum) {
    setObjBox(box);
    setTypeMask(TerrainObjectType);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

void FlatTerrain::heightRange(U16& minimum, U16& maximum) const {
    minimum = minimumHeight;
    maximum = maximumHeight;
}

bool FlatTerrain::heightBelow(const Point3F& world, F32& height) const {
    // Heights are stored in 1/32 units, so a minimumHeight of 320 gives 10.0. The ground is level
    // at the minimum, whatever the point, and maximumHeight is reported only by heightRange.
    height = F32(minimumHeight) / 32.0f;
    return true;
}

bool FlatTerrain::segmentHitsTerrain(const Point3F& start, const Point3F& end) const {
    const F32 ground = F32(minimumHeight) / 32.0f;
    // Testing the ends is enough on level ground, since a straight segment can only dip below it
    // if one end does. An end exactly at ground height is no hit.
    return start.z < ground || end.z < ground;
}

// ---- MirrorObject --------------------------------------------------------------------------

MirrorObject::MirrorObject(const Box3F& box) {
    setObjBox(box);
    setTypeMask(StaticObjectType);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

bool MirrorObject::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                     bool modifyBaseState) {
    // Without this check a mirror reached twice under one key would request its portal twice and
    // inflate subPasses.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        pass->addPortalRequest(this, 0, 0, pass->camera(), true);
    }
    return false;
}

// The parent's view is passed on unchanged, so the sub-pass looks from the same place and nothing
// is reflected.
void MirrorObject::computeSubPassModelView(U32 subPass, const Matrix44F& modelView,
                                           Matrix44F& out) {
    out = modelView;
}

bool MirrorObject::computeSubPassFrustum(U32 subPass, const F64* zoneWindow, F64 nearDistance,
                                         F64 farDistance, F64* outWindow, S32* outViewport,
                                         bool parentFlipped) {
    for (U32 i = 0; i < 4; ++i) {
        outWindow[i] = zoneWindow[i];
    }
    outViewport[0] = 0;
    outViewport[1] = 0;
    outViewport[2] = 320;
    outViewport[3] = 240;
    return true;
}

void MirrorObject::beforeSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) {
    ++subPasses;
    U32 nesting = 0;
    // Counts the steps up to the pass without a parent: a mirror pass opened from the main pass
    // gives 1, and one opened inside that gives 2.
    for (SceneRenderPass* up = pass; up->parent(); up = up->parent()) {
        ++nesting;
    }
    deepestNesting = nesting > deepestNesting ? nesting : deepestNesting;
}

// A zero normal with distance 1 evaluates to 1 at every point, so the plane cuts nothing away.
void MirrorObject::subPassClipPlane(U32 subPass, F64* outPlane) {
    // Everything in front of the camera stays.
    outPlane[0] = 0.0;
    outPlane[1] = 0.0;
    outPlane[2] = 0.0;
    outPlane[3] = 1.0;
}

// ---- SceneRenderTest -----------------------------------------------------------------------

void SceneRenderTest::SetUp() {
    ResManager::create(false);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    drawLog().clear();
    mGraph = std::make_unique<SceneGraph>(true);
    mRoot = std::make_unique<SceneRoot>();
    mGraph->attachObject(mRoot.get());
    gClientSceneGraph = mGraph.get();
}

void SceneRenderTest::TearDown() {
    // Objects are destroyed while the graph and root they are attached to still exist. The root is
    // then detached before it is freed, the graph goes after it, and the managers stop in the
    // reverse order of SetUp.
    mObjects.clear();
    mGraph->detachObject(mRoot.get());
    mRoot.reset();
    mGraph.reset();
    gClientSceneGraph = nullptr;
    TextureManager::shutdown();
    ResManager::destroy();
}

void SceneRenderTest::placeInWorld(SceneObject* object) {
    Container::clientContainer().linkObject(object);
    mGraph->attachObject(object);
}

void SceneRenderTest::renderFrame(const Point3F& camera, U32 typeMask) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, 320, 240));
    // A half-width of 1 at distance 1 spans 160 pixels, so a unit covers 160 / y pixels at depth
    // y: x = 2 at y = 10 lands 32 pixels right of the centre. The 4:3 window matches the viewport,
    // which keeps pixels square.
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    Matrix44F worldToCamera = identity();
    // Moving the world by -camera brings the camera to the origin: for a camera at (150, 0, 0),
    // the point (150, 10, 0) becomes (0, 10, 0).
    worldToCamera.setColumn(3, -camera);
    ViewGL::replaceCurrentMatrix(worldToCamera);
    // With depth test and culling off, a later opaque image covers an earlier one, so pixels show
    // the drawing order.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mGraph->renderView(typeMask);
    glFinish();
}

ColorI SceneRenderTest::pixel(S32 x, S32 y) const {
    U8 rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows counted from the top, as the viewport rectangle counts them.
    glReadPixels(x, 240 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
}
