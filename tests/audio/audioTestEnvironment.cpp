// Start of the sound tests: the console and the object model as the program starts them,
// and OpenAL and SDL told to play into no sound card. The radio's stream tests run a test
// server, whose write to a closed connection must not end the program.
#include "support/consoleTestStart.h"

#include <csignal>
#include <cstdlib>

namespace {
class SoundTestEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::signal(SIGPIPE, SIG_IGN);
        ConsoleTestEnvironment::SetUp();
    }
};

testing::Environment* const gSoundTestEnvironment =
    testing::AddGlobalTestEnvironment(new SoundTestEnvironment);
} // namespace
