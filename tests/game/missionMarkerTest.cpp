// Mission markers: the world membership that follows the editor, way point, spawn sphere and
// seat updates, and the seat display a client runs through script for its own avatar.
#include "game/missionMarker.h"
#include "game/vrnSeatMarker.h"

#include "core/bitStream.h"
#include "playerTestSupport.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs the blocks named by the mask into a zeroed packet, with no connection behind it, and
// returns just the bytes written. The bit count is rounded up so a part-filled last byte is kept:
// 17 bits give (17 + 7) / 8 = 3 bytes.
std::string packed(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// Every block of the markers' own, from the marker's placement up.
constexpr U32 AllStateBits = ~U32(MissionMarker::PositionMask - 1);

// Feeds bytes from packed() to a ghost. BitStream takes a writable buffer, hence the copy. The
// packet error is cleared first, so an error read afterwards belongs to this update and not to an
// earlier one.
void unpack(NetObject& ghost, const std::string& bytes) {
    std::string copy = bytes;
    BitStream in(copy.data(), U32(copy.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

class MissionMarkerTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ShapeTestFiles::writeShape(mWorking, "shapes/marker.dts", ShapeFiles::cubeShape());
        run("new MissionMarkerData(MarkerData) { shapeFile = \"shapes/marker.dts\"; };");
        mMarkerData = dynamic_cast<MissionMarkerData*>(Sim::lookupObject("MarkerData"));
        ASSERT_NE(mMarkerData, nullptr);
        char error[256] = {};
        ASSERT_TRUE(mMarkerData->preloadResources(true, error, sizeof(error))) << error;
        run("function VRNSeatMarker::showSeat(%this, %id) { $seat = $seat @ \"show \" @ %id @ \";\"; }"
            "function VRNSeatMarker::moveDisplayedSeat(%this, %p) { $seat = $seat @ \"move \" @ %p @ \";\"; }"
            "function VRNSeatMarker::hideSeat(%this) { $seat = $seat @ \"hide;\"; }"
            "$seat = \"\";");
    }
    // The editor flag and the server connection are global, so they are reset before the next test
    // can see them. Markers go newest first, and before the datablock they were given.
    void TearDown() override {
        NetObject::setEditorActive(false);
        NetConnection::setConnectionToServer(nullptr);
        for (auto object = mMarkers.rbegin(); object != mMarkers.rend(); ++object) {
            // Null when the test has already deleted the marker itself, as the seat display test
            // does.
            if (SimObject* live = object->getObject()) {
                live->deleteSelf();
            }
        }
        mMarkerData->deleteSelf();
        PlayerTest::TearDown();
    }

    // Makes a marker and registers it for deletion in TearDown. The ghost flag has to be set
    // before addToSim, because adding already acts on it: a ghost way point is in the way point
    // set straight afterwards.
    template <class T> T* makeMarker(bool ghost) {
        T* marker = new T;
        if (ghost) {
            marker->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(marker->setDataBlock(mMarkerData));
        EXPECT_TRUE(marker->addToSim());
        mMarkers.emplace_back(marker);
        return marker;
    }
    // The client's own avatar at the position, as the control object of its connection.
    Player* standAt(const Point3F& position) {
        // The avatar is made and given control on the first call only. Later calls move the same
        // one, so a test can walk it towards a seat.
        if (!mAvatar) {
            mAvatar = makeClientPlayer();
            NetConnection::setConnectionToServer(mClient);
            mClient->setControlObject(mAvatar);
        }
        Matrix44F at;
        // Column 3 of the matrix is the translation.
        at.setColumn(3, position);
        mAvatar->setTransform(at);
        return mAvatar;
    }
    void ticks(VRNSeatMarker& seat, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            seat.tick(nullptr);
        }
    }

    MissionMarkerData* mMarkerData = nullptr;
    Player* mAvatar = nullptr;
    // Object pointers rather than raw ones, so an entry for a marker that was deleted early reads
    // as null.
    std::vector<SimObjectPtr<SimObject>> mMarkers;
};

} // namespace

TEST_F(MissionMarkerTest, MarkersStandInTheWorldOnlyWhileTheEditorIsOpen) {
    WayPoint* point = makeMarker<WayPoint>(true);
    EXPECT_FALSE(point->isInWorld());
    EXPECT_EQ(point->getContainer(), nullptr);
    EXPECT_TRUE(point->isScopeAlways());
    EXPECT_NE(point->getTypeMask() & StaticShapeObjectType, 0u);
    EXPECT_TRUE(Sim::wayPointSet()->isMember(point)) << "a ghost joins the way point set";
    NetObject::setEditorActive(true);
    point->onEditorEnable();
    // Enabling twice must leave the marker in the world just as enabling once does.
    point->onEditorEnable();
    EXPECT_TRUE(point->isInWorld());
    EXPECT_EQ(point->getContainer(), &Container::clientContainer());
    NetObject::setEditorActive(false);
    point->onEditorDisable();
    EXPECT_EQ(point->getContainer(), nullptr);

    // The flag is set before the sphere is made, so adding it is enough to place it in the world;
    // onEditorEnable is not called here.
    NetObject::setEditorActive(true);
    SpawnSphere* sphere = makeMarker<SpawnSphere>(false);
    EXPECT_TRUE(sphere->isInWorld()) << "added while the editor is open";

    // Without a datablock, or with one of another class, a marker is not added.
    MissionMarker bare;
    EXPECT_FALSE(bare.addToSim());
    MissionMarker wrong;
    // Either step may refuse the foreign datablock; the test asks only that the two do not both
    // succeed.
    EXPECT_FALSE(wrong.setDataBlock(mData) && wrong.addToSim());
}

TEST_F(MissionMarkerTest, UpdatesCarryPlacementNameTeamHiddenAndWeights) {
    run("$point = new WayPoint() { dataBlock = MarkerData; name = \"Gate\"; team = 3;"
        "position = \"4 5 6\"; };");
    WayPoint* point = dynamic_cast<WayPoint*>(Sim::lookupObject(run("return $point;").c_str()));
    ASSERT_NE(point, nullptr);
    mMarkers.emplace_back(point);
    EXPECT_EQ(point->dirtyMask() & (WayPoint::NameMask | WayPoint::TeamMask),
              U32(WayPoint::NameMask | WayPoint::TeamMask));
    // Starts from no dirty bits, so the exact comparison below shows that setting the team marks
    // the team and nothing else.
    point->clearDirtyBits(~0u);
    run("$point.team = 7;");
    EXPECT_EQ(point->dirtyMask(), U32(WayPoint::TeamMask)) << "a team set from script is sent";
    point->setHidden(true);
    EXPECT_NE(point->dirtyMask() & WayPoint::HiddenMask, 0u);

    WayPoint ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(mMarkerData);
    unpack(ghost, packed(*point, AllStateBits));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_STREQ(ghost.wayPointName(), "Gate");
    // 7, not the 3 given at creation: the update carries the value at the time of packing.
    EXPECT_EQ(ghost.team(), 7);
    EXPECT_TRUE(ghost.isHidden());
    EXPECT_EQ(ghost.getPosition(), Point3F(4, 5, 6));

    run("$sphere = new SpawnSphere() { dataBlock = MarkerData; radius = 12; indoorWeight = 3; };");
    SpawnSphere* sphere =
        dynamic_cast<SpawnSphere*>(Sim::lookupObject(run("return $sphere;").c_str()));
    ASSERT_NE(sphere, nullptr);
    mMarkers.emplace_back(sphere);
    SpawnSphere sphereGhost;
    sphereGhost.setNetFlags(NetObject::IsGhost);
    sphereGhost.setDataBlock(mMarkerData);
    unpack(sphereGhost, packed(*sphere, AllStateBits));
    EXPECT_EQ(sphereGhost.radius, 12.0f);
    EXPECT_EQ(sphereGhost.indoorWeight, 3.0f);
    // The script never set this weight, so 100 is the default, next to the 12 and 3 it did set.
    EXPECT_EQ(sphereGhost.outdoorWeight, 100.0f);
}

TEST_F(MissionMarkerTest, SeatsAreTakenOnTheServerOnly) {
    VRNSeatMarker* server = makeMarker<VRNSeatMarker>(false);
    EXPECT_TRUE(server->isNonCacheable());
    const std::string id = std::to_string(server->getId());
    EXPECT_EQ(run("return " + id + ".takeSeat();"), "1");
    // The second call fails because the first still holds the seat, and the failure leaves it
    // taken.
    EXPECT_EQ(run("return " + id + ".takeSeat();"), "0");
    EXPECT_EQ(run("return " + id + ".isSeatTaken();"), "1");
    run(id + ".freeSeat();");
    EXPECT_EQ(run("return " + id + ".isSeatTaken();"), "0");
    EXPECT_EQ(run("return " + id + ".isListeningStation();"), "0");

    // A client that has the seat in the editor's world takes it out when it is taken.
    NetObject::setEditorActive(true);
    VRNSeatMarker* shownInEditor = makeMarker<VRNSeatMarker>(true);
    EXPECT_TRUE(shownInEditor->isInWorld());
    server->takeSeat();
    // The seat block alone is sent, so the ghost has to leave the world on that bit without a
    // placement update.
    unpack(*shownInEditor, packed(*server, VRNSeatMarker::SeatMask));
    EXPECT_TRUE(shownInEditor->isSeatTaken());
    EXPECT_FALSE(shownInEditor->isInWorld());
    NetObject::setEditorActive(false);
    server->freeSeat();

    VRNSeatMarker* ghost = makeMarker<VRNSeatMarker>(true);
    // Capturing starts before the two refused calls, so each message can be counted exactly once.
    CapturedLog log;
    const std::string ghostId = std::to_string(ghost->getId());
    EXPECT_EQ(run("return " + ghostId + ".takeSeat();"), "0");
    run(ghostId + ".freeSeat();");
    EXPECT_EQ(log.containing("VRNSeatMarker: seats can only be taken on the server").size(), 1u);
    EXPECT_EQ(log.containing("VRNSeatMarker: seats can only be free'd on the server").size(), 1u);
    EXPECT_FALSE(ghost->isSeatTaken());
}

TEST_F(MissionMarkerTest, AClientShowsAFreeSeatNearItsAvatarAndHidesItAgain) {
    run("$seat0 = new VRNSeatMarker() { dataBlock = MarkerData; listeningStation = \"Jukebox\"; };");
    VRNSeatMarker* server =
        dynamic_cast<VRNSeatMarker*>(Sim::lookupObject(run("return $seat0;").c_str()));
    ASSERT_NE(server, nullptr);
    mMarkers.emplace_back(server);
    VRNSeatMarker* seat = makeMarker<VRNSeatMarker>(true);
    // The full update gives the ghost the server's object id. Script is shown that id and not the
    // ghost's own, which is why the expected text is built from the server object.
    unpack(*seat, packed(*server, AllStateBits));
    EXPECT_EQ(seat->serverObjectId(), server->getId());
    EXPECT_TRUE(seat->isListeningStation());
    const std::string shown = "show " + std::to_string(server->getId()) + ";";

    // 2.5 units (6.25) is too far; 2 units (4) is near enough.
    standAt(Point3F(2.5f, 0, 0));
    ticks(*seat, 30);
    EXPECT_EQ(run("return $seat;"), "");
    standAt(Point3F(2.0f, 0, 0));
    // One full interval holds a check wherever the seat's counter stood after the 30 ticks above.
    ticks(*seat, VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), shown);

    // A moved seat is followed once per check.
    Matrix44F moved;
    moved.setColumn(3, Point3F(0.5f, 0, 0));
    seat->setTransform(moved);
    // Two checks but one "move": the second finds the seat where the first left it. At 0.5 the
    // seat is 1.5 units from the avatar (2.25 squared), still near enough to stay shown.
    ticks(*seat, 2 * VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), shown + "move    0.500    0.000    0.000;");

    // Taken by the server: hidden at the next check.
    server->takeSeat();
    unpack(*seat, packed(*server, VRNSeatMarker::SeatMask));
    EXPECT_TRUE(seat->isSeatTaken());
    ticks(*seat, VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), shown + "move    0.500    0.000    0.000;hide;");

    // Free again, but the avatar sits: nothing shows; while the editor is open nothing runs.
    server->freeSeat();
    unpack(*seat, packed(*server, VRNSeatMarker::SeatMask));
    // Empties the record so that what follows is compared without the earlier calls.
    run("$seat = \"\";");
    mAvatar->setSitting(true);
    ticks(*seat, VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), "");
    mAvatar->setSitting(false);
    NetObject::setEditorActive(true);
    // Two intervals, so a check would have fallen due if the open editor did not hold it back.
    ticks(*seat, 2 * VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), "");
    NetObject::setEditorActive(false);
    // With the editor closed and the avatar standing, one interval is enough for the seat to be
    // shown again, by a fresh "show".
    ticks(*seat, VRNSeatMarker::CheckIntervalTicks);
    EXPECT_EQ(run("return $seat;"), shown);

    // A shown seat that goes away hides itself.
    seat->deleteSelf();
    // The hide comes from the deletion itself, with no further tick. Otherwise script would go on
    // displaying a seat that no longer exists.
    EXPECT_EQ(run("return $seat;"), shown + "hide;");
}
