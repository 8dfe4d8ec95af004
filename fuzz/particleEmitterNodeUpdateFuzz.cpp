// Fuzz target: bytes as a particle emitter node's ghost update (the GameBase part, the
// transform, the scale, the emitter datablock id and the active flag), read into a fresh
// node ghost bound to a node datablock (id 3). Seeds: updates of a node with and without
// an emitter datablock id and state.
#include "fuzzSeeds.h"
#include "game/particleEmitterNode.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

ParticleEmitterNodeData* nodeData() {
    return ghostDataBlock<ParticleEmitterNodeData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<ParticleEmitterNode>(nodeData, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ParticleEmitterNode plain;
    seeds.add("plain.bin", packedUpdate(plain, 0));
    ParticleEmitterNode placed;
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    placed.setTransform(transform);
    placed.setActive(false);
    seeds.add("placedOff.bin", packedUpdate(placed, ParticleEmitterNode::StateMask));
}
