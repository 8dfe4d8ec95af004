// Start of the lighting tests: the console as the program starts it, and the GL context
// (SDL's offscreen driver over Mesa) that the object-lighting tests install lights into,
// opened on first use and closed before the console stops.
#include "lightingTestEnvironment.h"

#include "support/consoleTestStart.h"
#include "support/offscreenGL.h"

namespace {

class LightingEnvironment : public ConsoleTestEnvironment {
public:
    void TearDown() override {
        closeOffscreenGL();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gLightingEnvironment =
    testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace

void openLightingGLContext() {
    ASSERT_TRUE(openOffscreenGL(64, 64));
}
