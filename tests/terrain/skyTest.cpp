// The sky's state: fog volumes, fog handed to the scene graph, the wind, the ghost form of
// every block, storm clouds, storm fog with its catch-up and real fog.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/stringStack.h"
#include "skyTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Returns an empty string when the script gives no result, so callers can compare without a null
// check.
std::string evaluate(const std::string& text) {
    const char* result = Con::evaluateScript(text.c_str(), false, nullptr);
    return result ? result : "";
}

// Script fields number the volumes from 1 and the code from 0. Counting stops at the first
// distance that is 0 or negative, so in the first case the valid third volume is not counted.
TEST_F(SkyTest, FogVolumesCountUntilTheFirstWithoutDistance) {
    struct Case {
        const char* volumes[3];
        U32 count;
    };
    const Case cases[] = {
        {{"100 0 50", "0 0 0", "100 0 50"}, 1},
        {{"100 0 50", "80 0 20", "60 0 10"}, 3},
        {{"-1 0 0", "80 0 20", "60 0 10"}, 0},
        {{"100 0 50", "80 0 20", "-1 0 0"}, 2},
    };
    for (const Case& c : cases) {
        Sky* sky = serverSky({{"fogVolume1", c.volumes[0]},
                              {"fogVolume2", c.volumes[1]},
                              {"fogVolume3", c.volumes[2]},
                              {"fogStorm2", "1"}});
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->fogVolumeCount(), c.count) << c.volumes[0] << " / " << c.volumes[1];
        // Storm volumes start empty, the others full.
        for (U32 i = 0; i < sky->fogVolumeCount(); ++i) {
            EXPECT_EQ(sky->fogVolume(i).percentage, i == 1 ? 0.0f : 1.0f);
        }
    }
}

TEST_F(SkyTest, ServerSkyIsNamedUnboundedAndSetsTheWind) {
    Sky* sky = serverSky({{"windVelocity", "3 4 0"}});
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(Sim::lookupObject("Sky"), sky);
    EXPECT_TRUE(sky->getTypeMask() & EnvironmentObjectType);
    EXPECT_LE(sky->getWorldBox().min.x, -1e9f);
    EXPECT_GE(sky->getWorldBox().max.z, 1e9f);
    EXPECT_EQ(Sky::currentWindVelocity().x, 3.0f);
    EXPECT_EQ(Sky::currentWindVelocity().y, 4.0f);
    EXPECT_TRUE(sky->dirtyMask() & Sky::WindMask);
    EXPECT_EQ(evaluate("return Sky.getWindVelocity();"), "3.000000 4.000000 0.000000");
}

TEST_F(SkyTest, GhostLoadsTwelveEntriesAsThreeCloudLayersAndJoinsTheGraph) {
    Sky* ghost = ghostSky();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->cloudLayerCount(), 3u);
    EXPECT_EQ(ghost->getSceneGraph(), mGraph.get());
    // The name stays with the server's sky when both live in one process, which the tests that run
    // "Sky." scripts next to a ghost depend on.
    EXPECT_EQ(Sim::lookupObject("Sky"), nullptr);
}

TEST_F(SkyTest, GhostWithoutItsMaterialListIsNotAdded) {
    Sky* sky = new Sky;
    sky->setNetFlags(NetObject::IsGhost);
    sky->assignFieldByName("materialList", "sky/missing.dml");
    EXPECT_FALSE(sky->addToSim());
    delete sky;
}

// Channels are scaled by 255 and rounded up: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
// 64. A channel of 128 gives 32640, which is 0x7F80, and its low byte is 128 again. With 16-bit
// textures forced, the top four bits are repeated in the low four: 0x80 becomes 0x88, which is
// 136, and 0x40 becomes 0x44, which is 68.
TEST_F(SkyTest, FogColourBytesRoundUpAndKeepTheLowByte) {
    struct Case {
        const char* color;
        bool force16;
        U8 bytes[3];
    };
    const Case cases[] = {
        // The default 128 (not 128/255) wraps to 128.
        {"128 128 128 1", false, {128, 128, 128}},
        {"0.5 0.25 1 1", false, {128, 64, 255}},
        {"0.5 0.25 1 1", true, {136, 68, 255}},
    };
    for (const Case& c : cases) {
        // Set before the ghost is made, because its colour bytes are already worked out when
        // ghostSky returns.
        Con::setVariableBool("$pref::OpenGL::force16BitTexture", c.force16);
        Sky* ghost = ghostSky({{"fogColor", c.color}, {"visibleDistance", "700"}});
        ASSERT_NE(ghost, nullptr);
        SCOPED_TRACE(c.color);
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_EQ(ghost->fogColorBytes()[i], c.bytes[i]);
        }
        EXPECT_EQ(ghost->fogColorBytes()[3], 255);
        EXPECT_EQ(mGraph->getVisibleDistance(), 700.0f);
        if (c.force16) {
            EXPECT_NEAR(mGraph->getFogColor().red, 136 / 255.0f, 1e-6f);
        }
        remove(ghost);
    }
    Con::setVariableBool("$pref::OpenGL::force16BitTexture", false);
}

// The ghost is made without these fields, so the values checked below have to come through the
// packet.
TEST_F(SkyTest, FirstUpdateCarriesTheWholeState) {
    Sky* server = serverSky({{"materialList", "sky/test.dml"},
                             {"fogColor", "0.1 0.2 0.3 1"},
                             {"fogVolume1", "40 10 90"},
                             {"fogVolumeColor1", "0.5 0.6 0.7 1"},
                             {"fogStorm1", "1"},
                             {"cloudSpeed2", "0.002"},
                             {"cloudHeightPer", "0.3 0.4 0.5"},
                             {"windVelocity", "0 2 0"},
                             {"windEffectPrecipitation", "1"},
                             {"noRenderBans", "1"},
                             {"visibleDistance", "800"},
                             {"fogDistance", "300"}});
    ASSERT_NE(server, nullptr);
    Sky* ghost = ghostSky();
    ASSERT_NE(ghost, nullptr);
    send(*server, *ghost, Sky::InitMask | Sky::VisibilityMask);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    ASSERT_EQ(ghost->fogVolumeCount(), 1u);
    EXPECT_EQ(ghost->fogVolume(0).visibleDistance, 40.0f);
    EXPECT_EQ(ghost->fogVolume(0).maxHeight, 90.0f);
    EXPECT_FLOAT_EQ(ghost->fogVolume(0).color.green, 0.6f);
    EXPECT_TRUE(ghost->stormFogRecord(0).fogStorm);
    EXPECT_TRUE(ghost->windEffectPrecipitation());
    EXPECT_EQ(ghost->getWindVelocity().y, 2.0f);
    EXPECT_EQ(Sky::currentWindVelocity().y, 2.0f);
    EXPECT_FLOAT_EQ(mGraph->getFogColor().blue, 0.3f);
    EXPECT_EQ(mGraph->getVisibleDistance(), 800.0f);
    EXPECT_EQ(mGraph->getFogDistance(), 300.0f);
    EXPECT_EQ(ghost->fogColorBytes()[0], 26);
    // The clouds scroll along the wind, which blows along +y.
    ghost->cloudLayer(1).setStep(100.0f);
    ghost->cloudLayer(1).updateScroll();
    EXPECT_NEAR(ghost->cloudLayer(1).offset(1), 0.2f, 1e-5f);
    EXPECT_NEAR(ghost->cloudLayer(1).offset(0), 0.0f, 1e-6f);
}

// The packet is written by hand because it claims more volumes than a sky has fields for. The
// writes have to follow the order unpackUpdate reads: the base class part, the flag of the initial
// block, the list name, three floats and the volume count.
TEST_F(SkyTest, FourFogVolumesAreABadPacket) {
    Sky* ghost = ghostSky();
    ASSERT_NE(ghost, nullptr);
    std::vector<U8> buffer(BitStream::PacketSizeBytes);
    BitStream writer(buffer.data(), U32(buffer.size()));
    ghost->SceneObject::packUpdate(nullptr, 0, &writer);
    writer.writeBool(true);
    writer.writeSizedString("sky/test.dml");
    for (U32 i = 0; i < 3; ++i) {
        writer.write(0.5f);
    }
    writer.write(U32(4));
    // Filler well past the count, so that the error comes from the count of 4 and not from running
    // out of data.
    for (U32 i = 0; i < 200; ++i) {
        writer.write(U32(0x42000000));
    }
    // Rounds the bits up to whole bytes, so 9 bits become 2 bytes and the last partial byte is
    // still read.
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost->unpackUpdate(nullptr, &reader);
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost->fogVolumeCount(), 0u);
    EXPECT_EQ(ghost->fogColorBytes()[0], 128);
}

TEST_F(SkyTest, WindFromTheServerScriptReachesTheGhostButNotTheOtherWay) {
    Sky* server = serverSky();
    Sky* ghost = ghostSky();
    ASSERT_TRUE(server && ghost);
    server->clearDirtyBits(~0u);
    evaluate("Sky.setWindVelocity(5, 6, 7);");
    EXPECT_EQ(server->dirtyMask(), U32(Sky::WindMask));
    send(*server, *ghost, server->dirtyMask());
    EXPECT_EQ(ghost->getWindVelocity().z, 7.0f);
    // The ghost has no name to call it by, hence its id. The call has no effect on a ghost: its
    // wind, the shared wind and its dirty mask stay as they were.
    evaluate(std::to_string(ghost->getId()) + ".setWindVelocity(1, 1, 1);");
    EXPECT_EQ(ghost->getWindVelocity().x, 5.0f);
    EXPECT_EQ(Sky::currentWindVelocity().x, 5.0f);
    EXPECT_EQ(ghost->dirtyMask(), 0u);
}

TEST_F(SkyTest, StormCloudsReachTheGhostAndStartItsStorm) {
    Sky* server = serverSky();
    Sky* ghost = ghostSky({{"visibleDistance", "500"}});
    ASSERT_TRUE(server && ghost);
    server->clearDirtyBits(~0u);
    evaluate("Sky.stormCloudsShow(0);");
    evaluate("Sky.stormClouds(0, 10);");
    EXPECT_EQ(server->dirtyMask(), U32(Sky::StormCloudsMask | Sky::CloudsVisibleMask));
    // Sent in two packets because the storm block turns the clouds back on; in one packet the
    // hidden state could not be seen.
    send(*server, *ghost, Sky::CloudsVisibleMask);
    EXPECT_FALSE(ghost->cloudsVisible());
    send(*server, *ghost, Sky::StormCloudsMask);
    EXPECT_EQ(ghost->stormCloudsState(), 2);
    // Starting the storm shows the clouds again.
    EXPECT_TRUE(ghost->cloudsVisible());
    const F32 r = ghost->skyRadius();
    // 320 is the ten seconds times 32. With a radius of 475 the speed is 3800 / 320 = 11.875, and
    // the fade is 0.0375.
    EXPECT_FLOAT_EQ(ghost->stormSpeed(), 4 * 2 * r / 320.0f);
    EXPECT_FLOAT_EQ(ghost->fadeSpeed(), 12 / 320.0f);
    // A ghost that has drawn nothing yet still starts an outgoing storm at its top layer.
    EXPECT_TRUE(CloudLayer::storm().updating);
    EXPECT_EQ(CloudLayer::storm().currentLayer, 2);
}

TEST_F(SkyTest, StormFogDirectionFollowsThePreviousTarget) {
    Sky* server = serverSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(server, nullptr);
    Sky* ghost = ghostSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(ghost, nullptr);
    struct Step {
        F32 percentage;
        // 1 for rising and 2 for falling. 0.2 after 0.5 falls although the ghost's fog has not
        // moved at all, since targets are compared and not percentages.
        S32 direction;
    };
    // From no storm (start 0); then each from the last target; equal rises.
    const Step steps[] = {{0.5f, 1}, {0.2f, 2}, {0.2f, 1}, {0.9f, 1}};
    // Takes the update that starts the storm on the server, so the checked ghost sees only the
    // block for a joining client.
    Sky* other = ghostSky();
    ASSERT_NE(other, nullptr);
    for (const Step& step : steps) {
        server->setStormFog(step.percentage, 30.0f);
        // Sending the start times the storm; a joining client then learns its direction.
        send(*server, *other, Sky::StormFogMask);
        send(*server, *ghost, Sky::InitMask);
        EXPECT_EQ(ghost->stormFogRecord(0).state, step.direction) << step.percentage;
        EXPECT_EQ(ghost->stormFogRecord(0).target, step.percentage);
    }
}

// The late ghost never sees the start. It gets the elapsed time with its first update, sets its
// storm clock back by that much and catches up in a single updateStormFog, so both ghosts must end
// at one value.
TEST_F(SkyTest, JoiningTenSecondsIntoAStormCatchesUp) {
    // A storm clock of 0 means no step yet: start away from time 0.
    Sim::advanceBy(1000);
    Sky* server = serverSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(server, nullptr);
    server->setStormFog(1.0f, 30.0f);
    Sky* early = ghostSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(early, nullptr);
    send(*server, *early, Sky::StormFogMask);
    Sim::advanceBy(10000);
    const U32 now = Sim::currentTime();

    Sky* late = ghostSky();
    ASSERT_NE(late, nullptr);
    CapturedLog log;
    send(*server, *late, Sky::InitMask);
    EXPECT_TRUE(late->isStormFogOn());
    EXPECT_EQ(late->stormFogClock(), now - 10000);
    // The rate is 1 / (30 * 32) = 1 / 960 for a step of 32 ms, so ten seconds give 0.3255 rather
    // than an exact third.
    late->updateStormFog(now);
    // 10000 ms / 32 ms = 312.5 steps, and the half step is kept on both sides instead of being cut
    // to 312.
    const char* const lines[] = {"WRITE OFFSET: 312.500000", "Server Storm Time: 10000",
                                 "READ OFFSET: 312.500000", "OFFSET: 312.500000"};
    for (const char* line : lines) {
        EXPECT_FALSE(log.containing(line).empty()) << line;
    }
    EXPECT_EQ(log.containing("Get Current Time: " + std::to_string(now)).size(), 1u);
    // 312.5 steps of 32 ms at 1 / 960 a step.
    EXPECT_NEAR(late->fogVolume(0).percentage, 312.5f / 960.0f, 1e-5f);
    // The ghost that saw the start is at the same point.
    early->updateStormFog(now);
    EXPECT_NEAR(early->fogVolume(0).percentage, late->fogVolume(0).percentage, 1e-5f);
}

TEST_F(SkyTest, FinishedStormFogIsNotSentToLaterClients) {
    Sky* server = serverSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(server, nullptr);
    server->setStormFog(1.0f, 3.0f);
    Sky* early = ghostSky({{"fogVolume1", "50 0 100"}, {"fogStorm1", "1"}});
    ASSERT_NE(early, nullptr);
    send(*server, *early, Sky::StormFogMask);
    // Exactly the length of the storm: reaching the end is already enough for the server to leave
    // it out.
    Sim::advanceBy(3000);
    Sky* late = ghostSky();
    ASSERT_NE(late, nullptr);
    send(*server, *late, Sky::InitMask);
    EXPECT_FALSE(late->isStormFogOn());
}

// A client storm fog over the volumes towards the target in the seconds given, started now.
void startClientStorm(Sky& server, Sky& ghost, F32 target, F32 seconds) {
    // Packs the storm fog block alone and reads it straight into the ghost. The mask is passed by
    // hand, so the dirty bits do not decide what is sent. The direction still depends on the
    // target of the storm before.
    server.setStormFog(target, seconds);
    std::vector<U8> buffer(BitStream::PacketSizeBytes);
    BitStream writer(buffer.data(), U32(buffer.size()));
    server.packUpdate(nullptr, Sky::StormFogMask, &writer);
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost.unpackUpdate(nullptr, &reader);
}

TEST_F(SkyTest, StormFogCarriesOvershootIntoTheNextVolume) {
    const SkyFields volumes = {{"fogVolume1", "50 0 10"},  {"fogVolume2", "40 10 20"},
                               {"fogVolume3", "30 20 30"}, {"fogStorm1", "1"},
                               {"fogStorm2", "1"},         {"fogStorm3", "1"}};
    Sky* server = serverSky(volumes);
    Sky* ghost = ghostSky(volumes);
    ASSERT_TRUE(server && ghost);
    struct Step {
        U32 steps; // of 32 ms since the last
        F32 percentages[3];
        U32 current;
        bool on;
    };
    // Rising to 1 over 3 s: 1/32 a step per volume.
    CapturedLog log;
    startClientStorm(*server, *ghost, 1.0f, 3.0f);
    EXPECT_EQ(ghost->currentStormFogVolume(), 0u);
    // Three volumes in 3 s make 3 / (3 * 32) = 1 / 32 a step. After 16 steps volume 0 is at 0.5.
    // 24 more bring it to 1.25, so it stops at 1 and 0.25 goes to volume 1. 80 more push volume 1
    // to 2.75, and 1.75 passes to volume 2, which is capped as the storm ends.
    const Step rising[] = {
        {16, {0.5f, 0, 0}, 0, true},
        {24, {1, 0.25f, 0}, 1, true},
        {80, {1, 1, 1}, 2, false},
    };
    U32 now = Sim::currentTime();
    for (const Step& step : rising) {
        now += step.steps * 32;
        ghost->updateStormFog(now);
        SCOPED_TRACE(step.steps);
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(ghost->fogVolume(i).percentage, step.percentages[i], 1e-5f);
        }
        EXPECT_EQ(ghost->currentStormFogVolume(), step.current);
        EXPECT_EQ(ghost->isStormFogOn(), step.on);
    }
    EXPECT_EQ(ghost->stormFogClock(), 0u);
    EXPECT_EQ(log.containing("FOG IS DONE").size(), 1u);
    // The overshoot of volume 1 lands in volume 2 before it is capped.
    EXPECT_EQ(log.containing("CURRENT: 2 PERCENTAGE: 1.750000").size(), 1u);

    // Falling to 0 empties the last volume first.
    startClientStorm(*server, *ghost, 0.0f, 3.0f);
    EXPECT_EQ(ghost->currentStormFogVolume(), 2u);
    // 40 steps take away 1.25: volume 2 is emptied and the remaining 0.25 comes off volume 1,
    // leaving 0.75. 100 more would take 3.125, so the two remaining volumes stop at 0.
    const Step falling[] = {
        {40, {1, 0.75f, 0}, 1, true},
        {100, {0, 0, 0}, 0, false},
    };
    // Back to the simulation's time, where this second storm began; the times passed in the first
    // loop ran ahead of that clock without moving it.
    now = Sim::currentTime();
    for (const Step& step : falling) {
        now += step.steps * 32;
        ghost->updateStormFog(now);
        SCOPED_TRACE(step.steps);
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(ghost->fogVolume(i).percentage, step.percentages[i], 1e-5f);
        }
        EXPECT_EQ(ghost->currentStormFogVolume(), step.current);
        EXPECT_EQ(ghost->isStormFogOn(), step.on);
    }
}

TEST_F(SkyTest, StormFogOfOneVolumeEndsWithThatVolume) {
    const SkyFields volumes = {{"fogVolume1", "50 0 10"},
                               {"fogVolume2", "40 10 20"},
                               {"fogStorm1", "1"},
                               {"fogStorm2", "1"}};
    Sky* ghost = ghostSky(volumes);
    Sky* server = serverSky(volumes);
    ASSERT_TRUE(server && ghost);
    // A storm for volume 0 alone, as a block carrying its index.
    std::vector<U8> buffer(BitStream::PacketSizeBytes);
    BitStream writer(buffer.data(), U32(buffer.size()));
    server->SceneObject::packUpdate(nullptr, 0, &writer);
    // One flag for each block ahead of the storm fog, all absent. The true flag after them opens
    // the storm fog block, whose fields must follow in the order the ghost reads them.
    for (U32 flag = 0; flag < 5; ++flag) {
        writer.writeBool(false);
    }
    writer.writeBool(true);
    writer.write(1.0f);
    writer.write(1.0f);
    writer.write(S32(0));
    writer.writeBool(false);
    writer.writeBool(false);
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost->unpackUpdate(nullptr, &reader);
    ASSERT_TRUE(ghost->isStormFogOn());
    ghost->updateStormFog(Sim::currentTime() + 32 * 20);
    EXPECT_EQ(ghost->fogVolume(0).percentage, 1.0f);
    // Volume 1 takes storm fog too, but it stays at 0: a storm with an index ends with its volume,
    // unlike the one in the test above, which goes on to the next.
    EXPECT_EQ(ghost->fogVolume(1).percentage, 0.0f);
    EXPECT_FALSE(ghost->isStormFogOn());
    EXPECT_EQ(ghost->currentStormFogVolume(), 0u);
}

TEST_F(SkyTest, StormFogWithoutVolumesSetsNothingUp) {
    Sky* server = serverSky();
    Sky* ghost = ghostSky();
    ASSERT_TRUE(server && ghost);
    startClientStorm(*server, *ghost, 1.0f, 3.0f);
    EXPECT_FALSE(ghost->isStormFogOn());
    // Nor does a negative time.
    Sky* foggy = ghostSky({{"fogVolume1", "50 0 10"}, {"fogStorm1", "1"}});
    ASSERT_NE(foggy, nullptr);
    startClientStorm(*server, *foggy, 1.0f, -3.0f);
    EXPECT_FALSE(foggy->isStormFogOn());
}

TEST_F(SkyTest, StormFogShownOffEmptiesTheStormVolumes) {
    const SkyFields volumes = {
        {"fogVolume1", "50 0 10"}, {"fogVolume2", "40 10 20"}, {"fogStorm1", "1"}};
    Sky* server = serverSky(volumes);
    Sky* ghost = ghostSky(volumes);
    ASSERT_TRUE(server && ghost);
    startClientStorm(*server, *ghost, 1.0f, 3.0f);
    // One storm volume over 3 s moves 1 / 96 a step, so 20 steps leave it at about 0.21, still in
    // progress when the fog is turned off.
    ghost->updateStormFog(Sim::currentTime() + 32 * 20);
    EXPECT_GT(ghost->fogVolume(0).percentage, 0.0f);
    evaluate("Sky.stormFogShow(0);");
    send(*server, *ghost, Sky::StormFogOnMask);
    EXPECT_FALSE(ghost->isStormFogOn());
    EXPECT_EQ(ghost->fogVolume(0).percentage, 0.0f);
    // Volumes not marked for storms are left alone; the second has no fogStorm2 and stays full.
    EXPECT_EQ(ghost->fogVolume(1).percentage, 1.0f);
}

// The speed meant for volume 0 ends up in record 1 and the reverse. With one volume, record 1
// holds the -0.1 and volume 0 does not move at all; with two, volume 0 moves by -0.1, from 1 to
// 0.9.
TEST_F(SkyTest, RealFogExchangesTheFirstTwoSpeeds) {
    struct Case {
        const char* volume2;
        F32 speed0;
        F32 speed1;
    };
    const Case cases[] = {
        // One volume: record 0 takes record 1's speed, 0 as none was set.
        {"-1 0 0", 0.0f, -0.1f},
        {"40 10 20", -0.1f, -0.4f},
    };
    for (const Case& c : cases) {
        const SkyFields volumes = {{"fogVolume1", "50 0 10"}, {"fogVolume2", c.volume2}};
        Sky* server = serverSky(volumes);
        Sky* ghost = ghostSky(volumes);
        ASSERT_TRUE(server && ghost);
        evaluate("Sky.realFog(1, 1, 0.2, 0.1);");
        send(*server, *ghost, Sky::RealFogMask);
        SCOPED_TRACE(c.volume2);
        EXPECT_FLOAT_EQ(ghost->stormFogRecord(0).speed, c.speed0);
        EXPECT_FLOAT_EQ(ghost->stormFogRecord(1).speed, c.speed1);
        EXPECT_EQ(ghost->stormFogRecord(0).target, 0.2f);
        EXPECT_EQ(ghost->stormFogRecord(0).bound, 1.0f);
        ghost->updateRealFog();
        EXPECT_FLOAT_EQ(ghost->fogVolume(0).percentage, 1.0f + c.speed0);
        // Removed because the script finds the sky by name; a leftover one would compete for "Sky"
        // in the next case.
        remove(server);
        remove(ghost);
    }
}

TEST_F(SkyTest, RealFogTurnsAtItsBounds) {
    const SkyFields volumes = {{"fogVolume1", "50 0 10"}, {"fogVolume2", "40 10 20"}};
    Sky* server = serverSky(volumes);
    Sky* ghost = ghostSky(volumes);
    ASSERT_TRUE(server && ghost);
    evaluate("Sky.realFog(1, 1, 0.5, 0.125);");
    send(*server, *ghost, Sky::RealFogMask);
    // Volume 0 falls by 0.125 a frame to 0.5, then rises back to 1.
    const F32 expected[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 0.875f};
    // 0.125 is exact in binary, so the fog hits 0.5 and 1 without rounding. Each limit shows for
    // one frame and the next frame already moves back.
    for (F32 value : expected) {
        ghost->updateRealFog();
        EXPECT_FLOAT_EQ(ghost->fogVolume(0).percentage, value);
    }
}

TEST_F(SkyTest, SkyBoxFromTheVisibleDistance) {
    gClientSceneGraph = nullptr;
    Sky* sky = serverSky({{"visibleDistance", "500"}});
    ASSERT_NE(sky, nullptr);
    sky->computeSkyBox();
    // 95 percent of 500. The corner is 475 / sqrt(3), and the horizon height is the corner divided
    // by sqrt(2).
    EXPECT_NEAR(sky->skyRadius(), 475.0f, 1e-3f);
    EXPECT_NEAR(sky->boxCorner(), 274.2414f, 1e-3f);
    EXPECT_NEAR(sky->horizonHeight(), 193.9179f, 1e-3f);
    // The storm's radius is reached through CloudLayer and not through a sky, so computeSkyBox has
    // to bring it up to date as well.
    EXPECT_EQ(CloudLayer::storm().radius, sky->skyRadius());
}

TEST_F(SkyTest, FogBandsFromTheDepthInFog) {
    gClientSceneGraph = nullptr;
    struct Case {
        const char* volume;
        F32 cameraZ;
        F32 lowHeight, highHeight, lowOpacity, highOpacity;
    };
    const F32 h = 193.9179f;
    const Case cases[] = {
        // 50 below the top of a volume seeing 200: a low band, the high one at the horizon.
        {"200 0 100", 50, 70.8088f, h, 0.365148f, 0},
        // Deep inside: the fog covers everything.
        {"10 0 1000", 0, h, h, 1, 1},
    };
    for (const Case& c : cases) {
        Sky* sky = serverSky({{"visibleDistance", "500"}, {"fogVolume1", c.volume}});
        ASSERT_NE(sky, nullptr);
        sky->computeSkyBox();
        // The second argument is the camera's depth below the top of the fog: 100 - 50 = 50 in the
        // first case and 1000 in the second.
        const Sky::FogBands bands =
            sky->computeFogBands(c.cameraZ, sky->fogVolume(0).maxHeight - c.cameraZ);
        SCOPED_TRACE(c.volume);
        // In the first case the low height is h times the low opacity: 193.9179 * 0.365148 =
        // 70.8088.
        EXPECT_NEAR(bands.lowHeight, c.lowHeight, 1e-3f);
        EXPECT_NEAR(bands.highHeight, c.highHeight, 1e-3f);
        EXPECT_NEAR(bands.lowOpacity, c.lowOpacity, 1e-4f);
        EXPECT_NEAR(bands.highOpacity, c.highOpacity, 1e-4f);
        remove(sky);
    }
}

TEST_F(SkyTest, BandRingsAndSkirt) {
    gClientSceneGraph = nullptr;
    Sky* sky = serverSky({{"visibleDistance", "500"}});
    ASSERT_NE(sky, nullptr);
    sky->computeSkyBox();
    const F32 m = sky->boxCorner();
    // One ring at the camera's height and one 10 above the corner, where 1 - (z / m)^2 is
    // negative: its radius must come out as 0 and not as the root of a negative number.
    sky->computeBandPoints(0.0f, m + 10.0f);
    // The ring at the camera's height has the corner's radius; one above the corner lies
    // on the axis.
    for (U32 k = 0; k < Sky::RingPoints; ++k) {
        const Point3F& p = sky->bandPoint(0, k);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), m, 1e-2f);
        EXPECT_EQ(sky->bandPoint(1, k).x, 0.0f);
        EXPECT_EQ(sky->bandPoint(1, k).y, 0.0f);
    }
    // The ring starts on -x and goes round in 16 steps of 22.5 degrees; point 16 lies on point 0
    // again, so a strip drawn along it closes.
    EXPECT_NEAR(sky->bandPoint(0, 0).x, -m, 1e-3f);
    EXPECT_NEAR(sky->bandPoint(0, 16).x, -m, 1e-2f);
    EXPECT_NEAR(sky->bandPoint(0, 16).y, 0.0f, 1e-2f);
    // The skirt: two points of the box side just below the band, the ring's first
    // quadrant, the box side again.
    const Point3F skirt[8] = {
        {-m, m, -1},          {-m, 0, -1},          sky->bandPoint(0, 0), sky->bandPoint(0, 1),
        sky->bandPoint(0, 2), sky->bandPoint(0, 3), sky->bandPoint(0, 4), {0, m, -1}};
    EXPECT_NEAR(sky->bandPoint(0, 4).y, m, 1e-2f);
    for (U32 k = 0; k < Sky::SkirtPoints; ++k) {
        EXPECT_NEAR(sky->skirtPoint(k).x, skirt[k].x, 1e-2f) << k;
        EXPECT_NEAR(sky->skirtPoint(k).y, skirt[k].y, 1e-2f) << k;
        EXPECT_NEAR(sky->skirtPoint(k).z, skirt[k].z, 1e-2f) << k;
    }
}

} // namespace
