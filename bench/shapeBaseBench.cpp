// Shape object speed: 1,000 registered shape objects ticked with a move (energy, repair,
// fades and triggers), the same with two images each firing while their triggers are down,
// and one full ghost update (damage, threads, sounds, images, cloak
// and fade, name, media, meshes) packed and read into a ghost.
#include "console/consoleObject.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/moveManager.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {


// Measures ticking of many shape objects and a round trip of one object's full update. The objects
// and images use two data blocks that are created on first use and then kept for the whole
// process, so deleting a benchmark's objects leaves them ready for the next one. Each benchmark
// starts the object model before it asks for a data block, since the blocks are added to the
// simulation when they are made. Setup happens ahead of the timed loops, except that the update
// benchmark makes a new ghost in each pass.
ShapeBaseData* benchData() {
    static ShapeBaseData* data = nullptr;
    if (!data) {
        data = new ShapeBaseData;
        data->maxEnergy = 100.0f;
        data->maxDamage = 10.0f;
        data->assignDataBlockId();
        data->addToSim();
    }
    return data;
}

void BM_ShapeBaseTicks(benchmark::State& state) {
    startObjectModel();
    std::vector<ShapeBase*> objects;
    for (U32 i = 0; i < 1000; ++i) {
        ShapeBase* object = new ShapeBase;
        object->setDataBlock(benchData());
        object->addToSim();
        object->setRechargeRate(0.5f);
        // The damage starts at half of benchData's maximum of 10, and the repair rate is small
        // beside it, which leaves the repair something to work on.
        object->setDamageLevel(5.0f);
        object->setRepairRate(0.001f);
        object->startFade(100.0f, 0.5f, true);
        objects.push_back(object);
    }
    // One default move serves all objects and ticks, so the cost does not vary with input.
    MoveCommand move;
    for (auto _ : state) {
        for (ShapeBase* object : objects) {
            object->tick(&move);
        }
    }
    state.SetItemsProcessed(state.iterations() * S64(objects.size()));
    for (ShapeBase* object : objects) {
        object->deleteSelf();
    }
}
BENCHMARK(BM_ShapeBaseTicks);

// Ready fires while the trigger is down; Fire lasts four ticks and drains energy.
ShapeBaseImageData* benchImage() {
    static ShapeBaseImageData* image = nullptr;
    if (!image) {
        image = new ShapeBaseImageData;
        image->usesEnergy = true;
        // Entries with the same index describe one state, and transitions refer to states by name.
        // The two states form a loop: Ready goes to Fire on a pressed trigger, and Fire returns to
        // Ready after its timeout of 0.1.
        image->stateName[0] = internString("Ready", true);
        image->stateTransitionTriggerDown[0] = internString("Fire");
        image->stateName[1] = internString("Fire", true);
        image->stateFire[1] = true;
        image->stateTimeoutValue[1] = 0.1f;
        image->stateEnergyDrain[1] = 1.0f;
        image->stateTransitionTimeout[1] = internString("Ready");
        // The states are filled in before the block gets its id and joins the simulation, so it is
        // registered complete.
        image->assignDataBlockId();
        image->addToSim();
    }
    return image;
}

void BM_ShapeBaseTicksWithFiringImages(benchmark::State& state) {
    startObjectModel();
    std::vector<ShapeBase*> objects;
    for (U32 i = 0; i < 1000; ++i) {
        ShapeBase* object = new ShapeBase;
        object->setDataBlock(benchData());
        object->addToSim();
        // Energy starts at benchData's maximum of 100, because the images use energy and Fire
        // drains it.
        object->setEnergyLevel(100.0f);
        object->setRechargeRate(1.0f);
        for (U32 slot = 0; slot < ShapeBase::MaxMountedImages; ++slot) {
            object->mountImage(benchImage(), slot, true, 0);
            // The trigger is pressed once and not released, so an image that returns to Ready
            // finds it down and can fire again during the timed ticks.
            object->setImageTrigger(slot, true);
        }
        objects.push_back(object);
    }
    MoveCommand move;
    for (auto _ : state) {
        for (ShapeBase* object : objects) {
            object->tick(&move);
        }
    }
    state.SetItemsProcessed(state.iterations() * S64(objects.size()));
    for (ShapeBase* object : objects) {
        object->deleteSelf();
    }
}
BENCHMARK(BM_ShapeBaseTicksWithFiringImages);

void BM_ShapeBaseFullUpdate(benchmark::State& state) {
    startObjectModel();
    ShapeBase* server = new ShapeBase;
    server->setDataBlock(benchData());
    server->addToSim();
    // The calls from here to the image trigger give the parts of the update a state to send, so
    // that the packet is not made up of defaults. The damage, for example, is 2.5 of 10, a
    // quarter.
    server->setDamageLevel(2.5f);
    server->setThreadSequence(0, 3, true);
    server->setThreadSequence(3, 40, true);
    server->setCloakState(true, 2);
    server->startFade(0.5f, 0.0f, false);
    Vector<S32> meshes;
    // Meshes 0 to 59 are listed as visible, which gives the update a long list to carry.
    for (S32 i = 0; i < 60; ++i) {
        meshes.pushBack(i);
    }
    server->setVisibleMeshes(meshes);
    server->mountImage(benchImage(), 1, true, 0);
    server->setImageTrigger(1, true);
    // The scale and data block bits belong to GameBase and are added by name to those of
    // ShapeBase.
    const U32 mask = ShapeBase::AnyMask | GameBase::ScaleMask | GameBase::DataBlockMask;
    U8 packet[BitStream::PacketSizeBytes] = {};
    for (auto _ : state) {
        BitStream out(packet, sizeof(packet));
        server->packUpdate(nullptr, mask, &out);
        // A new ghost starts from defaults, so each pass applies the whole update instead of
        // repeating values already held. Its construction and destruction count in the time.
        ShapeBase ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        // The second stream starts at the beginning of the same buffer and reads what was just
        // packed, without a copy.
        BitStream in(packet, sizeof(packet));
        ghost.unpackUpdate(nullptr, &in);
        benchmark::DoNotOptimize(ghost.getDamageLevel());
    }
    NetConnection::clearPacketError();
    server->deleteSelf();
}
BENCHMARK(BM_ShapeBaseFullUpdate);

} // namespace
