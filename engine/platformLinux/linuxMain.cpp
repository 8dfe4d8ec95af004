// The process entry of Environment.
#include "platformLinux/consoleControl.h"
#include "platformLinux/crashReporter.h"
#include "platformLinux/entry.h"
#include "platformLinux/singleInstance.h"

#include "platform/buildInfo.h"
#include "platform/platformCrash.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformThread.h"
#include "platform/platformUpdate.h"

#include <cstring>
#include <string>

namespace {

// The words from first on joined by blanks.
std::string joinArguments(int argc, char** argv, int first) {
    std::string line;
    for (int i = first; i < argc; ++i) {
        line += (i > first ? " " : "");
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Started by the fault handler of a crashed copy: report its crash and end.
    if (argc == 2 && std::strcmp(argv[1], CrashReporter::Option) == 0) {
        return CrashReporter::run();
    }
    installCrashHandler(getProductName(), getMakerName());
    registerThreadName();
    // A second copy started with a link hands its whole command line, program path
    // included, to the copy already running, and ends.
    SingleInstanceApp instance(InstanceChannelId);
    const std::string rawCommandLine = joinArguments(argc, argv, 0);
    if (!instance.isFirstInstance() && rawCommandLine.find("-url") != std::string::npos) {
        instance.forwardCommandLine(rawCommandLine.c_str());
        return 0;
    }
    setSingleInstanceApp(&instance);
    // The rest of the command line is split at white space again, as the program has
    // always read it.
    Vector<char*> arguments;
    arguments.pushBack(stringDuplicate(argv[0], __FILE__, __LINE__));
    splitCommandLine(joinArguments(argc, argv, 1).c_str(), arguments);
    setupConsoleMode();
    checkForUpdate(S32(arguments.size()), const_cast<const char**>(arguments.data()));
    S32 exitCode = runApplication(arguments);
    removeConsoleControlHandler();
    setSingleInstanceApp(nullptr);
    freeCommandLineWords(arguments);
    return exitCode;
}
