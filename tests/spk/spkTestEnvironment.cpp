// Start of the effects-pack tests: the console, the object model, the tagged-string table,
// the particle pool, the hooks game start installs and the pack itself (whose start gives
// the particle emitters their paths), torn down in the other order at the end.
#include "game/gameHooks.h"
#include "game/particlePool.h"
#include "sim/taggedStringTable.h"
#include "spk/sparkwork.h"
#include "support/objectModelStart.h"

#include <gtest/gtest.h>

namespace {
class SparkworkEnvironment : public testing::Environment {
public:
    void SetUp() override {
        startObjectModel();
        TaggedStringTable::create();
        ParticlePool::create();
        installGameHooks();
        Sparkwork::init();
    }
    void TearDown() override {
        Sparkwork::shutdown();
        ParticlePool::destroy();
        TaggedStringTable::destroy();
        stopObjectModel();
    }
};

testing::Environment* const gSparkworkEnvironment =
    testing::AddGlobalTestEnvironment(new SparkworkEnvironment);
} // namespace
