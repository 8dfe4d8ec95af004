// Start of the sound tests: the console and the object model as the program starts them,
// and OpenAL told to play into no sound card.
#include "support/consoleTestStart.h"

#include <cstdlib>

namespace {
class SoundTestEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        ConsoleTestEnvironment::SetUp();
    }
};

testing::Environment* const gSoundTestEnvironment =
    testing::AddGlobalTestEnvironment(new SoundTestEnvironment);
} // namespace
