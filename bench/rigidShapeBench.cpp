// Rigid-body speed: one integration step with a contact of the bare body, and one server
// tick of 100 crates (four sub-steps each) settled on generated hills (working sets, the
// nearest state, contact gathering, colliding and resting contacts, the rest rule).
#include "core/resManager.h"
#include "game/rigidBody.h"
#include "game/rigidShape.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_RigidBodyStepWithContact(benchmark::State& state) {
    RigidBody body;
    body.mass = 2.0f;
    body.oneOverMass = 0.5f;
    body.setBoxInertia(Point3F(1.0f, 1.0f, 1.0f));
    for (auto _ : state) {
        body.force.set(0.0f, 0.0f, -40.0f);
        body.moment.set(0.1f, 0.0f, 0.0f);
        body.integrate(0.008f);
        body.resolveCollision(body.linPosition + Point3F(0.5f, 0.5f, -0.5f),
                              Point3F(0.0f, 0.0f, 1.0f));
        benchmark::DoNotOptimize(body.linVelocity);
    }
}
BENCHMARK(BM_RigidBodyStepWithContact);

TerrainFile* makeHills() {
    TerrainFile* file = new TerrainFile;
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            file->heights[TerrainFile::squareIndex(x, y)] =
                U16(3200 + 320 * std::sin(x * 0.3) * std::cos(y * 0.2));
        }
    }
    file->buildHeightTree();
    return file;
}

void startOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    startObjectModel();
    ResManager::create(false);
    // Locked, so that the block's load with its CRC finds the instance instead of a file.
    ResManager::get()->registerInstance("terrains/rigidBench.ter", makeHills(), true);
}

// A rigid shape of a unit box; a real one takes its box from its shape.
class Crate : public RigidShape {
public:
    Crate() { setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f))); }
};

// The hills in the server's world and crates dropped on them 4 units apart.
class CrateField {
public:
    explicit CrateField(U32 count) {
        startOnce();
        terrain = new TerrainBlock;
        terrain->setModStaticFields(true);
        terrain->assignFieldByName("terrainFile", "terrains/rigidBench.ter");
        terrain->addToSim();
        data.mass = 2.0f;
        data.integration = 4;
        data.bodyRestitution = 0.2f;
        data.bodyFriction = 0.5f;
        data.drag = 0.0f;
        data.assignDataBlockId();
        data.addToSim();
        for (U32 i = 0; i < count; ++i) {
            Crate* crate = new Crate;
            crate->setDataBlock(&data);
            crate->addToSim();
            Matrix44F at;
            at.setColumn(3, Point3F(F32(i % 10) * 4.0f - 20.0f, F32(i / 10) * 4.0f - 20.0f,
                                    112.0f));
            crate->setTransform(at);
            crates.push_back(crate);
        }
    }
    ~CrateField() {
        for (Crate* crate : crates) {
            crate->deleteSelf();
        }
        terrain->deleteSelf();
        data.removeFromSim();
    }
    void tick() {
        for (Crate* crate : crates) {
            crate->tick(nullptr);
        }
    }

    RigidShapeData data;
    TerrainBlock* terrain = nullptr;
    std::vector<Crate*> crates;
};

void BM_RigidShapeFieldTick(benchmark::State& state) {
    CrateField field(U32(state.range(0)));
    for (U32 i = 0; i < 200; ++i) {
        field.tick();
    }
    for (auto _ : state) {
        field.tick();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RigidShapeFieldTick)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
