// fxFoliageReplicator: its fields, the ghost update and its refusal when cut short, planting
// on level ground (same seed, same billboards), the refusals, water looked through, the
// culling tree and the script function that starts planting on ghosts only.
#include "game/fx/fxFoliageReplicator.h"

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

// A flat client-side surface of one type over a square, hit from above, with a set normal.
class FlatGround : public SceneObject {
public:
    // The type, box and transform are set before linking into the client container, where a ghost
    // looks for ground to plant on. The box reaches one unit above and below the surface.
    FlatGround(U32 type, F32 height, F32 halfSize, Point3F normal = Point3F(0, 0, 1))
        : mHeight(height), mHalfSize(halfSize), mNormal(normal) {
        setNetFlags(NetObject::IsGhost);
        addTypeMask(type);
        setObjBox(Box3F(Point3F(-halfSize, -halfSize, height - 1),
                        Point3F(halfSize, halfSize, height + 1)));
        setTransform(Matrix44F(true));
        Container::clientContainer().linkObject(this);
    }
    // The container is shared by the tests, so a ground going out of scope must leave it, or a
    // later ray could reach a destroyed object.
    ~FlatGround() override { Container::clientContainer().unlinkObject(this); }
    // Hits when the ray starts strictly above the surface and ends strictly below it. The square
    // is checked at the start point alone, which suits vertical rays; a slanted one could cross
    // outside it.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (std::abs(start.x) > mHalfSize || std::abs(start.y) > mHalfSize ||
            start.z <= mHeight || end.z >= mHeight) {
            return false;
        }
        // The fraction of the ray used up at the surface: from z = 20 to z = -30 over a height of
        // -10, t = 30 / 50 = 0.6. The guard above keeps the divisor positive.
        info->t = (start.z - mHeight) / (start.z - end.z);
        info->normal = mNormal;
        info->object = this;
        return true;
    }

private:
    F32 mHeight, mHalfSize;
    Point3F mNormal;
};

// Packs the masked state of one replicator and unpacks it into the other without a connection.
// Success means an empty packet error text, which NetConnection holds globally: it is cleared
// before unpacking so that an earlier error does not count, and afterwards so that none is left
// behind.
bool sendUpdate(fxFoliageReplicator& server, fxFoliageReplicator& ghost, U32 mask,
                U32 cutBytes = 0) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, mask, &out);
    // Bits are rounded up to whole bytes: 17 bits give 24 / 8 = 3 bytes, and cutBytes = 2 leaves 1
    // for the reader. cutBytes is unsigned and must not exceed the bytes written.
    BitStream in(packet, (out.getBitPosition() + 7) / 8 - cutBytes);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

// A ghost with small radii and a picture, planted over the ground in the client container.
std::unique_ptr<fxFoliageReplicator> plantedGhost(S32 seed, U32 count = 20, bool plant = true) {
    auto ghost = std::make_unique<fxFoliageReplicator>();
    ghost->setNetFlags(NetObject::IsGhost);
    ghost->foliageFile = "foliage/grass";
    ghost->seed = seed;
    ghost->foliageCount = count;
    ghost->outerRadiusX = 16;
    ghost->outerRadiusY = 16;
    ghost->cullResolution = 8;
    ghost->setTransform(Matrix44F(true));
    // Without planting, the caller can change fields first and still start from zero billboards.
    if (plant) {
        ghost->plantFoliage();
    }
    return ghost;
}

} // namespace

TEST(FxFoliageReplicatorTest, FieldsHaveTheirDefaults) {
    run("new fxFoliageReplicator(ScriptFoliage) {};");
    SimObject* object = Sim::lookupObject("ScriptFoliage");
    ASSERT_NE(object, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Seed", "1376312589"},  {"FoliageCount", "10"},  {"FoliageRetries", "100"},
        {"OuterRadiusX", "128"}, {"CullResolution", "64"}, {"ViewDistance", "50"},
        {"PlacementColour", "0.4 0 0.8 1"}, {"AllowOnWater", "0"}, {"ShowPlacementArea", "1"},
        {"AllowedTerrainSlope", "90"}, {"MaxHeight", "5"},
    };
    // Values are read through the script, so the field names and the text form of the values are
    // checked together.
    for (const auto& [field, value] : cases) {
        EXPECT_EQ(run(std::string("return ScriptFoliage.") + field + ";"), value) << field;
    }
    EXPECT_EQ(run("return ScriptFoliage.NextFreeMask();"), "0x00000004");
    object->deleteSelf();
}

TEST(FxFoliageReplicatorTest, GhostUpdateCarriesEveryFieldAndIsRefusedWhenCut) {
    fxFoliageReplicator server;
    server.foliageFile = "foliage/fern";
    server.seed = 77;
    server.innerRadiusY = 3;
    server.minWidth = 2.5f;
    server.fixSizeToMax = true;
    server.cullResolution = 32;
    server.groundAlpha = 0.5f;
    server.swaySync = true;
    server.lightTime = 2.0f;
    server.allowWaterSurface = true;
    server.allowedTerrainSlope = 40;
    server.hideFoliage = true;
    server.placementAreaHeight = 9;
    server.placementColour = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    Matrix44F at(true);
    at.setColumn(3, Point3F(5, 6, 7));
    server.setTransform(at);

    fxFoliageReplicator ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // Two bytes short, the update must be refused, and the seed keeps its default. The empty mask
    // that follows is different: it is a valid update that carries no fields.
    EXPECT_FALSE(sendUpdate(server, ghost, fxFoliageReplicator::ReplicationMask, 2));
    EXPECT_EQ(ghost.seed, 1376312589);
    EXPECT_TRUE(sendUpdate(server, ghost, 0));
    EXPECT_EQ(ghost.seed, 1376312589);
    ASSERT_TRUE(sendUpdate(server, ghost, fxFoliageReplicator::ReplicationMask));
    EXPECT_STREQ(ghost.foliageFile, "foliage/fern");
    EXPECT_EQ(ghost.seed, 77);
    EXPECT_EQ(ghost.innerRadiusY, 3u);
    EXPECT_FLOAT_EQ(ghost.minWidth, 2.5f);
    EXPECT_TRUE(ghost.fixSizeToMax);
    EXPECT_EQ(ghost.cullResolution, 32u);
    EXPECT_FLOAT_EQ(ghost.groundAlpha, 0.5f);
    EXPECT_TRUE(ghost.swaySync);
    EXPECT_FLOAT_EQ(ghost.lightTime, 2.0f);
    EXPECT_TRUE(ghost.allowWaterSurface);
    EXPECT_EQ(ghost.allowedTerrainSlope, 40);
    EXPECT_TRUE(ghost.hideFoliage);
    EXPECT_EQ(ghost.placementAreaHeight, 9u);
    EXPECT_FLOAT_EQ(ghost.placementColour.red, 1.0f);
    EXPECT_NEAR(ghost.getPosition().z, 7.0f, 0.001f);
    EXPECT_EQ(ghost.billboardCount(), 0u) << "fields alone plant nothing";
}

TEST(FxFoliageReplicatorTest, SameSeedPlantsTheSameBillboardsOnTheGround) {
    FlatGround ground(TerrainObjectType, 3.0f, 100.0f);
    auto first = plantedGhost(5);
    auto second = plantedGhost(5);
    // Another seed guards against a generator that ignores the seed, since the first two ghosts
    // would match then too.
    auto other = plantedGhost(6);
    ASSERT_EQ(first->billboardCount(), 20u);
    ASSERT_EQ(second->billboardCount(), 20u);
    bool moved = false;
    for (U32 i = 0; i < 20; ++i) {
        Point3F a, b, c;
        first->billboard(i).transform.getColumn(3, a);
        second->billboard(i).transform.getColumn(3, b);
        other->billboard(i).transform.getColumn(3, c);
        // The comparison is exact: equal seeds must yield the same positions, not merely close
        // ones.
        EXPECT_EQ(a, b);
        EXPECT_FLOAT_EQ(a.z, 3.0f);
        EXPECT_LE(a.x * a.x + a.y * a.y, 16.0f * 16.0f + 0.01f);
        EXPECT_EQ(first->billboard(i).flipped, second->billboard(i).flipped);
        EXPECT_GE(first->billboard(i).height, 1.0f);
        EXPECT_LE(first->billboard(i).height, 5.0f);
        EXPECT_FLOAT_EQ(first->billboard(i).width, first->billboard(i).height);
        moved = moved || !(a == c);
    }
    EXPECT_TRUE(moved);
    // 32 / 8: two levels below the root; every billboard sits in at least one leaf.
    EXPECT_EQ(first->cullLevels(), 2u);
    // A full tree with four children per node has 1 + 4 + 16 = 21 nodes; its 16 leaves are the
    // 8-unit cells of the 32-unit square.
    EXPECT_EQ(first->potentialNodes(), 21u);
    EXPECT_EQ(first->usedNodes(), first->cullNodeCount());
    // A billboard whose box overlaps several cells is listed in each of them, so the leaves may
    // hold more than 20 entries in total.
    EXPECT_GE(first->leafBillboards(), 20u);
    U32 leaves = 0;
    for (U32 i = 0; i < first->cullNodeCount(); ++i) {
        const FoliageCullNode& node = first->cullNode(i);
        // Level 0 marks a leaf. Billboards hang from leaves alone, and each must overlap its
        // leaf's box, or culling by that box could drop one that is in view.
        if (node.level == 0) {
            ++leaves;
            for (U32 b = 0; b < node.billboards.count(); ++b) {
                EXPECT_TRUE(node.billboards[b]->cullBox.overlapsBox(node.box));
            }
        } else {
            EXPECT_EQ(node.billboards.count(), 0u);
        }
    }
    // Without a leaf, the overlap checks in the loop would pass without having run.
    EXPECT_GT(leaves, 0u);
}

TEST(FxFoliageReplicatorTest, RefusalsPlantNothing) {
    FlatGround ground(TerrainObjectType, 0.0f, 100.0f);
    struct Case {
        const char* name;
        void (*change)(fxFoliageReplicator&);
    };
    const Case cases[] = {
        {"no picture", [](fxFoliageReplicator& r) { r.foliageFile = ""; }},
        {"all alloweds off",
         [](fxFoliageReplicator& r) {
             r.allowOnTerrain = r.allowOnInteriors = r.allowOnStatics = r.allowOnWater = false;
         }},
        {"resolution below 8", [](fxFoliageReplicator& r) { r.cullResolution = 4; }},
        {"resolution above the radius", [](fxFoliageReplicator& r) { r.cullResolution = 17; }},
        {"terrain not allowed", [](fxFoliageReplicator& r) { r.allowOnTerrain = false; }},
    };
    for (const Case& c : cases) {
        // Not planted beforehand: some refusals leave existing billboards in place, and those
        // would spoil the expected count of zero.
        auto ghost = plantedGhost(1, 4, false);
        c.change(*ghost);
        ghost->foliageRetries = 3;
        ghost->plantFoliage();
        EXPECT_EQ(ghost->billboardCount(), 0u) << c.name;
    }
    // A zero retry count still makes one attempt.
    auto ghost = plantedGhost(1, 4);
    ghost->foliageRetries = 0;
    ghost->plantFoliage();
    EXPECT_EQ(ghost->billboardCount(), 4u);
    // Refused before clearing: the billboards planted stay; a bad resolution clears them.
    ghost->allowOnTerrain = ghost->allowOnInteriors = ghost->allowOnStatics = false;
    ghost->plantFoliage();
    EXPECT_EQ(ghost->billboardCount(), 4u);
    // Terrain is allowed again so that the resolution of 4, below the minimum of 8, is the sole
    // reason for the refusal.
    ghost->allowOnTerrain = true;
    ghost->cullResolution = 4;
    ghost->plantFoliage();
    EXPECT_EQ(ghost->billboardCount(), 0u);
}

TEST(FxFoliageReplicatorTest, SlopeLimitAgainstTheGroundNormal) {
    // A normal 30 degrees off the vertical: z = cos 30.
    FlatGround ground(TerrainObjectType, 0.0f, 100.0f, Point3F(0.5f, 0.0f, 0.8660254f));
    // The limits of 29 and 31 degrees stand one degree either side of the ground's 30, so rounding
    // cannot decide the result.
    const std::pair<S32, U32> cases[] = {{90, 4}, {31, 4}, {29, 0}, {0, 0}};
    for (const auto& [slope, planted] : cases) {
        auto ghost = plantedGhost(2, 4, false);
        ghost->foliageRetries = 2;
        ghost->allowedTerrainSlope = slope;
        ghost->plantFoliage();
        EXPECT_EQ(ghost->billboardCount(), planted) << slope;
    }
}

TEST(FxFoliageReplicatorTest, WaterIsLookedThroughUnlessItsSurfaceIsAllowed) {
    FlatGround bed(TerrainObjectType, -10.0f, 100.0f);
    FlatGround water(WaterObjectType, 0.0f, 100.0f);
    auto ghost = plantedGhost(3, 5);
    EXPECT_EQ(ghost->billboardCount(), 0u) << "water not allowed";
    ghost->allowOnWater = true;
    ghost->plantFoliage();
    ASSERT_EQ(ghost->billboardCount(), 5u);
    Point3F base;
    ghost->billboard(0).transform.getColumn(3, base);
    // Allowed water is passed through, so the billboard stands on the bed at -10 and not on the
    // water at 0.
    EXPECT_FLOAT_EQ(base.z, -10.0f);
    ghost->allowWaterSurface = true;
    // The offset is added to the height of the surface hit: 0 + 0.5 = 0.5 on the water, where the
    // bed would give -9.5.
    ghost->offsetZ = 0.5f;
    ghost->plantFoliage();
    ASSERT_EQ(ghost->billboardCount(), 5u);
    ghost->billboard(0).transform.getColumn(3, base);
    EXPECT_FLOAT_EQ(base.z, 0.5f);
}

TEST(FxFoliageReplicatorTest, StartFoliageReplicationPlantsOnlyGhostsInTheSet) {
    // Reaches 200 units each way because the replicators here keep their default outer radius, 128
    // along x.
    FlatGround ground(TerrainObjectType, 0.0f, 200.0f);
    // With no set of that name, the call still returns an empty string.
    EXPECT_EQ(run("StartFoliageReplication();"), "");
    // The set must exist before the replicators are added, since they join it in addToSim.
    run("new SimSet(fxFoliageSet);");
    auto* server = new fxFoliageReplicator;
    server->foliageFile = "foliage/grass";
    ASSERT_TRUE(server->addToSim());
    auto* ghost = new fxFoliageReplicator;
    ghost->setNetFlags(NetObject::IsGhost);
    ghost->foliageFile = "foliage/grass";
    ASSERT_TRUE(ghost->addToSim());
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxFoliageSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 2u);
    run("StartFoliageReplication();");
    EXPECT_FALSE(server->plantOnUpdate());
    EXPECT_EQ(server->billboardCount(), 0u);
    EXPECT_TRUE(ghost->plantOnUpdate());
    EXPECT_EQ(ghost->billboardCount(), 10u);
    // Later field updates replant.
    server->foliageCount = 3;
    // The start left plantOnUpdate set, so unpacking the fields now replants by itself and
    // replaces the ten billboards with three.
    EXPECT_TRUE(sendUpdate(*server, *ghost, fxFoliageReplicator::ReplicationMask));
    EXPECT_EQ(ghost->billboardCount(), 3u);
    ghost->deleteSelf();
    server->deleteSelf();
    EXPECT_EQ(set->size(), 0u);
    set->deleteSelf();
}
