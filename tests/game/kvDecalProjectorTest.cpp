// kvDecalProjector over an in-memory client and server pair: the server's ray along the
// projector's z axis, the hit carried to the ghost, the ghost's one owned decal following
// moves and removal, the error above empty space, a ghost update refused whole, and the
// editor's line drawn on Mesa only while the editor is on.
#include "game/kvDecalProjector.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/decalData.h"
#include "game/decalManager.h"
#include "gameTestConnections.h"
#include "clientSceneFrame.h"
#include "groundSurface.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"
#include "sim/objectTypes.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Searched for in the log as it stands, so it has to follow the projector's message word for word.
const char* const NoDropError = "Error in _kvDropDecal: no drop object found.";

// A transform at the position whose z axis points straight down (half a turn about x).
Matrix44F facingDown(const Point3F& position) {
    Matrix44F transform;
    // y is turned over together with z. Negating z alone would make the matrix a mirror image and
    // not a rotation.
    transform.setColumn(1, Point3F(0.0f, -1.0f, 0.0f));
    transform.setColumn(2, Point3F(0.0f, 0.0f, -1.0f));
    transform.setColumn(3, position);
    return transform;
}

Point3F centreOf(const DecalManager::Decal& decal) {
    Point3F sum(0.0f, 0.0f, 0.0f);
    for (const Point3F& corner : decal.corners) {
        sum = sum + corner;
    }
    // A quarter of the sum is the mean only while a decal has four corners.
    return sum * 0.25f;
}

class DecalProjectorTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        DecalManager::create();
        run("datablock DecalData(ProjectedMark) { textureName = \"marks/projected\";"
            "  sizeX = 2; sizeY = 1; LifeSpan = 100000; };");
        mData = asDecalData(Sim::lookupObject("ProjectedMark"));
        ASSERT_NE(mData, nullptr);
    }
    // The pointer is null once a test has deleted its projector, so it is not deleted twice. The
    // pumps let the removal reach the client's ghost before the datablock and the decal manager
    // go.
    void TearDown() override {
        if (mProjector) {
            mProjector->deleteSelf();
        }
        pump(2);
        run("ProjectedMark.delete();");
        DecalManager::destroy();
        GhostPairTest::TearDown();
    }

    kvDecalProjector* makeProjector(const Matrix44F& transform) {
        kvDecalProjector* projector = new kvDecalProjector;
        EXPECT_TRUE(projector->setDataBlock(mData));
        // Placed before it is added, so the projector's first ray starts from the wanted
        // transform. The test above empty space relies on this whole sequence logging a single
        // error.
        projector->setTransform(transform);
        EXPECT_TRUE(projector->addToSim());
        Sim::rootGroup()->addObject(projector);
        mProjector = projector;
        pump();
        return projector;
    }
    // The server's record gives the index that both ends share, and the client turns it into its
    // own copy. Null means that the projector has no ghost record, or none on the client under
    // that index.
    kvDecalProjector* ghostOf(kvDecalProjector* projector) const {
        const GhostInfo* record = mServer->findGhostRecord(projector);
        return record ? static_cast<kvDecalProjector*>(mClient->clientGhostAt(record->index))
                      : nullptr;
    }
    static DecalManager& decals() { return *DecalManager::instance(); }

    DecalData* mData = nullptr;
    SimObjectPtr<kvDecalProjector> mProjector;
};

} // namespace

TEST_F(DecalProjectorTest, TheGhostLaysOneDecalWhereTheServerRayHit) {
    // The ground is in the server's container, so the hit point the ghost shows must have come
    // with the update and not from a ray of its own.
    GroundSurface ground(TerrainObjectType, 0, 2.0f, Container::serverContainer());
    kvDecalProjector* projector = makeProjector(facingDown(Point3F(5, 6, 20)));
    EXPECT_TRUE(projector->isDropped());
    kvDecalProjector* ghost = ghostOf(projector);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isDropped());
    EXPECT_NEAR(ghost->hitPoint().z, 2.0f, 1e-4f);
    EXPECT_NEAR(ghost->hitNormal().z, 1.0f, 1e-4f);
    ASSERT_EQ(decals().liveCount(), 1u);
    const DecalManager::Decal& decal = decals().liveAt(0);
    EXPECT_EQ(decal.owner, ghost);
    EXPECT_EQ(decal.dataBlock, mData);
    const Point3F centre = centreOf(decal);
    EXPECT_NEAR(centre.x, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 6.0f, 1e-4f);
    // The decal lies 0.008 above the hit at height 2.
    EXPECT_NEAR(centre.z, 2.008f, 1e-4f);
    // The long side (sizeX) runs across the projector's x axis, the short one along it.
    EXPECT_NEAR(std::fabs(decal.corners[0].y - decal.corners[3].y), 4.0f, 1e-3f);
    // The sizes run from the centre to the edge: sizeX = 2 gives a side of 4 and sizeY = 1 a side
    // of 2.
    EXPECT_NEAR(std::fabs(decal.corners[0].x - decal.corners[1].x), 2.0f, 1e-3f);
}

TEST_F(DecalProjectorTest, MovesReplaceTheDecalAndRemovalTakesIt) {
    GroundSurface ground(TerrainObjectType, 0, 0.0f, Container::serverContainer());
    kvDecalProjector* projector = makeProjector(facingDown(Point3F(0, 0, 10)));
    ASSERT_EQ(decals().liveCount(), 1u);
    projector->setTransform(facingDown(Point3F(10, -10, 10)));
    pump();
    ASSERT_EQ(decals().liveCount(), 1u);
    EXPECT_NEAR(centreOf(decals().liveAt(0)).x, 10.0f, 1e-4f);
    {
        // Pointing up, the ray finds nothing: the old decal goes and none replaces it.
        CapturedLog log;
        projector->setTransform(Matrix44F(true));
        pump();
        EXPECT_EQ(log.containing(NoDropError).size(), 1u);
        EXPECT_FALSE(projector->isDropped());
        EXPECT_EQ(decals().liveCount(), 0u);
    }
    // A failed drop is not final: the next move over ground lays a decal again.
    projector->setTransform(facingDown(Point3F(1, 1, 10)));
    pump();
    EXPECT_EQ(decals().liveCount(), 1u);
    // Another decal nearby is not the projector's and stays when the projector goes.
    decals().addDecal(Point3F(1, 1, 0), Point3F(0, 0, 1), mData);
    projector->deleteSelf();
    pump();
    ASSERT_EQ(decals().liveCount(), 1u);
    // Decals added without an owner have null here, which tells the free one from the projector's.
    EXPECT_EQ(decals().liveAt(0).owner, nullptr);
}

TEST_F(DecalProjectorTest, AboveEmptySpaceNothingIsLaid) {
    CapturedLog log;
    kvDecalProjector* projector = makeProjector(facingDown(Point3F(0, 0, 10)));
    EXPECT_EQ(log.containing(NoDropError).size(), 1u);
    EXPECT_FALSE(projector->isDropped());
    // The projector still reaches the client without a hit, so the update has to carry that state
    // too.
    ASSERT_NE(ghostOf(projector), nullptr);
    EXPECT_FALSE(ghostOf(projector)->isDropped());
    EXPECT_EQ(decals().liveCount(), 0u);
}

TEST_F(DecalProjectorTest, ABadUpdateChangesNothing) {
    GroundSurface ground(TerrainObjectType, 0, 0.0f, Container::serverContainer());
    kvDecalProjector* projector = makeProjector(facingDown(Point3F(3, 0, 10)));
    kvDecalProjector* ghost = ghostOf(projector);
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(decals().liveCount(), 1u);
    struct Case {
        const char* name;
        Point3F point;
        bool truncated;
    };
    const Case cases[] = {
        {"not finite", Point3F(std::nanf(""), 0, 0), false},
        {"cut short", Point3F(1, 2, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U8 buffer[BitStream::PacketSizeBytes] = {};
        BitStream out(buffer, sizeof(buffer));
        // A plain GameBase with an empty mask writes the part that the ghost reads first. The
        // transform, the hit flag, the point and the normal then follow by hand, in the order
        // unpackUpdate expects, so a change of that layout has to be made here as well.
        GameBase plain;
        plain.packUpdate(nullptr, 0, &out);
        writeMatrix(out, facingDown(Point3F(9, 9, 9)));
        out.writeBool(true);
        for (F32 value : {c.point.x, c.point.y, c.point.z, 0.0f, 0.0f, 1.0f}) {
            out.write(value);
        }
        // Eight bytes are the size of two F32 values, so reading runs out inside the normal, after
        // the transform and the point have been read.
        const U32 bytes =
            c.truncated ? (out.getBitPosition() + 7) / 8 - 8 : (out.getBitPosition() + 7) / 8;
        BitStream in(buffer, bytes);
        NetConnection::clearPacketError();
        ghost->unpackUpdate(nullptr, &in);
        // Cleared again, so an error left by the refused update is not taken for one of the
        // fixture's own connections later.
        NetConnection::clearPacketError();
        // The update's transform is valid and comes first, yet the ghost stays at 3 and does not
        // go to 9. Everything has to be read and checked before any of it is applied.
        EXPECT_NEAR(ghost->getPosition().x, 3.0f, 1e-4f);
        ASSERT_EQ(decals().liveCount(), 1u);
        EXPECT_NEAR(centreOf(decals().liveAt(0)).x, 3.0f, 1e-4f);
    }
}

TEST(DecalProjectorDraw, TheLineShowsOnlyWhileTheEditorIsOn) {
    ASSERT_TRUE(openOffscreenGL(64, 64));
    ClientSceneFrame frame;
    DecalData* data = new DecalData;
    data->textureName = "marks/line";
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    // A ghost 10 ahead and 5 below the view's middle: its line rises to 5 above it.
    kvDecalProjector* ghost = new kvDecalProjector;
    // The line is drawn for the client's copy, so the flag stands in for a real connection.
    ghost->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost->setDataBlock(data));
    Matrix44F transform;
    transform.setColumn(3, Point3F(0, 10, -5));
    ghost->setTransform(transform);
    ASSERT_TRUE(ghost->addToSim());
    const S32 middle = ClientSceneFrame::ViewSize / 2;
    frame.draw();
    EXPECT_EQ(frame.pixel(middle, middle).green, 0);
    NetObject::setEditorActive(true);
    frame.draw();
    // The switch is global to NetObject. It goes off right after the frame, before any check, so
    // later tests find it off.
    NetObject::setEditorActive(false);
    // The one-pixel line falls on either side of the middle column.
    for (S32 y : {middle - 12, middle + 12}) {
        SCOPED_TRACE(y);
        const U8 green = std::max(frame.pixel(middle - 1, y).green, frame.pixel(middle, y).green);
        EXPECT_GT(green, 200);
    }
    // A quarter of the way across there is no line, which shows that the green above is not a
    // filled frame.
    EXPECT_EQ(frame.pixel(middle / 2, middle).green, 0);
    // The ghost goes before the datablock it uses.
    ghost->deleteSelf();
    data->deleteSelf();
}
