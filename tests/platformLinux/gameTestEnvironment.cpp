// Start of the application-object tests: the console and the object model as platform
// start-up leaves them, with the main loop's variables bound; torn down at the end.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platformLinux/gameStartup.h"

#include <gtest/gtest.h>

namespace {
class GameEnvironment : public testing::Environment {
public:
    void SetUp() override {
        StringTable::createGlobal();
        Con::setLogTimeStampMode(0);
        Namespace::initGlobal();
        Con::attachFunctionRecords();
        ConsoleBaseType::buildTypeTable();
        AbstractClassRep::initAllClasses();
        Sim::createStandardGroups();
        bindMainLoopVariables();
    }
    void TearDown() override { Sim::tearDown(); }
};

testing::Environment* const gGameEnvironment =
    testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
