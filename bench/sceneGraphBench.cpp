// Scene graph speed: renderView over 10,000 objects in 4 zones on recorded GL (every GL
// call the frame makes goes to a no-op), and 100,000 occluders into a shadow-volume tree.
#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/shadowVolumeTree.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// ---- Recorded GL ---------------------------------------------------------------------------

U32 gGLCalls = 0;
void noEnum(GLenum) {
    ++gGLCalls;
}
void noArguments() {
    ++gGLCalls;
}
void noMatrix(const GLfloat*) {
    ++gGLCalls;
}
void noFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {
    ++gGLCalls;
}
void noViewport(GLint, GLint, GLsizei, GLsizei) {
    ++gGLCalls;
}
// A query has to fill its output, or the caller would calculate with uninitialised floats. Sixteen
// floats are written whatever the enum is, so the buffer passed in must hold a whole matrix.
void identityMatrix(GLenum, GLfloat* out) {
    ++gGLCalls;
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof(identity));
}

void recordGL() {
    gGLEntries.glMatrixMode.activePointer = noEnum;
    gGLEntries.glCullFace.activePointer = noEnum;
    gGLEntries.glEnable.activePointer = noEnum;
    gGLEntries.glDisable.activePointer = noEnum;
    gGLEntries.glPushMatrix.activePointer = noArguments;
    gGLEntries.glPopMatrix.activePointer = noArguments;
    gGLEntries.glLoadIdentity.activePointer = noArguments;
    gGLEntries.glLoadMatrixf.activePointer = noMatrix;
    gGLEntries.glMultMatrixf.activePointer = noMatrix;
    gGLEntries.glFrustum.activePointer = noFrustum;
    gGLEntries.glViewport.activePointer = noViewport;
    gGLEntries.glGetFloatv.activePointer = identityMatrix;
}

// ---- Objects -------------------------------------------------------------------------------

class BenchQuad : public SceneObject {
public:
    explicit BenchQuad(U32 key) : mKey(key) {
        setObjBox(Box3F({-1, -1, -1}, {1, 1, 1}));
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
        applyRenderTransform(getTransform());
    }
    // The render transform is set separately from the position, so it has to be applied again
    // after a move; otherwise the quad would be drawn with the one from its constructor.
    void place(const Point3F& position) {
        setPosition(position);
        applyRenderTransform(getTransform());
    }
    // Queues at most one image for a pass and state key. The pair is stored before the visibility
    // test, so a quad that was found invisible also returns early when it is asked again with the
    // same pair.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) override {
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
        // Scene creates the keys as i % 37, so the 10,000 quads share 37 texture keys and about
        // 270 quads have the same one.
        image->textureKey = mKey;
        pass->queueImage(image);
        return false;
    }

private:
    U32 mKey;
};

// A hall of one zone, seen from outside.
class BenchHall : public SceneObject {
public:
    explicit BenchHall(const Box3F& box) {
        setObjBox(box);
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
        applyRenderTransform(getTransform());
    }
    // The hall claims a single zone after the base class has attached it. The zone methods below
    // read its number from zoneRangeStart(), so they depend on this claim.
    bool attachToSceneGraph(SceneGraph* graph) override {
        const bool attached = SceneObject::attachToSceneGraph(graph);
        graph->claimZoneRange(this, 1);
        return attached;
    }
    // The zone is given back before the base class detaches, while getSceneGraph() can still name
    // the graph. A hall without a graph skips the release.
    void detachFromSceneGraph() override {
        if (getSceneGraph()) {
            getSceneGraph()->releaseZoneRange(this);
        }
        SceneObject::detachFromSceneGraph();
    }
    // Reports the hall's one zone and returns true when the object also reaches outside it. For
    // the middle hall, x from -60 to 60, a quad centred at x = 60 spans 59 to 61 and gives true;
    // one at (0, 100, 0) gives false. Overlap itself is not tested here, so the zone is reported
    // for whatever object is passed in.
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override {
        zones[0] = U32(zoneRangeStart());
        count = 1;
        return !getWorldBox().containsBox(object->getWorldBox());
    }
    // Zone 0 stands for the outdoors, the answer for a point outside the hall's box.
    U32 zoneOfPoint(const Point3F& point) override {
        return getWorldBox().containsPoint(point) ? U32(zoneRangeStart()) : 0;
    }
    // A hall draws nothing itself; it opens its zone for the pass. The base state is copied first
    // because the copy overwrites the whole zone state, including the two flags set after it.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) override {
        mLastRenderPass = pass;
        mLastRenderKey = stateKey;
        SceneRenderPass::ZoneState& state = pass->zoneState(U32(zoneRangeStart()));
        state = pass->baseState();
        state.render = true;
        state.clipPlanesValid = false;
        return false;
    }
};

// 10,000 quads ahead of the camera, spread over the outdoors and three halls.
class Scene {
public:
    Scene() {
        StringTable::createGlobal();
        recordGL();
        mGraph = std::make_unique<SceneGraph>(true);
        mRoot = std::make_unique<SceneRoot>();
        mGraph->attachObject(mRoot.get());
        // The halls span x from -210 to -90, -60 to 60 and 90 to 210, with outdoor gaps of 30
        // between them.
        for (F32 x : {-150.0f, 0.0f, 150.0f}) {
            auto hall = std::make_unique<BenchHall>(Box3F({x - 60, 50, -50}, {x + 60, 250, 50}));
            add(hall.get());
            mHalls.push_back(std::move(hall));
        }
        // A fixed seed gives the same layout in each run, which keeps timings comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<F32> across(-300.0f, 300.0f);
        std::uniform_real_distribution<F32> ahead(20.0f, 400.0f);
        std::uniform_real_distribution<F32> height(-40.0f, 40.0f);
        for (U32 i = 0; i < 10000; ++i) {
            auto quad = std::make_unique<BenchQuad>(i % 37);
            // The quad is placed before it is added, so the container and the graph receive it at
            // its final position. The braces also fix the order of the three random draws from
            // left to right.
            quad->place({across(random), ahead(random), height(random)});
            add(quad.get());
            mQuads.push_back(std::move(quad));
        }
    }
    // The objects are destroyed and the root is detached while the graph still exists.
    ~Scene() {
        mQuads.clear();
        mHalls.clear();
        mGraph->detachObject(mRoot.get());
    }

    void render() {
        ViewGL::setViewportRect(RectI(0, 0, 800, 600));
        // The frustum is as wide as 800 by 600 asks for: 2 to 1.5. With the near plane at 1, half
        // the visible width equals the distance, so at 100 units ahead x from -100 to 100 is in
        // view and quads farther out can be culled.
        ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 1000);
        mGraph->renderView(~0u);
    }

    // Declared before the root, halls and quads, so that it is destroyed after them.
    std::unique_ptr<SceneGraph> mGraph;

private:
    void add(SceneObject* object) {
        Container::clientContainer().linkObject(object);
        mGraph->attachObject(object);
    }

    std::unique_ptr<SceneRoot> mRoot;
    std::vector<std::unique_ptr<BenchHall>> mHalls;
    std::vector<std::unique_ptr<BenchQuad>> mQuads;
};

void BM_RenderViewTenThousandObjects(benchmark::State& state) {
    // Static, so the 10,000 objects are built once even when the library calls this function
    // repeatedly.
    static Scene scene;
    for (auto _ : state) {
        scene.render();
    }
    state.SetItemsProcessed(S64(state.iterations()) * 10000);
}
BENCHMARK(BM_RenderViewTenThousandObjects)->Unit(benchmark::kMillisecond);

void BM_ShadowTreeHundredThousandInserts(benchmark::State& state) {
    LightDescription sun;
    sun.type = LightDescription::Vector;
    sun.direction = Point3F(0.2f, 0.1f, -1.0f);
    for (auto _ : state) {
        ShadowVolumeTree tree;
        // Seeding inside the loop makes each pass insert the same polygons. Drawing the random
        // numbers, filling the polygons and destroying the tree are part of the measured time.
        std::mt19937 random(3);
        std::uniform_real_distribution<F32> place(-500.0f, 500.0f);
        std::uniform_real_distribution<F32> height(0.0f, 100.0f);
        for (S64 i = 0; i < state.range(0); ++i) {
            const F32 x = place(random);
            const F32 y = place(random);
            const F32 z = height(random);
            ShadowVolumeTree::ShadowPoly* poly = tree.newPoly();
            poly->numPoints = 4;
            poly->points[0] = Point3F(x, y, z);
            poly->points[1] = Point3F(x + 1, y, z);
            poly->points[2] = Point3F(x + 1, y + 1, z);
            poly->points[3] = Point3F(x, y + 1, z);
            // The corners run counterclockwise seen from above, which agrees with the upward
            // normal. At z = 30 the plane is (0, 0, 1, -30), and each corner gives 30 - 30 = 0.
            poly->plane = Plane3F(0, 0, 1, -z);
            tree.buildShadowVolume(poly, sun);
            tree.insertPoly(poly);
        }
        benchmark::DoNotOptimize(tree.root());
    }
    state.SetItemsProcessed(S64(state.iterations()) * state.range(0));
}
// Two sizes show how the cost grows with the number of occluders. One iteration each keeps the run
// short, as a single pass already makes up to 100,000 inserts.
BENCHMARK(BM_ShadowTreeHundredThousandInserts)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
