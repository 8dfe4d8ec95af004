// Start of the network-layer tests: the console and the object model as the console tests
// start them, and the tagged-string table; torn down at the end.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "sim/taggedStringTable.h"

#include <gtest/gtest.h>

namespace {
class SimEnvironment : public testing::Environment {
public:
    void SetUp() override {
        StringTable::createGlobal();
        Con::setLogTimeStampMode(0);
        Namespace::initGlobal();
        Con::attachFunctionRecords();
        ConsoleBaseType::buildTypeTable();
        AbstractClassRep::initAllClasses();
        Sim::createStandardGroups();
        TaggedStringTable::create();
    }
    void TearDown() override {
        TaggedStringTable::destroy();
        Sim::tearDown();
    }
};

testing::Environment* const gSimEnvironment = testing::AddGlobalTestEnvironment(new SimEnvironment);
} // namespace
