// AdvertShape: its fields travel to the ghost under their own mask bit, only once any was
// set, and the ghost hears "onGotImageURL" once per update that brought them.
#include "game/net/advertShape.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

namespace {

// Runs a server AdvertShape and its ghost in one process, without a connection between them. SetUp
// gives both the same preloaded datablock and adds them to the simulation, trip packs the server's
// update and unpacks it into the ghost, and the tests read the outcome through getters or the
// console. The script callback defined in SetUp appends the image URL and a semicolon to
// $gotImage, so that variable records how often the ghost was called as well as what it held by
// then. Both objects leave the simulation before TearDown deletes their datablock.
class AdvertShapeTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/board.dts", ShapeFiles::cubeShape());
        run("new StaticShapeData(BoardData) { shapeFile = \"shapes/board.dts\"; };"
            "$gotImage = \"\";"
            "function AdvertShape::onGotImageURL(%this) {"
            "  $gotImage = $gotImage @ %this.getImageURL() @ \";\"; }");
        data = dynamic_cast<StaticShapeData*>(Sim::lookupObject("BoardData"));
        char error[256] = {};
        ASSERT_TRUE(data && data->preloadResources(true, error, sizeof(error))) << error;
        ASSERT_TRUE(server.setDataBlock(data));
        ASSERT_TRUE(server.addToSim());
        // Marked as a ghost before it gets its datablock and joins the simulation, so both steps
        // already run as a ghost's.
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(data));
        ASSERT_TRUE(ghost.addToSim());
    }
    void TearDown() override {
        ghost.removeFromSim();
        server.removeFromSim();
        run("BoardData.delete();");
        ResManager::destroy();
    }

    // Packs the server's update with the mask into the ghost; answers how many bits more
    // it took than the same update without the advert mask (whose advert part is one 0).
    U32 trip(U32 mask) {
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, mask & ~AdvertShape::AdvertMask, &out);
        const U32 without = out.getBitPosition();
        // Starts again at the first bit of the same buffer: the first pack only supplies a length,
        // and the ghost reads the second.
        BitStream again(buffer, sizeof(buffer));
        server.packUpdate(nullptr, mask, &again);
        const U32 bits = again.getBitPosition() - without;
        BitStream in(buffer, sizeof(buffer));
        // The packet error is shared by all connections, so one left by an earlier update would
        // fail the check below.
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        ghost.cleanDirtyUnpackMasks();
        return bits;
    }

    WorkingFolder mWorking;
    StaticShapeData* data = nullptr;
    AdvertShape server;
    AdvertShape ghost;
};

} // namespace

TEST_F(AdvertShapeTest, IsAnAdvertObjectWithItsOwnMaskBit) {
    EXPECT_NE(server.getTypeMask() & AdvertObjectType, 0u);
    EXPECT_EQ(AdvertShape::AdvertMask & ShapeBase::SkinMask, 0u);
    // The next free bit lies directly above AdvertMask, so the class takes exactly one bit.
    EXPECT_EQ(server.nextFreeMask(), AdvertShape::AdvertMask << 1);
}

TEST_F(AdvertShapeTest, NothingSetSendsOneZeroBitEvenWhenDirty) {
    EXPECT_EQ(trip(AdvertShape::AdvertMask), 0u) << "only the 0 flag";
    EXPECT_EQ(run("return $gotImage;"), "");
    server.setTitle("");
    EXPECT_GT(trip(AdvertShape::AdvertMask), 0u) << "an empty title that was set is sent";
    // The image URL is still empty, so one call of the callback adds nothing but its semicolon.
    EXPECT_EQ(run("return $gotImage;"), ";");
}

TEST_F(AdvertShapeTest, TheFieldsReachTheGhostAndEveryUpdateCallsBack) {
    // Clears what the set-up marked, so that the dirty bit checked below can only come from the
    // setters.
    server.clearDirtyBits(0xFFFFFFFFu);
    const std::string id = std::to_string(server.getId());
    run(id + ".setTitle(\"Summer sale\"); " + id + ".setBasicURL(\"http://shop.test/\");" + id +
        ".setImageURL(\"http://shop.test/a.png\"); " + id + ".setAppendInfo(true);");
    EXPECT_NE(server.dirtyMask() & AdvertShape::AdvertMask, 0u);
    trip(AdvertShape::AdvertMask);
    const std::string ghostId = std::to_string(ghost.getId());
    EXPECT_EQ(run("return " + ghostId + ".getTitle() @ \"|\" @ " + ghostId + ".getBasicURL() @ \"|\" @ " +
                  ghostId + ".getImageURL() @ \"|\" @ " + ghostId + ".getAppendInfo();"),
              "Summer sale|http://shop.test/|http://shop.test/a.png|1");
    EXPECT_EQ(run("return $gotImage;"), "http://shop.test/a.png;");

    // The same title again is sent again; an update without the mask calls nothing.
    server.clearDirtyBits(0xFFFFFFFFu);
    run(id + ".setTitle(\"Summer sale\");");
    EXPECT_NE(server.dirtyMask() & AdvertShape::AdvertMask, 0u);
    // Only the title was set this time, yet the callback runs and reads the image URL again, which
    // puts the same URL in the log twice.
    trip(AdvertShape::AdvertMask);
    trip(0);
    EXPECT_EQ(run("return $gotImage;"), "http://shop.test/a.png;http://shop.test/a.png;");
}

TEST_F(AdvertShapeTest, LongTextsAreCutToTheLimit) {
    // The text has to be longer than MaxTextChars for a cut to happen; with a limit above 400 the
    // ghost would hold 400 characters and the comparison would fail.
    server.setImageURL(std::string(400, 'u').c_str());
    trip(AdvertShape::AdvertMask);
    EXPECT_EQ(std::string(ghost.getImageURL()), std::string(AdvertShape::MaxTextChars, 'u'));
}
