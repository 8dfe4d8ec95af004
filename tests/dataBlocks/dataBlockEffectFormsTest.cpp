// The forms the effects pack's datablocks travel in, as a client reads them: references sent
// as the block they point to or resolved as they are read, flag words gathered from fields,
// bools and types in words and bits, counted lists of references, ids, points and floats,
// and what a client does with a stream that ends early or holds a count it cannot.
#include "dataBlockProbes.h"

#include "console/consoleCall.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/projectile.h"
#include "spk/spkActionData.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkEffectron.h"
#include "spk/spkLight.h"
#include "spk/spkMagicMissile.h"
#include "spk/spkPathData.h"
#include "spk/spkXM_PathConform.h"
#include "spk/spkXM_Samplers.h"
#include "spk/spkXM_Base.h"
#include "spk/spkZodiacData.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr U32 BufferBytes = 16384;

// A packed stream and how many bits it holds.
struct Packed {
    // The buffer starts zeroed and keeps its full size, so two packed streams can be compared
    // whole: the bytes past their ends are equal.
    std::vector<U8> bytes = std::vector<U8>(BufferBytes, 0);
    U32 bits = 0;
};

// Packs a block into a fresh buffer and notes where the writing stopped. The tests compare that
// position with where a read stops, and count back from it to find or cut off the last fields.
template <class Block> Packed packed(Block& block) {
    Packed out;
    BitStream stream(out.bytes.data(), BufferBytes);
    block.packToStream(&stream);
    EXPECT_FALSE(stream.hasError());
    out.bits = stream.getBitPosition();
    return out;
}

// Reads the stream as a client would, from its first byteCount bytes only when given.
template <class Block> U32 readInto(Block& block, Packed& from, U32 byteCount = BufferBytes) {
    // A smaller byteCount makes the stream end early while the bytes themselves stay intact, so
    // one packed stream serves for both a whole and a shortened read. The position returned equals
    // the sender's bits when the reader took exactly what was sent.
    BitStream stream(from.bytes.data(), byteCount);
    block.unpackFromStream(&stream);
    return stream.getBitPosition();
}

// Overwrites the 32 bits at the end of a packed stream.
void replaceLastWord(Packed& stream, U32 word) {
    // This works only where the field to replace is the last 32 bits packed. The position counts
    // bits, so the word need not start on a byte.
    BitStream out(stream.bytes.data(), BufferBytes);
    out.setBitPosition(stream.bits - 32);
    out.write(word);
}

// Registers a block through a console script, so that it gets an id and can be looked up. The
// result is null when no datablock of that name exists afterwards, so callers assert on it before
// use.
SimDataBlock* declared(const char* className, const char* name) {
    Con::evaluateScript(declarationScript(className, name, "").c_str(), false, nullptr);
    return dynamic_cast<SimDataBlock*>(Sim::lookupObject(name));
}

// Blocks made by declared() outlive the test body that made them. Deleting them on both sides of
// each test keeps names and ids from carrying over.
class DataBlockEffectForms : public testing::Test {
protected:
    void SetUp() override { SimDataBlock::deleteAllDataBlocks(); }
    void TearDown() override { SimDataBlock::deleteAllDataBlocks(); }
};

} // namespace

// Until onAdd looks the id up, a client's copy sends no effect, as the server would for a
// wrapper without one.
TEST_F(DataBlockEffectForms, AnEffectSentAsItsBlockGoesAsNoneWhileUnresolved) {
    SimDataBlock* light = declared("spkLightData", "FormsLight");
    ASSERT_NE(light, nullptr);
    spkEffectWrapperData sender;
    sender.effect = light;
    Packed sent = packed(sender);
    spkLightData other;
    spkEffectWrapperData copy;
    // The copy starts with a block of its own, so the null expected below has to come from the
    // read.
    copy.effect = &other;
    EXPECT_EQ(readInto(copy, sent), sent.bits);
    EXPECT_EQ(copy.effect, nullptr) << "the block held before goes";
    EXPECT_EQ(copy.mEffectId, light->getId());

    // The copy now knows the id but has no block. Packing it must give the same bits as a wrapper
    // that never had an effect, which shows that the id received is not passed on.
    spkEffectWrapperData without;
    const Packed again = packed(copy);
    const Packed none = packed(without);
    EXPECT_EQ(again.bits, none.bits);
    EXPECT_EQ(again.bytes, none.bytes);
}

// A machine gun's projectile is resolved as it is read, and only to a projectile datablock.
TEST_F(DataBlockEffectForms, AProjectileIsResolvedAsItIsReadAndOnlyToAProjectile) {
    auto* shot = dynamic_cast<ProjectileData*>(declared("ProjectileData", "FormsShot"));
    SimDataBlock* light = declared("spkLightData", "FormsGunLight");
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(light, nullptr);
    struct Case {
        const char* label;
        SimObjectId id;
        ProjectileData* arrives;
    };
    // In arrives, null means the reference is refused or absent. The light has a valid id but the
    // wrong class, so finding a block is not enough: its type has to be checked too.
    const Case cases[] = {
        {"a projectile", shot->getId(), shot},
        {"another class's block", light->getId(), nullptr},
        {"an id no block has", SimDataBlock::LastId, nullptr},
        {"none", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        spkMachineGunData gun;
        gun.roundsPerMinute = 600;
        Packed sent;
        BitStream out(sent.bytes.data(), BufferBytes);
        // The qualified call packs the base part only; the gun's own fields are then written by
        // hand. That lets a case send an id, such as the light's, that the typed projectile
        // pointer could not hold.
        gun.GameBaseData::packToStream(&out);
        DataBlockWire::writeReference(&out, c.id);
        out.write(S32(600));
        sent.bits = out.getBitPosition();
        // Where the id does belong to a projectile, the gun's own packing is compared with the
        // handwritten stream, so a change of field order or width in the class shows up here.
        if (c.arrives) {
            gun.projectile = c.arrives;
            const Packed fromGun = packed(gun);
            EXPECT_EQ(fromGun.bytes, sent.bytes) << "the gun packs what the case wrote";
        }
        spkMachineGunData copy;
        copy.projectile = shot;
        // A refused id must still be consumed in full, or the rounds per minute after it would be
        // read from the wrong bits.
        EXPECT_EQ(readInto(copy, sent), sent.bits);
        EXPECT_EQ(copy.projectile, c.arrives);
        EXPECT_EQ(copy.roundsPerMinute, 600);
    }
}

// A stream that ends before the flag word leaves the flags as the client had them.
TEST_F(DataBlockEffectForms, AFlagWordTheStreamDoesNotHoldLeavesTheFlags) {
    spkZodiacData zodiacSender;
    Packed zodiacStream = packed(zodiacSender);
    spkZodiacData zodiac;
    zodiac.blend = spkZodiacData::BlendSubtractive;
    zodiac.interiorIgnoreOpaque = true;
    zodiac.showOnTerrain = false;
    zodiac.mZodiacFlags = 0x12345;
    // The flag word is the last 32 bits, and this length keeps all that comes before it and
    // between one and eight bits of the word. With 100 bits packed, the word starts at bit 68 and
    // 68 / 8 + 1 = 9 bytes are kept, or 72 bits, four of them the word's.
    readInto(zodiac, zodiacStream, (zodiacStream.bits - 32) / 8 + 1);
    EXPECT_EQ(zodiac.blend, S32(spkZodiacData::BlendSubtractive));
    EXPECT_TRUE(zodiac.interiorIgnoreOpaque);
    EXPECT_FALSE(zodiac.showOnTerrain);
    EXPECT_EQ(zodiac.mZodiacFlags, 0x12345u);

    spkAnimClipData clipSender;
    clipSender.ignoreDisabled = true;
    Packed clipStream = packed(clipSender);
    spkAnimClipData clip;
    clip.lockAnimation = true;
    clip.mReceivedFlags = 0x300;
    readInto(clip, clipStream, (clipStream.bits - 32) / 8 + 1);
    EXPECT_TRUE(clip.lockAnimation);
    EXPECT_FALSE(clip.ignoreDisabled);
    // The word combines the received bits kept with those of the fields: 0x300 from before and 0x8
    // for lockAnimation. ignoreDisabled would add 0x1, which is all that remains after the full
    // read below.
    EXPECT_EQ(clip.flagWord(), 0x308u);

    readInto(clip, clipStream);
    EXPECT_FALSE(clip.lockAnimation);
    EXPECT_TRUE(clip.ignoreDisabled);
    EXPECT_EQ(clip.flagWord(), 0x1u) << "the word read replaces the bits kept";
}

TEST_F(DataBlockEffectForms, TheSpectrumStyleIsAWordAnyButZeroOfWhichSetsIt) {
    struct Case {
        U32 word;
        bool style;
    };
    // 2 and 0x80000000 have their lowest bit clear, so a reader that tested one bit instead of the
    // whole word would fail on them.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {0x80000000u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        spkXM_SpectrumSamplerData sender;
        sender.style = c.word != 0;
        Packed sent = packed(sender);
        BitStream word(sent.bytes.data(), BufferBytes);
        word.setBitPosition(sent.bits - 32);
        // Starting from 7, a read that delivers nothing cannot pass for a 1 or a 0.
        U32 sentWord = 7;
        word.read(&sentWord);
        EXPECT_EQ(sentWord, c.word != 0 ? 1u : 0u) << "the sender's word is 1 or 0";
        // The sender's bool can produce only 1 or 0, so the other words have to be patched into
        // the stream.
        replaceLastWord(sent, c.word);
        spkXM_SpectrumSamplerData copy;
        // The copy starts with the opposite style, so the value expected can only come from the
        // read.
        copy.style = !c.style;
        readInto(copy, sent);
        EXPECT_EQ(copy.style, c.style);
    }
    spkXM_SpectrumSamplerData sender;
    Packed sent = packed(sender);
    spkXM_SpectrumSamplerData kept;
    kept.style = true;
    readInto(kept, sent, (sent.bits - 32) / 8 + 1);
    EXPECT_TRUE(kept.style) << "a word the stream does not hold leaves the style";
}

TEST_F(DataBlockEffectForms, LightTypesBeyondTheSixArriveAsPointLightsWithAComplaint) {
    for (S32 type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        spkLightData sender;
        sender.light.type = type;
        Packed sent = packed(sender);
        spkLightData copy;
        copy.light.type = LightDescription::Spot;
        // A log made anew for each type makes the count below cover this read alone.
        CapturedLog log;
        EXPECT_EQ(readInto(copy, sent), sent.bits);
        const bool known = type <= LightDescription::KVStaticSpot;
        EXPECT_EQ(copy.light.type, known ? type : S32(LightDescription::Point));
        EXPECT_EQ(log.containing("bad light type " + std::to_string(type)).size(), known ? 0u : 1u);
        EXPECT_EQ(copy.light.direction, sender.light.direction) << "the rest is read";
    }
}

// The count travels in ten bits: entries past what they hold are not sent.
TEST_F(DataBlockEffectForms, AnEffectListSendsAtMostWhatItsCountHolds) {
    // With ten bits this is 1023.
    constexpr U32 Largest = (1u << spkEffectList::CountBits) - 1;
    spkEffectronData sender;
    for (U32 i = 0; i < Largest; ++i) {
        sender.addEffect(nullptr);
    }
    const U32 fullBits = packed(sender).bits;
    // Eight more make 1031 entries. Were the count merely cut to ten bits, it would arrive as 1031
    // - 1024 = 7; instead the stream must be as long as for a full list.
    for (U32 i = 0; i < 8; ++i) {
        sender.addEffect(nullptr);
    }
    Packed sent = packed(sender);
    EXPECT_EQ(sent.bits, fullBits);
    spkEffectronData copy;
    EXPECT_EQ(readInto(copy, sent), sent.bits);
    char error[128] = "";
    // The list is checked after preload, which is when a client's copy has its effects filled in.
    // Null effects count as entries too.
    ASSERT_TRUE(copy.preloadResources(false, error, sizeof(error))) << error;
    EXPECT_EQ(copy.effectList.effects().size(), Largest);

    spkEffectronData shortened;
    // Dropping at least 600 bits ends the stream inside the list. Preload must still succeed with
    // the entries that were read.
    readInto(shortened, sent, (sent.bits - 600) / 8);
    ASSERT_TRUE(shortened.preloadResources(false, error, sizeof(error))) << error;
    EXPECT_LT(shortened.effectList.effects().size(), Largest) << "reading stops at the end";
}

TEST_F(DataBlockEffectForms, PathIdsReadStopAtTheStreamsEnd) {
    spkXM_PathConformData sender;
    for (SimObjectId id = 100; id < 140; ++id) {
        sender.mPathIds.push_back(id);
    }
    Packed sent = packed(sender);
    spkXM_PathConformData whole;
    EXPECT_EQ(readInto(whole, sent), sent.bits);
    EXPECT_EQ(whole.mPathIds, sender.mPathIds);

    spkXM_PathConformData shortened;
    shortened.mPathIds.push_back(7);
    // This takes off 20 words of 32 bits and 40 bits more, so the end falls inside the list of 40
    // ids: some arrive, but not all.
    readInto(shortened, sent, (sent.bits - 40 - 20 * 32) / 8);
    ASSERT_FALSE(shortened.mPathIds.empty());
    EXPECT_LT(shortened.mPathIds.size(), sender.mPathIds.size());
    EXPECT_EQ(shortened.mPathIds.front(), 100u) << "the ids read replace the client's";
    // The ids run on from 100, so n of them end at 99 + n: 18 ids would end at 117. An id read
    // only in part would break this.
    EXPECT_EQ(shortened.mPathIds.back(), SimObjectId(99 + shortened.mPathIds.size()));
}

// Rolls travel with one per point or not at all.
TEST_F(DataBlockEffectForms, RollsTravelOnlyWithOnePerPoint) {
    struct Case {
        U32 points;
        U32 rolls;
        U32 rollsArriving;
    };
    // Rolls arrive only when the counts are equal; one too many drops them just as one too few
    // does.
    const Case cases[] = {{3, 3, 3}, {3, 2, 0}, {2, 3, 0}, {4, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, " << c.rolls << " rolls");
        spkPathData sender;
        for (U32 i = 0; i < c.points; ++i) {
            sender.mPoints.push_back(Point3F(F32(i), 1.0f, 2.0f));
        }
        for (U32 i = 0; i < c.rolls; ++i) {
            sender.mRolls.push_back(F32(10 * i));
        }
        sender.mult = 3.0f;
        Packed sent = packed(sender);
        spkPathData copy;
        // Five stale rolls match none of the counts, so any left over would show in the size.
        copy.mRolls.assign(5, 1.0f);
        EXPECT_EQ(readInto(copy, sent), sent.bits);
        EXPECT_EQ(copy.mPoints, sender.mPoints);
        EXPECT_EQ(copy.mRolls.size(), c.rollsArriving);
        if (c.rollsArriving) {
            EXPECT_EQ(copy.mRolls, sender.mRolls);
        }
        EXPECT_EQ(copy.mult, 3.0f);
    }
}

// A count the rest of the stream cannot hold is refused with the path's complaint, and the
// fields after it keep the client's values.
TEST_F(DataBlockEffectForms, APathCountTheStreamCannotHoldStopsTheRead) {
    struct Case {
        bool points;
        const char* complaint;
    };
    const Case cases[] = {{true, "bad point count 100000"}, {false, "bad roll count 100000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        spkPathData sender;
        sender.mPoints.push_back(Point3F(1.0f, 2.0f, 3.0f));
        sender.mult = 3.0f;
        Packed sent;
        // The stream is written by hand in the order the path reads it: the base part, the point
        // count, the points, then the roll count. The class itself would not pack a count without
        // its entries.
        BitStream out(sent.bytes.data(), BufferBytes);
        sender.GameBaseData::packToStream(&out);
        if (c.points) {
            out.write(U32(100000));
        } else {
            out.write(U32(1));
            out.writePoint3F(sender.mPoints[0]);
            out.write(U32(100000));
        }
        spkPathData copy;
        copy.mRolls.assign(2, 1.0f);
        copy.mult = 5.0f;
        CapturedLog log;
        // 256 bytes are 2048 bits, far too few for 100000 entries of any size.
        readInto(copy, sent, 256);
        EXPECT_EQ(log.containing(c.complaint).size(), 1u);
        // A refused roll count comes after the points, so the one point already read stays. A
        // refused point count leaves none.
        EXPECT_EQ(copy.mPoints.size(), c.points ? 0u : 1u);
        EXPECT_TRUE(copy.mRolls.empty()) << "the rolls go with the points they had";
        EXPECT_EQ(copy.mult, 5.0f);
    }
}

TEST_F(DataBlockEffectForms, WiggleFloatsTheStreamRefusesAreLoggedByName) {
    spkMagicMissileData sender;
    for (U32 i = 0; i < 100; ++i) {
        sender.wiggleMagnitudes.pushBack(F32(i));
    }
    Packed sent = packed(sender);
    spkMagicMissileData whole;
    EXPECT_EQ(readInto(whole, sent), sent.bits);
    ASSERT_EQ(whole.wiggleMagnitudes.size(), 100u);
    EXPECT_EQ(whole.wiggleMagnitudes[99], 99.0f);

    spkMagicMissileData shortened;
    CapturedLog log;
    // Fifty floats of 32 bits are cut off the end, which puts the end of the stream inside the
    // hundred magnitudes. The elements read before it stay, and the complaint is logged once, not
    // for each one missing.
    readInto(shortened, sent, (sent.bits - 50 * 32) / 8);
    EXPECT_EQ(
        log.containing("math vec read error (spkMagicMissile: wiggle_magnitudes) on elem").size(),
        1u);
    EXPECT_GT(shortened.wiggleMagnitudes.size(), 0u);
    EXPECT_LT(shortened.wiggleMagnitudes.size(), 100u);
}

TEST_F(DataBlockEffectForms, WiggleAxesArriveAsSentAndStopAtTheStreamsEnd) {
    spkMagicMissileData sender;
    for (U32 i = 0; i < 60; ++i) {
        // The sign alternates with the index, so neighbours differ and a shift by one would show:
        // the last axis, at index 59, is odd and points up.
        sender.wiggleAxes.pushBack(Point3F(0.0f, 0.0f, i % 2 ? 1.0f : -1.0f));
    }
    Packed sent = packed(sender);
    spkMagicMissileData whole;
    EXPECT_EQ(readInto(whole, sent), sent.bits);
    ASSERT_EQ(whole.wiggleAxisCount(), 60u);
    EXPECT_EQ(whole.wiggleAxes[59], Point3F(0.0f, 0.0f, 1.0f));

    spkMagicMissileData shortened;
    // A point is three floats of 32 bits, so 96 bits each for 30 axes.
    readInto(shortened, sent, (sent.bits - 30 * 96) / 8);
    EXPECT_GT(shortened.wiggleAxisCount(), 0u);
    EXPECT_LT(shortened.wiggleAxisCount(), 60u);
}

// The set modifiers go in order, however the array has gaps; a client keeps their ids until
// preload, and drops the modifiers it held.
TEST_F(DataBlockEffectForms, ModifiersTravelAsTheSetOnesInOrder) {
    auto* first = dynamic_cast<spkXM_BaseData*>(declared("spkXM_BaseData", "FormsFirst"));
    auto* second = dynamic_cast<spkXM_BaseData*>(declared("spkXM_BaseData", "FormsSecond"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    spkEffectWrapperData sender;
    // Slots 0 and 2 stay empty. The gaps are not sent, so the modifiers of slots 1 and 3 end up in
    // slots 0 and 1 of the copy.
    sender.xfmModifiers[1] = first;
    sender.xfmModifiers[3] = second;
    Packed sent = packed(sender);
    spkEffectWrapperData copy;
    copy.xfmModifiers[4] = first;
    EXPECT_EQ(readInto(copy, sent), sent.bits);
    // Every slot is null after the read, the stale one at 4 included, because the ids received
    // become blocks only at preload.
    for (spkXM_BaseData* modifier : copy.xfmModifiers) {
        EXPECT_EQ(modifier, nullptr);
    }
    char error[128] = "";
    ASSERT_TRUE(copy.preloadResources(false, error, sizeof(error))) << error;
    EXPECT_EQ(copy.xfmModifiers[0], first);
    EXPECT_EQ(copy.xfmModifiers[1], second);
    EXPECT_EQ(copy.xfmModifiers[2], nullptr);

    // Changing a slot by hand makes a second lookup visible: it would put the first modifier back.
    copy.xfmModifiers[0] = second;
    ASSERT_TRUE(copy.preloadResources(false, error, sizeof(error))) << error;
    EXPECT_EQ(copy.xfmModifiers[0], second) << "the ids are looked up once";
}
