// Evaluating script text from native code.
#include "console/consoleCall.h"

#include "console/codeBlock.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace {

constexpr U32 FormatStartSize = 4096;
// A format that still does not fit is broken rather than long.
constexpr U32 FormatMaxSize = U32(1) << 28;

} // namespace

namespace Con {

const char* evaluateScript(const char* text, bool echo, const char* fileName) {
    if (!text) {
        return "";
    }
    if (echo) {
        logInfo("%s%s", getVariableValue("$Con::Prompt"), text);
    }
    StringTableEntry name = fileName ? internString(fileName, false) : nullptr;
    CodeBlock* block = new CodeBlock;
    return block->compileAndRun(name, text, false);
}

// A text of any length is formatted whole: the buffer doubles until it fits.
const char* evaluateFormatted(const char* format, ...) {
    Vector<char> text;
    for (U32 size = FormatStartSize; size <= FormatMaxSize; size *= 2) {
        text.setSize(size);
        va_list arguments;
        va_start(arguments, format);
        S32 written = formatBufferV(text.data(), size, format, arguments);
        va_end(arguments);
        if (written >= 0) {
            return evaluateScript(text.data(), false, nullptr);
        }
    }
    logError("Con::evaluateFormatted: cannot format \"%.64s\"; nothing run", format);
    return "";
}

} // namespace Con
