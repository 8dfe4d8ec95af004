// ParticleEmitterNode over an in-memory client and server pair: its datablock's check, the
// ghost and its emitter, emission at the datablock's clock, the active flag, the emitter
// datablock swap, removal with and without clearing the particles, and a ghost whose
// emitter id names nothing.
#include "game/particleEmitterNode.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "gameTestConnections.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// The nodes and emitters are held through SimObjectPtr, which reads as null once its object is
// deleted, so a test may delete either and TearDown still walks both lists.
class ParticleEmitterNodeTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        // The particle kind comes first because both emitter datablocks name it. Its 5000 ms life
        // is far longer than the frames the tests advance, so the expected counts depend on
        // emission alone.
        run("datablock ParticleData(NodeParticle) { lifetimeMS = 5000; };"
            "datablock ParticleEmitterData(NodeEmitter) { particles = \"NodeParticle\";"
            "  ejectionPeriodMS = 4; };"
            "datablock ParticleEmitterData(OtherNodeEmitter) { particles = \"NodeParticle\"; };"
            "datablock ParticleEmitterNodeData(NodeData) { timeMultiple = 2; };");
        mNodeData = dynamic_cast<ParticleEmitterNodeData*>(Sim::lookupObject("NodeData"));
        ASSERT_NE(mNodeData, nullptr);
    }
    // The order matters: the server nodes go first, then the pump carries their removal to the
    // client ghosts, and then the emitters those ghosts let go of are deleted. The base teardown
    // comes last because pumping needs the connection pair.
    void TearDown() override {
        for (SimObjectPtr<ParticleEmitterNode>& node : mNodes) {
            if (node) {
                node->deleteSelf();
            }
        }
        pump(2);
        for (SimObjectPtr<ParticleEmitter>& emitter : mLeftEmitters) {
            if (emitter) {
                emitter->deleteSelf();
            }
        }
        // This flag is static, so a value left set by one test would change how ghosts are removed
        // in the next.
        ParticleEmitterNode::smDeleteParticlesOnRemove = false;
        GhostPairTest::TearDown();
    }

    // Returns the server's node. The datablock, fields and transform are set before addToSim, and
    // the closing pump gives the client its ghost, so callers can use ghostOf straight away.
    ParticleEmitterNode* makeNode(const char* emitter = "NodeEmitter") {
        ParticleEmitterNode* node = new ParticleEmitterNode;
        EXPECT_TRUE(node->setDataBlock(mNodeData));
        node->assignFieldByName("emitter", emitter);
        node->assignFieldByName("velocity", "3");
        Matrix44F transform;
        transform.setColumn(3, Point3F(4, 5, 6));
        node->setTransform(transform);
        EXPECT_TRUE(node->addToSim());
        Sim::rootGroup()->addObject(node);
        mNodes.push_back(node);
        pump();
        return node;
    }
    // The server's ghost record gives the index under which the client holds its copy. The result
    // is null when the server has no record of the node. The cast is unchecked and relies on that
    // index holding an emitter node.
    ParticleEmitterNode* ghostOf(ParticleEmitterNode* node) const {
        const GhostInfo* record = mServer->findGhostRecord(node);
        return record ? static_cast<ParticleEmitterNode*>(mClient->clientGhostAt(record->index))
                      : nullptr;
    }

    ParticleEmitterNodeData* mNodeData = nullptr;
    std::vector<SimObjectPtr<ParticleEmitterNode>> mNodes;
    // Emitters that a ghost has dropped or may leave behind when it is removed. Nothing else in
    // the fixture would delete them.
    std::vector<SimObjectPtr<ParticleEmitter>> mLeftEmitters;
};

} // namespace

TEST(ParticleEmitterNodeData, TimeMultipleIsKeptWithinItsRange) {
    struct Case {
        const char* value;
        const char* stored;
        bool warns;
    };
    const Case cases[] = {{"0", "0.01", true}, {"250", "100", true}, {"2", "2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CapturedLog log;
        run(std::string("new ParticleEmitterNodeData(RangeNodeData) { timeMultiple = ") +
            c.value + "; };");
        // Script results come back as text, so the stored value is compared as a string: 250 must
        // read back as "100".
        EXPECT_EQ(run("return RangeNodeData.timeMultiple;"), c.stored);
        EXPECT_EQ(log.containing("ParticleEmitterNodeData::onAdd(RangeNodeData): timeMultiple "
                                 "must be between 0.01 and 100")
                      .size(),
                  c.warns ? 1u : 0u);
        // Each case declares the same name, so the object has to go before the next one.
        run("RangeNodeData.delete();");
    }
}

TEST_F(ParticleEmitterNodeTest, TheGhostRunsAnEmitterFedAtTheDatablocksClock) {
    ParticleEmitterNode* node = makeNode();
    // The server's node never runs an emitter; only the ghost has one.
    EXPECT_EQ(node->emitter(), nullptr);
    EXPECT_EQ(node->getTypeMask() & EnvironmentObjectType, EnvironmentObjectType);
    ParticleEmitterNode* ghost = ghostOf(node);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getPosition(), Point3F(4, 5, 6));
    // Client and server share one process and one Sim here, so the ghost must resolve the id it
    // received to the very same datablock object.
    EXPECT_EQ(ghost->emitterDataBlock(), Sim::lookupObject("NodeEmitter"));
    ParticleEmitter* emitter = ghost->emitter();
    ASSERT_NE(emitter, nullptr);
    // 16 ms at twice the speed: 32 ms of emission, one particle every 4 ms.
    ghost->advanceFrame(0.016f);
    EXPECT_EQ(emitter->internalClockMs(), 32u);
    EXPECT_EQ(emitter->particleCount(), 8u);
    EXPECT_EQ(emitter->getContainer(), &Container::clientContainer());
}

TEST_F(ParticleEmitterNodeTest, SwitchingOffOnTheServerStopsTheGhost) {
    ParticleEmitterNode* node = makeNode();
    ParticleEmitterNode* ghost = ghostOf(node);
    ASSERT_NE(ghost, nullptr);
    const std::string id = std::to_string(node->getId());
    run(id + ".setActive(false);");
    // The server's flag changes at once, while the ghost learns of it only through the pump that
    // follows.
    EXPECT_EQ(run("return " + id + ".getActive();"), "0");
    pump();
    EXPECT_FALSE(ghost->isActive());
    // An active ghost would turn this 100 ms into about 200 ms of emission, some 50 particles, so
    // a count of zero can't come from too short a step.
    ghost->advanceFrame(0.1f);
    EXPECT_EQ(ghost->emitter()->particleCount(), 0u);
    // Passing the word as a string also checks that an upper-case TRUE counts as true.
    run(id + ".setActive(\"TRUE\");");
    pump();
    EXPECT_TRUE(ghost->isActive());
}

TEST_F(ParticleEmitterNodeTest, OnlyAGhostSwapsItsEmitterDatablock) {
    ParticleEmitterNode* node = makeNode();
    ParticleEmitterNode* ghost = ghostOf(node);
    ASSERT_NE(ghost, nullptr);
    // On the server's node the call must change nothing, and the pump afterwards shows that
    // nothing reaches the ghost either.
    run(std::to_string(node->getId()) + ".setEmitterDataBlock(OtherNodeEmitter);");
    EXPECT_EQ(node->emitterDataBlock(), Sim::lookupObject("NodeEmitter"));
    pump();
    EXPECT_EQ(ghost->emitterDataBlock(), Sim::lookupObject("NodeEmitter"));

    // Gives the old emitter 8 particles. An emitter without any would be deleted as soon as it was
    // told to go when empty, leaving nothing to check after the swap.
    ghost->advanceFrame(0.016f);
    SimObjectPtr<ParticleEmitter> old = ghost->emitter();
    mLeftEmitters.push_back(old);
    CapturedLog log;
    // A name that resolves to nothing keeps the current emitter and logs no message.
    run(std::to_string(ghost->getId()) + ".setEmitterDataBlock(NoSuchEmitter);");
    EXPECT_EQ(ghost->emitter(), old.getObject());
    EXPECT_TRUE(log.lines().empty());
    run(std::to_string(ghost->getId()) + ".setEmitterDataBlock(" +
        std::to_string(Sim::lookupObject("OtherNodeEmitter")->getId()) + ");");
    EXPECT_EQ(ghost->emitterDataBlock(), Sim::lookupObject("OtherNodeEmitter"));
    ASSERT_NE(ghost->emitter(), old.getObject());
    mLeftEmitters.push_back(ghost->emitter());
    // The old emitter dies out with its particles.
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isDeleteWhenEmpty());
    EXPECT_EQ(old->particleCount(), 8u);
}

TEST_F(ParticleEmitterNodeTest, RemovalLetsParticlesDieOutUnlessToldToClearThem) {
    // The two passes differ only in the static flag, which is set before the node is made and
    // removed.
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        ParticleEmitterNode::smDeleteParticlesOnRemove = clear;
        ParticleEmitterNode* node = makeNode();
        ParticleEmitterNode* ghost = ghostOf(node);
        ASSERT_NE(ghost, nullptr);
        ghost->advanceFrame(0.016f);
        SimObjectPtr<ParticleEmitter> emitter = ghost->emitter();
        mLeftEmitters.push_back(emitter);
        // The raw ghost pointer dangles once the removal arrives, so the check after the pump goes
        // through this one.
        SimObjectPtr<ParticleEmitterNode> ghostLeft = ghost;
        node->deleteSelf();
        pump();
        EXPECT_FALSE(ghostLeft);
        if (clear) {
            EXPECT_FALSE(emitter);
        } else {
            ASSERT_TRUE(emitter);
            EXPECT_EQ(emitter->particleCount(), 8u);
        }
    }
}

TEST_F(ParticleEmitterNodeTest, AGhostWhoseEmitterIdNamesNothingIsNotAdded) {
    struct Case {
        const char* name;
        SimObjectId emitterId; // 0: the update carries none
        size_t errors;
    };
    // The first id belongs to a real object of the wrong class, so the lookup must check the type
    // as well as the id. The second case must be refused too, but without an error.
    const Case cases[] = {
        {"an id of no emitter datablock", mNodeData->getId(), 1},
        {"no emitter", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U8 update[256] = {};
        BitStream craft(update, sizeof(update));
        GameBase base;
        // The update is written by hand in the order unpackUpdate reads it: the GameBase part, the
        // transform, three floats, a flag with the optional emitter id, and a last flag.
        base.packUpdate(nullptr, 0, &craft);
        writeMatrix(craft, Matrix44F());
        for (U32 i = 0; i < 3; ++i) {
            craft.write(1.0f);
        }
        if (craft.writeBool(c.emitterId != 0)) {
            // The id travels as a 12-bit offset from FirstId, so zero can't be sent this way and
            // the flag before it says whether an id follows.
            craft.writeUnsigned(c.emitterId - SimDataBlock::FirstId, 12);
        }
        craft.writeBool(false);
        ParticleEmitterNode ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(mNodeData));
        BitStream in(update, sizeof(update));
        NetConnection::clearPacketError();
        ghost.unpackUpdate(mClient, &in);
        // Capturing starts after the unpacking, so only messages logged by addToSim are counted.
        CapturedLog log;
        EXPECT_FALSE(ghost.addToSim());
        EXPECT_EQ(log.containing("ParticleEmitterNode::onAdd: Invalid packet, bad "
                                 "datablockId(mEmitterDatablock): " +
                                 std::to_string(c.emitterId))
                      .size(),
                  c.errors);
        EXPECT_EQ(ghost.emitter(), nullptr);
    }
}

TEST_F(ParticleEmitterNodeTest, ANonFiniteTransformIsAPacketError) {
    U8 update[256] = {};
    BitStream craft(update, sizeof(update));
    GameBase base;
    base.packUpdate(nullptr, 0, &craft);
    Matrix44F transform;
    // A single NaN element must be enough to have the whole transform refused.
    transform.m[3] = std::numeric_limits<F32>::quiet_NaN();
    writeMatrix(craft, transform);
    for (U32 i = 0; i < 3; ++i) {
        craft.write(1.0f);
    }
    craft.writeBool(false);
    craft.writeBool(false);
    ParticleEmitterNode ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream in(update, sizeof(update));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(mClient, &in);
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    // The refused transform must not be applied even in part, so the ghost stays where it was
    // constructed.
    EXPECT_EQ(ghost.getPosition(), Point3F(0, 0, 0));
    // The packet error is static state and would otherwise still be set when a later test runs.
    NetConnection::clearPacketError();
}
