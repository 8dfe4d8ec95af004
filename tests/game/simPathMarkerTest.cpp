// Markers: numbered on joining a group in the editors, standing in the world and reaching
// the clients only while the editors are on (over an in-memory client and server pair), the
// transform carried to the ghost, a ghost update refused whole, and the green wire sphere
// drawn on Mesa in a client scene.
#include "game/simPath.h"

#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/pathManager.h"
#include "clientSceneFrame.h"
#include "gameTestConnections.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Follows markers through the editor switch, the network and the renderer. MarkerTest registers
// server markers with makeMarker, lets pump run the connection pair and finds the client's copy
// with ghostOf; the update test calls packUpdate and unpackUpdate directly with no connection, and
// the drawing test renders one ghost and reads pixels back. What they share is NetObject's editor
// flag, which is global: a test that turns it on has to have it off again at its end. The
// transforms come from the helper here, which turns x toward y for a positive angle.
Matrix44F markerPlacedAt(const Point3F& position, F32 turnAboutZ = 0.0f) {
    Matrix44F transform;
    const F32 c = std::cos(turnAboutZ);
    const F32 s = std::sin(turnAboutZ);
    transform.setColumn(0, Point3F(c, s, 0));
    transform.setColumn(1, Point3F(-s, c, 0));
    transform.setColumn(3, position);
    return transform;
}

// Owns the path managers and tracks the objects a test registers, so that they are deleted while
// both connections still exist.
class MarkerTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        PathManager::createManagers();
    }
    void TearDown() override {
        // The flag outlives the fixture, so it is reset first, even if a test stopped halfway.
        NetObject::setEditorActive(false);
        for (SimObjectPtr<SimObject>& object : mObjects) {
            // Deleting a group deletes its members too. The path and the plain group come first in
            // the list, so the pointers to their markers have already turned null when the loop
            // reaches them.
            if (object) {
                object->deleteSelf();
            }
        }
        // Gives the connections a chance to handle the deletions before the managers and the pair
        // itself go away.
        pump(2);
        PathManager::deleteManagers();
        GhostPairTest::TearDown();
    }

    Marker* makeMarker(const Matrix44F& transform) {
        Marker* marker = new Marker;
        // Placed before it is registered, so the marker already stands at its position when it
        // joins the simulation.
        marker->setTransform(transform);
        EXPECT_TRUE(marker->addToSim());
        mObjects.push_back(marker);
        return marker;
    }
    Marker* ghostOf(Marker* marker) const {
        // The server's record holds the ghost index, and the client is asked for the object at
        // that index. Null means the marker is not ghosted at the moment, which the tests use as
        // an expected result.
        const GhostInfo* record = mServer->findGhostRecord(marker);
        return record ? static_cast<Marker*>(mClient->clientGhostAt(record->index)) : nullptr;
    }

    std::vector<SimObjectPtr<SimObject>> mObjects;
};

} // namespace

TEST_F(MarkerTest, JoiningAGroupInTheEditorsNumbersTheMarkerAfterItsMembers) {
    Path* path = new Path;
    ASSERT_TRUE(path->addToSim());
    mObjects.push_back(path);
    SimGroup* plain = new SimGroup;
    ASSERT_TRUE(plain->addToSim());
    mObjects.push_back(plain);
    // With the editors off (a mission being read) the saved number stays.
    Marker* saved = makeMarker(Matrix44F());
    saved->seqNum = 7;
    path->addObject(saved);
    EXPECT_EQ(saved->seqNum, 7);
    NetObject::setEditorActive(true);
    // The number is the member count after joining. The path already holds the saved marker, so
    // the next gets 2; the saved marker's own 7 plays no part, or this one would be 8.
    for (S32 expected = 2; expected <= 4; ++expected) {
        Marker* marker = makeMarker(markerPlacedAt(Point3F(F32(expected), 0, 0)));
        marker->seqNum = 7; // a number given before joining does not survive it
        path->addObject(marker);
        EXPECT_EQ(marker->seqNum, expected);
    }
    Marker* other = makeMarker(Matrix44F());
    plain->addObject(other);
    // An ordinary group numbers its markers as well, and its count starts from its own members,
    // not from the path's.
    EXPECT_EQ(other->seqNum, 1);
}

TEST_F(MarkerTest, OnlyWhileTheEditorsAreOnIsAMarkerInTheWorldAndGhosted) {
    Marker* early = makeMarker(markerPlacedAt(Point3F(1, 2, 3)));
    pump();
    EXPECT_FALSE(early->isInWorld());
    EXPECT_EQ(early->getContainer(), nullptr);
    EXPECT_EQ(ghostOf(early), nullptr);

    NetObject::setEditorActive(true);
    // Setting the flag does not by itself reach markers that already exist, so this one is told
    // directly. The later marker is registered with the flag on and needs no such call.
    early->onEditorEnable();
    Marker* late = makeMarker(markerPlacedAt(Point3F(4, 5, 6), 0.5f));
    for (Marker* marker : {early, late}) {
        EXPECT_TRUE(marker->isInWorld());
        EXPECT_NE(marker->getContainer(), nullptr);
        EXPECT_TRUE(marker->isScopeAlways());
    }
    pump();
    Marker* ghost = ghostOf(late);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghostOf(early), nullptr);
    EXPECT_NEAR((ghost->getPosition() - Point3F(4, 5, 6)).length(), 0.0f, 1e-4f);
    Point3F xAxis;
    ghost->getTransform().getColumn(0, xAxis);
    // The turn is compared with a wider tolerance than the position. For 0.5 radians the x axis
    // should be about (0.878, 0.479).
    EXPECT_NEAR(xAxis.x, std::cos(0.5f), 1e-3f);
    EXPECT_NEAR(xAxis.y, std::sin(0.5f), 1e-3f);

    // An edit (the editor's drag ends in one) sends the moved transform.
    late->setTransform(markerPlacedAt(Point3F(-4, 0, 1)));
    // Moving the marker is followed by this call, as after an edit, and the next pump then brings
    // the new position to the client.
    late->inspectPostApply();
    pump();
    EXPECT_NEAR((ghostOf(late)->getPosition() - Point3F(-4, 0, 1)).length(), 0.0f, 1e-4f);

    // Leaving mirrors entering: the flag first, then the existing markers one by one, and a pump
    // for the client to drop its ghosts.
    NetObject::setEditorActive(false);
    early->onEditorDisable();
    late->onEditorDisable();
    pump();
    for (Marker* marker : {early, late}) {
        EXPECT_FALSE(marker->isInWorld());
        EXPECT_FALSE(marker->isScopeAlways());
        EXPECT_EQ(ghostOf(marker), nullptr);
    }
}

// The ghost is reset to (9, 9, 9) before each case, so an update that was refused shows as that
// position and a partly applied one as neither value.
TEST(MarkerUpdate, TheTransformArrivesOrNothingChanges) {
    Marker sent;
    sent.setTransform(markerPlacedAt(Point3F(1, 2, 3)));
    Marker ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    struct Case {
        const char* name;
        bool poison;
        bool truncate;
    };
    // The case that is not finite has to stay last: it overwrites the sender's transform, and
    // nothing restores it afterwards.
    const Case cases[] = {
        {"whole", false, false}, {"cut short", false, true}, {"not finite", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ghost.setTransform(markerPlacedAt(Point3F(9, 9, 9)));
        U8 buffer[BitStream::PacketSizeBytes] = {};
        BitStream out(buffer, sizeof(buffer));
        if (c.poison) {
            sent.setTransform(markerPlacedAt(Point3F(std::nanf(""), 2, 3)));
        }
        sent.packUpdate(nullptr, SceneObject::SceneObjectMask, &out);
        // Rounds the written bits up to whole bytes, so 201 bits would make 26, and then takes 6
        // bytes off the end for the cut case, leaving 20.
        const U32 bytes = (out.getBitPosition() + 7) / 8 - (c.truncate ? 6 : 0);
        BitStream in(buffer, bytes);
        // The packet error is shared state. It is cleared before the read so that an older error
        // cannot affect it, and after the read so that a refused update leaves nothing behind.
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        NetConnection::clearPacketError();
        const Point3F expected = c.truncate || c.poison ? Point3F(9, 9, 9) : Point3F(1, 2, 3);
        EXPECT_NEAR((ghost.getPosition() - expected).length(), 0.0f, 1e-4f);
    }
}

TEST(MarkerDraw, AGreenWireSphereOfAQuarterUnitWhileTheEditorsAreOn) {
    ASSERT_TRUE(openOffscreenGL(64, 64));
    ClientSceneFrame frame;
    // Turned on before the marker is registered, so that it enters the client's scene at once
    // without onEditorEnable.
    NetObject::setEditorActive(true);
    // At distance 2 the sphere reaches 0.125 of the half view (4 pixels) from the middle.
    Marker* ghost = new Marker;
    ghost->setNetFlags(NetObject::IsGhost);
    ghost->setTransform(markerPlacedAt(Point3F(0, 2, 0)));
    ASSERT_TRUE(ghost->addToSim());
    frame.draw();
    const S32 middle = ClientSceneFrame::ViewSize / 2;
    U32 lit = 0;
    // The scan covers 5 pixels to either side, one more than the sphere's reach. One green pixel
    // is enough, since a wire sphere leaves gaps along a single row.
    for (S32 x = middle - 5; x <= middle + 5; ++x) {
        lit += frame.pixel(x, middle).green > 100 ? 1 : 0;
    }
    EXPECT_GT(lit, 0u);
    // Ten pixels out is well beyond the 4 the sphere covers, so green there would mean it is drawn
    // too large.
    EXPECT_EQ(frame.pixel(middle - 10, middle).green, 0);
    EXPECT_EQ(frame.pixel(middle + 10, middle).green, 0);
    EXPECT_EQ(frame.pixel(middle, middle + 10).green, 0);
    ghost->onEditorDisable();
    NetObject::setEditorActive(false);
    // Draws the same scene again with the marker still registered, so the row can only be dark
    // because the editors are off.
    frame.draw();
    for (S32 x = middle - 5; x <= middle + 5; ++x) {
        EXPECT_EQ(frame.pixel(x, middle).green, 0);
    }
    ghost->deleteSelf();
}
