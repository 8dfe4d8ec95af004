// Start of the application-object tests: the console and the object model as platform
// start-up leaves them, with the main loop's variables bound; torn down at the end.
#include "platformLinux/gameStartup.h"
#include "support/consoleTestStart.h"

namespace {
class GameEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        bindMainLoopVariables();
    }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
