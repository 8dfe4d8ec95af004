// Effectrons on the server's tick list and as ghosts: start from script, the state machine
// through its phrase to the delayed deletion, interruption, the datablock's effect list on
// the wire, and a client joining late with and without execOnNewClients.
#include "spkTestEffects.h"

#include "spk/spkEffectWrapperData.h"
#include "spk/spkEffectron.h"
#include "spk/spkPhrase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/tickList.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives one update as whole bytes, with the written bits rounded up: 13 bits take (13 + 7) / 8 = 2
// bytes. The mask selects which parts are sent, so a test can send the state and the constraints
// in separate packets.
std::string packed(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

// Feeds the bytes to a ghost as one packet. The stream needs a writable buffer, hence the copy.
// The packet error is global, so it is cleared first to make the check speak of this packet alone.
void unpack(NetObject& ghost, const std::string& bytes) {
    std::string copy = bytes;
    BitStream stream(copy.data(), U32(copy.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
}

// Ring plays two loops of 0.1 s, and RingFx, at 0.05 s, ends well inside each. EndlessFx has no
// lifetime and a fade-out of 0.1 s, for the tests that need an effect to outlast its stage. The
// script callbacks append to $log, so its text shows both which ones ran and in what order.
class spkEffectronTest : public testing::Test {
protected:
    void SetUp() override {
        gCounts = TestEffectCounts();
        run("datablock spkChoreographerData(GlowRing) { category = \"test\"; };"
            "datablock spkEffectWrapperData(RingFx) { effect = GlowRing; lifetime = 0.05; };"
            "datablock spkEffectWrapperData(EndlessFx) { effect = GlowRing; fadeOutTime = 0.1; };"
            "datablock spkEffectronData(Ring) { duration = 0.1; numLoops = 2;"
            "  addEffect = RingFx; execOnNewClients = true; };"
            "function spkEffectronData::onActivate(%this, %id) { $log = $log @ \"on \"; }"
            "function spkEffectronData::onDeactivate(%this, %id) { $log = $log @ \"off \"; }"
            "$log = \"\";");
        mData = dynamic_cast<spkEffectronData*>(Sim::lookupObject("Ring"));
        ASSERT_NE(mData, nullptr);
    }
    void TearDown() override {
        run("Ring.delete(); RingFx.delete(); EndlessFx.delete(); GlowRing.delete();");
    }

    // Server ticks of 32 ms with the event queue advanced alongside.
    static void serverTicks(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            // Two clocks have to move together: the tick list drives the effectron's states, while
            // the delayed deletion waits in the event queue and would not come due without this
            // call.
            Sim::advanceBy(TickList::TickMs);
            TickList::server().advanceServerTime(TickList::TickMs, true);
        }
    }

    // Looked up anew for each test and owned by the simulation; TearDown deletes the object by
    // name.
    spkEffectronData* mData = nullptr;
};

} // namespace

TEST_F(spkEffectronTest, TheDatablockListsItsEffectsAndSendsThem) {
    EXPECT_EQ(mData->effectList.effects().size(), 1u);
    EXPECT_EQ(run("return Ring.addEffect;"), "") << "the field only appends";
    CapturedLog log;
    // An unknown name is logged and adds nothing, so the next call brings the list to two entries,
    // not three.
    run("Ring.addEffect(NoSuchFx);");
    EXPECT_EQ(log.containing("failed to find spkEffectWrapperData [NoSuchFx].").size(), 1u);
    run("Ring.addEffect(EndlessFx);");
    ASSERT_EQ(mData->effectList.effects().size(), 2u);

    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    spkEffectronData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    char error[128] = "";
    EXPECT_TRUE(copy.preloadResources(false, error, sizeof(error)));
    EXPECT_FLOAT_EQ(copy.duration, 0.1f);
    EXPECT_EQ(copy.numLoops, 2);
    ASSERT_EQ(copy.effectList.effects().size(), 2u);
    // The pointer matches because both ends share one simulation, and index 1 shows that the order
    // of the list survives the stream.
    EXPECT_EQ(copy.effectList.effects()[1], Sim::lookupObject("EndlessFx"));
    run("Ring.reset();");
    EXPECT_TRUE(mData->effectList.effects().empty());
}

TEST_F(spkEffectronTest, AServerEffectronRunsItsLoopsThenDeletesItself) {
    const S32 id = std::stoi(run("return startEffectron(Ring, \"1 2 3\", \"spot\");"));
    ASSERT_NE(id, 0);
    spkEffectron* effectron = dynamic_cast<spkEffectron*>(Sim::lookupObjectById(id));
    ASSERT_NE(effectron, nullptr);
    EXPECT_EQ(run("return $log;"), "on ");
    // onActivate has already run at this point, but the state waits for the first tick to leave
    // Inactive.
    EXPECT_EQ(effectron->state(), spkEffectron::Inactive);
    serverTicks(1);
    EXPECT_EQ(effectron->state(), spkEffectron::Active);
    EXPECT_TRUE(effectron->isScopeAlways());
    EXPECT_EQ(gCounts.starts, 1u);
    serverTicks(4); // past the first loop of 0.1 s
    EXPECT_EQ(gCounts.starts, 2u) << "the second loop";
    // Nine ticks of 32 ms make 288 ms, past the two loops of 0.1 s, so the phrase is over and
    // onDeactivate has run.
    serverTicks(4);
    EXPECT_EQ(effectron->state(), spkEffectron::Done);
    EXPECT_EQ(run("return $log;"), "on off ");
    EXPECT_NE(effectron->eventFlags() & spkEffectron::DoneFlag, 0);
    serverTicks(20); // 500 ms after the end
    // The lookup goes by id because the effectron pointer is no longer valid after the deletion.
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}

TEST_F(spkEffectronTest, AnInterruptEndsTheActiveStage) {
    // A duration of -1 gives the stage no end. Ten ticks are 320 ms, by which time the two loops
    // of 0.1 s would have been over.
    run("Ring.addEffect(EndlessFx); Ring.duration = -1;");
    const S32 id = std::stoi(run("return startEffectron(Ring);"));
    spkEffectron* effectron = dynamic_cast<spkEffectron*>(Sim::lookupObjectById(id));
    ASSERT_NE(effectron, nullptr);
    serverTicks(10);
    EXPECT_EQ(effectron->state(), spkEffectron::Active) << "endless";
    run(std::to_string(id) + ".interrupt();");
    // The interrupt shows at the next tick, and the state is Cleanup rather than Done because
    // EndlessFx still has its fade-out to play.
    serverTicks(1);
    EXPECT_EQ(effectron->state(), spkEffectron::Cleanup);
    // Five more ticks are 160 ms, enough for the fade-out of 0.1 s.
    serverTicks(5);
    EXPECT_EQ(effectron->state(), spkEffectron::Done) << "after the aura's fade-out";
    serverTicks(20);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}

TEST_F(spkEffectronTest, AClientJoiningLateRunsOnlyWhenTheDatablockAllows) {
    const S32 id = std::stoi(run("return startEffectron(Ring);"));
    spkEffectron* server = dynamic_cast<spkEffectron*>(Sim::lookupObjectById(id));
    ASSERT_NE(server, nullptr);
    // Two ticks, 64 ms, keep the server inside its first loop, so a joining client finds the
    // effectron still running.
    serverTicks(2);
    ASSERT_EQ(server->state(), spkEffectron::Active);
    // Server and ghost wrappers add to the same count, so the ghost's start is measured against
    // this value. The joining case runs first in the loop, before another ghost could change the
    // count.
    const U32 serverStarts = gCounts.starts;

    for (bool joins : {true, false}) {
        SCOPED_TRACE(joins);
        mData->execOnNewClients = joins;
        spkEffectron ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(mData);
        ASSERT_TRUE(ghost.onNewDataBlock(mData));
        // Everything except the constraints goes first, and that alone leaves the ghost waiting.
        // The second packet then decides: the ghost takes up the server's elapsed time and runs,
        // or goes straight to Done.
        unpack(ghost, packed(*server, ~0u & ~spkEffectron::ConstraintMask));
        EXPECT_EQ(ghost.state(), spkEffectron::Waiting) << "no constraints sent yet";
        // The client zoned in: the server sends its constraints and state.
        unpack(ghost, packed(*server, spkEffectron::ConstraintMask));
        if (joins) {
            EXPECT_EQ(ghost.state(), spkEffectron::Active);
            EXPECT_NEAR(ghost.lifeElapsed(), server->lifeElapsed(), 1e-6f);
            EXPECT_EQ(gCounts.starts, serverStarts + 1) << "its own wrapper";
        } else {
            EXPECT_EQ(ghost.state(), spkEffectron::Done);
        }
    }
    // The server effectron still has loops left and gets no more ticks, so it is deleted by hand
    // before TearDown removes its datablock.
    run(std::to_string(id) + ".delete();");
}
