// Start of the network-layer tests: the console and the object model as the program starts
// them, and the tagged-string table; torn down at the end.
#include "sim/taggedStringTable.h"
#include "support/consoleTestStart.h"

namespace {
class SimEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        TaggedStringTable::create();
    }
    void TearDown() override {
        TaggedStringTable::destroy();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gSimEnvironment = testing::AddGlobalTestEnvironment(new SimEnvironment);
} // namespace
