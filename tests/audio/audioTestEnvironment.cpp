// Start of the sound tests: the console and the object model as the program starts them,
// and OpenAL told to play into no sound card.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
class SoundTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        StringTable::createGlobal();
        Con::setLogTimeStampMode(0);
        Namespace::initGlobal();
        Con::attachFunctionRecords();
        ConsoleBaseType::buildTypeTable();
        AbstractClassRep::initAllClasses();
        Sim::createStandardGroups();
    }
    void TearDown() override { Sim::tearDown(); }
};

testing::Environment* const gSoundTestEnvironment =
    testing::AddGlobalTestEnvironment(new SoundTestEnvironment);
} // namespace
