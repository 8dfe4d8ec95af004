// Start of the terrain tests: the console and the object model as the program starts them.
#include "support/consoleTestStart.h"

namespace {
testing::Environment* const gTerrainEnvironment =
    testing::AddGlobalTestEnvironment(new ConsoleTestEnvironment);
} // namespace
