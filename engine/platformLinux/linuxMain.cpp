// The process entry of Environment.
#include "platformLinux/entry.h"

#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformThread.h"

#include <string>

int main(int argc, char** argv) {
    registerThreadName();
    // The command line is rebuilt as one text and split at white space, as the program
    // has always read it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " " : "");
        commandLine += argv[i];
    }
    Vector<char*> arguments;
    arguments.pushBack(stringDuplicate(argv[0], __FILE__, __LINE__));
    splitCommandLine(commandLine.c_str(), arguments);
    S32 exitCode = runApplication(arguments);
    freeCommandLineWords(arguments);
    return exitCode;
}
