// Script functions that end the program through the main loop: "quit" and "exit".
#include "console/consoleFunctions.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

ConsoleFunction(quit, void, 1, 1, "") {
    postAppQuit(0);
}

ConsoleFunction(exit, void, 2, 2, "") {
    postAppQuit(stringToInt(argv[1]));
}
