// The wheeled vehicle's datablocks: the tire's radius from its shape, the three streams,
// and the hubs found in the vehicle's shape with their mirrored partners.
#include "core/bitStream.h"
#include "game/vehicles/wheeledVehicleData.h"
#include "shapeBaseTestSupport.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the wheeled vehicle's datablocks load and travel, using small shape files written
// into a working folder. The fixture starts the resource manager before a test and destroys it
// afterwards. In the hub tests writeBody places the hub nodes, preload loads that shape into a
// datablock, and the resulting wheel records are compared with the positions given. The stream
// test loads no shape: it packs three blocks into one buffer and reads them back.
class WheeledVehicleDataTest : public testing::Test {
protected:
    void SetUp() override { ShapeTestFiles::startResources(); }
    void TearDown() override { ResManager::destroy(); }

    // The skeleton with hub nodes at the given positions.
    void writeBody(const char* path, const std::vector<std::pair<std::string, Point3F>>& hubs) {
        std::vector<std::string> names;
        for (const auto& hub : hubs) {
            names.push_back(hub.first);
        }
        ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith(names);
        // The named nodes' translations are the last ones in the shape, in the order given: with 3
        // hubs and 5 translations, first is 2 and entries 2 to 4 are overwritten. With no hubs the
        // loop does not run.
        const size_t first = shape.defaultTrans.size() - hubs.size();
        for (size_t i = 0; i < hubs.size(); ++i) {
            shape.defaultTrans[first + i] = hubs[i].second;
        }
        ShapeTestFiles::writeShape(working, path, shape);
    }
    // Records a failure with the loader's message and also returns the result, so a test can stop
    // before it reads wheel records that were not filled.
    bool preload(WheeledVehicleData& data, const char* path) {
        data.shapeFile = internString(path);
        char error[256] = {};
        const bool done = data.preloadResources(true, error, sizeof(error));
        EXPECT_TRUE(done) << error;
        return done;
    }

    WorkingFolder working;
};

TEST_F(WheeledVehicleDataTest, ATireTakesItsRadiusFromItsShape) {
    ShapeFiles::ShapeDescription wheel = ShapeTestFiles::skeletonWith({});
    // Only y and z reach 0.4; x stops at 0.2, so a radius measured along x would show. The
    // expected 0.4 is half the height of 0.8.
    wheel.bounds = Box3F(Point3F(-0.2f, -0.4f, -0.4f), Point3F(0.2f, 0.4f, 0.4f));
    ShapeTestFiles::writeShape(working, "shapes/tire.dts", wheel);
    struct Case { const char* file; bool loads; F32 radius; };
    const Case cases[] = {{"", true, 0.6f}, {"shapes/tire.dts", true, 0.4f},
                          {"shapes/missing.dts", false, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new tire for each case, so the 0.4 measured from one shape cannot carry over to the
        // missing file, whose failed load must leave 0.6.
        WheeledVehicleTire tire;
        tire.shapeFile = internString(c.file);
        char error[256] = {};
        EXPECT_EQ(tire.preloadResources(true, error, sizeof(error)), c.loads);
        EXPECT_FLOAT_EQ(tire.radius, c.radius);
        if (!c.loads) {
            EXPECT_EQ(std::string(error),
                      "WheeledVehicleTire: Couldn't load shape \"shapes/missing.dts\"");
        }
    }
}

TEST_F(WheeledVehicleDataTest, TheStreamsCarryEveryValue) {
    WheeledVehicleTire tire;
    tire.shapeFile = internString("shapes/tire.dts");
    tire.mass = 3.0f;
    tire.kineticFriction = 0.25f;
    tire.longitudinalRelaxation = 4.0f;
    WheeledVehicleSpring spring;
    spring.length = 0.3f;
    spring.antiSwayForce = 6.0f;
    WheeledVehicleData car;
    car.tireEmitterId = 40;
    car.soundId[WheeledVehicleData::WheelImpactSound] = 41;
    car.brakeTorque = 9.0f;
    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    // The blocks follow one another in a single stream, so they must be unpacked in this same
    // order.
    tire.packToStream(&out);
    spring.packToStream(&out);
    car.packToStream(&out);
    WheeledVehicleTire gotTire;
    WheeledVehicleSpring gotSpring;
    WheeledVehicleData gotCar;
    BitStream in(buffer, sizeof(buffer));
    gotTire.unpackFromStream(&in);
    gotSpring.unpackFromStream(&in);
    gotCar.unpackFromStream(&in);
    ASSERT_FALSE(in.hasError());
    // The car comes last, so a field it packed but did not read back would shift no later value;
    // only the bit positions would show it.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_STREQ(gotTire.shapeFile, "shapes/tire.dts");
    EXPECT_EQ(gotTire.mass, 3.0f);
    EXPECT_EQ(gotTire.kineticFriction, 0.25f);
    EXPECT_EQ(gotTire.longitudinalRelaxation, 4.0f);
    EXPECT_EQ(gotSpring.length, 0.3f);
    EXPECT_EQ(gotSpring.antiSwayForce, 6.0f);
    EXPECT_EQ(gotCar.tireEmitterId, 40u);
    EXPECT_EQ(gotCar.soundId[WheeledVehicleData::WheelImpactSound], 41u);
    EXPECT_EQ(gotCar.brakeTorque, 9.0f);
}

TEST_F(WheeledVehicleDataTest, HubsFillRecordsInTheOrderFoundWithoutGaps) {
    // The hub numbers skip 1, 3 and 4, yet the records are 0 to 2. The y values 2, -2 and 5 lie
    // far apart, so no hub is paired and each keeps its own position.
    writeBody("shapes/car.dts", {{"hub0", Point3F(-1, 2, 0)},
                                 {"hub2", Point3F(-1, -2, 0)},
                                 {"hub5", Point3F(0, 5, 1)}});
    WheeledVehicleData data;
    ASSERT_TRUE(preload(data, "shapes/car.dts"));
    ASSERT_EQ(data.wheelCount, 3);
    EXPECT_EQ(data.wheel[0].pos, Point3F(-1, 2, 0));
    EXPECT_EQ(data.wheel[1].pos, Point3F(-1, -2, 0));
    EXPECT_EQ(data.wheel[2].pos, Point3F(0, 5, 1));
    EXPECT_EQ(data.wheel[0].springSequence, -1);
    EXPECT_EQ(data.steeringSequence, -1);
    EXPECT_EQ(data.brakeLightSequence, -1);
}

TEST_F(WheeledVehicleDataTest, ALaterHubAtTheSameDepthMirrorsTheFirst) {
    // The y values 2, 2.3 and 2.1 count as one depth. The later hubs' x and z are far from a
    // mirror image, so a coordinate kept from their own nodes would show.
    writeBody("shapes/pair.dts", {{"hub0", Point3F(-1, 2, 0.5f)},
                                  {"hub1", Point3F(3, 2.3f, 9)},
                                  {"hub2", Point3F(7, 2.1f, 9)}});
    WheeledVehicleData data;
    ASSERT_TRUE(preload(data, "shapes/pair.dts"));
    ASSERT_EQ(data.wheelCount, 3);
    // hub1 takes hub0's place mirrored, whatever its own node says.
    EXPECT_EQ(data.wheel[1].pos, Point3F(1, 2, 0.5f));
    // The third pairs with the first, not the second; the first now names the third.
    EXPECT_EQ(data.wheel[2].pos, Point3F(1, 2, 0.5f));
    // The links need not be mutual: wheel 1 names wheel 0, but wheel 0 names wheel 2.
    EXPECT_EQ(data.wheel[2].opposite, 0);
    EXPECT_EQ(data.wheel[1].opposite, 0);
    EXPECT_EQ(data.wheel[0].opposite, 2);
}

TEST_F(WheeledVehicleDataTest, AShapeWithoutHubsHasNoWheels) {
    writeBody("shapes/sled.dts", {});
    WheeledVehicleData data;
    ASSERT_TRUE(preload(data, "shapes/sled.dts"));
    // Finding no hubs is not a loading error, so code that walks the wheels must accept a count of
    // zero.
    EXPECT_EQ(data.wheelCount, 0);
}

} // namespace
