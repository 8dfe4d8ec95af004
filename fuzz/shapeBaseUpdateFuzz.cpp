// Fuzz target: bytes as a shape object's ghost update, read into a fresh ghost bound to a
// shape datablock: GameBase's part, then the damage, thread, sound, image, misc and mount
// blocks. A shape, an image and a sound datablock exist (ids 3, 4 and 5), so image and sound
// ids of every kind are met. Seeds: updates written by ShapeBase::packUpdate.
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/shapeBase.h"
#include "game/shapeImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void start() {
    FuzzSandbox::start();
    static bool made = false;
    if (!made) {
        made = true;
        (new ShapeBaseData)->addToSimWithId(SimDataBlock::FirstId);
        (new ShapeBaseImageData)->addToSimWithId(SimDataBlock::FirstId + 1);
        (new AudioProfile)->addToSimWithId(SimDataBlock::FirstId + 2);
    }
}

ShapeBaseData* shapeData() {
    return asShapeBaseData(Sim::lookupObjectById(SimDataBlock::FirstId));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    start();
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(shapeData());
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    ShapeBase plain;
    plain.setDataBlock(shapeData());
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));

    ShapeBase full;
    full.setDataBlock(shapeData());
    full.setDamageLevel(0.5f);
    full.setDamageState(ShapeBase::Disabled);
    full.setThreadSequence(1, 7, true);
    full.setCloakState(true, 5);
    full.startFade(0.75f, 0.0f, true);
    full.playAudio(0, AudioProfile::lookup(SimDataBlock::FirstId + 2));
    full.setImage(1, asShapeBaseImageData(Sim::lookupObjectById(SimDataBlock::FirstId + 1)), 0,
                  true, true, false, false);
    Vector<S32> meshes;
    meshes.pushBack(3);
    meshes.pushBack(200);
    full.setVisibleMeshes(meshes);
    seeds.add("full.bin", packedUpdate(full, ~0u & ~U32(GameBase::InitialUpdateMask)));
    seeds.add("fullInitial.bin", packedUpdate(full, ~0u));
    seeds.add("unmount.bin", packedUpdate(full, ShapeBase::MountedMask));
}
