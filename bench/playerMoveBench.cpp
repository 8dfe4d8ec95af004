// Avatar speed: one server tick of 100 and 500 avatars walking over generated hills in
// pairs close enough to push each other (working sets, contact search, swept steps).
#include "console/consoleObject.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/player.h"
#include "game/playerData.h"
#include "sim/taggedStringTable.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

TerrainFile* makeHills() {
    TerrainFile* file = new TerrainFile;
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            // Heights swing 320 either way around 3200, so they stay between 2880 and 3520 and fit
            // a U16. Square (0, 0) gets exactly 3200, since sin(0) is 0.
            file->heights[TerrainFile::squareIndex(x, y)] =
                U16(3200 + 320 * std::sin(x * 0.3) * std::cos(y * 0.2));
        }
    }
    // Built after the last height is written, because it is derived from them.
    file->buildHeightTree();
    return file;
}

// The hills are generated and registered once per process, under the name each Crowd's terrain
// asks for; later crowds reuse them.
void startOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    startObjectModel();
    ResManager::create(false);
    ResManager::get()->registerInstance("terrains/playerBench.ter", makeHills(), false);
}

// The hills in the server's world, and avatars in pairs 0.3 apart on them.
class Crowd {
public:
    explicit Crowd(U32 count) {
        startOnce();
        terrain = new TerrainBlock;
        terrain->assignFieldByName("terrainFile", "terrains/playerBench.ter");
        terrain->addToSim();
        // The datablock is neither registered nor preloaded here, so the cosines are worked out
        // from its angles in degrees; 60 would give 0.5.
        data.runSurfaceCos = std::cos(data.runSurfaceAngle * 3.14159265f / 180.0f);
        data.jumpSurfaceCos = std::cos(data.jumpSurfaceAngle * 3.14159265f / 180.0f);
        for (U32 i = 0; i < count; ++i) {
            Player* avatar = new Player;
            avatar->setDataBlock(&data);
            avatar->addToSim();
            // Each row holds 25 pairs, 4 apart both ways. Avatars 52 and 53 share x = -46 and
            // stand at y = -46 and -45.7.
            const F32 x = F32(i / 2 % 25) * 4.0f - 50.0f;
            const F32 y = F32(i / 50) * 4.0f - 50.0f + F32(i % 2) * 0.3f;
            avatar->setPosition(Point3F(x, y, 112.0f), Point3F());
            avatars.push_back(avatar);
        }
    }
    ~Crowd() {
        // The avatars point at the data member, so they are deleted in the destructor's body,
        // while it still exists.
        for (Player* avatar : avatars) {
            avatar->deleteSelf();
        }
        terrain->deleteSelf();
    }

    void tick() {
        ++tickNumber;
        for (U32 i = 0; i < avatars.size(); ++i) {
            MoveCommand move;
            move.y = 1.0f;
            // Each avatar turns once in 64 ticks, staggered by its index: avatar 1 at tick 63,
            // avatar 0 at tick 64. With 500 avatars, seven or eight turn in any tick, which
            // spreads the cost evenly.
            move.yaw = (i + tickNumber) % 64 == 0 ? 0.5f : 0.0f;
            // The time advances by 32 a tick, so the first tick passes 32 and the tenth 320.
            avatars[i]->tickWithMove(&move, tickNumber * 32);
        }
    }

    PlayerData data;
    TerrainBlock* terrain = nullptr;
    std::vector<Player*> avatars;
    U32 tickNumber = 0;
};

void BM_PlayerCrowdTick(benchmark::State& state) {
    Crowd crowd(U32(state.range(0)));
    // Forty untimed ticks first, so the measurement starts with a crowd already moving and not
    // with the placed starting positions.
    for (U32 i = 0; i < 40; ++i) {
        crowd.tick();
    }
    for (auto _ : state) {
        crowd.tick();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlayerCrowdTick)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
