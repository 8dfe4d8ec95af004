// The path camera: the 20-knot window, positions and targets, the run along the path with
// "onNode", and the update through a bit stream.
#include "game/pathCamera.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Knot = CameraSpline::Knot;

// Builds a knot on the x axis. With linear segments and whole-number x values, a path position
// equals the x it lands on: position 2.5 lies at x = 2.5, which the reset test reads back.
Knot* knotAtX(F32 x, F32 speed = 1.0f) {
    return new Knot(Point3F(x, 0, 0), Quat4F(), speed, Knot::Normal, Knot::Linear);
}

class PathCameraTest : public testing::Test {
protected:
    void SetUp() override {
        // The callback appends each reported node number and a space to $pathNodes, so passing
        // knots 1 and 2 leaves "1 2 " and both the order and any duplicates can be seen in one
        // string.
        run("new PathCameraData(TestPathData) {};"
            "function TestPathData::onNode(%this, %camera, %node) {"
            "  $pathNodes = $pathNodes @ %node @ \" \"; }");
        // A script global outlives a test, so reports from an earlier one would otherwise stand in
        // front of this one's.
        Con::setVariableValue("pathNodes", "");
        mData = dynamic_cast<PathCameraData*>(Sim::lookupObject("TestPathData"));
        ASSERT_NE(mData, nullptr);
    }
    // The isObject guard lets the teardown run even when SetUp stopped before the datablock
    // existed.
    void TearDown() override { run("if (isObject(TestPathData)) TestPathData.delete();"); }

    // A camera whose window is knots at x = 0, 1, 2, ... (count of them), speed given.
    void add(PathCamera& camera, S32 count, F32 speed) {
        // Knots go in before addToSim, which makes the count exact for one or more. With a count
        // of 0 the camera still ends up with the one knot of its own, so later pushes count on
        // from 1.
        for (S32 i = 0; i < count; ++i) {
            camera.pushBack(knotAtX(F32(i), speed));
        }
        ASSERT_TRUE(camera.setDataBlock(mData));
        ASSERT_TRUE(camera.addToSim());
    }

    PathCameraData* mData = nullptr;
};

TEST_F(PathCameraTest, StartsWithOneKnotAtItsOwnPlace) {
    PathCamera camera;
    ASSERT_TRUE(camera.setDataBlock(mData));
    ASSERT_TRUE(camera.addToSim());
    EXPECT_EQ(camera.knotCount(), 1);
    EXPECT_EQ(camera.spline().first()->position, Point3F(0, 0, 700));
    EXPECT_FALSE(camera.isGhostable());
    EXPECT_EQ(camera.nextFreeMask(), 0x800000u);
    // The camera lives on the stack, so it is taken out of the simulation by hand before its
    // destructor runs.
    camera.removeFromSim();
}

TEST_F(PathCameraTest, TheWindowKeepsTwentyKnots) {
    PathCamera camera;
    add(camera, 20, 1.0f);
    // Position 0.5 lies between knots 0 and 1. Pushing a 21st knot drops knot 0 and moves the base
    // to 1, so the position is lifted to 1. Positions count along the whole path, not from the
    // window's start.
    camera.setPosition(0.5f);
    camera.pushBack(knotAtX(20));
    EXPECT_EQ(camera.knotCount(), 20);
    EXPECT_EQ(camera.knotBase(), 1);
    EXPECT_EQ(camera.spline().first()->position.x, 1.0f);
    EXPECT_EQ(camera.position(), 1.0f); // fell below the new base

    // Pushing at the front works the other way: the base steps back to 0 and the knot at x = 20
    // falls off the end. The list is circular, so the first knot's previous is the last one, now x
    // = 19.
    camera.pushFront(knotAtX(-1));
    EXPECT_EQ(camera.knotBase(), 0);
    EXPECT_EQ(camera.spline().first()->position.x, -1.0f);
    EXPECT_EQ(camera.spline().first()->previous->position.x, 19.0f);

    // The upper limit is the base plus the count less one, here 0 + 20 - 1 = 19.
    camera.setPosition(50.0f);
    EXPECT_EQ(camera.position(), 19.0f);
    camera.setPosition(-3.0f);
    EXPECT_EQ(camera.position(), 0.0f);
    camera.removeFromSim();
}

TEST_F(PathCameraTest, PopFrontKeepsTheLastKnot) {
    PathCamera camera;
    add(camera, 2, 1.0f);
    camera.popFront();
    // The second pop finds a single knot and leaves it. The camera's own count and the spline's
    // are both read, since they have to stay in step.
    camera.popFront();
    EXPECT_EQ(camera.knotCount(), 1);
    EXPECT_EQ(camera.spline().count(), 1);
    camera.removeFromSim();
}

TEST_F(PathCameraTest, TargetsChooseTheDirection) {
    PathCamera camera;
    add(camera, 5, 1.0f);
    camera.setPosition(2.0f);
    struct Case {
        F32 target;
        S32 state;
        bool set;
    };
    // The position stays at 2 throughout, as nothing ticks. The case equal to the position comes
    // last, so it also shows that a target set earlier is dropped.
    const Case cases[] = {{3.5f, PathCamera::Forward, true},
                          {0.5f, PathCamera::Backward, true},
                          {2.0f, PathCamera::Stop, false}};
    for (const Case& c : cases) {
        camera.setTarget(c.target);
        EXPECT_EQ(camera.state(), c.state);
        EXPECT_EQ(camera.isTargetSet(), c.set);
    }
    camera.removeFromSim();
}

TEST_F(PathCameraTest, RunsToItsTargetReportingEachKnotPassed) {
    PathCamera camera;
    add(camera, 6, 31.25f); // one knot per tick
    camera.setPosition(0.0f);
    camera.setTarget(4.5f);
    // A tick is 32 ms, so 31.25 units a second moves 1. Four ticks reach 4, the fifth is cut short
    // at 4.5, and the last three find the camera stopped. The starting knot 0 is not reported.
    for (S32 i = 0; i < 8; ++i) {
        camera.tick(nullptr);
    }
    EXPECT_FLOAT_EQ(camera.position(), 4.5f);
    EXPECT_EQ(camera.state(), PathCamera::Stop);
    EXPECT_EQ(std::string(Con::getVariableValue("pathNodes")), "1 2 3 4 ");
    camera.removeFromSim();
}

TEST_F(PathCameraTest, AFastCameraReportsOnlyTheLastKnotOfATick) {
    struct Case {
        F32 start, speed;
        const char* nodes;
    };
    // 6.25 units per second moves 0.2 in a tick; 62.5 moves 2.
    const Case cases[] = {{2.9f, 6.25f, "3 "}, {0.5f, 62.5f, "2 "}};
    // From 2.9 the camera reaches 3.1 and passes knot 3. From 0.5 it reaches 2.5, passing knots 1
    // and 2 in one tick, and only the 2 is reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        Con::setVariableValue("pathNodes", "");
        PathCamera camera;
        add(camera, 5, c.speed);
        camera.setPosition(c.start);
        camera.tick(nullptr);
        EXPECT_EQ(std::string(Con::getVariableValue("pathNodes")), c.nodes);
        camera.removeFromSim();
    }
}

TEST_F(PathCameraTest, ResetRestartsAtTheCurrentPlace) {
    PathCamera camera;
    add(camera, 4, 2.0f);
    camera.setPosition(2.5f);
    // The place at position 2.5 becomes the only knot, so the path position starts again from 0
    // while the camera stays where it was. The new knot takes the speed passed in, not the old
    // knots' 2.
    camera.reset(5.0f);
    EXPECT_EQ(camera.knotCount(), 1);
    EXPECT_EQ(camera.position(), 0.0f);
    EXPECT_EQ(camera.state(), PathCamera::Forward);
    EXPECT_NEAR(camera.spline().first()->position.x, 2.5f, 1e-5f);
    EXPECT_EQ(camera.spline().first()->speed, 5.0f);
    camera.removeFromSim();
}

TEST_F(PathCameraTest, ScriptMethodsParseKnotsAndStates) {
    PathCamera camera;
    add(camera, 0, 1.0f);
    const std::string id = std::to_string(camera.getId());
    // The first three numbers of the string are the position. The words match whatever their case;
    // the unknown path word "x" falls back to Spline, and below an unknown state name gives Stop.
    // Knot 0 is the camera's own, so the pushed ones are 1 and 2.
    run(id + ".pushBack(\"1 2 3 0 0 1 0\", 4, \"position only\", \"LINEAR\");" + id +
        ".pushBack(\"5 2 3 0 0 1 0\", 4, \"Kink\", \"x\");" + id + ".setState(\"Backward\");");
    ASSERT_EQ(camera.knotCount(), 3);
    const Knot* second = camera.spline().knotAt(1);
    EXPECT_EQ(second->position, Point3F(1, 2, 3));
    EXPECT_EQ(second->type, Knot::PositionOnly);
    EXPECT_EQ(second->path, Knot::Linear);
    EXPECT_EQ(camera.spline().knotAt(2)->type, Knot::Kink);
    EXPECT_EQ(camera.spline().knotAt(2)->path, Knot::Spline);
    EXPECT_EQ(camera.state(), PathCamera::Backward);
    run(id + ".setState(\"nowhere\");");
    EXPECT_EQ(camera.state(), PathCamera::Stop);
    camera.removeFromSim();
}

TEST_F(PathCameraTest, UpdateCarriesTheWholeWindowAndRefusesBadCounts) {
    PathCamera server;
    add(server, 3, 2.0f);
    server.setPosition(1.5f);
    server.setTarget(2.0f);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    server.packUpdate(nullptr, PathCamera::WindowMask, &out);
    ASSERT_FALSE(out.hasError());

    // The ghost has had its datablock from its first update.
    PathCamera client;
    client.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(client.setDataBlock(mData));
    BitStream in(buffer, sizeof(buffer));
    NetConnection::clearPacketError();
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(client.knotCount(), 3);
    EXPECT_EQ(client.spline().count(), 3);
    EXPECT_EQ(client.spline().knotAt(2)->position.x, 2.0f);
    EXPECT_EQ(client.position(), 1.5f);
    EXPECT_TRUE(client.isTargetSet());
    EXPECT_EQ(client.target(), 2.0f);

    // Hand-written windows whose knot count no window can hold.
    for (U32 count : {0u, 21u}) {
        SCOPED_TRACE(count);
        U8 bad[1024] = {};
        BitStream write(bad, sizeof(bad));
        // The qualified call writes only ShapeBase's part. Three flags off and a fourth on then
        // lead to the window section, whose second number is the knot count. This order has to
        // follow the camera's packUpdate.
        server.ShapeBase::packUpdate(nullptr, 0, &write);
        write.writeBool(false);
        write.writeBool(false);
        write.writeBool(false);
        write.writeBool(true);
        write.writeUnsigned(0, 32);
        write.writeUnsigned(count, 32);
        // The packet error is shared by all streams, so one left from an earlier case would
        // satisfy the check below.
        NetConnection::clearPacketError();
        BitStream read(bad, sizeof(bad));
        client.unpackUpdate(nullptr, &read);
        EXPECT_STRNE(NetConnection::getPacketError(), "");
        // A refused window must leave the one from the good update in place, in the camera's count
        // and in the spline alike.
        EXPECT_EQ(client.knotCount(), 3);
        EXPECT_EQ(client.spline().count(), 3);
        NetConnection::clearPacketError();
    }
}

} // namespace
