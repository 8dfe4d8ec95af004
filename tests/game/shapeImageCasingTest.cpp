// ShapeBase shell casings: a client entering an image state that ejects a shell throws the
// image's casing debris from the eject node along the exit direction turned with the
// object; the server and images without a casing throw nothing.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/debris.h"
#include "game/gameConnection.h"
#include "math/mathBackend.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests mount an image whose first state ejects a shell, so that mounting alone is enough to
// trigger the effect, and then look for debris among the members of the connection to the server.
// SetUp writes the body and gun shapes, declares the datablocks in script and registers that
// connection, which must be in place before an image is mounted. Each test makes its own image
// through makeImage and takes its objects out of the simulation before they go out of scope.
class ShellCasingTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        // The eject point half a unit along x from the root at (0, 0, 1).
        ShapeFiles::ShapeDescription gun = ShapeTestFiles::skeletonWith({"ejectPoint"});
        // The added node is the last one, so its offset is the last entry. With the root at (0, 0,
        // 1) the eject point lies at (0.5, 0, 1) in the gun.
        gun.defaultTrans.back() = Point3F(0.5f, 0.0f, 0.0f);
        ShapeTestFiles::writeShape(mWorking, "shapes/gun.dts", gun);
        run("datablock ShapeBaseData(CasingBody) { shapeFile = \"shapes/body.dts\"; };"
            "datablock DebrisData(Shell) { lifetime = 5; };");
        mBody = asShapeBaseData(Sim::lookupObject("CasingBody"));
        char error[256] = {};
        ASSERT_TRUE(mBody && mBody->preloadResources(true, error, sizeof(error))) << error;
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        // The global connection pointer is cleared before the connection is deleted, so it never
        // refers to a deleted object.
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        run("if (isObject(Ejector)) Ejector.delete(); Shell.delete(); CasingBody.delete();");
        ResManager::destroy();
    }

    ShapeBaseImageData* makeImage(const std::string& fields) {
        // The datablock name is fixed, so a test that needs a second image has to delete the first
        // one before calling this again.
        run("datablock ShapeBaseImageData(Ejector) { shapeFile = \"shapes/gun.dts\";"
            "stateName[0] = \"Activate\"; stateEjectShell[0] = true; " +
            fields + " };");
        ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject("Ejector"));
        char error[256] = {};
        EXPECT_TRUE(image && image->preloadResources(false, error, sizeof(error))) << error;
        return image;
    }

    std::vector<Debris*> casings() const {
        std::vector<Debris*> found;
        for (SimObject* member : *mConnection) {
            if (Debris* piece = dynamic_cast<Debris*>(member)) {
                found.push_back(piece);
            }
        }
        return found;
    }

    WorkingFolder mWorking;
    ShapeBaseData* mBody = nullptr;
    GameConnection* mConnection = nullptr;
};

} // namespace

TEST_F(ShellCasingTest, AGhostThrowsTheCasingAlongTheTurnedExitDirection) {
    ShapeBaseImageData* image = makeImage("casing = Shell; shellExitDir = \"0 1 0\";"
                                          "shellExitVariance = 0; shellVelocity = 3;");
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    ASSERT_TRUE(ghost.addToSim());
    // Turned a quarter about z: the exit direction y becomes x.
    Matrix44F turned;
    // This turn takes y to x and x to minus y. The eject point (0.5, 0, 1) becomes (0, -0.5, 1),
    // and with the position (4, 5, 6) added it is (4, 4.5, 7). The exit direction becomes (1, 0,
    // 0), which at speed 3 gives the velocity (3, 0, 0); a variance of 0 keeps it exact.
    MathBackend::eulerToMatrix(Point3F(0, 0, 1.57079633f), turned);
    turned.setColumn(3, Point3F(4, 5, 6));
    ghost.setTransform(turned);
    ASSERT_TRUE(ghost.mountImage(image, 0, true, 0));

    const std::vector<Debris*> thrown = casings();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->debrisData(), asDebrisData(Sim::lookupObject("Shell")));
    // The eject point (0.5, 0, 1) of the gun, which hangs from the body's origin, turned.
    const Point3F start = thrown[0]->getPosition();
    EXPECT_NEAR(start.x, 4.0f, 1e-5f);
    EXPECT_NEAR(start.y, 4.5f, 1e-5f);
    EXPECT_NEAR(start.z, 7.0f, 1e-5f);
    const Point3F velocity = thrown[0]->getVelocity();
    EXPECT_NEAR(velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
    ghost.removeFromSim();
}

TEST_F(ShellCasingTest, TheServerAndImagesWithoutACasingThrowNothing) {
    struct Case {
        const char* fields;
        bool ghost;
    };
    // The first case has a casing but its object is not a ghost, so only the side it runs on can
    // stop the shell.
    const Case cases[] = {{"casing = Shell;", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ShapeBaseImageData* image = makeImage(c.fields);
        ShapeBase object;
        if (c.ghost) {
            object.setNetFlags(NetObject::IsGhost);
        }
        ASSERT_TRUE(object.setDataBlock(mBody));
        ASSERT_TRUE(object.addToSim());
        // The mount itself must succeed, or finding no casing would prove nothing.
        ASSERT_TRUE(object.mountImage(image, 0, true, 0));
        EXPECT_TRUE(casings().empty());
        // The object leaves the simulation before its image datablock is deleted, and the deletion
        // frees the name for the next round.
        object.removeFromSim();
        run("Ejector.delete();");
    }
}
