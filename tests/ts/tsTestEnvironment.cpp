// Console start for the shape tests, with the shape preferences bound as the program binds
// them, so that tests set "$pref::TS::*" through the console.
#include "support/consoleTestStart.h"
#include "ts/tsShapeInstance.h"

namespace {

class ShapeTestEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        TSShapeInstance::registerPreferences();
    }
};

testing::Environment* const gShapeEnvironment =
    testing::AddGlobalTestEnvironment(new ShapeTestEnvironment);

} // namespace
