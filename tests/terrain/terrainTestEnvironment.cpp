// Start of the terrain tests: the console and the object model as the program starts them;
// the GL context, opened by the first drawing test, closes before the console stops.
#include "support/consoleTestStart.h"
#include "terrainRenderSupport.h"

namespace {

class TerrainTestEnvironment : public ConsoleTestEnvironment {
public:
    void TearDown() override {
        TerrainRenderTest::closeGLContext();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gTerrainEnvironment =
    testing::AddGlobalTestEnvironment(new TerrainTestEnvironment);

} // namespace
