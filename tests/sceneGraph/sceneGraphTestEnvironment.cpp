// Start of the scene-graph tests: the console as the program starts it, the tagged-string
// table the connections use, and the GL context the rendering tests open (closed before the
// console stops).
#include "sceneGraphTestSupport.h"
#include "sim/taggedStringTable.h"
#include "support/consoleTestStart.h"

namespace {
class SceneGraphEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        ConsoleTestEnvironment::SetUp();
        TaggedStringTable::create();
    }
    void TearDown() override {
        closeSceneGLContext();
        TaggedStringTable::destroy();
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gSceneGraphEnvironment =
    testing::AddGlobalTestEnvironment(new SceneGraphEnvironment);
} // namespace
