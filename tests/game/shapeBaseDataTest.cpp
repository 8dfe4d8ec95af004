// ShapeBaseData: its stream to clients through a real bit stream (flags for defaults, each
// float off its default, the toon and advert blocks, the clamped field of view) and its
// preload of shapes written by the shape builder (named nodes, camera distance, CRC check,
// missing files).
#include "game/shapeBaseData.h"

#include "core/bitStream.h"
#include "shapeBaseTestSupport.h"
#include "sim/objectTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Carries a datablock through a 2048-byte buffer: send packs it and notes the bit count, and
// receive unpacks the same buffer and demands that the reader stop at exactly that count. The
// stream tests compare sizes between trips to see what a field costs, and compare fields to see
// what arrives. The preload tests use no stream: they write shape files into a working folder, run
// the resource manager for the length of one test, and check the node indices, camera distance,
// CRC and error text that preloadResources leaves behind.
struct ShapeDataTrip {
    U8 buffer[2048] = {};
    U32 bits = 0;

    void send(ShapeBaseData& block) {
        BitStream out(buffer, sizeof(buffer));
        block.packToStream(&out);
        // Kept so that receive can compare positions. A field written but not read, or read at
        // another width, moves the end position even when the compared values happen to match.
        bits = out.getBitPosition();
    }
    void receive(ShapeBaseData& block) {
        BitStream in(buffer, sizeof(buffer));
        block.unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(in.getBitPosition(), bits);
    }
};

} // namespace

// A block of defaults gives the base size. Each case then moves one float off its default and must
// cost exactly 32 bits more, so the flag has to take the same room in both streams and nothing
// else may grow.
TEST(ShapeBaseDataStream, EachFloatOffItsDefaultAddsItsValueOnly) {
    ShapeBaseData standard;
    ShapeDataTrip plain;
    plain.send(standard);

    // The pointer to member lets one loop body set, send and compare any of the floats; a new
    // float needs only a new row.
    struct Case { const char* name; F32 ShapeBaseData::*field; F32 value; };
    const Case cases[] = {
        {"mass", &ShapeBaseData::mass, 50.0f},
        {"drag", &ShapeBaseData::drag, 0.5f},
        {"density", &ShapeBaseData::density, 2.0f},
        {"maxEnergy", &ShapeBaseData::maxEnergy, 100.0f},
        {"cameraMaxDist", &ShapeBaseData::cameraMaxDist, 8.0f},
        {"cameraMinDist", &ShapeBaseData::cameraMinDist, 1.5f},
        {"cameraDefaultFov", &ShapeBaseData::cameraDefaultFov, 70.0f},
        {"cameraMinFov", &ShapeBaseData::cameraMinFov, 10.0f},
        {"cameraMaxFov", &ShapeBaseData::cameraMaxFov, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBaseData sent;
        sent.*c.field = c.value;
        ShapeDataTrip trip;
        trip.send(sent);
        EXPECT_EQ(trip.bits, plain.bits + 32);
        ShapeBaseData received;
        received.*c.field = -1.0f; // a value the stream must replace
        trip.receive(received);
        EXPECT_EQ(received.*c.field, c.value);
    }
}

// The receiver starts with values that differ from the defaults. If the reader merely skipped a
// field whose flag says default, 9 and 4 would survive; unpacking has to write 1 and 0.2 back, and
// zero for the offset.
TEST(ShapeBaseDataStream, DefaultsTravelAsFlagsAndArriveAsDefaults) {
    ShapeBaseData sent;
    ShapeDataTrip trip;
    trip.send(sent);
    ShapeBaseData received;
    received.mass = 9.0f;
    received.cameraMinDist = 4.0f;
    received.cameraLookatOffset = Point3F(1, 2, 3);
    trip.receive(received);
    EXPECT_EQ(received.mass, 1.0f);
    EXPECT_EQ(received.cameraMinDist, 0.2f);
    EXPECT_EQ(received.cameraLookatOffset.x, 0.0f);
    EXPECT_EQ(received.cameraLookatOffset.z, 0.0f);
}

TEST(ShapeBaseDataStream, TextsFlagsToonAndAdvertBlocksRoundTrip) {
    ShapeBaseData sent;
    sent.shapeFile = internString("shapes/door.dts");
    sent.cubeMapTexture = internString("sky/cube");
    sent.cloakTexture = internString("fx/cloak");
    sent.talkToMeMsg = internString("Hello there", true);
    sent.playerAnimReach = internString("reach", true);
    sent.activateRange = 3.5f;
    sent.toonShaded = true;
    sent.toonUseAmbient = false;
    sent.toonStyle = 5;
    sent.todiDadoWidth = 7;
    sent.toonLightMapTexture = internString("toon/ramp");
    sent.toonColors[6] = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    sent.toonMaxThicknessDist = 50.0f;
    sent.advert = true;
    sent.advertYFlip = 1;
    sent.emap = true;
    sent.renderWhenDestroyed = false;
    sent.interruptible = true;
    sent.cameraLookatOffset = Point3F(0.0f, 0.5f, 1.25f);
    sent.maxDamage = 7.0f; // stays on the server
    ShapeDataTrip trip;
    trip.send(sent);

    ShapeBaseData received;
    trip.receive(received);
    EXPECT_STREQ(received.shapeFile, "shapes/door.dts");
    EXPECT_STREQ(received.cubeMapTexture, "sky/cube");
    EXPECT_STREQ(received.cloakTexture, "fx/cloak");
    // Never set on the sender, so an unset texture must arrive as an empty string, not as a null
    // pointer.
    EXPECT_STREQ(received.cloakTextureMode1, "");
    EXPECT_STREQ(received.talkToMeMsg, "Hello there");
    EXPECT_STREQ(received.playerAnimReach, "reach");
    EXPECT_EQ(received.activateRange, 3.5f);
    EXPECT_FALSE(received.toonUseAmbient);
    EXPECT_EQ(received.toonStyle, 5);
    EXPECT_EQ(received.todiDadoWidth, 7);
    EXPECT_STREQ(received.toonLightMapTexture, "toon/ramp");
    // Colours and the look-at offset are compared within 0.01, whereas the plain floats around
    // them must match exactly.
    EXPECT_NEAR(received.toonColors[6].red, 1.0f, 0.01f);
    // The sender changed only entry 6, so this entry shows that an untouched colour arrives too,
    // with its default green near 1.
    EXPECT_NEAR(received.toonColors[3].green, 1.0f, 0.01f);
    EXPECT_EQ(received.toonMaxThicknessDist, 50.0f);
    EXPECT_EQ(received.advertYFlip, 1);
    // The advert flag is checked through its effect on the type mask, which is what the second
    // trip below must undo.
    EXPECT_TRUE(received.getTypeMask() & AdvertObjectType);
    EXPECT_TRUE(received.emap);
    EXPECT_FALSE(received.renderWhenDestroyed);
    EXPECT_TRUE(received.interruptible);
    EXPECT_NEAR(received.cameraLookatOffset.y, 0.5f, 0.01f);
    EXPECT_NEAR(received.cameraLookatOffset.z, 1.25f, 0.01f);
    // The sender's 7 does not cross; the receiver ends with 1.
    EXPECT_EQ(received.maxDamage, 1.0f);

    // The same receiver loses the advert bit when the flag arrives clear.
    sent.advert = false;
    // Writes from the start of the same buffer and replaces the stored bit count, so the next
    // receive is measured against this stream and not the first.
    trip.send(sent);
    trip.receive(received);
    EXPECT_FALSE(received.getTypeMask() & AdvertObjectType);
}

TEST(ShapeBaseDataStream, DefaultFovIsClampedIntoItsRangeOnBothSides) {
    struct Case { F32 fov; F32 minFov; F32 maxFov; F32 expected; };
    // With a range of 5 to 120, 200 comes down to 120, 1 goes up to 5, and 60 passes unchanged.
    const Case cases[] = {{200, 5, 120, 120}, {1, 5, 120, 5}, {60, 5, 120, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        ShapeBaseData sent;
        sent.cameraDefaultFov = c.fov;
        sent.cameraMinFov = c.minFov;
        sent.cameraMaxFov = c.maxFov;
        ShapeDataTrip trip;
        trip.send(sent);
        // Packing clamps the sender's own field, not just the bits on the wire, so a block's field
        // of view can change by being sent.
        EXPECT_EQ(sent.cameraDefaultFov, c.expected);
        ShapeBaseData received;
        trip.receive(received);
        EXPECT_EQ(received.cameraDefaultFov, c.expected);
    }
}

// The CRC value is set before either trip, so the 32 extra bits can only come from switching
// computeCRC on; its flag takes the same room in both streams.
TEST(ShapeBaseDataStream, CrcTravelsOnlyWhenRequired) {
    ShapeBaseData sent;
    sent.mShapeCrc = 0x1234abcd;
    ShapeDataTrip without;
    without.send(sent);
    sent.computeCRC = true;
    ShapeDataTrip with;
    with.send(sent);
    EXPECT_EQ(with.bits, without.bits + 32);
    ShapeBaseData received;
    with.receive(received);
    EXPECT_TRUE(received.computeCRC);
    EXPECT_EQ(received.mShapeCrc, 0x1234abcdu);
}

// Runs the resource manager around each test. The working folder is a member, so it exists before
// SetUp and is destroyed only after TearDown has shut the manager down.
class ShapeBaseDataPreload : public testing::Test {
protected:
    void SetUp() override { ShapeTestFiles::startResources(); }
    void TearDown() override { ResManager::destroy(); }

    // Points the block at a shape and preloads it for the server or the client side. The error
    // text is emptied first, so a message read after a failure belongs to this call and not to an
    // earlier one in the same test.
    bool preload(ShapeBaseData& block, const char* path, bool server) {
        block.shapeFile = internString(path);
        mError[0] = '\0';
        return block.preloadResources(server, mError, sizeof(mError));
    }

    WorkingFolder mWorking;
    char mError[256] = {};
};

TEST_F(ShapeBaseDataPreload, FindsNamedNodes) {
    ShapeTestFiles::writeShape(mWorking, "shapes/full.dts",
                               ShapeTestFiles::skeletonWith({"Bip01 R Hand", "cam", "mount0",
                                                             "mount31"}));
    ShapeTestFiles::writeShape(mWorking, "shapes/noCam.dts", ShapeTestFiles::skeletonWith({}));
    ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", ShapeFiles::cubeShape());

    struct Case { const char* path; S32 eye; S32 hand; S32 camera; S32 mount0; S32 mount31; };
    // The skeleton has three nodes with the eye at 2, and the extra names follow in the order
    // given: hand 3, cam 4, mount0 5, mount31 6. Without a "cam" node the camera takes the eye's
    // index, hence 2 in the second row. The cube has none of these names, so every index is -1.
    const Case cases[] = {
        {"shapes/full.dts", 2, 3, 4, 5, 6},
        {"shapes/noCam.dts", 2, -1, 2, -1, -1},
        {"shapes/cube.dts", -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ShapeBaseData block;
        ASSERT_TRUE(preload(block, c.path, true)) << mError;
        ASSERT_NE(block.shape(), nullptr);
        EXPECT_EQ(block.eyeNode, c.eye);
        EXPECT_EQ(block.handNode, c.hand);
        EXPECT_EQ(block.cameraNode, c.camera);
        EXPECT_EQ(block.mountPointNode[0], c.mount0);
        EXPECT_EQ(block.mountPointNode[31], c.mount31);
        // No shape here has a "mount1", and the gap must read -1, because 0 is a valid node index.
        EXPECT_EQ(block.mountPointNode[1], -1);
    }
}

TEST_F(ShapeBaseDataPreload, TheShapeSetsUpItsCollisionDetails) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    // Details refer to their names by index, so a detail is renamed by changing the entry in the
    // name table.
    cube.names[U32(cube.details[0].nameIndex)] = "Collision-1";
    cube.names[U32(cube.details[1].nameIndex)] = "LOS-9";
    ShapeTestFiles::writeShape(mWorking, "shapes/solid.dts", cube);
    ShapeBaseData block;
    ASSERT_TRUE(preload(block, "shapes/solid.dts", true)) << mError;
    // The suffixes 1 and 9 both lead to slot 0, each in its own list; the value stored there is
    // the detail's index in the shape, 0 and 1.
    EXPECT_EQ(block.shape()->collisionDetails[0], 0);
    EXPECT_EQ(block.shape()->losDetails[0], 1);
    EXPECT_NE(block.shape()->detailCollisionAcc[0], nullptr);
}

TEST_F(ShapeBaseDataPreload, CameraDistanceIsAtLeastHalfTheDepth) {
    ShapeFiles::ShapeDescription deep = ShapeTestFiles::skeletonWith({});
    // Depth is the y extent: -5 to 5 is 10, so half is 5. The half width would be 1 and the half
    // height 2, so measuring the wrong axis shows in the result.
    deep.bounds = Box3F(Point3F(-1, -5, 0), Point3F(1, 5, 4));
    ShapeTestFiles::writeShape(mWorking, "shapes/deep.dts", deep);
    struct Case { F32 before; F32 after; };
    // Distances of 0 and 3 rise to 5, while 7 is already large enough and stays.
    for (const Case& c : {Case{0.0f, 5.0f}, Case{3.0f, 5.0f}, Case{7.0f, 7.0f}}) {
        SCOPED_TRACE(c.before);
        ShapeBaseData block;
        block.cameraMaxDist = c.before;
        ASSERT_TRUE(preload(block, "shapes/deep.dts", true)) << mError;
        EXPECT_EQ(block.cameraMaxDist, c.after);
    }
}

// The server's preload works out the CRC and stores it in mShapeCrc; the client's preload compares
// the file with the value already in the block. Copying the field here takes the place of the
// stream.
TEST_F(ShapeBaseDataPreload, ClientShapeMustMatchTheServersCrc) {
    ShapeTestFiles::writeShape(mWorking, "shapes/checked.dts", ShapeTestFiles::skeletonWith({}));
    ShapeBaseData server;
    server.computeCRC = true;
    ASSERT_TRUE(preload(server, "shapes/checked.dts", true)) << mError;

    ShapeBaseData matching;
    matching.computeCRC = true;
    matching.mShapeCrc = server.mShapeCrc;
    EXPECT_TRUE(preload(matching, "shapes/checked.dts", false)) << mError;

    ShapeBaseData stale;
    stale.computeCRC = true;
    // Flipping the lowest bit guarantees a different CRC whatever the file's real one is.
    stale.mShapeCrc = server.mShapeCrc ^ 1;
    EXPECT_FALSE(preload(stale, "shapes/checked.dts", false));
    EXPECT_STREQ(mError, "Shape \"shapes/checked.dts\" does not match version on server.");
}

TEST_F(ShapeBaseDataPreload, MissingShapesFailWithTheirName) {
    ShapeBaseData block;
    EXPECT_FALSE(preload(block, "shapes/absent.dts", true));
    EXPECT_STREQ(mError, "ShapeBaseData: Couldn't load shape \"shapes/absent.dts\"");

    // The main shape name is empty, so the failure can come only from the debris shape. Its
    // message has a different prefix from the one for the main shape.
    ShapeBaseData debris;
    debris.debrisShapeName = internString("shapes/noDebris.dts");
    EXPECT_FALSE(preload(debris, "", false));
    EXPECT_STREQ(mError, "ShapeBaseData::load: Couldn't load shape \"shapes/noDebris.dts\"");

    // An empty shape name is no error: preloading succeeds and shape() stays null, so success
    // alone does not promise a shape.
    ShapeBaseData none;
    EXPECT_TRUE(preload(none, "", true));
    EXPECT_EQ(none.shape(), nullptr);
}
