// Swept-collision and convex speed: one polygon through an extruded list, one GJK distance
// between turned boxes, and a working-set refresh among 1,000 boxes.
#include "collision/boxConvex.h"
#include "collision/extrudedPolyList.h"
#include "collision/gjkCollisionState.h"
#include "core/stringTable.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {
void extrudedPolygon(benchmark::State& state) {
    PlaneHull hull;
    // The hull is a 1 x 1 x 2 box standing on z = 0. The sweep lowers it by one unit and the
    // triangle lies level at z = -0.5, so the foot reaches that plane halfway along, at 0.5 of the
    // sweep.
    hull.buildFromTransformedBox(Matrix44F(), Box3F({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 2}));
    ExtrudedPolyList list;
    ContactList contacts;
    const Point3F sweep(0.3f, 0.2f, -1.0f);
    // The hull is extruded once, before the loop. What gets timed is feeding one polygon through
    // the finished planes, not building them.
    list.sweepPolyhedron(hull, sweep);
    list.setSweepVelocity(sweep);
    for (auto _ : state) {
        list.attachContactList(&contacts);
        // The numbers returned here are the list's own point indices; the vertices and the plane
        // below are given in those indices, so the points must be added before they are used.
        const U32 a = list.appendPoint({2, -2, -0.5f});
        const U32 b = list.appendPoint({-2, -2, -0.5f});
        const U32 c = list.appendPoint({0, 2, -0.5f});
        list.openPolygon(0, 0);
        list.appendVertex(a);
        list.appendVertex(b);
        list.appendVertex(c);
        list.usePlaneFromVertices(a, b, c);
        list.closePolygon();
        benchmark::DoNotOptimize(contacts.time);
    }
}
BENCHMARK(extrudedPolygon);

void gjkPair(benchmark::State& state) {
    BoxConvex a;
    BoxConvex b;
    a.setFromBox(Box3F({-1, -1, -1}, {1, 1, 1}));
    b.setFromBox(Box3F({-1, -1, -1}, {1, 1, 1}));
    Matrix44F transformA;
    Matrix44F transformB;
    MathBackend::eulerToMatrix({0.3f, 0.7f, 1.1f}, transformB);
    // Column 3 is the position. It is written after the rotation so that it stands whatever the
    // conversion left in that column.
    transformB.setColumn(3, {2.5f, 1.0f, 0.5f});
    GjkCollisionState pair;
    pair.setPair(&a, &b, transformA, transformB);
    for (auto _ : state) {
        // The pair is set up once and the same state object serves every pass, so setup is not
        // part of the figure and whatever the state retains from one query is there for the next.
        benchmark::DoNotOptimize(pair.distance(transformA, transformB, 1e30f, nullptr, nullptr));
    }
}
BENCHMARK(gjkPair);

// A box that makes its convex on demand: a query that reaches it gets a BoxConvex, which the box
// keeps on its own ring and pairs with the querier.
class BenchBox : public SceneObject {
public:
    BenchBox() {
        setObjBox(Box3F({-1, -1, -1}, {1, 1, 1}));
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
    }
    // The convexes were allocated by this box and enlisted on its ring, so the chain is taken down
    // with the box.
    ~BenchBox() override { mRing.destroyChain(); }
    void collectConvexes(const Box3F& query, Convex* querier) override {
        mRing.purgeOrphans();
        // Two cases need no new convex: the query misses the world box, or the querier already
        // holds this box's convex. Without the second test, each refresh would allocate another
        // convex for a box that stayed in reach.
        if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
            return;
        }
        BoxConvex* convex = new BoxConvex;
        convex->setOwner(this);
        convex->setFromBox(getObjBox());
        mRing.enlist(convex);
        querier->pairWith(convex);
    }

private:
    Convex mRing;
};

void workingSetRefresh(benchmark::State& state) {
    StringTable::createGlobal();
    Container container;
    std::vector<std::unique_ptr<BenchBox>> boxes;
    // The fixed seed scatters the boxes the same way in every run.
    std::mt19937 random(1000);
    std::uniform_real_distribution<F32> place(-100.0f, 100.0f);
    for (U32 i = 0; i < 1000; ++i) {
        boxes.push_back(std::make_unique<BenchBox>());
        boxes.back()->setPosition({place(random), place(random), 0});
        container.linkObject(boxes.back().get());
    }
    BenchBox mover;
    // The mover carries the same type the query asks for and sits in the middle of every query
    // box, so its collision is suspended to keep it out of its own working set.
    mover.suspendCollision();
    container.linkObject(&mover);
    BoxConvex query;
    query.setOwner(&mover);
    query.setFromBox(mover.getObjBox());
    U32 step = 0;
    for (auto _ : state) {
        // The mover walks x from -100 to 99 one unit a pass, then jumps back to -100 at step 200.
        // Most passes therefore change the working set a little and one in 200 replaces it.
        mover.setPosition({F32(step % 200) - 100.0f, 0, 0});
        ++step;
        Box3F box = mover.getWorldBox();
        // Five units on each side turn the 2-unit box into a 12-unit one. With 1,000 boxes over
        // 200 x 200 units, about five overlap it at a time away from the edges.
        box.min = box.min - Point3F(5, 5, 5);
        box.max = box.max + Point3F(5, 5, 5);
        query.refreshWorkingSet(box, StaticObjectType);
        query.updateCollisionStates(mover.getTransform(), mover.getScale(), nullptr);
    }
    // Everything is unlinked while the objects still exist, so the container refers to none of
    // them when they are destroyed.
    container.unlinkObject(&mover);
    for (auto& box : boxes) {
        container.unlinkObject(box.get());
    }
}
BENCHMARK(workingSetRefresh);
} // namespace
