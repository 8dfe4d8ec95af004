// Start of the vehicle tests: the console, the object model, the tagged-string table and
// the particle pool; the speedometer tests' window closes first.
#include "game/particlePool.h"
#include "sim/taggedStringTable.h"
#include "support/objectModelStart.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {
class VehiclesEnvironment : public testing::Environment {
public:
    void SetUp() override {
        startObjectModel();
        TaggedStringTable::create();
        ParticlePool::create();
    }
    void TearDown() override {
        closeOffscreenGL();
        TaggedStringTable::destroy();
        stopObjectModel();
        ParticlePool::destroy();
    }
};

testing::Environment* const gVehiclesEnvironment =
    testing::AddGlobalTestEnvironment(new VehiclesEnvironment);
} // namespace
