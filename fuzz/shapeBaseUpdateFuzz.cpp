// Fuzz target: bytes as a shape object's ghost update, read into a fresh ghost bound to a
// shape datablock: GameBase's part, then the damage, thread, sound, image, misc and mount
// blocks. A shape, an image and a sound datablock exist (ids 3, 4 and 5), so image and sound
// ids of every kind are met. Seeds: updates written by ShapeBase::packUpdate.
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/shapeBase.h"
#include "game/shapeImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

ShapeBaseData* shapeData() {
    return ghostDataBlock<ShapeBaseData>([] {
        (new ShapeBaseImageData)->addToSimWithId(SimDataBlock::FirstId + 1);
        (new AudioProfile)->addToSimWithId(SimDataBlock::FirstId + 2);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<ShapeBase>(shapeData, data, size);
}

FUZZ_SEEDS(seeds) {
    ShapeBaseData* block = shapeData();
    ShapeBase plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));

    ShapeBase full;
    full.setDataBlock(block);
    full.setDamageLevel(0.5f);
    full.setDamageState(ShapeBase::Disabled);
    full.setThreadSequence(1, 7, true);
    full.setCloakState(true, 5);
    full.startFade(0.75f, 0.0f, true);
    full.startSound(0, AudioProfile::lookup(SimDataBlock::FirstId + 2));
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
