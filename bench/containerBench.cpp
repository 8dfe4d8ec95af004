// Container speed with 1,000 and 10,000 box objects scattered over 2 km x 2 km: box, ray
// and radius queries, and re-filing objects that move a little every step.
#include "core/stringTable.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

class BenchBox : public SceneObject {
public:
    // The argument is half the side, so 0.5 to 2.5 gives boxes of 1 to 5 units.
    explicit BenchBox(F32 halfSize) {
        setObjBox(Box3F({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize}));
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
    }
    // A ray that reaches this object is tested against its box only, so the ray figure holds
    // little beyond the container's own search.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        return testRayBox(start, end, info);
    }
};

// One container with count objects of 1 to 5 units at fixed random places.
class World {
public:
    // The count doubles as the seed: each world has its own layout, the same on every run.
    explicit World(U32 count) {
        StringTable::createGlobal();
        std::mt19937 random(count);
        std::uniform_real_distribution<F32> place(-1000.0f, 1000.0f);
        std::uniform_real_distribution<F32> size(0.5f, 2.5f);
        for (U32 i = 0; i < count; ++i) {
            mObjects.push_back(std::make_unique<BenchBox>(size(random)));
            // Ids without registration: the radius search answers by id.
            mObjects.back()->setId(SimObject::FirstObjectId + i);
            mObjects.back()->setPosition({place(random), place(random), 0.0f});
            // Linking comes after the size and position are set, so the object is filed at its
            // final place from the start.
            mContainer.linkObject(mObjects.back().get());
        }
    }
    // The body runs before the members are destroyed, so objects leave the container while both
    // still exist.
    ~World() {
        for (auto& object : mObjects) {
            mContainer.unlinkObject(object.get());
        }
    }

    // Declared before the objects, the container is destroyed after them.
    Container mContainer;
    std::vector<std::unique_ptr<BenchBox>> mObjects;
};

// The first call builds both worlds, whichever is asked for, and the benchmarks call it before
// their loops, so building is not timed. Any count other than 1000 gets the large world. The
// worlds are shared by all four benchmarks and live until the program ends.
World& worldOf(U32 count) {
    static World small(1000);
    static World large(10000);
    return count == 1000 ? small : large;
}

// The user pointer must point to a U32 counter; the object itself is ignored, which keeps the
// callback's cost close to nothing.
void countObject(SceneObject*, void* user) {
    ++*static_cast<U32*>(user);
}

void BM_BoxQuery(benchmark::State& state) {
    World& world = worldOf(U32(state.range(0)));
    std::mt19937 random(1);
    std::uniform_real_distribution<F32> place(-1000.0f, 1000.0f);
    U32 found = 0;
    for (auto _ : state) {
        const Point3F at(place(random), place(random), 0.0f);
        // The query box is 50 units on a side. Over 2,000 x 2,000 units that covers about 6 object
        // centres in the world of 10,000 and 0.6 in that of 1,000, so many queries in the small
        // world find nothing.
        world.mContainer.visitObjectsInBox(
            Box3F(at - Point3F(25, 25, 25), at + Point3F(25, 25, 25)), ~0u, countObject, &found);
    }
    benchmark::DoNotOptimize(found);
}

void BM_RayCast(benchmark::State& state) {
    World& world = worldOf(U32(state.range(0)));
    std::mt19937 random(2);
    std::uniform_real_distribution<F32> place(-1000.0f, 1000.0f);
    std::uniform_real_distribution<F32> offset(-100.0f, 100.0f);
    U32 hits = 0;
    for (auto _ : state) {
        // 100-unit rays in any direction, as picking and line-of-sight tests cast them.
        const Point3F start(place(random), place(random), 0.0f);
        // Each axis is drawn separately from -100 to 100, so the length varies from near 0 to
        // about 141 units, and the rays stay level with the objects at z = 0.
        const Point3F end = start + Point3F(offset(random), offset(random), 0.0f);
        RayHitInfo info;
        info.clearForCast();
        hits += world.mContainer.rayCast(start, end, ~0u, &info) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
}

void BM_RadiusSearch(benchmark::State& state) {
    World& world = worldOf(U32(state.range(0)));
    std::mt19937 random(3);
    std::uniform_real_distribution<F32> place(-1000.0f, 1000.0f);
    U32 results = 0;
    for (auto _ : state) {
        // The container holds the search between calls: this starts it, and the loop below draws
        // ids one by one until 0 marks the end. That is why the objects need nonzero ids.
        world.mContainer.startRadiusSearch({place(random), place(random), 0.0f}, 50.0f, ~0u);
        while (world.mContainer.nextSearchResult() != 0) {
            ++results;
        }
    }
    benchmark::DoNotOptimize(results);
}

void BM_Refile(benchmark::State& state) {
    World& world = worldOf(U32(state.range(0)));
    std::mt19937 random(4);
    std::uniform_real_distribution<F32> step(-3.0f, 3.0f);
    U32 index = 0;
    for (auto _ : state) {
        // One object moves a few units, as a walking avatar does each tick.
        BenchBox& object = *world.mObjects[index];
        // The index walks through all objects in turn and wraps, 999 back to 0 in the small world,
        // so consecutive moves touch different objects.
        index = (index + 1) % world.mObjects.size();
        // The object is still linked, so setting its position includes the container's re-filing.
        // The moves stay in the shared world and add up over passes.
        object.setPosition(object.getPosition() + Point3F(step(random), step(random), 0.0f));
    }
}

} // namespace

BENCHMARK(BM_BoxQuery)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RayCast)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RadiusSearch)->Arg(1000)->Arg(10000);
// Registered last because it shifts the shared objects: in the default order the queries above run
// on the layout as first built.
BENCHMARK(BM_Refile)->Arg(1000)->Arg(10000);
