// Console start for the console tests: the global namespace exists, every registration
// record (the library's and the tests' own) is attached once, the console types are
// indexed and the classes started and numbered.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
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
    }
};

testing::Environment* const gConsoleEnvironment =
    testing::AddGlobalTestEnvironment(new ConsoleEnvironment);
} // namespace
