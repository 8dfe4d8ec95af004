// Where the ambient manager finds the camera, in a scene of client objects: the ray 2,000
// units down through the client container against the interiors, the hit interior's
// surfaces, sound fields and alarm mode, the error of a hit that is no interior, a frame
// without a control camera, and the client frame finding the water over the listener.
#include "audio/ambientAudioManager.h"

#include "audio/audio.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "game/gameProcess.h"
#include "game/shapeBase.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/capturedLog.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr S32 FloorSurface = 0;
constexpr S32 PorchSurface = 1; // flagged as outside

// A building whose geometry is a floor at object height 0 over its bounding box; a ray
// down onto it hits the surface the test names.
class FloorInterior : public InteriorInstance {
public:
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (start.z < 0.0f || end.z > 0.0f || start.z == end.z) {
            return false;
        }
        const F32 t = start.z / (start.z - end.z);
        const Point3F point = start + (end - start) * t;
        const Box3F& box = getObjBox();
        if (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y ||
            point.y > box.max.y) {
            return false;
        }
        info->object = this;
        info->t = t;
        info->normal.set(0.0f, 0.0f, 1.0f);
        info->surfaceIndex = hitSurface;
        return true;
    }

    S32 hitSurface = FloorSurface;
};

// A client object that claims the interior type bit but is no interior.
class FakeInterior : public SceneObject {
public:
    FakeInterior() {
        setTypeMask(InteriorObjectType);
        setNetFlags(IsGhost);
        setObjBox(Box3F({-5, -5, -1}, {5, 5, 0}));
    }
    bool onAdd() override {
        if (!SceneObject::onAdd()) {
            return false;
        }
        addToWorld();
        return true;
    }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (!testRayBox(start, end, info)) {
            return false;
        }
        info->surfaceIndex = 0;
        return true;
    }
};

Matrix44F translation(const Point3F& position) {
    Matrix44F matrix;
    matrix.setColumn(3, position);
    return matrix;
}

class AmbientPlaceTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        auto* resource = new InteriorResource;
        auto* level = new Interior;
        level->boundingBox = Box3F({-10, -10, -1}, {10, 10, 8});
        level->hasAlarmState = true;
        level->surfaces.setSize(2);
        level->surfaces[FloorSurface].surfaceFlags = 0;
        level->surfaces[PorchSurface].surfaceFlags = Interior::FlagOutsideVisible;
        resource->detailLevels.pushBack(std::unique_ptr<Interior>(level));
        ASSERT_TRUE(ResManager::get()->registerInstance("interiors/hall.dif", resource, false));
        // The client copies check the file against the server's CRC, which they never
        // received here: 0.
        ResManager::get()->findEntry("interiors/hall.dif")->crc = 0;
        Con::evaluateScript("new AudioEnvironment(HallReverb);"
                            "new AudioProfile(HallHum) { filename = \"sounds/hum.wav\"; };",
                            false, nullptr);
    }
    void TearDown() override {
        for (SimObjectPtr<SimObject>& object : mObjects) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        Con::evaluateScript("HallReverb.delete(); HallHum.delete();", false, nullptr);
        ResManager::destroy();
    }

    // A client copy of the hall at the position, registered under the name.
    FloorInterior* addHall(const char* name, const Point3F& position) {
        auto* hall = new FloorInterior;
        hall->setNetFlags(NetObject::IsGhost);
        hall->assignFieldByName("interiorFile", "interiors/hall.dif");
        hall->assignFieldByName("audioProfile", "HallHum");
        hall->assignFieldByName("audioEnvironment", "HallReverb");
        hall->setTransform(translation(position));
        EXPECT_TRUE(hall->addToSimNamed(name));
        mObjects.push_back(SimObjectPtr<SimObject>(hall));
        return hall;
    }

    AmbientAudioManager mManager;
    std::vector<SimObjectPtr<SimObject>> mObjects;
};

} // namespace

TEST_F(AmbientPlaceTest, TheRayDownFindsTheInteriorUnderTheCamera) {
    FloorInterior* hall = addHall("Hall", {100, 0, 0});
    struct Case {
        const char* name;
        Point3F camera;
        S32 surface;
        bool inside;
    };
    const Case cases[] = {
        {"on the hall's floor", {100, 0, 2}, FloorSurface, true},
        {"high above the hall", {105, 5, 1999}, FloorSurface, true},
        {"on the hall's porch, an outside surface", {100, 0, 2}, PorchSurface, false},
        {"beside the hall", {120, 0, 2}, FloorSurface, false},
        {"too high for the ray", {100, 0, 2001}, FloorSurface, false},
        {"under the hall's floor", {100, 0, -0.5f}, FloorSurface, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hall->hitSurface = c.surface;
        AmbientPlace place;
        ASSERT_TRUE(mManager.getOutsideScale(c.camera, place));
        if (c.inside) {
            // No zone holds the point, so the hall counts it as fully inside.
            EXPECT_EQ(place.outsideScale, 0.0f);
            EXPECT_EQ(place.interior, hall);
            EXPECT_EQ(place.audioProfile, Sim::lookupObject("HallHum"));
            EXPECT_EQ(place.audioEnvironment, Sim::lookupObject("HallReverb"));
            Point3F position;
            place.transform.getColumn(3, position);
            EXPECT_EQ(position, Point3F(100, 0, 0));
        } else {
            EXPECT_EQ(place.outsideScale, 1.0f);
            EXPECT_EQ(place.interior, nullptr);
            EXPECT_EQ(place.audioProfile, nullptr);
        }
    }
}

TEST_F(AmbientPlaceTest, TheAlarmModeReachesThePlace) {
    FloorInterior* hall = addHall("Hall", {0, 0, 0});
    struct Case {
        const char* mode;
        bool alarm;
    };
    const Case cases[] = {{"On", true}, {"off", false}, {"ON", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is the server's to set; a client copy ignores the method.
        hall->clearNetFlags(NetObject::IsGhost);
        Con::evaluateFormatted("Hall.setAlarmMode(\"%s\");", c.mode);
        hall->setNetFlags(NetObject::IsGhost);
        Con::evaluateScript("Hall.setAlarmMode(\"Off\");", false, nullptr);
        AmbientPlace place;
        ASSERT_TRUE(mManager.getOutsideScale({0, 0, 3}, place));
        EXPECT_EQ(place.alarm, c.alarm);
    }
}

TEST_F(AmbientPlaceTest, AHitBetweenSurfacesKeepsTheLastPlace) {
    FloorInterior* hall = addHall("Hall", {0, 0, 0});
    hall->assignFieldByName("audioProfile", "");
    AmbientPlace place;
    ASSERT_TRUE(mManager.getOutsideScale({0, 0, 3}, place));
    place.outsideScale = 0.4f;
    mManager.applyPlace(true, place);

    hall->hitSurface = -1;
    AmbientPlace kept;
    ASSERT_TRUE(mManager.getOutsideScale({0, 0, 3}, kept));
    EXPECT_EQ(kept.outsideScale, 0.4f);
    EXPECT_EQ(kept.interior, hall);
    mManager.applyPlace(false, AmbientPlace());
}

TEST_F(AmbientPlaceTest, AHitOnAnObjectThatIsNoInteriorFails) {
    auto* fake = new FakeInterior;
    fake->setTransform(translation({0, 0, 0}));
    ASSERT_TRUE(fake->addToSimNamed("NotAHall"));
    mObjects.push_back(SimObjectPtr<SimObject>(fake));
    CapturedLog log;
    AmbientPlace place;
    EXPECT_FALSE(mManager.getOutsideScale({0, 0, 3}, place));
    EXPECT_EQ(log.containing("AmbientAudioManager::getOutsideScale: invalid interior on collision")
                  .size(),
              1u);
}

TEST_F(AmbientPlaceTest, AnInteriorWithoutItsFileOrDetailLevelsIsNotAdded) {
    ASSERT_TRUE(
        ResManager::get()->registerInstance("interiors/empty.dif", new InteriorResource, false));
    for (const char* file : {"interiors/missing.dif", "interiors/empty.dif"}) {
        SCOPED_TRACE(file);
        auto* hall = new InteriorInstance;
        hall->setNetFlags(NetObject::IsGhost);
        hall->assignFieldByName("interiorFile", file);
        CapturedLog log;
        EXPECT_FALSE(hall->addToSimNamed("Missing"));
        EXPECT_EQ(log.containing(std::string("Unable to load interior: ") + file).size(), 1u);
        delete hall;
    }
    // The failed ghost set the packet error; it must not reach the next reader.
    NetConnection::clearPacketError();
}

TEST_F(AmbientPlaceTest, WithoutAControlCameraNoPlaceIsFound) {
    addHall("Hall", {0, 0, 0});
    AmbientPlace place;
    ASSERT_TRUE(mManager.getOutsideScale({0, 0, 3}, place));
    place.outsideScale = 0.3f;
    mManager.applyPlace(true, place);
    ASSERT_NE(mManager.getCurrentInterior(), nullptr);
    // No connection to a server: the interior is forgotten and the scale kept.
    mManager.update();
    EXPECT_EQ(mManager.getCurrentInterior(), nullptr);
    EXPECT_EQ(mManager.getOutsideScale(), 0.3f);
}

namespace {

// The client of a game: a connection to the server whose control object is the camera,
// OpenAL playing into no sound card, and a pool of water over x, y in [0, 32] with its
// surface at z = 5, outside any building.
class AmbientWaterTest : public AmbientPlaceTest {
protected:
    void SetUp() override {
        AmbientPlaceTest::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
        ASSERT_TRUE(audioStartup());
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        mConnection->setControlObject(&mCamera);
        Con::evaluateScript("new AudioEnvironment(PoolReverb);", false, nullptr);
        mPool.setNetFlags(NetObject::IsGhost);
        mPool.assignFieldByName("liquidType", "Water");
        mPool.assignFieldByName("audioEnvironment", "PoolReverb");
        mPool.setScale(Point3F(32, 32, 5));
        ASSERT_TRUE(mPool.addToSim());
    }
    void TearDown() override {
        mPool.removeFromSim();
        mConnection->setControlObject(nullptr);
        mConnection->deleteSelf();
        gAmbientAudioManager.applyPlace(true, AmbientPlace());
        Con::evaluateScript("PoolReverb.delete();", false, nullptr);
        audioShutdown();
        AmbientPlaceTest::TearDown();
    }

    // One client frame with the camera there; the ambient sound is worked out at most every
    // 125 ms of real time, so the frame waits that long first.
    void frameAt(const Point3F& camera) {
        mCamera.applyRenderTransform(translation(camera));
        std::this_thread::sleep_for(std::chrono::milliseconds(130));
        clientProcess(0, false);
    }

    GameConnection* mConnection = nullptr;
    ShapeBase mCamera;
    WaterBlock mPool;
};

} // namespace

TEST_F(AmbientWaterTest, UnderWaterTheListenerHearsTheWatersEnvironment) {
    struct Case {
        const char* name;
        Point3F camera;
        const char* environment; // the pool's audio environment field
        const char* heard;       // null: none
        F32 level;
    };
    const Case cases[] = {
        {"under the surface", {5, 5, 3}, "PoolReverb", "PoolReverb", 1.0f},
        {"just above the surface", {5, 5, 5.5f}, "PoolReverb", nullptr, 0.0f},
        {"beside the pool", {40, 5, 3}, "PoolReverb", nullptr, 0.0f},
        {"back under the surface", {20, 30, 1}, "PoolReverb", "PoolReverb", 1.0f},
        {"under water that has no environment", {5, 5, 3}, "", nullptr, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPool.assignFieldByName("audioEnvironment", c.environment);
        frameAt(c.camera);
        EXPECT_EQ(gAmbientAudioManager.getCurrentEnvironment(),
                  c.heard ? Sim::lookupObject(c.heard) : nullptr);
        EXPECT_EQ(gAmbientAudioManager.getEnvironmentLevel(), c.level);
    }
}

TEST_F(AmbientWaterTest, ABuildingUnderWaterGivesItsOwnEnvironment) {
    addHall("Hall", {5, 5, 0});
    frameAt({5, 5, 3});
    EXPECT_EQ(gAmbientAudioManager.getCurrentEnvironment(), Sim::lookupObject("HallReverb"));
    // The level follows the scale the frame before stored: fully outside, then fully inside.
    EXPECT_EQ(gAmbientAudioManager.getEnvironmentLevel(), 0.0f);
    frameAt({5, 5, 3});
    EXPECT_EQ(gAmbientAudioManager.getEnvironmentLevel(), 1.0f);
    // Leaving the hall's floor, still in the pool.
    frameAt({25, 25, 3});
    EXPECT_EQ(gAmbientAudioManager.getCurrentInterior(), nullptr);
    EXPECT_EQ(gAmbientAudioManager.getCurrentEnvironment(), Sim::lookupObject("PoolReverb"));
}
