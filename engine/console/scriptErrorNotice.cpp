// The hand-over of a syntax error to the rest of the program.
#include "console/scriptErrorNotice.h"

#include "console/callStack.h"
#include "console/consoleVariables.h"
#include "platform/platformMessageBox.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

void formatScriptErrorText(char* buffer, U32 sizeBytes, const char* previous, const char* fileName,
                           S32 line) {
    if (previous && previous[0]) {
        formatBuffer(buffer, sizeBytes, "%s\n%s Line: %d - Syntax error.", previous, fileName,
                     line);
        return;
    }
    formatBuffer(buffer, sizeBytes, "%s Line: %d - Syntax error.", fileName, line);
}

const char* syntaxErrorCallStack() {
    return Con::getCallStackString(-1, nullptr, 0);
}

void noticeScriptError(const char* fileName, S32 line) {
    char text[ScriptErrorTextBytes];
    formatScriptErrorText(text, sizeof(text), Con::getVariableValue("$ScriptError"), fileName,
                          line);
    Con::setVariableValue("$ScriptError", text);
    // A compile-only run quits at the first error; otherwise Cancel quits.
    if (Con::getVariableBool("Game::Compile", false) || !askOkCancel("ScriptError", text)) {
        postAppQuit(0);
    }
}
