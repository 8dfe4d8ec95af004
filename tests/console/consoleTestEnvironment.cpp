// Console start for the console tests, as the program starts it.
#include "support/consoleTestStart.h"

namespace {
testing::Environment* const gConsoleEnvironment =
    testing::AddGlobalTestEnvironment(new ConsoleTestEnvironment);
} // namespace
