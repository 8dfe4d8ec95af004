// What a datablock's field list leaves alone when a stream is read into a datablock that
// exists, as a client updates one the server sends again: members behind a clear gate (or a
// set one, for a gate that opens when clear), and the ids of references that keep theirs
// when none is sent, while other references clear, some with the blocks they named. Values
// sent in a range arrive in it, values travel clamped to their bits, and a point sent only
// when changed arrives as the class's default when it is not.
#include "audio/audioEnvironment.h"
#include "audio/audioSampleEnvironment.h"
#include "core/bitStream.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/projectile.h"
#include "game/shapeBaseData.h"
#include "game/vehicles/vehicleData.h"
#include "spk/spkMagicMissile.h"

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
