// Fuzz target: bytes as an image datablock read from a received datablock transfer, the
// client's preload of it against a real shape (the tests' skeleton with the sequences "fire",
// "fire_vis" and "spin", which holds the received indices against that shape), then the
// image mounted on a ghost whose machine runs through ticks, frames and a fire-counter
// change. Seeds: blocks as ShapeBaseImageData::packToStream writes them.
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/shapeBase.h"
#include "game/shapeImage.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const ShapePath = "shapes/gun.dts";

// The static flag makes the setup run once per process: the shape file is written and the body
// datablock takes its fixed id a single time, however many inputs follow.
void start() {
    FuzzSandbox::start();
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape();
    for (const char* name : {"fire", "fire_vis", "spin"}) {
        // The copy is taken by value, since push_back may reallocate the vector it came from. The
        // three names land in consecutive slots, "fire_vis" right after "fire".
        TSShape::Sequence copy = shape.sequences[0];
        copy.nameIndex = ShapeFiles::addName(shape, name);
        shape.sequences.push_back(copy);
    }
    const std::string file = ShapeFiles::buildShapeFile(shape);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    FuzzSandbox::writeFile(ShapePath, file.data(), file.size());
    // Stays registered under this id for later inputs; runMachine looks it up there to give its
    // ghost a datablock.
    ShapeBaseData* body = new ShapeBaseData;
    body->addToSimWithId(SimDataBlock::FirstId);
}

std::string packed(ShapeBaseImageData& block) {
    U8 buffer[BitStream::PacketSizeBytes * 4] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

// Mounts the one image in every slot of a ghost, so the slots differ only in the two flags that
// are set for slot 0 and slot 1. The image belongs to the caller and outlives the ghost, which is
// destroyed on return.
void runMachine(ShapeBaseImageData& image) {
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(asShapeBaseData(Sim::lookupObjectById(SimDataBlock::FirstId)));
    for (U32 slot = 0; slot < ShapeBase::MaxMountedImages; ++slot) {
        ghost.setImage(slot, &image, 0, slot == 0, slot == 1, true, false);
        ghost.setImageState(slot, U32(ghost.getImageFireState(slot)), true);
    }
    // 40 frames of 0.016 s make 0.64 s, over six times the 0.1 s timeout used in the "states.bin"
    // seed.
    for (U32 i = 0; i < 40; ++i) {
        ghost.tick(nullptr);
        ghost.advanceFrame(0.016f);
    }
    ghost.unmountImage(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    std::vector<U8> bytes(data, data + size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    ShapeBaseImageData block;
    block.unpackFromStream(&stream);
    // Set after unpacking, so that the received path and checksum flag are overridden and every
    // input is preloaded against the shape start() wrote.
    block.shapeFile = internString(ShapePath);
    block.computeCRC = false;
    char error[256] = "";
    // The machine runs only after a successful preload, because that is where the received
    // sequence indices are held against the shape.
    if (block.preloadResources(false, error, sizeof(error))) {
        runMachine(block);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    ShapeBaseImageData standard;
    seeds.add("defaults.bin", packed(standard));
    ShapeBaseImageData full;
    full.shapeFile = internString(ShapePath);
    full.lightType = ShapeBaseImageData::WeaponFireLight;
    full.usesEnergy = true;
    const char* const names[] = {"Activate", "Ready", "Fire", "Spin"};
    for (U32 i = 0; i < 4; ++i) {
        ShapeBaseImageData::StateData& s = full.state[i];
        s.name = internString(names[i], true);
        // The timeouts form a ring, 0 to 1 to 2 to 3 and back to 0, while trigger[1] leads from
        // every state to state 2, the one marked as firing below. State 0 alone has a zero
        // timeout.
        s.transition.timeout = S32((i + 1) % 4);
        s.transition.trigger[1] = 2;
        s.timeoutValue = i == 0 ? 0.0f : 0.1f;
        s.sequence = S32(i);
        s.spin = S32(i + 1);
        s.energyDrain = 1.0f;
    }
    full.state[2].fire = true;
    full.state[2].sequence = 2;
    // One above the state's sequence index, just as "fire_vis" follows "fire" in the shape.
    full.state[2].sequenceVis = 3;
    full.state[2].flashSequence = true;
    full.state[3].waitForTimeout = false;
    full.state[3].loaded = ShapeBaseImageData::Empty;
    seeds.add("states.bin", packed(full));
}
