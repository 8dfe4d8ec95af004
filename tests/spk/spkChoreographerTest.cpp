// The choreographer base with real server objects and their ghosts: its datablock and its
// stream, the script methods, the registries, the initial ghost update and the constraint
// sources sent to a client, including an object the client knows only by its scope id.
#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"
#include "spk/sparkwork.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows a choreographer's state from server object to ghost without a network: one side packs
// into a byte buffer and the other unpacks it, both with a null connection. packedUpdate() and
// readUpdate() carry the ghost update, while the constraint sources have their own pack and read
// calls. A source is a name with a point, a transform, an object or a scope id; setupConstraints()
// turns sources into constraints once the manager has been given the definitions. The script
// objects have fixed global names, which TearDown frees for the next test.
std::string packedUpdate(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

void readUpdate(NetObject& ghost, const std::string& bytes) {
    // The stream needs writable memory, so it works on a copy that lives until the read is over.
    std::string copy = bytes;
    BitStream stream(copy.data(), U32(copy.size()));
    // The packet error is static and may hold text from an earlier test.
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
}

class spkChoreographerTest : public testing::Test {
protected:
    void SetUp() override {
        run("datablock spkChoreographerData(TestChoreoData) { ranking = 3; levelOfDetail = 4;"
            " execOnNewClients = true; };");
        mData = dynamic_cast<spkChoreographerData*>(Sim::lookupObject("TestChoreoData"));
        ASSERT_NE(mData, nullptr);
    }
    void TearDown() override {
        // The isObject guards are for tests that made neither object. The choreographer goes
        // first, before the datablock it uses.
        run("if (isObject(Choreo)) Choreo.delete(); if (isObject(Rock)) Rock.delete();"
            "TestChoreoData.delete();");
    }

    spkChoreographer* makeServer() {
        run("new spkChoreographer(Choreo) { dataBlock = TestChoreoData; };");
        return dynamic_cast<spkChoreographer*>(Sim::lookupObject("Choreo"));
    }
    // Column 3 of the matrix holds the position. The sim finds the rock by name, so TearDown can
    // delete it.
    static SceneObject* makeRock(const Point3F& position) {
        SceneObject* rock = new SceneObject;
        Matrix44F transform;
        transform.setColumn(3, position);
        rock->setTransform(transform);
        EXPECT_TRUE(rock->addToSimNamed("Rock"));
        return rock;
    }

    spkChoreographerData* mData = nullptr;
};

} // namespace

TEST_F(spkChoreographerTest, TheDatablockSendsItsThreeBytes) {
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    spkChoreographerData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_EQ(copy.ranking, 3);
    EXPECT_EQ(copy.levelOfDetail, 4);
    EXPECT_TRUE(copy.execOnNewClients);
}

TEST_F(spkChoreographerTest, ScriptSetsRankingDetailConditionsAndSources) {
    spkChoreographer* choreo = makeServer();
    ASSERT_NE(choreo, nullptr);
    EXPECT_NE(choreo->choreographerId(), 0u);
    EXPECT_EQ(choreo->ranking(), 0) << "the datablock's ranking is not the object's";
    run("Choreo.setRanking(258); Choreo.setLevelOfDetail(7);"
        "Choreo.setExecConditions(305419896);");
    // The ranking keeps one byte: 258 - 256 = 2.
    EXPECT_EQ(choreo->ranking(), 2);
    EXPECT_EQ(choreo->levelOfDetail(), 7);
    // 305419896 is 0x12345678, of which the lower 24 bits are kept.
    EXPECT_EQ(choreo->execConditions(), 0x345678u);

    makeRock(Point3F(4, 0, 0));
    CapturedLog log;
    // Three numbers make a point and seven a position with an axis and an angle in radians. Other
    // text is looked up as an object name, so "1 2" fails and adds no source, leaving three of the
    // four.
    run("Choreo.addConstraint(\"1 2 3\", \"spot\");"
        "Choreo.addConstraint(\"1 2 3 0 0 1 1.5708\", \"frame\");"
        "Choreo.addConstraint(\"Rock\", \"caster\");"
        "Choreo.addConstraint(\"1 2\", \"bad\");");
    EXPECT_EQ(log.containing("failed to find constraint object [1 2].").size(), 1u);
    const auto& sources = choreo->constraintSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].kind, spkChoreographer::SourcePoint);
    EXPECT_EQ(sources[0].point, Point3F(1, 2, 3));
    EXPECT_EQ(sources[1].kind, spkChoreographer::SourceTransform);
    Matrix44F quarterTurn;
    AngleAxis4F(Point3F(0, 0, 1), 1.5708f).toMatrix(quarterTurn);
    for (U32 column = 0; column < 3; ++column) {
        Point3F actual;
        Point3F expected;
        sources[1].transform.getColumn(column, actual);
        quarterTurn.getColumn(column, expected);
        EXPECT_NEAR((actual - expected).length(), 0.0f, 1e-5f) << "about z, column " << column;
    }
    Point3F origin;
    sources[1].transform.getColumn(3, origin);
    EXPECT_EQ(origin, Point3F(1, 2, 3));
    EXPECT_EQ(sources[2].kind, spkChoreographer::SourceObject);

    // The sources become constraints once the manager knows the definitions.
    spkConstraintSpec caster;
    caster.parse("caster", true, true);
    spkConstraintSpec spot;
    spot.parse("spot", true, true);
    choreo->constraintManager().initConstraintDefs({caster, spot}, true);
    choreo->setupConstraints();
    spkConstraintMgr& manager = choreo->constraintManager();
    spkConstraint* rock = manager.getConstraint(manager.getConstraintId(caster));
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getSceneObject(), Sim::lookupObject("Rock"));
    ASSERT_NE(manager.getConstraint(manager.getConstraintId(spot)), nullptr);

    // Of the three sources just the one for Rock depends on it; the point and the transform stay.
    run("Rock.delete();");
    EXPECT_EQ(choreo->constraintSources().size(), 2u) << "the deleted object's source goes";
}

TEST_F(spkChoreographerTest, AChoreographerRefusesAnotherDatablock) {
    run("datablock spkXM_BaseData(PlainData) { category = \"test\"; };");
    ASSERT_NE(Sim::lookupObject("PlainData"), nullptr);
    CapturedLog log;
    // spkXM_BaseData is a datablock class but no choreographer data, so the choice is refused and
    // the whole object isn't created, which leaves nothing under the name Choreo.
    run("new spkChoreographer(Choreo) { dataBlock = PlainData; };");
    EXPECT_EQ(Sim::lookupObject("Choreo"), nullptr);
    run("PlainData.delete();");
}

TEST_F(spkChoreographerTest, TheGhostGetsItsStateAndJoinsTheClientRegistry) {
    spkChoreographer* server = makeServer();
    ASSERT_NE(server, nullptr);
    server->setRanking(9);
    server->setExecConditions(0xABCDEF);
    {
        // Lives in its own block, so its destructor has run before the last check looks the id up
        // again. It isn't added to the sim; unpacking the initial update is what registers it.
        spkChoreographer ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(mData);
        const std::string bytes = packedUpdate(*server, ~0u);
        readUpdate(ghost, bytes);
        EXPECT_EQ(ghost.ranking(), 9);
        EXPECT_EQ(ghost.execConditions(), 0xABCDEFu);
        EXPECT_EQ(ghost.choreographerId(), server->choreographerId());
        EXPECT_EQ(Sparkwork::findClientChoreographer(server->choreographerId()), &ghost);

        const std::string later = packedUpdate(*server, 0);
        server->setRanking(1);
        readUpdate(ghost, later);
        EXPECT_EQ(ghost.ranking(), 9) << "only the initial update carries the state";
    }
    EXPECT_EQ(Sparkwork::findClientChoreographer(server->choreographerId()), nullptr)
        << "a ghost never added leaves the registry when it goes";
}

TEST_F(spkChoreographerTest, SourcesTravelAndAnObjectKnownByScopeIdBindsWhenItArrives) {
    spkChoreographer* server = makeServer();
    ASSERT_NE(server, nullptr);
    SceneObject* rock = makeRock(Point3F(0, 5, 0));
    rock->setNetFlags(NetObject::Ghostable);
    server->addPointConstraint(Point3F(1, 2, 3), "spot");
    server->addObjectConstraint(rock, "caster");
    EXPECT_NE(rock->effectId(), 0) << "the server keeps a scope reference for clients";
    // A source whose object is deleted before packing. Three are added and two are sent, and the
    // count in front must say two, or the reader would look for a source that isn't there.
    SceneObject* gone = new SceneObject;
    ASSERT_TRUE(gone->addToSim());
    server->addObjectConstraint(gone, "gone");
    gone->deleteSelf();

    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    // Without a connection there is no ghost index for Rock, so its effect id is sent in place of
    // the object.
    server->packConstraintInfo(nullptr, &out);
    BitStream counted(packet, sizeof(packet));
    U32 count = 0;
    counted.read(&count);
    EXPECT_EQ(count, 2u) << "the count is of the sources written";

    spkChoreographer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream in(packet, sizeof(packet));
    ghost.readConstraintInfo(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    const auto& sources = ghost.constraintSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].point, Point3F(1, 2, 3));
    EXPECT_EQ(sources[1].kind, spkChoreographer::SourceScopeId) << "not ghosted to it";
    EXPECT_EQ(sources[1].scopeId, rock->effectId());

    spkConstraintSpec caster;
    caster.parse("caster", false, true);
    spkConstraintMgr& manager = ghost.constraintManager();
    manager.initConstraintDefs({caster}, false);
    ghost.setupConstraints();
    // The constraint has to exist before its object does; isWaiting() says that it knows a scope
    // id but has nothing to follow yet.
    spkConstraint* constraint = manager.getConstraint(manager.getConstraintId(caster));
    ASSERT_NE(constraint, nullptr);
    EXPECT_TRUE(constraint->isWaiting());

    // The object's ghost arrives with the scope id and is registered with the pack.
    SceneObject* arrived = new SceneObject;
    arrived->setEffectIdFromNetwork(rock->effectId());
    ASSERT_TRUE(arrived->addToSim());
    // The ghost is no client choreographer while unregistered; bind through the server copy.
    ghost.restoreScopedObject(arrived);
    EXPECT_EQ(constraint->getSceneObject(), arrived);
    arrived->deleteSelf();
}

TEST_F(spkChoreographerTest, AnUnknownGhostOrKindInTheSourcesIsReportedAndRefused) {
    U8 packet[128] = {};
    BitStream out(packet, sizeof(packet));
    // Written by hand in the order the reader expects: the count, then for each source its name, a
    // kind byte and the data of that kind. The object source has a flag and a 15-bit ghost index,
    // here 12.
    out.write(U32(2));
    out.writeSizedString("caster", 255);
    out.write(U8(spkChoreographer::SourceObject));
    out.writeBool(true);
    out.writeUnsigned(12, 15);
    out.writeSizedString("odd", 255);
    // An unknown kind can't be skipped, since the length of its data isn't known, so it is a
    // packet error. The unresolved ghost before it is just logged and reading goes on.
    out.write(U8(9));
    spkChoreographer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    CapturedLog log;
    BitStream in(packet, sizeof(packet));
    NetConnection::clearPacketError();
    ghost.readConstraintInfo(nullptr, &in);
    EXPECT_EQ(log.containing("CANNOT RESOLVE GHOST 12 caster").size(), 1u);
    EXPECT_NE(NetConnection::getPacketError()[0], '\0') << "kind 9 is never sent";
    // Cleared again, as the static error would still be set for the next test.
    NetConnection::clearPacketError();
    EXPECT_TRUE(ghost.constraintSources().empty());
}
