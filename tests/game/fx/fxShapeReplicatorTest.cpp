// fxShapeReplicator: its fields, the ghost update (the on flag in every update, a cut update
// refused), copies placed alike on the server and a client from the same seed, the rotation
// and lift rules, a shape that cannot load, the editors' scene, and the script interface.
#include "game/fx/fxShapeReplicator.h"

#include "../shapeBaseTestSupport.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Level terrain at z = 0 in one side's container.
class LevelTerrain : public SceneObject {
public:
    // The ghost flag must match the container passed in: flagged for the client's, unflagged for
    // the server's. Type, box and transform are set before linking.
    LevelTerrain(Container& container, bool ghost) : mContainer(container) {
        if (ghost) {
            setNetFlags(NetObject::IsGhost);
        }
        addTypeMask(TerrainObjectType);
        setObjBox(Box3F(Point3F(-500, -500, -1), Point3F(500, 500, 1)));
        setTransform(Matrix44F(true));
        mContainer.linkObject(this);
    }
    ~LevelTerrain() override { mContainer.unlinkObject(this); }
    // Hits when the ray starts above z = 0 and ends below it, at any x and y. From z = 30 to z =
    // -10 the hit is at t = 30 / 40 = 0.75.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (start.z <= 0.0f || end.z >= 0.0f) {
            return false;
        }
        info->t = start.z / (start.z - end.z);
        info->normal = Point3F(0, 0, 1);
        info->object = this;
        return true;
    }

private:
    // Kept so that the destructor unlinks from the same container the constructor linked to.
    Container& mContainer;
};

// Carries the masked state straight from one replicator to the other and reports whether unpacking
// left the global packet error empty. Clearing it before and after keeps one update from affecting
// the verdict on another.
bool sendUpdate(fxShapeReplicator& server, fxShapeReplicator& ghost, U32 mask,
                U32 cutBytes = 0) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, mask, &out);
    // Rounded up to whole bytes: 33 bits give 40 / 8 = 5, and a cut of 2 leaves 3, so the reader
    // runs short. cutBytes must not exceed the bytes written.
    BitStream in(packet, (out.getBitPosition() + 7) / 8 - cutBytes);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

class ShapeReplicatorTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", ShapeFiles::cubeShape());
    }
    // Runs before the members are destroyed, so the resource manager is gone before the working
    // folder that holds the shape file.
    void TearDown() override { ResManager::destroy(); }

    // The minimum and maximum scales differ so that copies vary with the seed. On a server object
    // this must be called before addToSim, which places the copies.
    static void configure(fxShapeReplicator& replicator) {
        replicator.shapeFile = internString("shapes/cube.dts", true);
        replicator.shapeCount = 6;
        replicator.outerRadiusX = replicator.outerRadiusY = 20;
        replicator.shapeScaleMin = Point3F(0.5f, 0.5f, 0.5f);
        replicator.shapeScaleMax = Point3F(2, 2, 2);
        replicator.shapeRotateMax = Point3F(10, 20, 30);
    }

    WorkingFolder mWorking;
    // Each side searches its own container, so both need level ground at the same height for their
    // copies to match.
    LevelTerrain mServerGround{Container::serverContainer(), false};
    LevelTerrain mClientGround{Container::clientContainer(), true};
};

} // namespace

TEST_F(ShapeReplicatorTest, FieldsHaveTheirDefaults) {
    run("new fxShapeReplicator(ScriptShapes) { HideReplications = true; };");
    SimObject* object = Sim::lookupObject("ScriptShapes");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isClassfxShapeReplicator());
    const std::pair<const char*, const char*> cases[] = {
        {"Seed", "1376312589"},     {"ShapeCount", "10"},      {"OuterRadiusY", "100"},
        {"Interactions", "1"},      {"TerrainAlignment", "1 1 1"}, {"OffsetZ", "0"},
        {"ShapeScaleMax", "1 1 1"}, {"PlacementAreaHeight", "25"},
    };
    for (const auto& [field, value] : cases) {
        EXPECT_EQ(run(std::string("return ScriptShapes.") + field + ";"), value) << field;
    }
    EXPECT_EQ(run("return ScriptShapes.NextFreeMask();"), "0x00000008");
    EXPECT_EQ(run("return ScriptShapes.getAmOn();"), "1");
    run("ScriptShapes.setAmOn(false);");
    EXPECT_EQ(run("return ScriptShapes.getAmOn();"), "0");
    object->deleteSelf();
}

TEST_F(ShapeReplicatorTest, ServerAndClientPlaceTheSameCopies) {
    auto* server = new fxShapeReplicator;
    configure(*server);
    server->fixShapeAspect = true;
    server->offsetZ = 2;
    ASSERT_TRUE(server->addToSim());
    ASSERT_EQ(server->placedCount(), 6u) << "Interactions places server copies";
    fxShapeReplicatedStatic* serverCopy = server->placed(0);
    // Server copies are not sent over the network, since a client places its own from the seed.
    // They also belong to no group.
    EXPECT_FALSE(serverCopy->isGhostable());
    EXPECT_TRUE(serverCopy->isLocked());
    EXPECT_EQ(serverCopy->getGroup(), nullptr);

    // Not configured here: what it places comes from the fields in the update.
    auto* ghost = new fxShapeReplicator;
    ghost->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost->addToSim());
    ASSERT_TRUE(sendUpdate(*server, *ghost, 0xFFFFFFFFu));
    EXPECT_EQ(ghost->placedCount(), 0u) << "a ghost waits for the start";
    ghost->startClientReplication();
    ASSERT_EQ(ghost->placedCount(), 6u);
    for (U32 i = 0; i < 6; ++i) {
        const Matrix44F& a = server->placed(i)->getTransform();
        const Matrix44F& b = ghost->placed(i)->getTransform();
        // All 16 matrix elements are compared, so position and rotation must both agree copy by
        // copy. That requires both sides to draw their random values in the same order.
        for (U32 k = 0; k < 16; ++k) {
            EXPECT_FLOAT_EQ(a.m[k], b.m[k]) << i;
        }
        EXPECT_EQ(server->placed(i)->getScale(), ghost->placed(i)->getScale());
        EXPECT_FLOAT_EQ(server->placed(i)->getPosition().z, 2.0f);
        const Point3F scale = ghost->placed(i)->getScale();
        EXPECT_EQ(scale.x, scale.y);
        EXPECT_EQ(scale.x, scale.z);
    }
    EXPECT_TRUE(ghost->placed(0)->isGhost());
    // A later replication block replaces the client's copies.
    server->shapeCount = 2;
    // After the start, a replication block makes the ghost place again by itself. The count is 2
    // and not 6 + 2 = 8, so the old copies are gone.
    ASSERT_TRUE(sendUpdate(*server, *ghost, fxShapeReplicator::ReplicationMask));
    EXPECT_EQ(ghost->placedCount(), 2u);
    ghost->deleteSelf();
    server->deleteSelf();
}

TEST_F(ShapeReplicatorTest, RotationRulesAndRefusals) {
    struct Case {
        const char* name;
        void (*change)(fxShapeReplicator&);
        U32 placed;
        F32 angleZ; // the copies' turn about z, radians
    };
    // Aligned copies turn by 1 radian, about 57 degrees. That is beyond the 30 degrees configure
    // allows about z, so the alignment sets it, not the random range. Equal limits of 90 degrees
    // fix the turn at 1.5707964 radians.
    const Case cases[] = {
        {"aligned to level ground", [](fxShapeReplicator& r) { r.alignToTerrain = true; }, 6,
         1.0f},
        {"fixed rotation",
         [](fxShapeReplicator& r) { r.shapeRotateMin = r.shapeRotateMax = Point3F(0, 0, 90); },
         6, 1.5707964f},
        {"hidden", [](fxShapeReplicator& r) { r.hideReplications = true; }, 0, 0},
        {"no shape", [](fxShapeReplicator& r) { r.shapeFile = internString("", true); }, 0, 0},
        {"missing shape",
         [](fxShapeReplicator& r) { r.shapeFile = internString("shapes/none.dts", true); }, 0,
         0},
        {"all alloweds off",
         [](fxShapeReplicator& r) {
             r.allowOnTerrain = r.allowOnInteriors = r.allowOnStatics = r.allowOnWater = false;
         },
         0, 0},
        {"terrain refused", [](fxShapeReplicator& r) { r.allowOnTerrain = false; }, 0, 0},
        {"no interactions", [](fxShapeReplicator& r) { r.interactions = false; }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* server = new fxShapeReplicator;
        configure(*server);
        server->shapeRetries = 2;
        // Must come before addToSim, as the server places its copies there.
        c.change(*server);
        ASSERT_TRUE(server->addToSim());
        ASSERT_EQ(server->placedCount(), c.placed);
        for (U32 i = 0; i < c.placed; ++i) {
            Point3F x;
            // Column 0 is the copy's x axis after rotation, so atan2(y, x) gives its turn about z:
            // an axis of (0, 1) gives pi / 2.
            server->placed(i)->getTransform().getColumn(0, x);
            EXPECT_NEAR(std::atan2(x.y, x.x), c.angleZ, 0.001f);
        }
        server->deleteSelf();
    }
}

TEST_F(ShapeReplicatorTest, CutUpdatesAreRefusedAndTheOnFlagAlwaysTravels) {
    fxShapeReplicator server;
    configure(server);
    server.offsetZ = -3;
    server.allowedTerrainSlope = 45;
    server.placementColour = ColorF(0, 1, 0, 1);
    fxShapeReplicator ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    EXPECT_FALSE(sendUpdate(server, ghost, fxShapeReplicator::ReplicationMask, 2));
    EXPECT_EQ(ghost.offsetZ, 0);
    ASSERT_TRUE(sendUpdate(server, ghost, fxShapeReplicator::ReplicationMask));
    EXPECT_EQ(ghost.offsetZ, -3);
    EXPECT_EQ(ghost.allowedTerrainSlope, 45);
    EXPECT_STREQ(ghost.shapeFile, "shapes/cube.dts");
    EXPECT_EQ(ghost.shapeRotateMax, Point3F(10, 20, 30));
    EXPECT_FLOAT_EQ(ghost.placementColour.green, 1.0f);
    server.setAmOn(false);
    // A mask of 0 sends no replication fields, yet the on flag still arrives.
    ASSERT_TRUE(sendUpdate(server, ghost, 0));
    EXPECT_FALSE(ghost.getAmOn());
    ghost.setAmOn(true);
    EXPECT_TRUE(ghost.getAmOn());
}

TEST_F(ShapeReplicatorTest, InTheSceneOnlyWhileTheEditorsAreActive) {
    auto* server = new fxShapeReplicator;
    configure(*server);
    ASSERT_TRUE(server->addToSim());
    // Adding alone does not put it in the scene; the editor callbacks move it in and out.
    EXPECT_FALSE(server->inScene());
    server->onEditorEnable();
    EXPECT_TRUE(server->inScene());
    server->onEditorDisable();
    EXPECT_FALSE(server->inScene());
    // The flag is static, so it is raised for the ghost's addToSim and lowered straight after. The
    // ghost joins the scene while it is up and stays there once it is down.
    NetObject::setEditorActive(true);
    auto* ghost = new fxShapeReplicator;
    ghost->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost->addToSim());
    NetObject::setEditorActive(false);
    EXPECT_TRUE(ghost->inScene());
    // Added while the editors are active, a ghost places on updates without waiting for
    // StartClientReplication.
    EXPECT_TRUE(ghost->plantOnUpdate());
    ghost->deleteSelf();
    server->deleteSelf();
}

TEST_F(ShapeReplicatorTest, StartClientReplicationPlacesOnlyGhostsInTheSet) {
    EXPECT_EQ(run("StartClientReplication();"), "");
    // Must exist before the replicators are added, because they join it then.
    run("new SimSet(fxReplicatorSet);");
    auto* server = new fxShapeReplicator;
    configure(*server);
    // With interactions on, addToSim would place server copies by itself, and a count of 0 below
    // could not show that the script function skips the server object.
    server->interactions = false;
    ASSERT_TRUE(server->addToSim());
    auto* ghost = new fxShapeReplicator;
    ghost->setNetFlags(NetObject::IsGhost);
    configure(*ghost);
    ASSERT_TRUE(ghost->addToSim());
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxReplicatorSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 2u);
    run("StartClientReplication();");
    EXPECT_EQ(server->placedCount(), 0u);
    EXPECT_FALSE(server->plantOnUpdate());
    EXPECT_EQ(ghost->placedCount(), 6u);
    ghost->deleteSelf();
    server->deleteSelf();
    EXPECT_EQ(set->size(), 0u);
    set->deleteSelf();
}
