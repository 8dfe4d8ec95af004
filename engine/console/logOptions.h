// The "-log", "-logMode" and "-logLevel" command-line options of console start-up.
#pragma once

#include "platform/types.h"

namespace Con {

// Reads the options (marking each used word in "Game::argUsed%d"), then sets the log
// name, mode and level. False when a mode or level is missing or invalid; start-up then
// fails.
bool applyLogOptions(S32 argc, const char** argv);

} // namespace Con
