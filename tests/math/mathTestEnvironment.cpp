// Console start for the math tests: the global namespace with every registration record
// attached once and the console types indexed, so that the script math functions and the
// math console types run as scripts reach them.
#include "console/consoleBaseType.h"
#include "console/namespace.h"
#include "core/log.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

namespace {
class MathEnvironment : public testing::Environment {
public:
    void SetUp() override {
        StringTable::createGlobal();
        // Log lines compared by the tests carry no time stamp.
        Con::setLogTimeStampMode(0);
        Namespace::initGlobal();
        Con::attachFunctionRecords();
        ConsoleBaseType::buildTypeTable();
    }
};

testing::Environment* const gMathEnvironment =
    testing::AddGlobalTestEnvironment(new MathEnvironment);
} // namespace
