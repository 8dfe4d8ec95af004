// Water blocks without drawing: fields and liquid kinds, placing on the surface's grid, the
// under-water and ray queries, the wire-frame switch, submerge textures, and the ghost form
// sent from a server block to a client one.
#include "audio/audioEnvironment.h"
#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/capturedLog.h"
#include "terrain/waterBlock.h"
#include "terrainTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks water blocks through their fields, queries and network form, with no GL context.
// makeBlock sets fields by name, places the block and adds it to the simulation, which snaps it to
// the grid; the blocks it returns are deleted in TearDown. The network tests pack a server block
// into bytes, or forge an update with updateWith, and read the bytes into a ghost. A refused
// update shows in NetConnection's packet error, which is shared state and so is cleared before a
// forged update is read.
typedef std::map<std::string, std::string> Fields;

// "name" or "name[i]" split into the interned name and the index text (null for none).
std::pair<StringTableEntry, std::string> fieldName(const std::string& text) {
    // A plain name returns an empty index text, which setField and getField turn into the null
    // pointer that the object's calls take.
    const size_t open = text.find('[');
    if (open == std::string::npos) {
        return {internString(text.c_str()), ""};
    }
    // The 2 drops both brackets: in "submergeTexture[1]" the bracket is at 15 and the length is
    // 18, so one character from position 16 is taken.
    return {internString(text.substr(0, open).c_str()),
            text.substr(open + 1, text.size() - open - 2)};
}

// Declared fields by name, as a script's "new" allows them.
void setField(SimObject& object, const std::string& name, const std::string& value) {
    object.setModStaticFields(true);
    const auto field = fieldName(name);
    object.setFieldByName(field.first, field.second.empty() ? nullptr : field.second.c_str(),
                          value.c_str());
}

std::string getField(SimObject& object, const std::string& name) {
    object.setModStaticFields(true);
    const auto field = fieldName(name);
    return object.getFieldByName(field.first, field.second.empty() ? nullptr : field.second.c_str());
}

// Owns the blocks that makeBlock adds. Ghosts that a test builds itself are never added to the
// simulation and end with their own scope.
class WaterBlockTest : public TerrainFolderTest {
protected:
    void TearDown() override {
        // Blocks go before the base destroys the resource manager.
        for (WaterBlock* block : mBlocks) {
            block->deleteSelf();
        }
        // The error outlives a test, so one left by a bad update would otherwise be seen by the
        // next.
        NetConnection::clearPacketError();
        TerrainFolderTest::TearDown();
    }

    // A block at the world position with the scale; a client ghost when asked. Null when
    // adding failed.
    WaterBlock* makeBlock(const Point3F& position, const Point3F& scale, const Fields& fields = {},
                          bool ghost = false, NetObject* server = nullptr) {
        auto* block = new WaterBlock;
        // The ghost flag and the server link are set before addToSim, whose result depends on
        // both: a missing submerge texture refuses a ghost without a server block but not one with
        // it.
        if (ghost) {
            block->setNetFlags(NetObject::IsGhost);
            block->setServerObject(server);
        }
        // The map hands the fields over in the order of their names, not in the order a test lists
        // them.
        for (const auto& field : fields) {
            setField(*block, field.first, field.second);
        }
        Matrix44F place;
        place.setColumn(3, position);
        // Place and scale come before addToSim, because adding is what snaps them to the grid.
        block->setTransform(place);
        block->setScale(scale);
        if (!block->addToSim()) {
            // A refused block is not in mBlocks, so it must be freed here.
            delete block;
            return nullptr;
        }
        mBlocks.push_back(block);
        return block;
    }

    static std::vector<U8> packed(WaterBlock& block) {
        std::vector<U8> buffer(BitStream::PacketSizeBytes);
        BitStream writer(buffer.data(), U32(buffer.size()));
        block.packUpdate(nullptr, WaterBlock::UpdateMask, &writer);
        // Bits round up to whole bytes: 17 bits need (17 + 7) / 8 = 3.
        buffer.resize((writer.getBitPosition() + 7) / 8);
        return buffer;
    }

    // An update's start as the server block writes it but with this place, scale and liquid
    // type and eleven empty names, then a good update's length in zeros.
    static std::vector<U8> updateWith(WaterBlock& server, const Point3F& position,
                                      const Point3F& scale, S32 liquidType) {
        std::vector<U8> buffer(BitStream::PacketSizeBytes);
        BitStream writer(buffer.data(), U32(buffer.size()));
        // Only the base class part comes from the server block. What follows is written by hand
        // and must keep the order and types in which the block reads its update.
        server.SceneObject::packUpdate(nullptr, WaterBlock::UpdateMask, &writer);
        Matrix44F place;
        place.setColumn(3, position);
        writer.writeTransformQuat(place);
        for (F32 value : {scale.x, scale.y, scale.z}) {
            writer.write(value);
        }
        for (U32 i = 0; i < 11; ++i) {
            writer.writeSizedString("");
        }
        writer.write(liquidType);
        // The added bytes are zeros. They leave the reader a full update's length after the forged
        // start, so a refusal comes from the forged value and not from running out of data.
        buffer.resize((writer.getBitPosition() + 7) / 8 + packed(server).size());
        return buffer;
    }

    // The bytes come by value, so a test can still compare its own update afterwards.
    static void read(WaterBlock& ghost, std::vector<U8> bytes) {
        BitStream reader(bytes.data(), U32(bytes.size()));
        ghost.unpackUpdate(nullptr, &reader);
    }

    // Holds only blocks that were added, since TearDown calls deleteSelf on each.
    std::vector<WaterBlock*> mBlocks;
};

TEST_F(WaterBlockTest, DefaultsAndLiquidKinds) {
    WaterBlock block;
    EXPECT_EQ(block.getTypeMask() & WaterObjectType, WaterObjectType);
    EXPECT_EQ(WaterObjectType, 16u);
    EXPECT_TRUE(block.isGhostable());
    EXPECT_EQ(block.liquidType(), WaterBlock::OceanWater);
    EXPECT_EQ(getField(block, "liquidType"), "OceanWater");
    EXPECT_EQ(getField(block, "viscosity"), "15");
    EXPECT_EQ(getField(block, "deepColor"), "0.180392 0.294118 0.411765 1");
    setField(block, "liquidType", "Quicksand");
    EXPECT_EQ(block.liquidType(), WaterBlock::Quicksand);
    // Kinds 0 to 3 are water, 4 to 6 lava and 7 quicksand. That makes 8 the first unknown kind,
    // which the bad update test sends.
    for (S32 type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(WaterBlock::isWaterLiquid(type), type <= 3);
        EXPECT_EQ(WaterBlock::isLavaLiquid(type), type >= 4 && type <= 6);
        EXPECT_EQ(WaterBlock::isQuicksandLiquid(type), type == 7);
    }
}

TEST_F(WaterBlockTest, TheBlockSnapsToTheSurfaceGridAndIsFoundAllAround) {
    WaterBlock* block = makeBlock(Point3F(100.3f, -50, 4), Point3F(100, 10, 6));
    ASSERT_NE(block, nullptr);
    Point3F position;
    block->getTransform().getColumn(3, position);
    // 1124.3 snaps to square 141 (1128), back to world 104; 100 wide rounds to 16 squares.
    EXPECT_FLOAT_EQ(position.x, 104.0f);
    // -50 + 1024 = 974 is 121.75 squares of 8, so it snaps to square 122, which is 976, or -48 in
    // the world.
    EXPECT_FLOAT_EQ(position.y, -48.0f);
    EXPECT_FLOAT_EQ(position.z, 4.0f);
    // Only width and length are fitted to the grid: 100 becomes 128 and 10 becomes 32, while the
    // height of 6 stays. The surface is then at 4 + 6 = 10.
    EXPECT_FLOAT_EQ(block->getScale().x, 128.0f);
    EXPECT_FLOAT_EQ(block->getScale().y, 32.0f);
    EXPECT_FLOAT_EQ(block->getScale().z, 6.0f);
    EXPECT_FLOAT_EQ(block->getSurfaceHeight(), 10.0f);
    // Found everywhere around: the object box spans 20 000 units.
    EXPECT_FLOAT_EQ(block->getObjBox().min.x, -10000.0f);
    EXPECT_FLOAT_EQ(block->getObjBox().max.y, 10000.0f);

    // With removeWetEdges the object box shrinks to the unit box, which the scale of 32 stretches
    // over the block's own rectangle.
    WaterBlock* kept = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1), {{"removeWetEdges", "1"}});
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->getObjBox().min.x, 0.0f);
    EXPECT_FLOAT_EQ(kept->getObjBox().max.x, 1.0f);
}

TEST_F(WaterBlockTest, PointsUnderTheSurfaceAndRaysThroughIt) {
    WaterBlock* block = makeBlock(Point3F(0, 0, 0), Point3F(64, 64, 10));
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* name;
        Point3F point;
        bool under;
    };
    // The block covers 0 to 64 both ways with its surface at 10. It repeats every 2048 units, so x
    // 2053 counts as 5. With no terrain found there is no floor, so even z -100 is under water.
    const Case cases[] = {
        {"exactly at the surface", Point3F(5, 5, 10), true},
        {"just above", Point3F(5, 5, 10.001f), false},
        {"far below", Point3F(5, 5, -100), true},
        {"beside the block", Point3F(-1, 5, 5), false},
        {"a tile away", Point3F(5 + 2048, 5, 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block->isPointUnderwater(c.point), c.under);
    }
    // Terrain-relative coordinates as they are.
    EXPECT_TRUE(block->isPointUnderwater(Point3F(1030, 1030, 0), false));
    // In these coordinates 1030 is world 6, inside the block, while 5 is world -1019, far outside
    // it.
    EXPECT_FALSE(block->isPointUnderwater(Point3F(5, 5, 0), false));

    RayHitInfo hit;
    // testRay works in object space, where the surface lies at z 1 whatever the scale. A ray from
    // 2 down to 0 meets it halfway, so t is 0.5.
    ASSERT_TRUE(block->testRay(Point3F(0.5f, 0.5f, 2), Point3F(0.5f, 0.5f, 0), &hit));
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.object, block);
    EXPECT_EQ(hit.normal, Point3F(0, 0, 1));
    EXPECT_EQ(hit.point, Point3F(0.5f, 0.5f, 1));
    // Three misses: a ray that stops above the surface at 1.5, one that starts below it and goes
    // down, and one that runs level within it.
    EXPECT_FALSE(block->testRay(Point3F(0.5f, 0.5f, 2), Point3F(0.5f, 0.5f, 1.5f), &hit));
    EXPECT_FALSE(block->testRay(Point3F(0.5f, 0.5f, 0.5f), Point3F(0.5f, 0.5f, 0), &hit));
    EXPECT_FALSE(block->testRay(Point3F(0, 0, 1), Point3F(1, 1, 1), &hit));
    // Crossing beside the block's rectangle: dry.
    EXPECT_FALSE(block->testRay(Point3F(1.5f, 0.5f, 2), Point3F(1.5f, 0.5f, 0), &hit));

    // Through the server container, in world space.
    RayHitInfo world;
    world.clearForCast();
    // From 30 down to -10 the ray crosses the surface at world height 10. The container takes
    // world points, and turning them into object space and back can round, hence the tolerance
    // below.
    ASSERT_TRUE(Container::serverContainer().rayCast(Point3F(10, 10, 30), Point3F(10, 10, -10),
                                                     WaterObjectType, &world));
    EXPECT_EQ(world.object, block);
    EXPECT_NEAR(world.point.z, 10.0f, 1e-4f);
}

TEST_F(WaterBlockTest, TheWireFrameSwitchLogsItsNewState) {
    WaterBlock* block = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1));
    ASSERT_NE(block, nullptr);
    block->setObjectName("Lake");
    // Capture starts after the block is made, so lines logged while it was added are not kept.
    CapturedLog log;
    Con::evaluateScript("Lake.toggleWireFrame();", false, nullptr);
    EXPECT_TRUE(block->surface().wireFrame());
    Con::evaluateScript("Lake.toggleWireFrame();", false, nullptr);
    const auto lines = log.lines();
    std::vector<std::string> states;
    for (const auto& line : lines) {
        if (line.text.find("WaterBlock wire frame") != std::string::npos) {
            states.push_back(line.text);
        }
    }
    // An ASSERT, because the next checks index both entries.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(states[0].find("WaterBlock wire frame ENABLED"), std::string::npos);
    EXPECT_NE(states[1].find("WaterBlock wire frame DISABLED"), std::string::npos);
    EXPECT_FALSE(block->surface().wireFrame());
}

TEST_F(WaterBlockTest, AMissingSubmergeTextureRefusesOnlyTheClientOfARemoteServer) {
    const Fields fields = {{"submergeTexture[0]", "water/missing"}};
    // The same missing texture gives three results: a ghost without a server block is refused, the
    // server block is added, and a ghost linked to that server block is added with an empty
    // texture.
    EXPECT_EQ(makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1), fields, true), nullptr);
    WaterBlock* server = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1), fields);
    ASSERT_NE(server, nullptr);
    WaterBlock* local = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1), fields, true, server);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->submergeTexture(0).isNull());
    EXPECT_TRUE(WaterBlock::smSubmergeTextures[0].isNull());
}

TEST_F(WaterBlockTest, TheGhostReceivesTheWholeState) {
    auto* environment = new AudioEnvironment;
    // The block's field names this object by its id as text. Server and ghost share one process,
    // so the ghost must end up with this very object.
    ASSERT_TRUE(environment->addToSimWithId(SimDataBlock::FirstId + 5));
    const Fields fields = {
        {"liquidType", "Lava"},           {"density", "3"},
        {"viscosity", "7"},               {"waveMagnitude", "2"},
        {"surfaceTexture", "water/surf"}, {"submergeTexture[1]", "water/sub"},
        {"ShoreDepth", "12"},             {"FlowRate", "1.5"},
        {"specularColor", "1 0 0 1"},     {"deepColor", "0 0 1 1"},
        {"fresnelPower", "3"},            {"removeWetEdges", "1"},
        {"UseDepthMask", "0"},            {"audioEnvironment", std::to_string(environment->getId())},
    };
    WaterBlock* server = makeBlock(Point3F(200, 300, 5), Point3F(64, 96, 4), fields);
    ASSERT_NE(server, nullptr);
    // Sets the edited flag, which the first packing sends and clears. The last check relies on it:
    // a second packing of the unchanged block gives different bytes.
    server->inspectPostApply();
    const std::vector<U8> update = packed(*server);

    auto ghost = std::make_unique<WaterBlock>();
    ghost->setNetFlags(NetObject::IsGhost);
    read(*ghost, update);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost->liquidType(), WaterBlock::Lava);
    EXPECT_FLOAT_EQ(ghost->density(), 3.0f);
    EXPECT_FLOAT_EQ(ghost->viscosity(), 7.0f);
    EXPECT_EQ(ghost->audioEnvironment(), environment);
    // Compared as text against the server's own fields. The colours use only 0 and 1 because
    // channels travel as bytes, and a value such as 0.5 would not come back exactly.
    for (const char* name : {"waveMagnitude", "surfaceTexture", "submergeTexture[1]",
                             "ShoreDepth", "FlowRate", "specularColor", "deepColor",
                             "fresnelPower", "removeWetEdges", "UseDepthMask"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(getField(*ghost, name), getField(*server, name));
    }
    Point3F ghostPosition, serverPosition;
    ghost->getTransform().getColumn(3, ghostPosition);
    server->getTransform().getColumn(3, serverPosition);
    // 300 + 1024 is 165.5 squares, so the server block itself has moved. The ghost has to match
    // that snapped place, not the one given to makeBlock.
    EXPECT_EQ(ghostPosition, serverPosition);
    EXPECT_EQ(ghost->getScale(), server->getScale());
    // Position 5 plus height 4.
    EXPECT_FLOAT_EQ(ghost->getSurfaceHeight(), 9.0f);
    // The edited flag went once.
    EXPECT_NE(packed(*server), update);
    environment->deleteSelf();
}

TEST_F(WaterBlockTest, BadUpdatesAreInvalidPackets) {
    WaterBlock* server = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1));
    ASSERT_NE(server, nullptr);
    const std::vector<U8> update = packed(*server);
    struct Case {
        const char* name;
        std::vector<U8> bytes;
    };
    // Half of a good update, so the reader runs out of data partway.
    std::vector<U8> cut(update.begin(), update.begin() + update.size() / 2);
    const std::vector<U8> badType = updateWith(*server, Point3F(0, 0, 0), Point3F(32, 32, 1), 8);
    const std::vector<U8> badScale =
        updateWith(*server, Point3F(0, 0, 0), Point3F(std::nanf(""), 32, 1), 1);
    const Case cases[] = {
        {"cut short", cut}, {"unknown liquid type", badType}, {"scale not a number", badScale}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetConnection::clearPacketError();
        WaterBlock ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        read(ghost, c.bytes);
        EXPECT_STRNE(NetConnection::getPacketError(), "");
        // A refused update must also leave the liquid kind at its default, not just report an
        // error.
        EXPECT_EQ(ghost.liquidType(), WaterBlock::OceanWater);
    }
}

// Places and sizes far past the grid, from a server, put the block at the grid's edge and
// make it as small or as large as a block can be.
TEST_F(WaterBlockTest, FarPlacesAndHugeSizesFromTheNetworkStopAtTheGridsEdges) {
    WaterBlock* server = makeBlock(Point3F(0, 0, 0), Point3F(32, 32, 1));
    ASSERT_NE(server, nullptr);
    struct Case {
        Point3F position;
        Point3F scale;
        Point3F placed;
        Point2F size;
    };
    // The grid's edges are -1024, which is square 0, and 15296, which is square (15296 + 1024) / 8
    // = 2040. Sizes stay within 32 and 2048, so a width of -1e30 becomes 32 while 64 is kept.
    const Case cases[] = {
        {Point3F(1e30f, -1e30f, 2), Point3F(1e30f, 3e9f, 1), Point3F(15296, -1024, 2),
         Point2F{2048, 2048}},
        {Point3F(-3e9f, 4e9f, 0), Point3F(-1e30f, 64, 1), Point3F(-1024, 15296, 0),
         Point2F{32, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.x);
        NetConnection::clearPacketError();
        WaterBlock ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        read(ghost, updateWith(*server, c.position, c.scale, WaterBlock::OceanWater));
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        Point3F placed;
        ghost.getTransform().getColumn(3, placed);
        // Exact comparison works because multiples of 8 of this size have exact float values; the
        // heights 2 and 0 pass through unchanged.
        EXPECT_EQ(placed, c.placed);
        EXPECT_FLOAT_EQ(ghost.getScale().x, c.size.x);
        EXPECT_FLOAT_EQ(ghost.getScale().y, c.size.y);
    }
}

} // namespace
