// The scripted camera: mode refusals, orbit steering from the "$advCamera::" globals, the
// glide and look-at, the game view's unregistered use, and the control state.
#include "game/advancedCamera.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include "game/physicalZone.h"
#include "game/player.h"
#include "game/playerData.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/pointNear.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Client ground: the plane z = 0 over a 100-unit square.
class Ground : public SceneObject {
public:
    // The terrain type and the ghost flag make this an object that the camera's ground ray can
    // find on the client side. The box ends at 50 units from the origin, which is what leaves the
    // point at x = 80 without ground.
    Ground() {
        setTypeMask(TerrainObjectType);
        setNetFlags(IsGhost);
        setObjBox(Box3F({-50, -50, -1}, {50, 50, 0}));
    }
    // The object joins the world only after the base class has accepted it.
    bool onAdd() override {
        if (!SceneObject::onAdd()) {
            return false;
        }
        addToWorld();
        return true;
    }
    // Only a ray that goes down through z = 0 hits. Rejecting equal heights keeps the division
    // below from having a zero divisor. From z = 3 to z = -1 the hit lies at t = 3 / 4. The sides
    // are not tested here, so the object box has to bound the plane.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (start.z < 0.0f || end.z > 0.0f || start.z == end.z) {
            return false;
        }
        const F32 t = start.z / (start.z - end.z);
        info->object = this;
        info->t = t;
        info->point = start + (end - start) * t;
        info->normal.set(0.0f, 0.0f, 1.0f);
        return true;
    }
};

class AdvancedCameraTest : public testing::Test {
protected:
    void SetUp() override {
        run("new AdvancedCameraData(TestAdvancedData) {};"
            "new CameraData(TestSubjectData) {};");
        mData = dynamic_cast<AdvancedCameraData*>(Sim::lookupObject("TestAdvancedData"));
        mSubjectData = dynamic_cast<CameraData*>(Sim::lookupObject("TestSubjectData"));
        ASSERT_TRUE(mData && mSubjectData);
    }
    // The tests take their cameras and shapes out of the simulation before this runs, so the data
    // blocks are no longer in use when they are deleted.
    void TearDown() override {
        run("TestAdvancedData.delete(); TestSubjectData.delete();");
    }

    // The data block is set before the camera is registered. A failed assertion here leaves just
    // this helper, and the calling test goes on.
    void add(AdvancedCamera& camera) {
        ASSERT_TRUE(camera.setDataBlock(mData));
        ASSERT_TRUE(camera.addToSim());
    }
    // A shape standing at position, facing +y.
    void addSubject(Camera& subject, const Point3F& position) {
        ASSERT_TRUE(subject.setDataBlock(mSubjectData));
        ASSERT_TRUE(subject.addToSim());
        subject.setPosition(position, Point3F());
    }

    AdvancedCameraData* mData = nullptr;
    CameraData* mSubjectData = nullptr;
};

TEST_F(AdvancedCameraTest, ModesNeedTheirObjects) {
    Camera player;
    addSubject(player, Point3F());
    Camera target;
    addSubject(target, Point3F(0, 5, 0));
    // Modes 0, 1, 2 and 4 are refused without a player, mode 3 needs a target as well, and mode 5
    // needs neither. Values outside the range, here 6 and -1, are refused even with both objects
    // present.
    struct Case {
        bool player, target;
        S32 mode;
        bool accepted;
    };
    const Case cases[] = {
        {false, false, 0, false}, {false, false, 1, false}, {false, false, 2, false},
        {false, false, 4, false}, {false, false, 3, false}, {false, false, 5, true},
        {true, false, 3, false},  {true, false, 0, true},   {true, false, 4, true},
        {true, true, 3, true},    {true, true, 6, false},   {true, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        AdvancedCamera camera;
        add(camera);
        camera.setPlayerObject(c.player ? &player : nullptr);
        camera.setTargetObject(c.target ? &target : nullptr);
        EXPECT_EQ(camera.setMode(c.mode), c.accepted);
        // A refused mode leaves the camera as it was, and a new camera starts in ThirdPersonMode
        // even though it has no player yet.
        EXPECT_EQ(camera.mode(), c.accepted ? c.mode : AdvancedCamera::ThirdPersonMode);
        camera.removeFromSim();
    }
    player.removeFromSim();
    target.removeFromSim();
}

TEST_F(AdvancedCameraTest, AzimuthSteeringWrapsAtFullTurns) {
    struct Case {
        F32 start, yaw, expected; // degrees
    };
    // The sum wraps on reaching either end: 350 + 10 gives 0 and not 360, while 10 - 10 gives 360
    // and not 0. Past the end, 359 + 2 gives 1.
    const Case cases[] = {{359, 2, 1}, {350, 10, 0}, {10, -10, 360}, {90, -30, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        AdvancedCamera camera;
        add(camera);
        Con::setVariableFloat("$advCamera::azimuth", c.start);
        // This first update takes in the starting azimuth, so that the yaw of the next one is
        // added to a known angle.
        camera.updateOrbitInput(0.0f);
        Con::setVariableFloat("$advCamera::Yaw", c.yaw);
        camera.updateOrbitInput(1.0f);
        EXPECT_NEAR(camera.azimuth() * 57.295776f, c.expected, 1e-3f);
        // The yaw is used up by the update, otherwise the camera would go on turning by the same
        // amount. The default of -1 would show up if the variable were missing instead of zero.
        EXPECT_EQ(Con::getVariableFloat("$advCamera::Yaw", -1.0f), 0.0f);
        camera.removeFromSim();
    }
}

TEST_F(AdvancedCameraTest, SetOnceValuesAreClampedAndCleared) {
    AdvancedCamera camera;
    add(camera);
    struct Case {
        const char* declination;
        const char* zoom;
        F32 declinationDegrees, zoomValue;
    };
    // The datablock's limits: declination 10..100 degrees, zoom 1..1000.
    const Case cases[] = {{"150", "5000", 100, 1000}, {"3", "0.5", 10, 1}, {"45", "7", 45, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declination);
        Con::setVariableValue("$advCamera::declination", c.declination);
        Con::setVariableValue("$advCamera::zoomDistance", c.zoom);
        // One update takes in both values, clamps them and empties the variables, so a script has
        // to set them again for another jump. Clamping works at both ends: 150 becomes 100 and 3
        // becomes 10.
        camera.updateOrbitInput(0.016f);
        EXPECT_NEAR(camera.declination() * 57.295776f, c.declinationDegrees, 1e-3f);
        EXPECT_FLOAT_EQ(camera.zoom(), c.zoomValue);
        EXPECT_STREQ(Con::getVariableValue("$advCamera::declination"), "");
        EXPECT_STREQ(Con::getVariableValue("$advCamera::zoomDistance"), "");
    }
    camera.removeFromSim();
}

TEST_F(AdvancedCameraTest, FollowingTerrainKeepsTheWantedHeight) {
    Ground ground;
    ASSERT_TRUE(ground.addToSim());
    AdvancedCamera camera;
    add(camera); // wanted height 2 (third-person z), maxTerrainDiff 2
    struct Case {
        const char* name;
        Point3F wanted;
        F32 z;
    };
    // Heights are measured from the ground at z = 0. A small excess of 0.1 is tolerated. A larger
    // one drops the camera by the full maxTerrainDiff, 2.5 - 2 = 0.5, and does not stop at the
    // wanted height. A camera below that height is lifted exactly to it.
    const Case cases[] = {
        {"0.1 above stays", {1, 1, 2.1f}, 2.1f},
        {"0.5 above drops by maxTerrainDiff", {1, 1, 2.5f}, 0.5f},
        {"0.5 below goes to the height", {1, 1, 1.5f}, 2.0f},
        {"no ground below stays", {80, 1, 7}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3F result = camera.followTerrain(c.wanted);
        EXPECT_EQ(result.x, c.wanted.x);
        EXPECT_NEAR(result.z, c.z, 1e-4f);
    }
    camera.removeFromSim();
    ground.removeFromSim();
}

TEST_F(AdvancedCameraTest, FirstFrameGoesStraightToTheWantedPoint) {
    AdvancedCamera camera;
    add(camera);
    // A new camera has no earlier position to glide from, so the damping does not hold it back and
    // no frame has to pass. The script call uses the id because the camera has no name.
    run(std::to_string(camera.getId()) + ".setCameraPosition(\"5 6 7\");");
    expectNear(camera.getPosition(), Point3F(5, 6, 7), 1e-3f);
    EXPECT_EQ(run("return " + std::to_string(camera.getId()) + ".getCameraPosition();"),
              "5.000000 6.000000 7.000000, 0.000000 0 0.000000");
    camera.removeFromSim();
}

TEST_F(AdvancedCameraTest, ATargetThatIsNoShapeTurnsTheCameraToTheOrigin) {
    Camera player;
    // The player stands on the far side of the camera from the origin. Looking at the player would
    // give +x, so a forward of -x can only come from the fallback to the origin.
    addSubject(player, Point3F(20, 0, 0));
    run("new GameBaseData(PlainGameData) {};");
    AdvancedCamera camera;
    add(camera);
    camera.setPlayerObject(&player);
    // A game object that is not a shape.
    GameBase plain;
    ASSERT_TRUE(plain.setDataBlock(dynamic_cast<GameBaseData*>(Sim::lookupObject("PlainGameData"))));
    ASSERT_TRUE(plain.addToSim());
    camera.setTargetObject(&plain);
    ASSERT_TRUE(camera.setMode(AdvancedCamera::ThirdPersonTargetMode));
    camera.moveTowards(Point3F(10, 0, 0));
    Point3F forward;
    camera.getTransform().getColumn(1, forward);
    expectNear(forward, Point3F(-1, 0, 0), 1e-3f);
    camera.removeFromSim();
    plain.removeFromSim();
    player.removeFromSim();
    // The plain object has left the simulation by now, so its data block can go.
    run("PlainGameData.delete();");
}

TEST_F(AdvancedCameraTest, TheGameViewUsesAnUnregisteredCamera) {
    Camera avatar;
    addSubject(avatar, Point3F(10, 0, 0));
    // This camera is never registered and has no data block, so its offsets come from the setters.
    // It also stays in its starting mode.
    AdvancedCamera camera;
    camera.setThirdPersonOffset(Point3F(0, 1.6f, 1.3f));
    camera.setLookAtOffset(Point3F(0, 0, 0.9f));
    camera.setPlayerObject(&avatar);
    camera.setTargetObject(&avatar);
    camera.advanceFrame(1.0f);
    expectNear(camera.getPosition(), Point3F(10, 1.6f, 1.3f), 1e-3f);
    Point3F forward;
    camera.getTransform().getColumn(1, forward);
    // The camera is at (10, 1.6, 1.3) and looks at the avatar's position plus the look-at offset,
    // (10, 0, 0.9). The difference is (0, -1.6, -0.4).
    Point3F expected(0, -1.6f, -0.4f);
    expected.normalize();
    expectNear(forward, expected, 1e-3f);
    // The camera outlives the avatar's registration, so both references are dropped first.
    camera.setPlayerObject(nullptr);
    camera.setTargetObject(nullptr);
    avatar.removeFromSim();
}

TEST_F(AdvancedCameraTest, DataBlockStreamCarriesEveryField) {
    // The numbers run from 1 to 17 without a repeat, so two fields swapped between packing and
    // unpacking would show.
    run("new AdvancedCameraData(SentAdvancedData) { lookAtOffset = \"1 2 3\";"
        "thirdPersonOffset = \"4 5 6\"; godViewOffset = \"7 8 9\"; maxTerrainDiff = 10;"
        "orbitOffset = \"11 12 13\"; orbitMinMaxZoom = \"14 15\";"
        "orbitMinMaxDeclination = \"16 17\"; damping = 0.5; };");
    AdvancedCameraData* sent = dynamic_cast<AdvancedCameraData*>(Sim::lookupObject("SentAdvancedData"));
    ASSERT_NE(sent, nullptr);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    AdvancedCameraData received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackFromStream(&in);
    // Reading must consume exactly the bits that were written, or whatever follows in the same
    // stream would be read from the wrong place.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(received.lookAtOffset, Point3F(1, 2, 3));
    EXPECT_EQ(received.thirdPersonOffset, Point3F(4, 5, 6));
    EXPECT_EQ(received.godViewOffset, Point3F(7, 8, 9));
    EXPECT_EQ(received.maxTerrainDiff, 10.0f);
    EXPECT_EQ(received.orbitOffset, Point3F(11, 12, 13));
    EXPECT_EQ(received.orbitMinMaxZoom.y, 15.0f);
    EXPECT_EQ(received.orbitMinMaxDeclination.x, 16.0f);
    EXPECT_EQ(received.damping, 0.5f);
    run("SentAdvancedData.delete();");
}

TEST_F(AdvancedCameraTest, ControlStateCarriesTheSettings) {
    AdvancedCamera server;
    add(server);
    server.setStaticPosition(Point3F(1, 2, 3));
    server.setLookAtOffset(Point3F(0, 0, 1.5f));
    server.setGodViewOffset(Point3F(0, -3, 30));
    server.setOrbitMinMaxZoom(2, 20);
    server.setFollowTerrain(true);
    // Static mode needs no objects, so the state can be written with neither player nor target
    // set.
    ASSERT_TRUE(server.setMode(AdvancedCamera::StaticMode));
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    server.writeControlState(nullptr, &out);
    // A stream that ran out of room would make the comparisons below meaningless, so the test
    // stops here in that case.
    ASSERT_FALSE(out.hasError());

    AdvancedCamera client;
    add(client);
    BitStream in(buffer, sizeof(buffer));
    client.readControlState(nullptr, &in);
    // The zoom limits are not compared one by one, but a mismatch in how much is read for them
    // would shift this position.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(client.mode(), AdvancedCamera::StaticMode);
    EXPECT_EQ(client.staticPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(client.lookAtOffset(), Point3F(0, 0, 1.5f));
    EXPECT_EQ(client.godViewOffset(), Point3F(0, -3, 30));
    EXPECT_TRUE(client.followsTerrain());
    EXPECT_FALSE(client.hasVerticalFreedom());
    EXPECT_EQ(client.playerObject(), nullptr);
    client.removeFromSim();
    server.removeFromSim();
}

} // namespace

namespace {

// An avatar whose head pitch the test sets.
class PitchedPlayer : public Player {
public:
    // Writes the head rotation directly, so a test needs no player input to tilt the head. A
    // positive pitch looks down.
    void setHeadPitch(F32 pitch) { mHeadRotation.x = pitch; }
};

// Column 1 of the transform is the object's y axis, which is the direction it faces.
Point3F forwardOf(AdvancedCamera& camera) {
    Point3F forward;
    camera.getTransform().getColumn(1, forward);
    return forward;
}

// The points must differ, since a zero vector has no direction to normalize.
Point3F direction(const Point3F& from, const Point3F& to) {
    Point3F d = to - from;
    d.normalize();
    return d;
}

} // namespace

// A player at (10, 0, 0) facing +y; the camera goes straight to the wanted point on its
// first frame and looks at the player's look-at point (0 0 2 above it).
TEST_F(AdvancedCameraTest, GodViewAndOrbitPlaceTheCameraAroundThePlayer) {
    Camera player;
    addSubject(player, Point3F(10, 0, 0));
    struct Case {
        const char* name;
        S32 mode;
        const char* azimuth;
        const char* declination;
        const char* zoom;
        Point3F wanted;
    };
    // With a declination of 45 degrees and a zoom of 2, the camera is 2 * sin 45 = 1.414 out and
    // as much up.
    const F32 r2 = std::sqrt(2.0f);
    // Orbit offset 0 0 5; the direction from it by azimuth from +x and declination from up.
    const Case cases[] = {
        {"god view", AdvancedCamera::GodViewMode, "", "", "", {11, -12, 9}},
        {"orbit along +x", AdvancedCamera::OrbitMode, "0", "90", "4", {14, 0, 5}},
        {"orbit along +y, half up", AdvancedCamera::OrbitMode, "90", "45", "2",
         {10, r2, 5 + r2}},
        {"orbit clamped to 100 from up", AdvancedCamera::OrbitMode, "180", "170", "3",
         {10 - 3 * std::sin(1.7453293f), 0, 5 + 3 * std::cos(1.7453293f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new camera for each case makes its one short frame a first frame, so it is not still
        // gliding from the previous case.
        AdvancedCamera camera;
        add(camera);
        camera.setGodViewOffset(Point3F(1, -12, 9));
        camera.setPlayerObject(&player);
        ASSERT_TRUE(camera.setMode(c.mode));
        Con::setVariableValue("$advCamera::azimuth", c.azimuth);
        Con::setVariableValue("$advCamera::declination", c.declination);
        Con::setVariableValue("$advCamera::zoomDistance", c.zoom);
        camera.advanceFrame(0.016f);
        expectNear(camera.getPosition(), c.wanted, 1e-3f);
        expectNear(forwardOf(camera), direction(c.wanted, Point3F(10, 0, 2)), 1e-3f);
        camera.setPlayerObject(nullptr);
        camera.removeFromSim();
    }
    player.removeFromSim();
}

// Vertical freedom swings the third-person offset's length behind a player's head pitch and
// keeps its height upright; it means nothing for a shape that is not a player.
TEST_F(AdvancedCameraTest, VerticalFreedomFollowsThePlayersHeadPitch) {
    struct Case {
        const char* name;
        bool player;
        bool freedom;
        F32 pitch;
        Point3F wanted; // offset 1 -3 2 from a shape at the origin facing +y
    };
    const F32 s = std::sin(0.5f);
    const F32 k = std::cos(0.5f);
    // With freedom on, the 3 units behind the player turn with the pitch and the 2 units of height
    // are added afterwards. At pitch 0.5 this gives y = -3 * 0.878 = -2.63 and z = 2 + 3 * 0.479 =
    // 3.44. The side offset of 1 is dropped even when the head is level.
    const Case cases[] = {
        {"off", true, false, 0.5f, {1, -3, 2}},
        {"level head drops the side offset", true, true, 0.0f, {0, -3, 2}},
        {"looking down raises the camera behind", true, true, 0.5f, {0, -3 * k, 2 + 3 * s}},
        {"looking up lowers it", true, true, -0.5f, {0, -3 * k, 2 - 3 * s}},
        {"not a player", false, true, 0.0f, {1, -3, 2}},
    };
    PlayerData avatarData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the avatar, so it is destroyed after the avatar that uses it.
        PlayerData avatarData;
        PitchedPlayer avatar;
        Camera shape;
        ShapeBase* subject = &avatar;
        if (c.player) {
            ASSERT_TRUE(avatar.setDataBlock(&avatarData));
            ASSERT_TRUE(avatar.addToSim());
            avatar.setTransform(Matrix44F());
            // The pitch is set after registration and placement, so neither step can overwrite it.
            avatar.setHeadPitch(c.pitch);
        } else {
            addSubject(shape, Point3F());
            subject = &shape;
        }
        AdvancedCamera camera;
        add(camera);
        camera.setThirdPersonOffset(Point3F(1, -3, 2));
        camera.setVerticalFreedom(c.freedom);
        camera.setPlayerObject(subject);
        camera.advanceFrame(0.016f);
        expectNear(camera.getPosition(), c.wanted, 1e-3f);
        camera.setPlayerObject(nullptr);
        camera.removeFromSim();
        // Just one of the two shapes was registered, and the pointer names that one.
        subject->removeFromSim();
    }
}

// Static mode goes to its position and keeps the orientation the camera last had, without
// turning to the player.
TEST_F(AdvancedCameraTest, StaticModeKeepsTheLastOrientation) {
    Camera player;
    addSubject(player, Point3F(10, 0, 0));
    AdvancedCamera camera;
    add(camera);
    camera.setPlayerObject(&player);
    camera.advanceFrame(0.016f); // third person: 0 -2 2 from the player, looking at it
    const Point3F looking = forwardOf(camera);
    expectNear(looking, direction(Point3F(10, -2, 2), Point3F(10, 0, 2)), 1e-3f);
    // From this point a camera that turned to the player would look along (15, -30, -2). The
    // player stays set, so an unchanged direction is due to the mode and not to a missing object.
    camera.setStaticPosition(Point3F(-5, 30, 4));
    ASSERT_TRUE(camera.setMode(AdvancedCamera::StaticMode));
    camera.advanceFrame(0.016f);
    // This is no longer the first frame, yet 0.016 seconds are enough to arrive, so static mode
    // does not glide.
    expectNear(camera.getPosition(), Point3F(-5, 30, 4), 1e-3f);
    expectNear(forwardOf(camera), looking, 1e-3f);
    camera.setPlayerObject(nullptr);
    camera.removeFromSim();
    player.removeFromSim();
}

TEST_F(AdvancedCameraTest, OnlyAControlledCameraFeelsTheZoneItIsIn) {
    // The local class opens up the protected gravity value for the checks below.
    class ZoneCamera : public AdvancedCamera {
    public:
        F32 gravityMod() const { return mGravityMod; }
    };
    PhysicalZone zone;
    zone.setBox(Box3F(Point3F(0, 0, 0), Point3F(10, 10, 10)));
    zone.setGravityMod(0.5f);
    ASSERT_TRUE(zone.addToSim());
    ZoneCamera camera;
    add(camera);
    run(std::to_string(camera.getId()) + ".setCameraPosition(\"5 5 5\");");
    GameConnection connection;
    // The camera is already in the middle of the zone, but no connection controls it, so its
    // gravity stays at 1. Giving it a connection is the one change before the next frame, where
    // the zone's 0.5 applies.
    camera.advanceFrame(0.016f);
    EXPECT_EQ(camera.gravityMod(), 1.0f);
    connection.setControlObject(&camera);
    camera.advanceFrame(0.016f);
    EXPECT_EQ(camera.gravityMod(), 0.5f);
    // The connection lets go of the camera before the camera leaves the simulation.
    connection.setControlObject(nullptr);
    camera.removeFromSim();
    zone.removeFromSim();
}
