// Fuzz target: bytes as an item's ghost update (the ShapeBase part, then the initial flags
// and scale, the rotate flag, the collision object, the heading and the position with rest
// state, velocity and warp permission), read into a fresh item ghost bound to an item
// datablock (id 3). Seeds: updates of a resting item and of a moving, scaled, turned one.
#include "fuzzSeeds.h"
#include "game/item.h"
#include "ghostUpdates.h"
#include "math/mathBackend.h"

#include <cstddef>
#include <cstdint>

namespace {

ItemData* itemData() {
    return ghostDataBlock<ItemData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Item>(itemData, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Item resting;
    seeds.add("resting.bin", packedUpdate(resting, Item::PositionMask));
    Item moving;
    moving.setScale(Point3F(2, 2, 2));
    Matrix44F turned;
    MathBackend::eulerToMatrix(Point3F(0, 0, -0.5f), turned);
    turned.setColumn(3, Point3F(1, 2, 3));
    moving.setTransform(turned);
    moving.setVelocity(Point3F(4, 5, 6));
    seeds.add("moving.bin", packedUpdate(moving, Item::PositionMask | Item::RotationMask |
                                               Item::RotateFlagMask | Item::CollisionMask));
}
