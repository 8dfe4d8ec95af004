// Short-lived effects' speed: one server tick of 1,000 projectiles in flight above a floor
// (gravity-free, one ray cast each), and one client frame and tick of 200 debris pieces
// spinning and bouncing on a floor.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/debris.h"
#include "game/gameConnection.h"
#include "game/projectile.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A level surface at z = 0 of one type, in one container, hit by segments crossing it.
class Floor : public SceneObject {
public:
    // The container is kept by reference and must outlive the floor. Box and transform are set
    // before linking, so the floor is filed with its final bounds.
    Floor(U32 type, Container& container) : mContainer(container) {
        addTypeMask(type);
        // The box is two units thick although the surface is flat, which gives the container's
        // search a volume around z = 0 to find.
        setObjBox(Box3F(Point3F(-500, -500, -1), Point3F(500, 500, 1)));
        setTransform(Matrix44F());
        mContainer.linkObject(this);
    }
    ~Floor() override { mContainer.unlinkObject(this); }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        // Only segments going down through z = 0 hit, and touching the plane counts. The last test
        // rejects a segment lying in the plane, which would otherwise divide by zero below. The
        // sideways extent is not checked here.
        if (start.z < 0.0f || end.z > 0.0f || start.z == end.z) {
            return false;
        }
        // The fraction of the segment above the plane: from z = 0.5 to z = -0.5 it is 0.5 / 1.0 =
        // 0.5.
        info->t = start.z / (start.z - end.z);
        info->normal = Point3F(0, 0, 1);
        info->object = this;
        return true;
    }

private:
    Container& mContainer;
};

void BM_ProjectileServerTick(benchmark::State& state) {
    startObjectModel();
    Con::evaluateScript("datablock ProjectileData(BenchShot) { lifetime = 100000; };", false,
                        nullptr);
    ProjectileData* data = asProjectileData(Sim::lookupObject("BenchShot"));
    // The floor goes into the server's container here and into the client's for the debris,
    // matching the side each benchmark simulates.
    Floor ground(TerrainObjectType, Container::serverContainer());
    for (auto _ : state) {
        // Every pass starts with 1,000 new projectiles, since a tick moves them and may end them.
        // Making and deleting them happens with the clock stopped.
        state.PauseTiming();
        std::vector<SimObjectPtr<Projectile>> shots;
        for (U32 i = 0; i < 1000; ++i) {
            Projectile* shot = new Projectile;
            shot->setDataBlock(data);
            // A grid of 100 to a row, 4 units apart: number 250 starts at x = 50 * 4 - 200 = 0, y
            // = 2 * 4 = 8. All start half a unit above the floor, heading down at 45 degrees.
            shot->setInitialState(Point3F(F32(i % 100) * 4.0f - 200.0f, F32(i / 100) * 4.0f, 0.5f),
                                  Point3F(10.0f, 0.0f, -10.0f));
            shot->addToSim();
            shots.push_back(shot);
        }
        state.ResumeTiming();
        for (SimObjectPtr<Projectile>& shot : shots) {
            shot->tick(nullptr);
        }
        state.PauseTiming();
        for (SimObjectPtr<Projectile>& shot : shots) {
            // The pointer turns null when its object is deleted, so a projectile that went during
            // its tick is not deleted twice.
            if (shot) {
                shot->deleteSelf();
            }
        }
        state.ResumeTiming();
    }
    // The datablock is removed so that the next call of this function can define the same name
    // again.
    Sim::lookupObject("BenchShot")->deleteSelf();
}
BENCHMARK(BM_ProjectileServerTick)->Unit(benchmark::kMicrosecond);

void BM_DebrisClientFrame(benchmark::State& state) {
    startObjectModel();
    GameConnection* connection = new GameConnection;
    connection->setConnectionFlag(NetConnection::ConnectionToServer, true);
    connection->addToSim();
    // Set before the pieces are added, because they join this connection's group and are deleted
    // with it.
    NetConnection::setConnectionToServer(connection);
    // The high bounce limit and the elasticity near 1 keep the pieces bouncing over many passes;
    // unlike the projectiles, they are created once and used throughout.
    Con::evaluateScript("datablock DebrisData(BenchDebris) { lifetime = 1000; numBounces = 9999;"
                        "elasticity = 0.9; friction = 0.1; minSpinSpeed = 10;"
                        "maxSpinSpeed = 100; };",
                        false, nullptr);
    DebrisData* data = asDebrisData(Sim::lookupObject("BenchDebris"));
    Floor ground(TerrainObjectType, Container::clientContainer());
    std::vector<SimObjectPtr<Debris>> pieces;
    for (U32 i = 0; i < 200; ++i) {
        Debris* piece = new Debris;
        piece->setDataBlock(data);
        // Twenty to a row, 3 units apart and 2 above the floor: number 47 starts at x = 21, y = 6.
        piece->setPositionVelocity(Point3F(F32(i % 20) * 3.0f, F32(i / 20) * 3.0f, 2.0f),
                                   Point3F(1.0f, 0.5f, 3.0f));
        piece->addToSim();
        pieces.push_back(piece);
    }
    for (auto _ : state) {
        for (SimObjectPtr<Debris>& piece : pieces) {
            if (piece) {
                piece->advanceFrame(0.016f);
                piece->tick(nullptr);
            }
        }
    }
    // The global pointer is cleared first, so it does not refer to a connection that is being
    // deleted.
    NetConnection::setConnectionToServer(nullptr);
    // The pieces go with the connection's group.
    connection->deleteSelf();
    // The datablock goes last, after the pieces that use it.
    Sim::lookupObject("BenchDebris")->deleteSelf();
}
BENCHMARK(BM_DebrisClientFrame)->Unit(benchmark::kMicrosecond);

} // namespace
