// Start of the game-session tests: the console, the object model, the tagged-string table,
// the particle pool and the hooks game start installs into the libraries below the game,
// torn down at the end after the drawing tests' window.
#include "game/gameHooks.h"
#include "game/particlePool.h"
#include "sim/taggedStringTable.h"
#include "support/objectModelStart.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {
class GameEnvironment : public testing::Environment {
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

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
