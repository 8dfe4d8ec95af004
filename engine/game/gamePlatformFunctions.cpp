// The game's script functions over the platform: the window title and the input devices.
#include "console/consoleFunctions.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"

ConsoleFunction(setWindowTitle, bool, 2, 2, "(text)") {
    return setWindowTitle(argv[1]);
}

ConsoleFunction(deactivateDirectInput, void, 1, 1, "()") {
    if (isInputActive()) {
        deactivateInput();
    }
}

ConsoleFunction(activateDirectInput, void, 1, 1, "()") {
    if (!isInputActive()) {
        activateInput();
    }
}
