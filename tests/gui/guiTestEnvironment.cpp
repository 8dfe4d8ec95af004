// Console start for the GUI tests; the GL context, opened by the first drawing test, closes
// before the console stops.
#include "guiGLSupport.h"
#include "support/consoleTestStart.h"

namespace {

class GuiTestEnvironment : public ConsoleTestEnvironment {
public:
    void TearDown() override {
        GuiGLTest::closeGLContext();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gGuiEnvironment =
    testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

} // namespace
