// Start of the network-layer tests: the console and the object model as the console tests
// start them, and the tagged-string table; torn down at the end.
#include "sim/taggedStringTable.h"
#include "support/objectModelStart.h"

#include <gtest/gtest.h>

namespace {
class SimEnvironment : public testing::Environment {
public:
    void SetUp() override {
        startObjectModel();
        TaggedStringTable::create();
    }
    void TearDown() override {
        TaggedStringTable::destroy();
        stopObjectModel();
    }
};

testing::Environment* const gSimEnvironment = testing::AddGlobalTestEnvironment(new SimEnvironment);
} // namespace
