// Console start for the console tests: the global namespace exists, every registration
// record (the library's and the tests' own) is attached once, the console types are
// indexed, the classes started and numbered, and the object model started with its root
// group and standard sets; the object model is torn down at the end.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

namespace {
class ConsoleEnvironment : public testing::Environment {
public:
    void SetUp() override {
        StringTable::createGlobal();
        // Log lines compared by the tests carry no time stamp.
        Con::setLogTimeStampMode(0);
        Namespace::initGlobal();
        Con::attachFunctionRecords();
        ConsoleBaseType::buildTypeTable();
        AbstractClassRep::initAllClasses();
        Sim::createStandardGroups();
    }
    void TearDown() override { Sim::tearDown(); }
};

testing::Environment* const gConsoleEnvironment =
    testing::AddGlobalTestEnvironment(new ConsoleEnvironment);
} // namespace
