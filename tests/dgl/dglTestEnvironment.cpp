// Console start for the graphics tests, so that the picture script functions run as scripts
// reach them; the texture tests' GL context, opened by the first of them, closes before the
// console stops.
#include "support/consoleTestStart.h"
#include "textureTestSupport.h"

namespace {

class DglTestEnvironment : public ConsoleTestEnvironment {
public:
    void TearDown() override {
        TextureTest::closeGLContext();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gDglEnvironment =
    testing::AddGlobalTestEnvironment(new DglTestEnvironment);

} // namespace
