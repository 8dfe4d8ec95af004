// The particle datablocks: their registration checks as script declares them, their streams
// through a real bit stream, the resolution of particle kinds by name and by id, and the
// emitter datablock field type.
#include "game/particleData.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/playerData.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "support/simLookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Registers a datablock of the class from the body; answers whether it registered and
// deletes it again unless kept.
bool declare(const char* className, const char* name, const std::string& body) {
    // A refused datablock cannot be found by its name, so the lookup doubles as the registration
    // result. An accepted one stays registered under that name, and the callers remove it with
    // deleteNamed.
    run(std::string("new ") + className + "(" + name + ") {" + body + "};");
    return Sim::lookupObject(name) != nullptr;
}

// Carries a block through its own pack and unpack code in one buffer, and keeps the number of bits
// written for the caller.
template <class Block> struct Trip {
    U8 buffer[2048] = {};
    U32 bits = 0;

    void carry(Block& from, Block& to) {
        BitStream out(buffer, sizeof(buffer));
        from.packToStream(&out);
        bits = out.getBitPosition();
        // The reader is given the whole buffer, not just the bits written, so reading a little too
        // far raises no stream error. Comparing the end positions below catches that: both sides
        // have to agree on the layout to the bit.
        BitStream in(buffer, sizeof(buffer));
        to.unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(in.getBitPosition(), bits);
    }
};

} // namespace

TEST(ParticleDataRegistration, ChecksCorrectOrRefuseInOrder) {
    struct Case {
        const char* body;
        bool registers;
        const char* warning; // empty: no warning at all
        const char* field;
        const char* value; // the field afterwards (when registered: as read by script)
    };
    // Corrected values land on the nearest one allowed: a variance of 100 against a lifetime of
    // 100 becomes 99, and times[2] = 0.3 is raised to the 0.5 before it. Equal neighbouring times
    // raise no warning. With spinRandomMin 10001 and spinRandomMax 20000 both are out of range,
    // yet the minimum alone is reported, which fixes the order of the checks.
    const Case cases[] = {
        {"", true, "", "lifetimeMS", "1000"},
        {"dragCoefficient = -1;", true, "drag coeff less than 0", "dragCoefficient", "0"},
        {"lifetimeMS = 0;", true, "lifetime < 1 ms", "lifetimeMS", "1"},
        {"lifetimeMS = 100; lifetimeVarianceMS = 100;", true,
         "lifetimeVariance(100.00) >= lifetime(100.00)", "lifetimeVarianceMS", "99"},
        {"spinSpeed = 20000;", false, "spinSpeed invalid", "", ""},
        {"spinRandomMin = -20000;", false, "spinRandomMin invalid", "", ""},
        {"spinRandomMin = 10; spinRandomMax = 5;", false,
         "spinRandomMin greater than spinRandomMax", "", ""},
        {"spinRandomMax = 20000;", false, "spinRandomMax invalid", "", ""},
        {"spinRandomMin = 10001; spinRandomMax = 20000;", false, "spinRandomMin invalid", "", ""},
        {"framesPerSec = 250;", false, "framesPerSec invalid", "", ""},
        {"framesPerSec = -1;", false, "framesPerSec invalid", "", ""},
        {"times[0] = 0.5; times[1] = 0.5; times[2] = 0.3; times[3] = 1;", true,
         "times[2] < times[1]", "times[2]", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Opened before the declaration and anew for each case, so the lines counted belong to
        // this datablock.
        CapturedLog log;
        EXPECT_EQ(declare("ParticleData", "CheckedParticle", c.body), c.registers);
        const std::vector<CapturedLog::Line> warnings = log.containing("ParticleData(");
        if (c.warning[0]) {
            // Exactly one line is wanted: a correction must not set off a second warning, and a
            // refusal ends the checks.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].text.find(std::string("ParticleData(CheckedParticle) ") +
                                            c.warning),
                      std::string::npos)
                << warnings[0].text;
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        if (c.registers && c.field[0]) {
            // Script returns text, so the corrected value is compared as script would print it.
            EXPECT_EQ(run(std::string("return CheckedParticle.") + c.field + ";"), c.value);
        }
        if (c.registers) {
            // This holds even for the case that declares times[0] = 0.5. Its single warning is
            // about times[2], so the first key is put back to 0 without a word.
            EXPECT_EQ(run("return CheckedParticle.times[0];"), "0");
        }
        // Runs after refusals too, and frees the name for the next case.
        deleteNamed("CheckedParticle");
    }
}

TEST(ParticleDataRegistration, RefusedValuesAreCorrectedAsTheyFail) {
    // Calls validate directly, because a refused datablock cannot be looked up by name afterwards
    // to read its fields.
    ParticleData block;
    block.spinRandomMin = 10.0f;
    block.spinRandomMax = 5.0f;
    EXPECT_FALSE(block.validate());
    // The minimum falls back to 0, which is below the maximum of 5 again, although the call still
    // reports failure.
    EXPECT_EQ(block.spinRandomMin, 0.0f);
    ParticleData frames;
    frames.framesPerSec = 250;
    EXPECT_FALSE(frames.validate());
    EXPECT_EQ(frames.framesPerSec, 20);
}

TEST(ParticleDataStream, FieldsArriveInTheirEncodings) {
    ParticleData sent;
    sent.dragCoefficient = 2.5f;
    sent.windCoefficient = 0.25f;
    sent.gravityCoefficient = -2.0f;
    sent.inheritedVelFactor = 0.5f;
    sent.constantAcceleration = 3.0f;
    sent.lifetimeMS = 1000;
    sent.lifetimeVarianceMS = 100;
    sent.spinSpeed = 45.0f;
    sent.spinRandomMin = -90.0f;
    sent.spinRandomMax = 30.0f;
    sent.useInvAlpha = true;
    sent.colors[1] = ColorF(0.0f, 0.5f, 1.0f, 0.25f);
    sent.sizes[1] = 4.0f;
    // Key 1 lies before the end of life at 1.0, so it is among the keys sent and can be checked on
    // arrival.
    sent.times[1] = 0.5f;
    sent.times[2] = 1.0f;
    sent.animTexName[0] = "puff/one";
    sent.animTexName[1] = "puff/two";
    sent.kvAllowLighting = true;
    sent.constrainPos = true;
    ParticleData received;
    Trip<ParticleData>().carry(sent, received);
    // Fields compared with a tolerance lose some precision in the stream; those compared for
    // equality must arrive unchanged.
    EXPECT_NEAR(received.dragCoefficient, 2.5f, 0.01f);
    EXPECT_EQ(received.windCoefficient, 0.25f);
    EXPECT_NEAR(received.gravityCoefficient, -2.0f, 0.01f);
    EXPECT_NEAR(received.inheritedVelFactor, 0.5f, 0.002f);
    EXPECT_EQ(received.constantAcceleration, 3.0f);
    // Times travel in units of 32 ms with the remainder dropped, so a received time can be up to
    // 31 ms shorter than the one sent.
    EXPECT_EQ(received.lifetimeMS, 992);       // 1000 / 32 * 32
    EXPECT_EQ(received.lifetimeVarianceMS, 96); // 100 / 32 * 32
    EXPECT_EQ(received.spinSpeed, 45.0f);
    EXPECT_EQ(received.spinRandomMin, -90.0f);
    EXPECT_EQ(received.spinRandomMax, 30.0f);
    EXPECT_TRUE(received.useInvAlpha);
    EXPECT_NEAR(received.colors[1].green, 0.5f, 0.01f);
    EXPECT_NEAR(received.colors[1].alpha, 0.25f, 0.01f);
    EXPECT_NEAR(received.sizes[1], 4.0f, 0.01f);
    EXPECT_NEAR(received.times[1], 0.5f, 0.005f);
    EXPECT_STREQ(received.animTexName[0], "puff/one");
    EXPECT_STREQ(received.animTexName[1], "puff/two");
    // A slot that was never named arrives as null, not as an empty string.
    EXPECT_EQ(received.animTexName[2], nullptr);
    EXPECT_TRUE(received.kvAllowLighting);
    EXPECT_TRUE(received.constrainPos);
}

TEST(ParticleDataStream, KeysAfterTheEndOfLifeStayAtTheReceiversDefaults) {
    struct Case {
        F32 times[4];
        U32 keysSent;
    };
    // Keys are sent up to and including the first whose time reaches 1. In the first row that is
    // times[2], giving 3 keys; in the second no key reaches 1, so all 4 go; in the third times[1]
    // ends the list after 2.
    const Case cases[] = {
        {{0.0f, 0.2f, 1.0f, 1.0f}, 3},
        {{0.0f, 0.2f, 0.5f, 0.9f}, 4},
        {{0.0f, 1.0f, 2.0f, 2.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysSent);
        ParticleData sent;
        for (U32 i = 0; i < 4; ++i) {
            sent.times[i] = c.times[i];
            // The sent size of 7 differs from the receiver's default of 1, so each size shows
            // whether its key travelled.
            sent.sizes[i] = 7.0f;
        }
        ParticleData received;
        Trip<ParticleData>().carry(sent, received);
        for (U32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(received.sizes[i], i < c.keysSent ? 7.0f : 1.0f, 0.01f);
        }
    }
}

TEST(ParticleDataTextures, EveryNamedSlotCountsAsAFrame) {
    ParticleData block;
    block.animTexName[0] = "missing/one";
    block.animTexName[1] = "missing/two";
    // Naming the slots does not change the count by itself; it is still 1 here and is worked out
    // during the client's preload.
    EXPECT_EQ(block.numFrames, 1u);
    char error[256] = "";
    EXPECT_TRUE(block.preloadResources(true, error, sizeof(error)));
    EXPECT_EQ(block.numFrames, 1u); // the server loads nothing
    EXPECT_TRUE(block.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(block.numFrames, 2u);
}

TEST(ParticleEmitterDataRegistration, ChecksCorrectOrRefuseInOrder) {
    // The emitter's particle names are resolved while it registers, so this kind must exist before
    // the first case and stay until the last.
    ASSERT_TRUE(declare("ParticleData", "KnownParticle", ""));
    struct Case {
        const char* body;
        bool registers;
        const char* warning;
        const char* field;
        const char* value;
    };
    // Several rows lean on defaults: the period is 100 when not given, so a variance of 100 is cut
    // to 99. A minimum above its maximum is lowered to it, as with thetaMin 50 and thetaMax 40.
    // One unknown name beside a known one is just logged, while a list with no known name at all
    // is refused. A spreadMax of 179.9 is cut to 179.5 with no warning.
    const Case cases[] = {
        {"particles = \"KnownParticle\";", true, "", "ejectionPeriodMS", "100"},
        {"particles = \"KnownParticle\"; ejectionPeriodMS = 0;", true, "period < 1 ms",
         "ejectionPeriodMS", "1"},
        {"particles = \"KnownParticle\"; periodVarianceMS = 100;", true,
         "periodVariance >= period", "periodVarianceMS", "99"},
        {"particles = \"KnownParticle\"; ejectionVelocity = 0.5;", true,
         "velocityVariance > ejectionVelocity", "velocityVariance", "0.5"},
        {"particles = \"KnownParticle\"; thetaMax = 200;", true, "thetaMax > 180.0", "thetaMax",
         "180"},
        {"particles = \"KnownParticle\"; thetaMin = 50; thetaMax = 40;", true,
         "thetaMin > thetaMax", "thetaMin", "40"},
        {"particles = \"KnownParticle\"; phiVariance = 400;", true, "invalid phiVariance",
         "phiVariance", "360"},
        {"", false, "no particleString, invalid datablock", "", ""},
        {"particles = \" \t \";", false, "invalid particles string.  No datablocks found", "",
         ""},
        {"particles = \"KnownParticle MissingParticle\";", true,
         "unable to find particle datablock: MissingParticle", "", ""},
        {"particles = \"MissingParticle\";", false, "unable to find particle datablock", "", ""},
        {"particles = \"KnownParticle\"; lifetimeMS = 0; lifetimeVarianceMS = 10;", true,
         "lifetimeVarianceMS >= lifetimeMS", "lifetimeVarianceMS", "0"},
        {"particles = \"KnownParticle\"; spreadMax = 179.9;", true, "", "spreadMax", "179.5"},
        {"particles = \"KnownParticle\"; spreadMin = 100; spreadMax = 50;", true,
         "spreadMin > spreadMax", "spreadMin", "50"},
        {"particles = \"KnownParticle\"; paths = \"SomePath\";", false,
         "unable to find path datablock: SomePath", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CapturedLog log;
        EXPECT_EQ(declare("ParticleEmitterData", "CheckedEmitter", c.body), c.registers);
        const std::vector<CapturedLog::Line> lines = log.containing("ParticleEmitterData(");
        if (c.warning[0]) {
            // Unlike the particle checks, more than one line may appear here; the first is the one
            // compared. The assertion also guards the index into the list.
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines[0].text.find(std::string("ParticleEmitterData(CheckedEmitter) ") +
                                         c.warning),
                      std::string::npos)
                << lines[0].text;
        } else {
            EXPECT_TRUE(lines.empty());
        }
        if (c.registers && c.field[0]) {
            EXPECT_EQ(run(std::string("return CheckedEmitter.") + c.field + ";"), c.value);
        }
        deleteNamed("CheckedEmitter");
    }
    // Goes last, since the emitters of all the cases refer to it by name.
    deleteNamed("KnownParticle");
}

TEST(ParticleEmitterDataRegistration, KindsResolveByNameOnTheServerAndByIdAtPreload) {
    ASSERT_TRUE(declare("ParticleData", "FirstKind", ""));
    ASSERT_TRUE(declare("ParticleData", "SecondKind", ""));
    // The compiler turns the escape into a real tab, so the script string holds two names
    // separated by one.
    ASSERT_TRUE(declare("ParticleEmitterData", "TwoKindEmitter",
                        "particles = \"FirstKind\tSecondKind\";"));
    ParticleEmitterData* server = asParticleEmitterData(Sim::lookupObject("TwoKindEmitter"));
    ASSERT_NE(server, nullptr);
    // An assertion, because the next check reads index 1.
    ASSERT_EQ(server->dataBlocks.size(), 2u);
    EXPECT_EQ(server->dataBlocks[1], Sim::lookupObject("SecondKind"));

    ParticleEmitterData client;
    // The stream carries ids, not pointers, so the received block has no resolved kinds until its
    // preload.
    Trip<ParticleEmitterData>().carry(*server, client);
    EXPECT_EQ(client.dataBlockIds, server->dataBlockIds);
    EXPECT_TRUE(client.dataBlocks.empty());
    // An id that belongs to no object of this test. Preload has to log it, skip it and still
    // succeed with the two good ones.
    client.dataBlockIds.push_back(999999);
    CapturedLog log;
    char error[256] = "";
    EXPECT_TRUE(client.preloadResources(false, error, sizeof(error)));
    // Both blocks live in the same process and look up the same objects, so even the pointers
    // match.
    EXPECT_EQ(client.dataBlocks, server->dataBlocks);
    EXPECT_EQ(log.containing("unable to find particle datablock: 999999").size(), 1u);

    ParticleEmitterData* found = nullptr;
    EXPECT_TRUE(ParticleEmitterData::lookup(server->getId(), found));
    EXPECT_EQ(found, server);
    // This id belongs to FirstKind, a real object of another class. The lookup fails and also
    // overwrites the emitter found just before with null, so a caller never keeps a stale result.
    EXPECT_FALSE(ParticleEmitterData::lookup(server->dataBlockIds[0], found));
    EXPECT_EQ(found, nullptr);
    deleteNamed("TwoKindEmitter");
    deleteNamed("FirstKind");
    deleteNamed("SecondKind");
}

TEST(ParticleEmitterDataStream, FieldsArriveInTheirEncodings) {
    ParticleEmitterData sent;
    sent.ejectionPeriodMS = 50;
    sent.periodVarianceMS = 10;
    sent.ejectionVelocity = 3.25f;
    sent.velocityVariance = 1.5f;
    sent.ejectionOffset = 0.75f;
    sent.thetaMin = 10.0f;
    // Not a whole number on purpose: the fraction is dropped, not rounded, so 170.6 arrives as 170
    // and not 171.
    sent.thetaMax = 170.6f;
    sent.phiReferenceVel = 90.0f;
    sent.phiVariance = 180.0f;
    sent.overrideAdvance = true;
    sent.orientParticles = true;
    sent.orientOnVelocity = false;
    // Sent in 32 ms units like the particle's lifetime: 500 / 32 = 15 units give 480, while the
    // variance of 64 is exactly 2 units and survives whole.
    sent.lifetimeMS = 500;
    sent.lifetimeVarianceMS = 64;
    sent.useEmitterSizes = true;
    sent.useEmitterColors = true;
    // No objects with these ids are needed, as packing and unpacking do not look them up.
    sent.dataBlockIds = {7, 8, 9};
    sent.emitterType = ParticleEmitterData::Disc;
    sent.ejectionInvert = true;
    sent.fadeSize = true;
    sent.vector.set(1.0f, -2.0f, 3.5f);
    sent.spreadMin = 5.0f;
    sent.spreadMax = 60.0f;
    sent.pathOrigin = ParticleEmitterData::OriginTangent;
    sent.radiusMin = 0.5f;
    sent.radiusMax = 2.25f;
    ParticleEmitterData received;
    Trip<ParticleEmitterData>().carry(sent, received);
    EXPECT_EQ(received.ejectionPeriodMS, 50);
    EXPECT_EQ(received.periodVarianceMS, 10);
    // The tolerance of 0.011 leaves room for a step of a hundredth in the encoding.
    EXPECT_NEAR(received.ejectionVelocity, 3.25f, 0.011f);
    EXPECT_NEAR(received.velocityVariance, 1.5f, 0.011f);
    EXPECT_NEAR(received.ejectionOffset, 0.75f, 0.011f);
    EXPECT_EQ(received.thetaMin, 10.0f);
    EXPECT_EQ(received.thetaMax, 170.0f); // whole degrees
    EXPECT_EQ(received.phiReferenceVel, 90.0f);
    EXPECT_EQ(received.phiVariance, 180.0f);
    EXPECT_TRUE(received.overrideAdvance);
    EXPECT_TRUE(received.orientParticles);
    EXPECT_FALSE(received.orientOnVelocity);
    EXPECT_EQ(received.lifetimeMS, 480);
    EXPECT_EQ(received.lifetimeVarianceMS, 64);
    EXPECT_TRUE(received.useEmitterSizes);
    EXPECT_TRUE(received.useEmitterColors);
    EXPECT_EQ(received.dataBlockIds, sent.dataBlockIds);
    EXPECT_EQ(received.emitterType, ParticleEmitterData::Disc);
    EXPECT_TRUE(received.ejectionInvert);
    // fadeColor was left unset while fadeSize was switched on, so two flags read in the wrong
    // order would show here.
    EXPECT_FALSE(received.fadeColor);
    EXPECT_TRUE(received.fadeSize);
    EXPECT_EQ(received.vector, sent.vector);
    EXPECT_EQ(received.spreadMin, 5.0f);
    EXPECT_EQ(received.spreadMax, 60.0f);
    EXPECT_EQ(received.pathOrigin, ParticleEmitterData::OriginTangent);
    EXPECT_NEAR(received.radiusMin, 0.5f, 0.011f);
    EXPECT_NEAR(received.radiusMax, 2.25f, 0.011f);

    // Defaults travel as single clear flags and arrive as the defaults.
    ParticleEmitterData standard;
    ParticleEmitterData fresh;
    // Starts away from the default, so a clear flag must actively write 360 back; leaving the
    // field alone would keep the 1.
    fresh.phiVariance = 1.0f;
    Trip<ParticleEmitterData>().carry(standard, fresh);
    EXPECT_EQ(fresh.phiVariance, 360.0f);
    EXPECT_EQ(fresh.ejectionOffset, 0.0f);
}

TEST(ParticleEmitterDataStream, AnImpossibleIdCountLeavesTheListEmpty) {
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    ParticleEmitterData standard;
    standard.packToStream(&out);
    // The id count follows 10 + 10 + 16 + 14 + 1 + 8 + 8 + 1 + 1 + 3 + 20 + 2 bits.
    BitStream patch(buffer, sizeof(buffer));
    // The widths above add up to 94, the first bit of the count. Any change to what is packed
    // before the ids moves this position, and the sum has to follow.
    patch.rewindTo(94);
    patch.write(S32(-5));
    ParticleEmitterData received;
    CapturedLog log;
    // A fresh stream starts again at bit 0, so everything before the altered count is read
    // normally.
    BitStream in(buffer, sizeof(buffer));
    received.unpackFromStream(&in);
    EXPECT_TRUE(received.dataBlockIds.empty());
    // The list of a new block is empty anyway, so it is this line that shows the count was seen
    // and rejected.
    EXPECT_EQ(log.containing("bad id count -5").size(), 1u);
}

TEST(ParticleEmitterDataField, NamesOnlyEmitterDatablocks) {
    ASSERT_TRUE(declare("ParticleData", "FieldParticle", ""));
    ASSERT_TRUE(declare("ParticleEmitterData", "FieldEmitter", "particles = \"FieldParticle\";"));
    ASSERT_TRUE(declare("ExplosionData", "FieldExplosion", ""));
    ASSERT_TRUE(declare("PlayerData", "FieldAvatar", ""));
    EXPECT_EQ(run("FieldAvatar.footPuffEmitter = FieldEmitter; "
                  "return FieldAvatar.footPuffEmitter;"),
              "FieldEmitter");
    // Opened after the valid assignment, so it records just the one that fails.
    CapturedLog log;
    // Naming a datablock of another class clears the field; it does not keep the FieldEmitter
    // assigned before.
    EXPECT_EQ(run("FieldAvatar.footPuffEmitter = FieldExplosion; "
                  "return FieldAvatar.footPuffEmitter;"),
              "");
    EXPECT_EQ(log.containing("Object 'FieldExplosion' is not a member of the "
                             "'ParticleEmitterData' data block class")
                  .size(),
              1u);
    // The datablocks that refer to others go first: the avatar before the emitter, the emitter
    // before its particle.
    deleteNamed("FieldAvatar");
    deleteNamed("FieldExplosion");
    deleteNamed("FieldEmitter");
    deleteNamed("FieldParticle");
}
