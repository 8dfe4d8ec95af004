// The program entry after the process is set up: "-version" and the application run.
#include "platformLinux/entry.h"

#include "platform/buildInfo.h"
#include "platform/gameInterface.h"
#include "platform/platformFont.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Turns a command line into separately allocated words and runs the application with such a list.
// A "-version" word anywhere in the list, in any case, prints the build details and returns before
// the font rasterizer or the application object is touched. Otherwise the run is bracketed by
// starting and shutting down the rasterizer. runApplication does not free the words; whoever split
// them releases them with freeCommandLineWords.
bool hasWord(const Vector<char*>& arguments, const char* word) {
    for (char* argument : arguments) {
        if (stringCompareNoCase(argument, word) == 0) {
            return true;
        }
    }
    return false;
}

void printVersion() {
    stdoutPrintf("\n");
    stdoutPrintf("build version: %s (built on %s)\n", buildVersionString(), compileTimeString());
    stdoutPrintf("protocol version: %s\n", protocolVersionString());
    stdoutPrintf("compiler: %d\n", CompilerVersionNumber);
}

} // namespace

// New words are appended after those already in the list, and a null command line adds none.
void splitCommandLine(const char* commandLine, Vector<char*>& words) {
    const char* at = commandLine ? commandLine : "";
    while (*at) {
        while (*at && isSpaceChar(static_cast<U8>(*at))) {
            ++at;
        }
        const char* start = at;
        while (*at && !isSpaceChar(static_cast<U8>(*at))) {
            ++at;
        }
        // Only trailing white space leads here: for "a " the second pass skips the blank and meets
        // the NUL, and would otherwise add an empty word.
        if (at == start) {
            break;
        }
        U32 length = static_cast<U32>(at - start);
        char* word = static_cast<char*>(ENV_ALLOC(length + 1));
        memoryCopy(word, start, length);
        word[length] = '\0';
        words.pushBack(word);
    }
}

void freeCommandLineWords(Vector<char*>& words) {
    for (char* word : words) {
        memoryFree(word);
    }
    // Clearing drops the freed pointers, so a second call does nothing.
    words.clear();
}

S32 runApplication(Vector<char*>& arguments) {
    if (hasWord(arguments, "-version")) {
        printVersion();
        return 0;
    }
    initFontRasterizer();
    const S32 exitCode = GameInterface::get()->run(S32(arguments.size()),
                                                   const_cast<const char**>(arguments.data()));
    shutdownFontRasterizer();
    return exitCode;
}
