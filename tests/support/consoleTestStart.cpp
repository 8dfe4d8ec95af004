// Test start-up of the console and the object model.
#include "support/consoleTestStart.h"

#include "console/consoleLogger.h"
#include "console/consoleStartup.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "core/log.h"

namespace TestConsole {

void start() {
    const char* argv[] = {"Environment"};
    ASSERT_TRUE(Con::startUp(1, argv)) << "the console did not start";
    // The logger is unhooked before it is stopped and deleted, so the console keeps no pointer to
    // a freed object. A failed ASSERT_TRUE above returns from start at once, which only a void
    // function allows.
    if (ConsoleLogger* logger = Con::getConsoleLogger()) {
        Con::setConsoleLogger(nullptr);
        logger->stop();
        delete logger;
    }
    Con::shutDownLogFile();
    Con::setLogTimeStampMode(0);
    Sim::createStandardGroups();
}

void stop() {
    Sim::tearDown();
    if (Con::isActive()) {
        Con::stopConsole();
    }
}

} // namespace TestConsole
