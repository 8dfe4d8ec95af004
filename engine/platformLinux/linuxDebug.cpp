// Debugger detection through the tracer recorded in /proc.
#include "platform/platformDebug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Scans the process status for the "TracerPid:" line and reports a debugger when the number after
// it is not zero; an unreadable status counts as no debugger. debugBreak raises SIGTRAP.
bool isDebuggerAttached() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return false;
    }
    char line[256];
    int tracer = 0;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::atoi(line + 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void debugBreak() {
    std::raise(SIGTRAP);
}
