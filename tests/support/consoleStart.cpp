// Start-up of the console and the object model for test and fuzz programs.
#include "support/consoleStart.h"

#include "console/consoleLogger.h"
#include "console/consoleStartup.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "core/log.h"

namespace TestConsole {

bool start() {
    const char* argv[] = {"Environment"};
    if (!Con::startUp(1, argv)) {
        return false;
    }
    if (ConsoleLogger* logger = Con::getConsoleLogger()) {
        Con::setConsoleLogger(nullptr);
        logger->stop();
        delete logger;
    }
    Con::shutDownLogFile();
    Con::setLogTimeStampMode(0);
    Sim::createStandardGroups();
    return true;
}

void stop() {
    Sim::tearDown();
    if (Con::isActive()) {
        Con::stopConsole();
    }
}

} // namespace TestConsole
