// The sky ghosted over an in-memory connection pair under the virtual clock: a client that
// joins ten seconds into a thirty-second storm fog catches up with one that saw it start.
#include "channelConnection.h"
#include "console/simEvent.h"
#include "platform/platformTime.h"
#include "skyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SkyGhostingTest : public SkyTest {
protected:
    // Ghosting started on a new pair; its server connection sends the sky's updates.
    std::unique_ptr<ChannelPair> join() {
        auto pair = std::make_unique<ChannelPair>();
        pair->server()->activateGhosting(false);
        for (U32 i = 0; i < 20 && !pair->server()->isGhostingStarted(); ++i) {
            send(*pair);
        }
        EXPECT_TRUE(pair->server()->isGhostingStarted());
        for (U32 i = 0; i < 5; ++i) {
            send(*pair);
        }
        return pair;
    }
    static void send(ChannelPair& pair) {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        NetObject::flushDirtyObjects();
        pair.exchange();
    }
    static Sky* ghostOf(ChannelPair& pair, Sky* sky) {
        const GhostInfo* record = pair.server()->findGhostRecord(sky);
        return record ? dynamic_cast<Sky*>(pair.client()->clientGhostAt(S32(record->index)))
                      : nullptr;
    }
};

TEST_F(SkyGhostingTest, LateJoinerCatchesUpWithTheStormFog) {
    writeMaterialList("sky/test.dml", {"a", "b", "c", "d", "e", "f"});
    // A storm clock of 0 means no step yet: start away from time 0.
    Sim::advanceBy(1000);
    Sky* server = serverSky(
        {{"materialList", "sky/test.dml"}, {"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(server, nullptr);
    std::unique_ptr<ChannelPair> early = join();
    Sky* earlyGhost = ghostOf(*early, server);
    ASSERT_NE(earlyGhost, nullptr);

    server->setStormFog(1.0f, 30.0f);
    send(*early);
    ASSERT_TRUE(earlyGhost->isStormFogOn());
    const U32 start = Sim::currentTime();

    Sim::advanceBy(10000);
    const U32 now = Sim::currentTime();
    ASSERT_EQ(now - start, 10000u);
    std::unique_ptr<ChannelPair> late = join();
    Sky* lateGhost = ghostOf(*late, server);
    ASSERT_NE(lateGhost, nullptr);
    ASSERT_TRUE(lateGhost->isStormFogOn());
    EXPECT_EQ(lateGhost->stormFogClock(), now - 10000);
    lateGhost->updateStormFog(now);
    EXPECT_NEAR(lateGhost->fogVolume(0).percentage, 312.5f / 960.0f, 1e-5f);
    earlyGhost->updateStormFog(now);
    EXPECT_NEAR(earlyGhost->fogVolume(0).percentage, lateGhost->fogVolume(0).percentage, 1e-5f);
    late.reset();
    early.reset();
}

} // namespace
