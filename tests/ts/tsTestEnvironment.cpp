// Console start for the shape tests, with the shape preferences bound as the program binds
// them, so that tests set "$pref::TS::*" through the console; the GL context, opened by the
// first drawing test, closes before the console stops.
#include "shapeRenderSupport.h"
#include "support/consoleTestStart.h"
#include "ts/tsShapeInstance.h"

namespace {

class ShapeTestEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        TSShapeInstance::registerPreferences();
    }
    void TearDown() override {
        ShapeRenderTest::closeGLContext();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gShapeEnvironment =
    testing::AddGlobalTestEnvironment(new ShapeTestEnvironment);

} // namespace
