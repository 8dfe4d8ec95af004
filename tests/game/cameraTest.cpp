// The observer camera: its view turned by script transforms, flying by moves, pitch limits,
// orbiting a point or an object with the pull-back, the orbit object's deletion, and the
// control state stream.
#include "game/camera.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/gameVariables.h"
#include "game/moveManager.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/physicalZone.h"
#include "support/pointNear.h"
#include "support/scriptRun.h"
#include "terrain/waterBlock.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <initializer_list>
#include <utility>

namespace {

// The client camera reads the control state the server camera writes.
void copyControlState(Camera& server, Camera& client) {
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    // No connection is passed, so the writer has none through which to name a ghost;
    // OrbitObjectWithoutAGhostIsSentAsAPoint relies on this.
    server.writeControlState(nullptr, &out);
    EXPECT_FALSE(out.hasError());
    BitStream in(buffer, sizeof(buffer));
    client.readControlState(nullptr, &in);
}

// A static shape whose geometry is the plane through (0, -2, 0) with the given normal.
class Wall : public SceneObject {
public:
    explicit Wall(const Point3F& normal) : mNormal(normal) {
        // The type and the wide box let the camera's ray query consider the wall; the box encloses
        // the rays these tests cast from the origin. The exact answer comes from testRay.
        setTypeMask(StaticShapeObjectType);
        setObjBox(Box3F({-50, -50, -50}, {50, 50, 50}));
    }
    bool onAdd() override {
        if (!SceneObject::onAdd()) {
            return false;
        }
        // Joined to the world only after the base class has accepted the object, so a failed add
        // leaves nothing behind there.
        addToWorld();
        return true;
    }
    // Solves normal . (start + along x t - onPlane) = 0 for t. From the origin to (0, -4, 0) with
    // normal (0, 1, 0) that is -2 / -4 = 0.5, a hit at (0, -2, 0). The side the ray comes from is
    // not checked, so a wall facing away is reported too and the camera has to discard it.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        const Point3F onPlane(0, -2, 0);
        const Point3F toPlane = onPlane - start;
        const Point3F along = end - start;
        const F32 across = mNormal.x * along.x + mNormal.y * along.y + mNormal.z * along.z;
        // A ray parallel to the plane would divide by zero below.
        if (across == 0.0f) {
            return false;
        }
        const F32 t = (mNormal.x * toPlane.x + mNormal.y * toPlane.y + mNormal.z * toPlane.z) /
                      across;
        // Only hits within the segment count: a ray ending at y = -1 gives t = 2 and misses.
        if (t < 0.0f || t > 1.0f) {
            return false;
        }
        info->object = this;
        info->t = t;
        info->point = start + along * t;
        info->normal = mNormal;
        return true;
    }

private:
    Point3F mNormal;
};

// A camera that shows the gravity factor its surroundings gave it.
class ZoneCamera : public Camera {
public:
    // These accessors expose the inherited members as the camera's last tick left them, so a test
    // ticks before it reads them.
    F32 gravityMod() const { return mGravityMod; }
    F32 coverage() const { return mWaterCoverage; }
    U32 liquidType() const { return mLiquidType; }
    F32 liquidHeight() const { return mLiquidHeight; }
    F32 drag() const { return mDrag; }
    F32 buoyancy() const { return mBuoyancy; }
};

// Each test gets a fresh data block made by script, held by the simulation and deleted by name in
// TearDown. The cameras are mostly stack objects, so a test has to take them out of the simulation
// before they go out of scope.
class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        run("new CameraData(TestCameraData) {};");
        mData = dynamic_cast<CameraData*>(Sim::lookupObject("TestCameraData"));
        ASSERT_NE(mData, nullptr);
        // Several tests change this global and some leave it changed; the expected pull-back
        // distances start from 1.
        GameVariables::cameraDist = 1.0f;
    }
    // The isObject check keeps the teardown quiet when the data block was never made or is already
    // gone.
    void TearDown() override { run("if (isObject(TestCameraData)) TestCameraData.delete();"); }

    // An ASSERT in a helper returns from the helper only, so the calling test goes on after a
    // failure here.
    void add(Camera& camera) {
        ASSERT_TRUE(camera.setDataBlock(mData));
        ASSERT_TRUE(camera.addToSim());
    }

    CameraData* mData = nullptr;
};

TEST_F(CameraTest, StartsAsAnUnghostableFlyingCamera) {
    Camera camera;
    add(camera);
    EXPECT_EQ(camera.getPosition(), Point3F(0, 0, 100));
    EXPECT_EQ(camera.mode(), Camera::FlyMode);
    EXPECT_FALSE(camera.isGhostable());
    EXPECT_TRUE(camera.getTypeMask() & 4096u);
    EXPECT_EQ(camera.nextFreeMask(), 0x800000u);
    // Ghosting follows the editors' state in both directions: enabling makes the camera ghostable
    // and disabling takes that back.
    camera.onEditorEnable();
    EXPECT_TRUE(camera.isGhostable());
    camera.onEditorDisable();
    EXPECT_FALSE(camera.isGhostable());
    camera.removeFromSim();
}

// A positive angle about +x turns the view down, one about +z turns it from +y toward +x;
// the client controlling the camera and its next move keep that view.
TEST_F(CameraTest, ScriptTransformsTurnTheViewAsTheRotationsSenseSays) {
    struct Case {
        const char* transform;
        Point3F forward;
        F32 pitch;
        F32 yaw;
    };
    const F32 c = std::cos(0.5f);
    const F32 s = std::sin(0.5f);
    // Forward is the view's y axis: pitch 0.5 gives (0, cos 0.5, -sin 0.5), and yaw 0.5 gives (sin
    // 0.5, cos 0.5, 0). The third case is the second written with the axis reversed, so the two
    // must agree.
    const Case cases[] = {
        {"1 2 3 1 0 0 0.5", {0, c, -s}, 0.5f, 0.0f},
        {"1 2 3 1 0 0 -0.5", {0, c, s}, -0.5f, 0.0f},
        {"1 2 3 -1 0 0 0.5", {0, c, s}, -0.5f, 0.0f},
        {"1 2 3 0 0 1 0.5", {s, c, 0}, 0.0f, 0.5f},
        {"1 2 3 0 0 1 -0.5", {-s, c, 0}, 0.0f, -0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.transform);
        Camera server;
        add(server);
        // The camera has no name, so the script addresses it by id. The string holds the position,
        // then the rotation's axis and its angle in radians.
        run(std::to_string(server.getId()) + ".setTransform(\"" + k.transform + "\");");
        EXPECT_NEAR(server.rotation().x, k.pitch, 1e-5f);
        EXPECT_NEAR(server.rotation().z, k.yaw, 1e-5f);
        Point3F forward;
        server.getTransform().getColumn(1, forward);
        expectNear(forward, k.forward);
        expectNear(server.getPosition(), Point3F(1, 2, 3));

        Camera client;
        add(client);
        copyControlState(server, client);
        MoveCommand still;
        // A move without input makes the client rebuild its transform from the received pitch and
        // yaw; a wrong sign in either would turn the view here.
        client.tick(&still);
        Matrix44F view;
        client.getCameraTransform(nullptr, &view);
        view.getColumn(1, forward);
        expectNear(forward, k.forward);
        client.removeFromSim();
        server.removeFromSim();
    }
}

TEST_F(CameraTest, FliesAlongItsViewFasterWithATrigger) {
    struct Case {
        U32 trigger; // MoveCommand::TriggerCount for none
        F32 distance;
    };
    // The undoubled step is speed 40 x 0.032 s = 1.28. Triggers 0 and 1 each double it, while
    // trigger 2 leaves it alone.
    const Case cases[] = {{MoveCommand::TriggerCount, 1.28f}, {0, 2.56f}, {1, 2.56f}, {2, 1.28f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Camera camera;
        add(camera);
        MoveCommand move;
        move.y = 1.0f;
        // TriggerCount is one past the last index, so it can stand for no trigger but must not be
        // used to index the array.
        if (c.trigger < MoveCommand::TriggerCount) {
            move.trigger[c.trigger] = 1;
        }
        camera.tick(&move);
        expectNear(camera.getPosition(), Point3F(0, c.distance, 100));
        camera.removeFromSim();
    }
}

TEST_F(CameraTest, FlyingSpeedIsTheScriptSetting) {
    run("$Camera::movementSpeed = 20;");
    Camera camera;
    add(camera);
    MoveCommand move;
    move.x = 1.0f;
    camera.tick(&move);
    // 20 x 0.032 = 0.64, sideways along +x because the view is still unturned.
    expectNear(camera.getPosition(), Point3F(0.64f, 0, 100));
    // The script variable outlives the test, and the other flying distances in this file are
    // worked out for 40.
    run("$Camera::movementSpeed = 40;");
    camera.removeFromSim();
}

TEST_F(CameraTest, AwakeEditorsReturnTheCameraToFlying) {
    Camera camera;
    add(camera);
    camera.setOrbitMode(nullptr, Point3F(1, 2, 3), AngleAxis4F(), 0, 0, 0, false);
    // The flag is static and shared by all net objects, so it is cleared right after the tick,
    // before the check, and cannot reach a later test.
    NetObject::setEditorActive(true);
    MoveCommand move;
    camera.tick(&move);
    NetObject::setEditorActive(false);
    EXPECT_EQ(camera.mode(), Camera::FlyMode);
    camera.removeFromSim();
}

TEST_F(CameraTest, PitchStopsAtEightyDegreesAndYawKeepsGrowing) {
    Camera camera;
    add(camera);
    MoveCommand move;
    move.pitch = 1.0f;
    move.yaw = 4.0f;
    // Moves add up: the first tick brings the pitch to 1 and the second would bring it to 2,
    // beyond the limit of 80 degrees (about 1.396). The yaw reaches 8, more than a full turn, and
    // is not wrapped.
    camera.tick(&move);
    camera.tick(&move);
    EXPECT_FLOAT_EQ(camera.rotation().x, Camera::MaxPitch);
    EXPECT_FLOAT_EQ(camera.rotation().z, 8.0f);
    move.pitch = -5.0f;
    // About 1.396 - 5 is far below the lower limit, so a single large move is clamped as well.
    camera.tick(&move);
    EXPECT_FLOAT_EQ(camera.rotation().x, -Camera::MaxPitch);
    camera.removeFromSim();
}

TEST_F(CameraTest, OrbitingAPointPullsBackByTheDistanceRange) {
    struct Case {
        F32 minDistance, maxDistance, cameraDist;
        F32 back; // along -y from the orbit point
    };
    // The pull-back is (maxDistance - minDistance) x cameraDist: (5 - 1) x 1 = 4 and (4 - 0) x 0.5
    // = 2. An empty range or a cameraDist of 0 leaves the camera on the orbit point.
    const Case cases[] = {{1, 5, 1, 4}, {2, 2, 1, 0}, {0, 4, 0.5f, 2}, {0, 4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        GameVariables::cameraDist = c.cameraDist;
        Camera camera;
        add(camera);
        // The current distance of 3 passed here differs from each expected result: the tick works
        // the distance out anew. With a zero turn the view is along +y, so backing away goes along
        // -y.
        camera.setOrbitMode(nullptr, Point3F(10, 20, 30), AngleAxis4F(Point3F(0, 0, 1), 0),
                            c.minDistance, c.maxDistance, 3, false);
        EXPECT_EQ(camera.mode(), Camera::OrbitPointMode);
        MoveCommand move;
        camera.tick(&move);
        expectNear(camera.getPosition(), Point3F(10, 20 - c.back, 30));
        camera.removeFromSim();
    }
}

TEST_F(CameraTest, PullBackStopsShortOfWallsFacingIt) {
    struct Case {
        const char* name;
        bool wall;
        Point3F normal;
        F32 maxDistance;
        F32 back; // along -y from the orbit point at the origin
    };
    // The wall stands 2 behind the orbit point. Hit squarely, d is 1 and the camera stops at 2 -
    // 0.2 / 1 = 1.8. For the oblique wall d is about 0.005, where 0.2 / d would be 40, so that hit
    // is ignored and the full 4 is used. Facing away gives d = -1, which is also not above 0.01.
    const Case cases[] = {
        {"open", false, {0, 1, 0}, 4, 4},
        {"a wall 0.2 short of the hit", true, {0, 1, 0}, 4, 1.8f},
        {"a wall beyond the distance", true, {0, 1, 0}, 1, 1},
        {"an oblique hit with d at most 0.01", true, {1, 0.005f, 0}, 4, 4},
        {"a wall facing away", true, {0, -1, 0}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3F normal = c.normal;
        // The oblique normal is not of unit length as written, and d is only a cosine for a unit
        // normal.
        normal.normalize();
        Wall wall(normal);
        if (c.wall) {
            ASSERT_TRUE(wall.addToSim());
        }
        Camera camera;
        add(camera);
        camera.setOrbitMode(nullptr, Point3F(), AngleAxis4F(), 0, c.maxDistance, 1, false);
        MoveCommand move;
        camera.tick(&move);
        expectNear(camera.getPosition(), Point3F(0, -c.back, 0));
        camera.removeFromSim();
        if (c.wall) {
            wall.removeFromSim();
        }
    }
}

TEST_F(CameraTest, DeletedOrbitObjectLeavesAnOrbitPoint) {
    // Allocated on the heap because deleteSelf destroys it below; the reference must not be used
    // after that, and removeFromSim is not called for it.
    Camera* owned = new Camera;
    Camera& target = *owned;
    add(target);
    Camera camera;
    add(camera);
    camera.setOrbitMode(&target, Point3F(), AngleAxis4F(), 0, 0, 0, true);
    // Orbiting the same object a second time must leave the same state as once: the single
    // deletion below still has to clear all of it.
    camera.setOrbitMode(&target, Point3F(), AngleAxis4F(), 0, 0, 0, true);
    EXPECT_EQ(camera.mode(), Camera::OrbitObjectMode);
    EXPECT_EQ(camera.orbitObject(), &target);
    // The camera ticks after the object it orbits, so that it follows this tick's position and not
    // the previous one.
    EXPECT_EQ(camera.tickAfterObject(), &target);
    // The object's own place is used; the origin passed as the point is ignored when there is an
    // object.
    expectNear(camera.orbitPoint(), Point3F(0, 0, 100));
    owned->deleteSelf();
    // The camera goes on orbiting the last known point. Both pointers to the object have to be
    // cleared, or the next tick would follow a deleted object.
    EXPECT_EQ(camera.mode(), Camera::OrbitPointMode);
    EXPECT_EQ(camera.orbitObject(), nullptr);
    EXPECT_EQ(camera.tickAfterObject(), nullptr);
    camera.removeFromSim();
}

TEST_F(CameraTest, ScriptOrbitOfAMissingObjectFlies) {
    Camera camera;
    add(camera);
    camera.setOrbitMode(nullptr, Point3F(1, 2, 3), AngleAxis4F(), 0, 1, 0, false);
    const std::string id = std::to_string(camera.getId());
    run(id + ".setOrbitMode(NoSuchObject, \"0 0 0 0 0 1 0\", 1, 2, 3);");
    EXPECT_EQ(camera.mode(), Camera::FlyMode);
    EXPECT_EQ(run("return " + id + ".getOrbitObject();"), "0");
    // The camera started at (0, 0, 100), so this place comes from the earlier orbit point: falling
    // back to flying does not send it home.
    EXPECT_EQ(run("return " + id + ".getPosition();"), "1.000000 2.000000 3.000000");
    camera.removeFromSim();
}

// Others than the controlling client get the place and turn; the reader takes exactly the
// bits the writer wrote.
TEST_F(CameraTest, UpdateCarriesThePlaceAndTurn) {
    struct Case {
        const char* name;
        U32 mask;
        bool moved;
    };
    const Case cases[] = {
        {"moved", Camera::MoveMask, true},
        {"moved, first update", Camera::MoveMask | Camera::InitialUpdateMask, true},
        {"nothing changed", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera server;
        add(server);
        // The second argument holds the angles: pitch in x and yaw in z.
        server.setPosition(Point3F(5, 6, 7), Point3F(0.25f, 0, 1.5f));
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, c.mask, &out);
        ASSERT_FALSE(out.hasError());

        Camera client;
        // Marked as a ghost before it is added, so that it joins the simulation as a client's
        // object.
        client.setNetFlags(NetObject::IsGhost);
        add(client);
        // The packet error is static; clearing it first makes the check below speak for this read
        // alone.
        NetConnection::clearPacketError();
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
        EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        // Without MoveMask the client keeps the place it started from, although the server's
        // camera has moved.
        expectNear(client.getPosition(), c.moved ? Point3F(5, 6, 7) : Point3F(0, 0, 100));
        EXPECT_FLOAT_EQ(client.rotation().x, c.moved ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(client.rotation().z, c.moved ? 1.5f : 0.0f);
        client.removeFromSim();
        server.removeFromSim();
    }
}

// A shape part refused for a mount naming no ghost: the camera's place after it is not used.
TEST_F(CameraTest, AnUpdateRefusedBeforeThePlaceLeavesTheCamera) {
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    GameBase base;
    // The stream is built by hand in the order the reader takes it: the GameBase part, then the
    // shape's flags, then the camera's own part. A change to any of these formats has to be
    // repeated here.
    base.packUpdate(nullptr, 0, &out);
    out.writeBool(true); // any shape block
    for (U32 i = 0; i < 5; ++i) {
        out.writeBool(false);
    }
    out.writeBool(true); // mounted on ghost 3, node 0
    out.writeBool(true);
    // The update is read without a connection, so there is no ghost 3 to mount on and the shape
    // part fails.
    out.writeUnsigned(3, ShapeBase::MountGhostBits);
    out.writeUnsigned(0, ShapeBase::MountNodeBits);
    out.writeBool(false); // not the controlling client
    out.writeBool(true);
    // A well-formed place and turn follow: x, y, z, pitch and yaw as raw 32-bit floats. Had the
    // camera read on after the error, it would now be at (5, 6, 7).
    for (F32 value : {5.0f, 6.0f, 7.0f, 0.25f, 1.5f}) {
        out.writeBits(32, &value);
    }
    Camera client;
    client.setNetFlags(NetObject::IsGhost);
    add(client);
    NetConnection::clearPacketError();
    BitStream in(buffer, sizeof(buffer));
    client.unpackUpdate(nullptr, &in);
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    expectNear(client.getPosition(), Point3F(0, 0, 100));
    // The refusal was expected, so the static error is cleared before another test can see it.
    NetConnection::clearPacketError();
    client.removeFromSim();
}

TEST_F(CameraTest, ControlStateCarriesEveryMode) {
    // Orbiting an object is left out because without a connection it arrives as a point, which the
    // next test covers.
    for (S32 mode : {Camera::FlyMode, Camera::OrbitPointMode}) {
        SCOPED_TRACE(mode);
        Camera server;
        add(server);
        server.setTransform(Matrix44F());
        if (mode == Camera::OrbitPointMode) {
            server.setOrbitMode(nullptr, Point3F(5, 6, 7), AngleAxis4F(Point3F(0, 0, 1), 0.5f),
                                1, 3, 2, false);
        } else {
            server.setPosition(Point3F(5, 6, 7), Point3F(0.25f, 0, 1.5f));
        }
        Camera client;
        add(client);
        copyControlState(server, client);
        EXPECT_EQ(client.mode(), mode);
        EXPECT_FLOAT_EQ(client.rotation().x, server.rotation().x);
        EXPECT_FLOAT_EQ(client.rotation().z, server.rotation().z);
        if (mode == Camera::OrbitPointMode) {
            expectNear(client.orbitPoint(), Point3F(5, 6, 7));
            // The limits 1 and 3 and the current distance 2 all differ, so fields read in the
            // wrong order would show.
            EXPECT_EQ(client.maxOrbitDistance(), 3.0f);
            EXPECT_EQ(client.curOrbitDistance(), 2.0f);
        } else {
            expectNear(client.getPosition(), Point3F(5, 6, 7));
        }
        client.removeFromSim();
        server.removeFromSim();
    }
}

TEST_F(CameraTest, OrbitObjectWithoutAGhostIsSentAsAPoint) {
    Camera target;
    add(target);
    Camera server;
    add(server);
    server.setOrbitMode(&target, Point3F(), AngleAxis4F(), 0, 2, 1, true);
    Camera client;
    add(client);
    copyControlState(server, client);
    EXPECT_EQ(client.mode(), Camera::OrbitPointMode);
    // The client gets the centre of the target's world box as its orbit point, since it cannot be
    // told which object is meant.
    expectNear(client.orbitPoint(), target.getWorldBox().center());
    client.removeFromSim();
    server.removeFromSim();
    target.removeFromSim();
}

} // namespace

// Whether a member is at its avatar and where it is, by what its connection controls.
TEST_F(CameraTest, PresenceAndLocationFollowTheControlObject) {
    PlayerData playerData;
    Player own;
    Player other;
    // The avatars stand at different x, so a location can be traced to one of them.
    for (auto [avatar, x] : {std::pair<Player*, F32>{&own, 5.0f}, {&other, 9.0f}}) {
        ASSERT_TRUE(avatar->setDataBlock(&playerData));
        ASSERT_TRUE(avatar->addToSim());
        avatar->setPosition(Point3F(x, 0, 0), Point3F(0, 0, 0));
    }
    Camera target;
    add(target);
    Camera camera;
    add(camera);
    GameConnection connection;
    connection.setPlayerObject(&own);
    // Having an avatar is not enough: with no control object the member is not present, and its
    // location is the origin.
    EXPECT_FALSE(connection.isPresentAtBody());
    // Starts away from the origin, so the zeros must have come from getHere.
    Point3F nowhere(1, 1, 1);
    connection.getHere().getColumn(3, nowhere);
    EXPECT_EQ(nowhere, Point3F(0, 0, 0));

    struct Case {
        const char* what;
        ShapeBase* control;
        GameBase* orbited; // for the camera
        bool present;
        const SceneObject* here;
    };
    // Through a flying camera the member is where the camera is, and not present. Through an
    // orbiting camera the location is that of the orbited object, and only another member's avatar
    // makes the member absent: orbiting a plain shape counts as present.
    const Case cases[] = {
        {"own avatar", &own, nullptr, true, &own},
        {"flying camera", &camera, nullptr, false, &camera},
        {"orbiting another avatar", &camera, &other, false, &other},
        {"orbiting its own", &camera, &own, true, &own},
        {"orbiting a shape", &camera, &target, true, &target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.orbited) {
            camera.setOrbitMode(c.orbited, Point3F(), AngleAxis4F(), 0, 0, 0, true);
        } else {
            camera.setFlyMode();
        }
        connection.setControlObject(c.control);
        EXPECT_EQ(connection.isPresentAtBody(), c.present);
        // Orbited or controlled shapes are located by their render transform, the flying camera by
        // its simulation transform.
        const Matrix44F expected =
            c.here == &camera ? camera.getTransform() : c.here->getRenderTransform();
        Point3F at;
        Point3F want;
        connection.getHere().getColumn(3, at);
        expected.getColumn(3, want);
        expectNear(at, want);
    }
    // A shape another shape drives is released by it when a connection takes it.
    own.setControlObject(&target);
    ASSERT_EQ(target.getControllingObject(), &own);
    connection.setControlObject(&target);
    // Both ends of the old link must go, or the avatar would keep driving a shape that now belongs
    // to a client.
    EXPECT_EQ(own.getControlObject(), nullptr);
    EXPECT_EQ(target.getControllingClient(), &connection);
    // All links between these stack objects are undone before they are removed and destroyed, so
    // that none is left pointing at a dead one.
    connection.setControlObject(nullptr);
    connection.setPlayerObject(nullptr);
    camera.setFlyMode();
    for (SceneObject* object : std::initializer_list<SceneObject*>{&camera, &target, &own, &other}) {
        object->removeFromSim();
    }
}

TEST_F(CameraTest, OnlyAControlledCameraFeelsTheZoneItIsIn) {
    PhysicalZone zone;
    // The box surrounds (0, 0, 100), where a new camera starts, so the camera is inside the zone
    // without moving.
    zone.setBox(Box3F(Point3F(-10, -10, 90), Point3F(10, 10, 110)));
    zone.setGravityMod(0.25f);
    ASSERT_TRUE(zone.addToSim());
    ZoneCamera camera;
    add(camera);
    GameConnection connection;
    const MoveCommand still;
    camera.tick(&still);
    // The first tick runs inside the zone but without a client, and the factor stays at 1. The
    // second differs only in the control object, so the change to 0.25 is due to that.
    EXPECT_EQ(camera.gravityMod(), 1.0f);
    connection.setControlObject(&camera);
    camera.tick(&still);
    EXPECT_EQ(camera.gravityMod(), 0.25f);
    connection.setControlObject(nullptr);
    camera.removeFromSim();
    zone.removeFromSim();
}

// Orbiting an avatar that stands still, the centre slides from 0.65 of its height to just
// below its eye as the zoom distance falls from the face-zoom start to the minimum; the eye
// point follows the avatar 2 % a frame once it has moved.
TEST_F(CameraTest, FaceZoomSlidesTheOrbitCentreTowardsTheEye) {
    PlayerData playerData;
    Player avatar;
    ASSERT_TRUE(avatar.setDataBlock(&playerData));
    ASSERT_TRUE(avatar.addToSim());
    avatar.setPosition(Point3F(20, 0, 0), Point3F(0, 0, 0));
    const F32 savedDist = GameVariables::cameraDist;
    const auto body = [&] {
        const Box3F& box = avatar.getWorldBox();
        Point3F point = avatar.renderPosition();
        // Measured up from the render position by the world box's height, so it follows the
        // avatar's current box.
        point.z += 0.65f * (box.max.z - box.min.z);
        return point;
    };
    const auto eye = [&] {
        Matrix44F transform;
        avatar.getRenderEyeTransform(&transform);
        Point3F point;
        transform.getColumn(3, point);
        return point;
    };
    struct Case {
        const char* what;
        F32 dist;
        F32 speed;
        F32 towardsBody; // the eased share of the body point; -1: the eye itself
    };
    // dist 0.75 is halfway: t' = 1 - 0.5^2.
    const Case cases[] = {
        {"at the start distance", 1.0f, 0.0f, 1.0f},
        {"halfway", 0.75f, 0.0f, 0.75f},
        {"at the minimum", 0.5f, 0.0f, 0.0f},
        {"below the minimum", 0.2f, 0.0f, 0.0f},
        {"a moving avatar", 0.5f, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new camera for each case, because the eye point it follows is carried from frame to
        // frame.
        Camera camera;
        add(camera);
        camera.setOrbitMode(&avatar, Point3F(), AngleAxis4F(), 0, 0, 0, true);
        GameVariables::cameraDist = c.dist;
        avatar.setVelocity(Point3F(c.speed, 0, 0));
        camera.blendTicks(0.0f);
        Point3F lowEye = eye();
        // While the avatar stands still the near end of the slide is 0.1 below the eye; only a
        // moving avatar gives the eye itself.
        lowEye.z -= 0.1f;
        // At 0.75 the zoom is halfway from 0.5 to 1, so the eased share is 1 - 0.5 x 0.5 = 0.75:
        // three quarters body and one quarter lowered eye.
        const Point3F expected =
            c.towardsBody < 0.0f ? eye() : lowEye * (1.0f - c.towardsBody) + body() * c.towardsBody;
        expectNear(camera.getPosition(), expected);
        camera.removeFromSim();
    }

    Camera camera;
    add(camera);
    camera.setOrbitMode(&avatar, Point3F(), AngleAxis4F(), 0, 0, 0, true);
    GameVariables::cameraDist = 0.5f;
    avatar.setVelocity(Point3F());
    // This first frame sets the followed eye point, which the later frames then ease from.
    camera.blendTicks(0.0f);
    const Point3F before = camera.getPosition();
    avatar.setPosition(Point3F(21, 0, 0), Point3F(0, 0, 0));
    camera.blendTicks(0.0f);
    // Each frame closes 2 % of the remaining gap: 0.02 of the 1 unit first, then 0.02 of the 0.98
    // left, together 0.0396.
    expectNear(camera.getPosition(), before + Point3F(0.02f, 0, 0));
    camera.blendTicks(0.0f);
    expectNear(camera.getPosition(), before + Point3F(0.02f + 0.98f * 0.02f, 0, 0));
    // A jump of more than two units takes the eye point at once.
    avatar.setPosition(Point3F(30, 0, 0), Point3F(0, 0, 0));
    camera.blendTicks(0.0f);
    // The followed point was still near x = 20.04, almost 10 units behind, so it snaps. Easing
    // would have moved it by only about 0.2.
    expectNear(camera.getPosition(), before + Point3F(10, 0, 0));

    GameVariables::cameraDist = savedDist;
    camera.removeFromSim();
    avatar.removeFromSim();
}

// A controlled camera in a block of lava: the part of its box below the surface, the block's
// liquid, and drag and buoyancy from the block once a tenth of it is covered.
TEST_F(CameraTest, AControlledCameraFeelsTheLiquidItIsIn) {
    // The data block is made anew for each test, so these values do not reach the others.
    mData->drag = 0.5f;
    mData->density = 2.0f;
    ZoneCamera camera;
    add(camera);
    GameConnection connection;
    // Without a controlling client the camera would not take notice of its surroundings at all.
    connection.setControlObject(&camera);
    const Box3F box = camera.getWorldBox();
    const F32 height = box.max.z - box.min.z;
    // The surface is placed in box heights, so a flat box would make the cases indistinguishable.
    ASSERT_GT(height, 0.0f);
    struct Case {
        const char* name;
        F32 surface; // above the box's bottom, in box heights
        F32 coverage;
        U32 liquidType;
        F32 drag, buoyancy;
    };
    // A quarter under gives buoyancy 0.25 x 3 / 2 = 0.375, the block's density over the camera's.
    // Coverage stops at 1 however deep the box is. At 0.05 the coverage and liquid are already
    // reported, but below a tenth the drag stays at the data block's 0.5 and there is no buoyancy.
    const Case cases[] = {
        {"a quarter under", 0.25f, 0.25f, 4, 0.25f * 0.5f * 15.0f, 0.25f * 3.0f / 2.0f},
        {"under", 1.5f, 1.0f, 4, 0.5f * 15.0f, 3.0f / 2.0f},
        {"barely wet", 0.05f, 0.05f, 4, 0.5f, 0.0f},
        {"above the surface", -0.5f, 0.0f, 0, 0.5f, 0.0f},
    };
    const MoveCommand still;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterBlock block;
        block.assignFieldByName("liquidType", "Lava");
        block.assignFieldByName("density", "3");
        const F32 surface = box.min.z + c.surface * height;
        Matrix44F place;
        // The block extends from its corner by its scale: 20 wide from -10 centres it on the
        // camera, and 20 high from surface - 20 puts its top exactly at the surface.
        place.setColumn(3, Point3F(-10, -10, surface - 20));
        block.setTransform(place);
        block.setScale(Point3F(20, 20, 20));
        ASSERT_TRUE(block.addToSim());
        camera.tick(&still);
        EXPECT_NEAR(camera.coverage(), c.coverage, 1e-4f);
        EXPECT_EQ(camera.liquidType(), c.liquidType);
        EXPECT_NEAR(camera.drag(), c.drag, 1e-4f);
        EXPECT_NEAR(camera.buoyancy(), c.buoyancy, 1e-4f);
        // Out of the liquid no height is checked, as there is no surface it would refer to.
        if (c.liquidType != 0) {
            EXPECT_NEAR(camera.liquidHeight(), surface, 1e-4f);
        }
        // Removed before the next case, or two blocks would cover the camera at once.
        block.removeFromSim();
    }
    connection.setControlObject(nullptr);
    camera.removeFromSim();
}
