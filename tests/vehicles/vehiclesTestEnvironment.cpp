// Start of the vehicle tests: the console, the object model, the tagged-string table, the
// particle pool and the hooks game start installs; the speedometer tests' window closes
// first.
#include "game/gameHooks.h"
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
        installGameHooks();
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
