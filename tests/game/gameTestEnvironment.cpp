// Start of the game-session tests: the console and the object model, torn down at the end.
#include "support/objectModelStart.h"

#include <gtest/gtest.h>

namespace {
class GameEnvironment : public testing::Environment {
public:
    void SetUp() override { startObjectModel(); }
    void TearDown() override { stopObjectModel(); }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
