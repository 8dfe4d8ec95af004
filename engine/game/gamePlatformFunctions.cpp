// The game's script functions over the platform: web pages, folders, the window title and
// the input devices.
#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformBrowser.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"

namespace {

constexpr S32 MaxPopUpSize = 1500;
constexpr S32 DefaultPopUpStyle = 4;

S32 popUpSize(S32 value) {
    return value <= 0 ? 0 : (value > MaxPopUpSize ? MaxPopUpSize : value);
}

} // namespace

ConsoleFunction(gotoWebPageReally, void, 2, 3, "(url [, addToken])") {
    openUrlInBrowser(argv[1], argc > 2 ? stringToBool(argv[2]) : true);
}

// Missing sizes are 0 (the main window's), a missing or negative style 4, a missing or
// negative extra 0.
ConsoleFunction(gotoWebPagePopUp, void, 2, 6, "(url [, width, height [, style [, extra]]])") {
    if (argc == 2) {
        openUrlInBrowser(argv[1], true);
        return;
    }
    const S32 width = popUpSize(stringToInt(argv[2]));
    const S32 height = popUpSize(argc > 3 ? stringToInt(argv[3]) : 0);
    S32 style = argc > 4 ? stringToInt(argv[4]) : DefaultPopUpStyle;
    style = style < 0 ? DefaultPopUpStyle : style;
    S32 extra = argc > 5 ? stringToInt(argv[5]) : 0;
    extra = extra < 0 ? 0 : extra;
    openBrowserWindow(argv[1], style, extra, width, height);
}

ConsoleFunction(openFileSystemFolder, bool, 2, 2, "(path)") {
    return openFolderInExplorer(argv[1]);
}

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
