// Start of the effect tests: the console and the object model, torn down at the end after
// the drawing tests' window.
#include "support/objectModelStart.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {
class GameFxEnvironment : public testing::Environment {
public:
    void SetUp() override { startObjectModel(); }
    void TearDown() override {
        closeOffscreenGL();
        stopObjectModel();
    }
};

testing::Environment* const gGameFxEnvironment =
    testing::AddGlobalTestEnvironment(new GameFxEnvironment);
} // namespace
