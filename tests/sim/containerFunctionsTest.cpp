// The container's script functions on the process-wide containers.
#include "console/consoleCall.h"
#include "sceneObjectTestSupport.h"
#include "sim/container.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Registered cubes in the server container (and one ghost in the client's).
class ContainerScript : public testing::Test {
protected:
    // The box reaches 1 unit each way from the position, as the tests' numbers show. A ghost is
    // marked before addToWorld, because ghosts go to the client container and the rest to the
    // server's.
    BoxObject* addCube(const Point3F& position, bool ghost = false) {
        BoxObject* object = new BoxObject();
        if (ghost) {
            object->makeGhost();
        }
        object->setPosition(position);
        EXPECT_TRUE(object->addToSim());
        object->addToWorld();
        mObjects.push_back(object);
        return object;
    }
    // The containers outlive each test, so a cube left behind would turn up in the next test's
    // queries.
    void TearDown() override {
        for (BoxObject* object : mObjects) {
            object->deleteSelf();
        }
    }
    std::string id(SceneObject* object) { return std::to_string(object->getId()); }

    std::vector<BoxObject*> mObjects;
};
} // namespace

TEST_F(ContainerScript, ContainerRayCastAnswersTheHitOrZero) {
    BoxObject* cube = addCube({10, 0, 0});
    // The answer is id, hit point and surface normal. The cube at x = 10 starts at 9, and its
    // normal points back at the ray's start. Mask -1 has every type bit set.
    EXPECT_EQ(run("return containerRayCast(\"0 0 0\", \"20 0 0\", -1);"),
              id(cube) + " 9 0 0 -1 0 0");
    EXPECT_EQ(run("return containerRayCast(\"0 5 0\", \"20 5 0\", -1);"), "0");
    // The exempt object is passed over, and only for the cast.
    EXPECT_EQ(run("return containerRayCast(\"0 0 0\", \"20 0 0\", -1, " + id(cube) + ");"), "0");
    // A count left above 0 would keep the cube hidden from later queries.
    EXPECT_EQ(cube->collisionOffCount(), 0u);
    // An exempt id that names no object leaves the cast as it was.
    EXPECT_EQ(run("return containerRayCast(\"0 0 0\", \"20 0 0\", -1, 999999);"),
              id(cube) + " 9 0 0 -1 0 0");
    // The client container holds only ghosts.
    EXPECT_EQ(run("return containerRayCast(\"0 0 0\", \"20 0 0\", -1, 0, 1);"), "0");
    BoxObject* ghost = addCube({-10, 0, 0}, true);
    EXPECT_EQ(run("return containerRayCast(\"0 0 0\", \"-20 0 0\", -1, 0, true);"),
              id(ghost) + " -9 0 0 1 0 0");
}

TEST_F(ContainerScript, ContainerBoxEmptyTestsTheCubeOfTheRadii) {
    addCube({0, 0, 0});
    // The box spans x 0.5 to 4.5 and the cube ends at 1, so they overlap.
    EXPECT_EQ(run("return containerBoxEmpty(-1, \"2.5 0 0\", 2);"), "0");
    EXPECT_EQ(run("return containerBoxEmpty(-1, \"2.5 0 0\", 2, 2, 2);"), "0");
    // Here the box spans 2 to 6, clear of the cube.
    EXPECT_EQ(run("return containerBoxEmpty(-1, \"4 0 0\", 2);"), "1");
    EXPECT_EQ(run("return containerBoxEmpty(-1, \"0 3.5 0\", 2, 1);"), "1");
    // Mask 0 matches no type, so even a box around the cube counts as empty.
    EXPECT_EQ(run("return containerBoxEmpty(0, \"0 0 0\", 2);"), "1");
}

// The container keeps the search between script calls, so each answer depends on the calls before
// it.
TEST_F(ContainerScript, RadiusSearchThroughScript) {
    BoxObject* nearer = addCube({3, 0, 0});
    BoxObject* farther = addCube({8, 0, 0});
    EXPECT_EQ(
        run("initContainerRadiusSearch(\"0 0 0\", 10, -1); return containerSearchCurrDist();"),
        "0");
    EXPECT_EQ(run("return containerSearchNext();"), id(nearer));
    EXPECT_EQ(run("return containerSearchCurrDist();"), "3");
    // The centre distance less 2, which matches the cube's full width, not its half: 3 - 2 = 1.
    EXPECT_EQ(run("return containerSearchCurrRadiusDist();"), "1");
    EXPECT_EQ(run("return containerSearchNext();"), id(farther));
    EXPECT_EQ(run("return containerSearchNext();"), "0");
    EXPECT_EQ(run("return containerSearchCurrRadiusDist();"), "0");
    // The client container's search is its own.
    EXPECT_EQ(
        run("initContainerRadiusSearch(\"0 0 0\", 10, -1, 1); return containerSearchNext(1);"),
        "0");
}
