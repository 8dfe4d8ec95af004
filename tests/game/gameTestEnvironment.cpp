// Start of the game-session tests: the console, the object model and the tagged-string
// table, torn down at the end after the drawing tests' window.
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
    }
    void TearDown() override {
        closeOffscreenGL();
        TaggedStringTable::destroy();
        stopObjectModel();
    }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
