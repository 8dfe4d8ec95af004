// Start of the game-session tests: the console, the object model and the tagged-string
// table, torn down at the end.
#include "sim/taggedStringTable.h"
#include "support/objectModelStart.h"

#include <gtest/gtest.h>

namespace {
class GameEnvironment : public testing::Environment {
public:
    void SetUp() override {
        startObjectModel();
        TaggedStringTable::create();
    }
    void TearDown() override {
        TaggedStringTable::destroy();
        stopObjectModel();
    }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
