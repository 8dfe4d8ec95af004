// MissionArea: defaults, one per mission on the server, the area sent to ghosts and the
// process-wide copy each side keeps, and the refusal to change a ghost from script.
#include "game/missionArea.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the update as the bytes it fills. The bit count is rounded up, so 13 bits give (13 + 7)
// / 8 = 2 bytes, and the zeroed packet makes the unused bits of the last byte 0.
std::string packed(MissionArea& area, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    area.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// The string is taken by value because the stream wants a writable buffer. The stream ends where
// the string does, so a shortened one runs out while being read. The packet error is cleared
// before and left for the caller to check.
void unpack(MissionArea& ghost, std::string bytes) {
    BitStream in(bytes.data(), U32(bytes.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

class MissionAreaTest : public testing::Test {
protected:
    // A leftover area would make the next test's area the second one, which is refused.
    void TearDown() override { run("if (isObject(MissionArea)) MissionArea.delete();"); }
};

} // namespace

TEST_F(MissionAreaTest, OneAreaPerMissionWithItsDefaults) {
    run("new MissionArea(MissionArea);");
    MissionArea* area = MissionArea::find();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area, Sim::lookupObject("MissionArea"));
    EXPECT_EQ(run("return MissionArea.getArea();"), "768 768 512 512");
    EXPECT_EQ(run("return MissionArea.flightCeiling SPC MissionArea.flightCeilingRange;"),
              "2000 50");
    EXPECT_TRUE(area->isScopeAlways());

    CapturedLog log;
    // The second area fails its adding, so the script is left without an object.
    EXPECT_EQ(run("return isObject(new MissionArea());"), "0");
    EXPECT_EQ(log.containing("MissionArea::onAdd - MissionArea already instantiated!").size(), 1u);
}

TEST_F(MissionAreaTest, GhostsReceiveTheAreaAndKeepTheCopyOfTheirAdding) {
    run("new MissionArea(MissionArea) { area = \"10 20 30 40\"; flightCeiling = 900; };");
    MissionArea* server = MissionArea::find();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(MissionArea::currentArea(), RectI(10, 20, 30, 40));

    MissionArea* ghost = new MissionArea;
    // The flag has to be set before adding: a second area on the server side would be refused
    // while the first one exists.
    ghost->setNetFlags(NetObject::IsGhost);
    unpack(*ghost, packed(*server, MissionArea::UpdateMask));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_EQ(ghost->getArea(), RectI(10, 20, 30, 40));
    EXPECT_EQ(ghost->flightCeiling(), 900.0f);

    // With the mask emptied, the bits found afterwards are those that setArea raised.
    server->clearDirtyBits(~0u);
    run("MissionArea.setArea(0, 0, 1024, 1024);");
    EXPECT_EQ(server->dirtyMask(), U32(MissionArea::UpdateMask));
    EXPECT_EQ(MissionArea::currentArea(), RectI(0, 0, 1024, 1024));
    unpack(*ghost, packed(*server, MissionArea::UpdateMask));
    // The ghost is called by its id, since the name MissionArea finds the server's object.
    EXPECT_EQ(run("return " + std::to_string(ghost->getId()) + ".getArea();"), "0 0 1024 1024");

    // The ghost cannot be changed from script; a cut update changes nothing.
    CapturedLog log;
    run(std::to_string(ghost->getId()) + ".setArea(1, 2, 3, 4);");
    EXPECT_EQ(log.containing("MissionArea::cSetArea - cannot alter client object!").size(), 1u);
    EXPECT_EQ(ghost->getArea(), RectI(0, 0, 1024, 1024));
    // Six bytes are less than the whole update. The ghost has to keep its old rectangle complete,
    // not a mix of old and new sides.
    unpack(*ghost, packed(*server, MissionArea::UpdateMask).substr(0, 6));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost->getArea(), RectI(0, 0, 1024, 1024));
    NetConnection::clearPacketError();
    // TearDown deletes by name and would not find the unnamed ghost.
    ghost->deleteSelf();
}
