// Start of the interior tests: the console, the object model and the tagged-string table,
// for the placed interiors and their ghosts; torn down at the end.
#include "sim/taggedStringTable.h"
#include "support/objectModelStart.h"

#include <gtest/gtest.h>

namespace {
class InteriorEnvironment : public testing::Environment {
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

testing::Environment* const gInteriorEnvironment =
    testing::AddGlobalTestEnvironment(new InteriorEnvironment);
} // namespace
