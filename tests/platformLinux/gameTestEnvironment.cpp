// Start of the application-object tests: the console and the object model as platform
// start-up leaves them, with the main loop's variables bound, and the GL driver pinned for
// the tests that open displays; torn down at the end.
#include "platformLinux/gameStartup.h"
#include "support/consoleTestStart.h"
#include "support/offscreenGL.h"

namespace {
class GameEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        bindMainLoopVariables();
        pinGLDriver();
    }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
