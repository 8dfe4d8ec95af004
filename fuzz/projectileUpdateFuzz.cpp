// Fuzz target: bytes as a projectile's ghost update (the GameBase part, the initial position,
// direction, speed, tick count and source, the explosion, the resent position and velocity),
// read into a fresh ghost bound to a plain projectile datablock. Seeds: the initial update of
// a moving shot and the explosion and resend of one that hit.
#include "fuzzSeeds.h"
#include "game/projectile.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

ProjectileData* dataBlock() {
    return ghostDataBlock<ProjectileData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Projectile, ProjectileData>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    Projectile moving;
    moving.setDataBlock(dataBlock());
    moving.setInitialState(Point3F(10, -20, 5), Point3F(30, 40, -2));
    seeds.add("initial.bin", packedUpdate(moving, GameBase::InitialUpdateMask));
    Projectile hit;
    hit.setDataBlock(dataBlock());
    hit.explode(Point3F(1, 2, 3), Point3F(0, 0, 1), 0x8);
    seeds.add("exploded.bin",
              packedUpdate(hit, Projectile::ExplosionMask | Projectile::BounceMask));
}
