// Console start for the graphics tests, so that the picture script functions run as scripts
// reach them.
#include "support/consoleTestStart.h"

namespace {
testing::Environment* const gDglEnvironment =
    testing::AddGlobalTestEnvironment(new ConsoleTestEnvironment);
} // namespace
