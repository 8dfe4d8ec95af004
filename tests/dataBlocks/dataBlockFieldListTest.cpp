// What a datablock's field list leaves alone when a stream is read into a datablock that
// exists, as a client updates one the server sends again: members behind a clear gate (or a
// set one, for a gate that opens when clear), and the ids of references that keep theirs
// when none is sent, while other references clear, some with the blocks they named. Values
// sent in a range arrive in it, values travel clamped to their bits, and a point sent only
// when changed arrives as the class's default when it is not. The forms of whole parts: the
// keys in use, named frames, id lists, lights behind their type, byte colours, textures that
// may be none, transforms, records, and references that send the block or the id received.
// A block's own object name travels too: a client's copy takes it, unless it came empty or
// cut short.
#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "audio/audioSampleEnvironment.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/blockGameBaseData.h"
#include "game/explosion.h"
#include "game/fx/lightningData.h"
#include "game/item.h"
#include "game/kvUniversalStaticLightData.h"
#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "game/pathedInterior.h"
#include "game/projectile.h"
#include "game/shapeBaseData.h"
#include "game/shapeImage.h"
#include "game/splashData.h"
#include "game/vehicles/vehicleData.h"
#include "game/vrnClientModel.h"
#include "spk/spkMagicMissile.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Block> void copyThroughStream(Block& from, Block& into) {
    std::vector<U8> buffer(4096, 0);
    BitStream out(buffer.data(), U32(buffer.size()));
    from.packToStream(&out);
    BitStream in(buffer.data(), U32(buffer.size()));
    into.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
}

} // namespace

TEST(DataBlockFieldList, MembersBehindAClearGateKeepTheirValues) {
    ShapeBaseData sent;
    sent.toonShaded = false;
    sent.advert = false;
    sent.toonStyle = 7;
    sent.advertXComp = 9;
    ShapeBaseData held;
    held.toonShaded = true;
    held.toonStyle = 5;
    held.advert = true;
    held.advertXComp = 4;
    copyThroughStream(sent, held);
    EXPECT_FALSE(held.toonShaded);
    EXPECT_FALSE(held.advert);
    EXPECT_EQ(held.toonStyle, 5);
    EXPECT_EQ(held.advertXComp, 4);

    sent.toonShaded = true;
    sent.advert = true;
    copyThroughStream(sent, held);
    EXPECT_EQ(held.toonStyle, 7);
    EXPECT_EQ(held.advertXComp, 9);
}

TEST(DataBlockFieldList, HeldReferencesKeepTheirIdsWhenNoneIsSent) {
    ExplosionData sent;
    ExplosionData held;
    held.soundProfileId = 40;
    held.particleEmitterId = 41;
    held.debrisId = 42;
    held.emitterIds[1] = 43;
    held.subExplosionIds[4] = 44;
    copyThroughStream(sent, held);
    EXPECT_EQ(held.soundProfileId, 0u);
    EXPECT_EQ(held.particleEmitterId, 0u);
    EXPECT_EQ(held.debrisId, 42u);
    EXPECT_EQ(held.emitterIds[1], 43u);
    EXPECT_EQ(held.subExplosionIds[4], 44u);

    sent.debrisId = 50;
    sent.emitterIds[1] = 51;
    copyThroughStream(sent, held);
    EXPECT_EQ(held.debrisId, 50u);
    EXPECT_EQ(held.emitterIds[1], 51u);
}

TEST(DataBlockFieldList, AGateOpenWhenClearSendsOnlyItsOwnSide) {
    AudioEnvironment sent;
    sent.mUseRoom = true;
    sent.mRoom = AudioEnvironment::Cave;
    sent.mReverb = 1500;
    sent.mFlags = 9;
    AudioEnvironment held;
    held.mUseRoom = false;
    held.mRoom = AudioEnvironment::Forest;
    held.mReverb = -300;
    held.mFlags = 3;
    copyThroughStream(sent, held);
    EXPECT_TRUE(held.mUseRoom);
    EXPECT_EQ(held.mRoom, S32(AudioEnvironment::Cave));
    EXPECT_EQ(held.mReverb, -300);
    EXPECT_EQ(held.mFlags, 3);

    sent.mUseRoom = false;
    sent.mRoom = AudioEnvironment::Arena;
    copyThroughStream(sent, held);
    EXPECT_FALSE(held.mUseRoom);
    EXPECT_EQ(held.mRoom, S32(AudioEnvironment::Cave));
    EXPECT_EQ(held.mReverb, 1500);
    EXPECT_EQ(held.mFlags, 9);
}

TEST(DataBlockFieldList, RangedValuesArriveClampedIntoTheirRange) {
    struct Case {
        S32 direct;
        F32 occlusionRoomRatio;
        S32 directReceived;
        F32 occlusionRoomRatioReceived;
    };
    const Case cases[] = {
        {-500, 5.0f, -500, 5.0f},       // inside: as sent, the float to its steps
        {5000, 25.0f, 1000, 10.0f},     // above: the top of the range
        {-20000, -3.0f, -10000, 0.0f},  // below: the bottom
        {-10000, 10.0f, -10000, 10.0f}, // the ends themselves
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.direct);
        AudioSampleEnvironment sent;
        sent.mDirect = each.direct;
        sent.mOcclusionRoomRatio = each.occlusionRoomRatio;
        AudioSampleEnvironment held;
        copyThroughStream(sent, held);
        EXPECT_EQ(held.mDirect, each.directReceived);
        // 9 bits over 0..10: a step is 10/511.
        EXPECT_NEAR(held.mOcclusionRoomRatio, each.occlusionRoomRatioReceived, 10.0f / 511.0f);
    }
}

TEST(DataBlockFieldList, APointSentOnlyWhenChangedArrivesAsTheDefaultOtherwise) {
    spkMagicMissileData sent;
    spkMagicMissileData held;
    held.missileShapeScale.set(2.0f, 3.0f, 4.0f);
    copyThroughStream(sent, held);
    EXPECT_EQ(held.missileShapeScale, Point3F(1.0f, 1.0f, 1.0f));

    sent.missileShapeScale.set(0.5f, 6.0f, 1.0f);
    copyThroughStream(sent, held);
    EXPECT_EQ(held.missileShapeScale, Point3F(0.5f, 6.0f, 1.0f));
}

// Preload looks a cleared block up again from the id received, so a reference the server
// changed reaches a client that held the old one.
TEST(DataBlockFieldList, ClearedReferencesDropTheBlocksTheyNamed) {
    ParticleEmitterData named;
    VehicleData sent;
    sent.dustEmitterId = 60;
    VehicleData held;
    held.dustEmitter = &named;
    held.damageEmitter[2] = &named;
    held.damageEmitterId[2] = 61;
    copyThroughStream(sent, held);
    EXPECT_EQ(held.dustEmitter, nullptr);
    EXPECT_EQ(held.dustEmitterId, 60u);
    EXPECT_EQ(held.damageEmitter[2], nullptr);
    EXPECT_EQ(held.damageEmitterId[2], 0u);
}

TEST(DataBlockFieldList, TicksTravelClampedToTheirBits) {
    struct Case {
        S32 sent;
        S32 read;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {625, 625}, {4095, 4095}, {4096, 4095}, {70000, 4095}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ProjectileData sent;
        sent.lifetime = c.sent;
        sent.armingDelay = c.sent;
        ProjectileData held;
        copyThroughStream(sent, held);
        EXPECT_EQ(held.lifetime, c.read);
        EXPECT_EQ(held.armingDelay, c.read);
        EXPECT_EQ(held.fadeDelay, sent.fadeDelay);
    }
}

namespace {

// The id that arrives for a reference whose block has blockId (none for 0) beside the id
// received before, by the class's form.
SimObjectId viaBlockOnly(SimObjectId blockId, SimObjectId received) {
    AudioProfile sound;
    sound.setId(blockId);
    LightningData sent;
    sent.strikeSound = blockId ? &sound : nullptr;
    sent.strikeSoundId = received;
    LightningData held;
    copyThroughStream(sent, held);
    return held.strikeSoundId;
}

SimObjectId viaReceivedFirst(SimObjectId blockId, SimObjectId received) {
    ParticleEmitterData emitter;
    emitter.setId(blockId);
    SplashData sent;
    sent.emitterList[1] = blockId ? &emitter : nullptr;
    sent.emitterIds[1] = received;
    SplashData held;
    copyThroughStream(sent, held);
    return held.emitterIds[1];
}

// A block of this side's own: the id an earlier read left is not sent.
SimObjectId viaOwnBlock(SimObjectId blockId, SimObjectId received) {
    AudioProfile sound;
    sound.setId(blockId);
    PathedInteriorData sent;
    sent.sound[PathedInteriorData::StopSound] = blockId ? &sound : nullptr;
    sent.soundId[PathedInteriorData::StopSound] = received;
    PathedInteriorData held;
    copyThroughStream(sent, held);
    return held.soundId[PathedInteriorData::StopSound];
}

// A block read from a stream and not yet preloaded: the id it received is sent.
SimObjectId viaReadBlock(SimObjectId blockId, SimObjectId received) {
    AudioProfile serverSound;
    serverSound.setId(received);
    PathedInteriorData server;
    server.sound[PathedInteriorData::StopSound] = received ? &serverSound : nullptr;
    PathedInteriorData client;
    copyThroughStream(server, client);
    AudioProfile own;
    own.setId(blockId);
    client.sound[PathedInteriorData::StopSound] = blockId ? &own : nullptr;
    PathedInteriorData held;
    copyThroughStream(client, held);
    return held.soundId[PathedInteriorData::StopSound];
}

} // namespace

TEST(DataBlockFieldList, ReferencesSendTheIdTheirFormPicks) {
    struct Case {
        const char* form;
        SimObjectId (*travel)(SimObjectId blockId, SimObjectId received);
        SimObjectId blockId;
        SimObjectId received;
        SimObjectId arrives;
    };
    const Case cases[] = {
        {"block only", viaBlockOnly, 70, 0, 70},
        {"block only", viaBlockOnly, 0, 71, 0},
        {"block only", viaBlockOnly, 70, 71, 70},
        {"received first", viaReceivedFirst, 70, 0, 70},
        {"received first", viaReceivedFirst, 0, 71, 71},
        {"received first", viaReceivedFirst, 70, 71, 71},
        {"own block", viaOwnBlock, 70, 71, 70},
        {"own block", viaOwnBlock, 0, 71, 0},
        {"read block", viaReadBlock, 70, 71, 71},
        {"read block", viaReadBlock, 0, 71, 71},
        {"read block", viaReadBlock, 70, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form << " " << c.blockId << " " << c.received);
        EXPECT_EQ(c.travel(c.blockId, c.received), c.arrives);
    }
}

// Keys travel up to the first whose time is 1 or more; the keys past them keep their values.
TEST(DataBlockFieldList, OnlyTheKeysInUseTravel) {
    struct Case {
        F32 times[4];
        U32 keys;
    };
    const Case cases[] = {
        {{0.0f, 0.25f, 0.5f, 0.75f}, 4},
        {{0.0f, 0.5f, 1.0f, 1.0f}, 3},
        {{0.0f, 1.5f, 0.2f, 0.3f}, 2},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ExplosionData sentExplosion;
        ParticleData sentParticle;
        ExplosionData heldExplosion;
        ParticleData heldParticle;
        for (U32 i = 0; i < 4; ++i) {
            sentExplosion.times[i] = c.times[i];
            sentExplosion.sizes[i].set(F32(i + 2), 1.5f, 0.25f);
            sentParticle.times[i] = c.times[i];
            sentParticle.sizes[i] = F32(i + 2);
            sentParticle.colors[i] = ColorF(0.0f, 0.5f, 1.0f, 0.0f);
            heldExplosion.times[i] = 0.125f;
            heldExplosion.sizes[i].set(9.0f, 9.0f, 9.0f);
            heldParticle.times[i] = 0.125f;
            heldParticle.sizes[i] = 9.0f;
        }
        copyThroughStream(sentExplosion, heldExplosion);
        copyThroughStream(sentParticle, heldParticle);
        for (U32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const bool sent = i < c.keys;
            const F32 time = c.times[i] > 1.0f ? 1.0f : c.times[i];
            EXPECT_NEAR(heldExplosion.times[i], sent ? time : 0.125f, 1.0f / 255.0f);
            const Point3F size =
                sent ? Point3F(F32(i + 2), 1.5f, 0.25f) : Point3F(9.0f, 9.0f, 9.0f);
            EXPECT_NEAR(heldExplosion.sizes[i].x, size.x, 0.005f);
            EXPECT_NEAR(heldExplosion.sizes[i].y, size.y, 0.005f);
            EXPECT_NEAR(heldExplosion.sizes[i].z, size.z, 0.005f);
            EXPECT_NEAR(heldParticle.times[i], sent ? time : 0.125f, 1.0f / 255.0f);
            EXPECT_NEAR(heldParticle.sizes[i], sent ? F32(i + 2) : 9.0f, 50.0f / 16383.0f);
            EXPECT_NEAR(heldParticle.colors[i].green, sent ? 0.5f : 1.0f, 1.0f / 127.0f);
        }
    }
}

TEST(DataBlockFieldList, NamedFramesTravelUpToTheFirstEmptyOne) {
    ParticleData sent;
    sent.animTexName[0] = "fx/one";
    sent.animTexName[1] = "fx/two";
    sent.animTexName[3] = "fx/past";
    ParticleData held;
    held.animTexName[2] = "fx/old";
    held.animTexName[3] = "fx/old";
    copyThroughStream(sent, held);
    EXPECT_STREQ(held.animTexName[0], "fx/one");
    EXPECT_STREQ(held.animTexName[1], "fx/two");
    EXPECT_EQ(held.animTexName[2], nullptr);
    EXPECT_EQ(held.animTexName[3], nullptr);
}

// Both bounds travel, as whole numbers, when either differs from a new datablock's; else both
// arrive as the default.
TEST(DataBlockFieldList, SpinBoundsTravelBehindOneFlag) {
    struct Case {
        F32 min;
        F32 max;
        F32 minRead;
        F32 maxRead;
    };
    const ParticleData standard;
    const Case cases[] = {
        {standard.spinRandomMin, standard.spinRandomMax, standard.spinRandomMin,
         standard.spinRandomMax},
        {standard.spinRandomMin, 90.5f, standard.spinRandomMin, 90.0f},
        {-1000.0f, 1000.0f, -1000.0f, 1000.0f},
        {-360.75f, standard.spinRandomMax, -360.0f, standard.spinRandomMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        ParticleData sent;
        sent.spinRandomMin = c.min;
        sent.spinRandomMax = c.max;
        ParticleData held;
        held.spinRandomMin = 7.0f;
        held.spinRandomMax = 8.0f;
        copyThroughStream(sent, held);
        EXPECT_EQ(held.spinRandomMin, c.minRead);
        EXPECT_EQ(held.spinRandomMax, c.maxRead);
    }
}

TEST(DataBlockFieldList, IdListsArriveWhole) {
    const std::vector<SimObjectId> lists[] = {{}, {5}, {5, 4098, 77}};
    for (const std::vector<SimObjectId>& ids : lists) {
        SCOPED_TRACE(ids.size());
        ParticleEmitterData sent;
        sent.dataBlockIds = ids;
        sent.pathIds = {9, 10};
        ParticleEmitterData held;
        held.dataBlockIds = {1, 2, 3, 4};
        copyThroughStream(sent, held);
        EXPECT_EQ(held.dataBlockIds, ids);
        EXPECT_EQ(held.pathIds, std::vector<SimObjectId>({9, 10}));
    }
}

// A light without a type sends nothing more; a read one keeps its other values.
TEST(DataBlockFieldList, ALightTravelsOnlyWithAType) {
    struct Case {
        S32 lightType;
        bool valuesArrive;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightType);
        ItemData sentItem;
        ShapeBaseImageData sentImage;
        sentItem.lightType = c.lightType;
        sentItem.lightRadius = 6.0f;
        sentItem.lightTime = 300;
        sentImage.lightType = c.lightType;
        sentImage.lightRadius = 6.0f;
        sentImage.lightTime = 300;
        ItemData heldItem;
        ShapeBaseImageData heldImage;
        heldItem.lightType = 2;
        heldItem.lightRadius = 1.0f;
        heldItem.lightTime = 20;
        heldImage.lightRadius = 1.0f;
        heldImage.lightTime = 20;
        copyThroughStream(sentItem, heldItem);
        copyThroughStream(sentImage, heldImage);
        EXPECT_EQ(heldItem.lightType, c.lightType);
        EXPECT_EQ(heldItem.lightRadius, c.valuesArrive ? 6.0f : 1.0f);
        EXPECT_EQ(heldItem.lightTime, c.valuesArrive ? 300 : 20);
        EXPECT_EQ(heldImage.lightType, c.lightType);
        EXPECT_EQ(heldImage.lightRadius, c.valuesArrive ? 6.0f : 1.0f);
        EXPECT_EQ(heldImage.lightTime, c.valuesArrive ? 300 : 20);
    }
}

// The block game's colours read back through ColorI's scale, the splash's through division:
// the two differ in the last bit for some bytes, and each side keeps its own.
TEST(DataBlockFieldList, ColoursTravelAsBytes) {
    const F32 channels[] = {0.0f, 0.25f, 0.5f, 0.7f, 1.0f, 1.5f};
    for (F32 channel : channels) {
        SCOPED_TRACE(channel);
        const ColorI bytes = ColorF(channel, channel, channel, channel).toColorI();
        BlockGameBaseData sentGame;
        sentGame.blockColor[5] = ColorF(channel, channel, channel, channel);
        BlockGameBaseData heldGame;
        SplashData sentSplash;
        sentSplash.colors[2] = ColorF(channel, channel, channel, channel);
        SplashData heldSplash;
        copyThroughStream(sentGame, heldGame);
        copyThroughStream(sentSplash, heldSplash);
        EXPECT_EQ(heldGame.blockColor[5].green, bytes.toColorF().green);
        EXPECT_EQ(heldSplash.colors[2].green, bytes.green / 255.0f);
    }
}

TEST(DataBlockFieldList, TexturesReadEmptyAsNone) {
    SplashData sent;
    sent.textureName[0] = "fx/ring";
    SplashData held;
    held.textureName[1] = "fx/old";
    copyThroughStream(sent, held);
    EXPECT_STREQ(held.textureName[0], "fx/ring");
    EXPECT_EQ(held.textureName[1], nullptr);
}

TEST(DataBlockFieldList, ATransformTravelsAsRotationAndPosition) {
    kvUniversalStaticLightData sent;
    sent.mountMatrix.setColumn(0, Point3F(0.0f, 1.0f, 0.0f));
    sent.mountMatrix.setColumn(1, Point3F(-1.0f, 0.0f, 0.0f));
    sent.mountMatrix.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
    kvUniversalStaticLightData held;
    copyThroughStream(sent, held);
    for (U32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(held.mountMatrix.m[i], sent.mountMatrix.m[i], 1e-4f);
    }
}

// Named states travel as records; an unnamed one arrives as a new state, whatever the client
// held, and values past their tables or bits arrive as the record's rules say.
TEST(DataBlockFieldList, StatesTravelAsRecords) {
    ShapeBaseImageData sent;
    ShapeBaseImageData::StateData& first = sent.state[0];
    first.name = "Ready";
    first.transition.wet[1] = 4;
    first.transition.trigger[0] = 2;
    first.timeoutValue = 0.5f;
    first.loaded = 7;
    first.spin = ShapeBaseImageData::SpinDown;
    first.sequence = -1;
    first.sequenceVis = 300;
    first.emitterId = 90;
    first.emitterTime = 1.5f;
    first.emitterNode = 3;
    sent.state[2].name = "Fire";
    sent.state[2].emitterTime = 2.5f;
    ShapeBaseImageData held;
    held.state[1].name = "Old";
    held.state[1].fire = true;
    held.state[2].emitterTime = 4.0f;
    copyThroughStream(sent, held);

    const ShapeBaseImageData::StateData& ready = held.state[0];
    EXPECT_STREQ(ready.name, "Ready");
    EXPECT_EQ(ready.transition.wet[1], 4);
    EXPECT_EQ(ready.transition.wet[0], -1);
    EXPECT_EQ(ready.transition.trigger[0], 2);
    EXPECT_EQ(ready.timeoutValue, 0.5f);
    EXPECT_EQ(ready.loaded, S32(ShapeBaseImageData::IgnoreLoaded));
    EXPECT_EQ(ready.spin, S32(ShapeBaseImageData::SpinDown));
    EXPECT_EQ(ready.sequence, -1);
    EXPECT_EQ(ready.sequenceVis, 300);
    EXPECT_EQ(ready.emitterId, 90u);
    EXPECT_EQ(ready.emitterTime, 1.5f);
    EXPECT_EQ(ready.emitterNode, 3);
    EXPECT_EQ(held.state[1].name, nullptr);
    EXPECT_FALSE(held.state[1].fire);
    // Without an emitter its time does not travel: the new state's stays.
    EXPECT_STREQ(held.state[2].name, "Fire");
    EXPECT_EQ(held.state[2].emitterTime, ShapeBaseImageData::StateData().emitterTime);
}

// A key count past the keys an explosion holds is a broken stream: it is logged, and only as
// many keys as there are slots are read.
TEST(DataBlockFieldList, AKeyCountPastTheSlotsIsRefused) {
    std::vector<U8> allKeys(4096, 0);
    std::vector<U8> oneKey(4096, 0);
    ExplosionData four;
    for (U32 i = 0; i < ExplosionData::KeyCount; ++i) {
        four.times[i] = 0.125f * F32(i);
    }
    ExplosionData one;
    one.times[0] = 1.0f;
    BitStream fourOut(allKeys.data(), U32(allKeys.size()));
    four.packToStream(&fourOut);
    BitStream oneOut(oneKey.data(), U32(oneKey.size()));
    one.packToStream(&oneOut);
    // The count is the first thing the two streams differ in: 4 against 1 in three bits.
    BitStream fourIn(allKeys.data(), U32(allKeys.size()));
    BitStream oneIn(oneKey.data(), U32(oneKey.size()));
    U32 countAt = 0;
    while (fourIn.readBool() == oneIn.readBool()) {
        ++countAt;
    }
    BitStream patch(allKeys.data(), U32(allKeys.size()));
    patch.setBitPosition(countAt);
    patch.writeUnsigned(7, 3);

    CapturedLog log;
    ExplosionData held;
    BitStream in(allKeys.data(), U32(allKeys.size()));
    held.unpackFromStream(&in);
    EXPECT_EQ(log.containing("bad key count 7").size(), 1u);
    for (U32 i = 0; i < ExplosionData::KeyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(held.times[i], four.times[i], 1.0f / 255.0f);
    }
}

// The received block is registered under a name of its own, so a rename shows in the name
// dictionary as well as on the block.
TEST(DataBlockFieldList, AReceivedBlockTakesTheNameSentWhole) {
    struct Case {
        const char* label;
        const char* sentName;
        U32 bytesCut; // off the end of the stream, into the name
        bool renamed;
    };
    const Case cases[] = {
        {"a name", "SentModel", 0, true},
        {"no name", nullptr, 0, false},
        {"a name cut short", "SentModel", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VrnClientModelData sent;
        sent.shapeFile = internString("shapes/sent.dts");
        sent.setObjectName(c.sentName);
        std::vector<U8> buffer(512, 0);
        BitStream out(buffer.data(), U32(buffer.size()));
        sent.packToStream(&out);
        const U32 bytes = (out.getBitPosition() + 7) / 8;

        SimObjectPtr<VrnClientModelData> held = new VrnClientModelData;
        ASSERT_TRUE(held->addToSimNamed("HeldModel"));
        BitStream in(buffer.data(), bytes - c.bytesCut);
        held->unpackFromStream(&in);
        EXPECT_EQ(in.hasError(), c.bytesCut > 0);
        EXPECT_STREQ(held->shapeFile, "shapes/sent.dts") << "the fields before the name arrive";
        EXPECT_STREQ(held->getObjectName(), c.renamed ? "SentModel" : "HeldModel");
        EXPECT_EQ(Sim::lookupObject("SentModel"), c.renamed ? held.getObject() : nullptr);
        EXPECT_EQ(Sim::lookupObject("HeldModel"), c.renamed ? nullptr : held.getObject());
        held->deleteSelf();
    }
}
