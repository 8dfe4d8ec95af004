// Magic spells on the server's tick list and as ghosts: the datablock's lists and stream,
// castSpell, the five phases with their callbacks, the missile and the substitute impact,
// interrupts of a stage or the whole spell, movement interrupts, time factors, the ghost
// update and a client joining late.
#include "fakeOpenAL.h"
#include "spkTestEffects.h"

#include "spk/spkEffectList.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkMagicMissile.h"
#include "spk/spkMagicSpell.h"
#include "spk/spkPhrase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "game/tickList.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"
#include "terrain/waterBlock.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Packs without a connection and returns just the bytes in use, with a partly filled last byte
// counted whole: 13 bits give 2 bytes. The length is passed explicitly because packets contain
// zero bytes. The bits packUpdate asks to resend are dropped.
std::string packedSpell(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

// The stream needs writable memory, hence the copy. The packet error is shared by the whole
// process, so it is cleared first; an error left by an earlier test would otherwise be blamed on
// this packet.
void unpackSpell(NetObject& ghost, const std::string& bytes) {
    std::string copy = bytes;
    BitStream stream(copy.data(), U32(copy.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
}

// A caster whose speed the test sets.
class MovingShape : public ShapeBase {
public:
    // Overrides the shape's own velocity, so a caster can be fast for the movement check without
    // being moved.
    Point3F getVelocity() const override { return velocity; }
    void setBox(const Box3F& box) { setObjBox(box); }
    Point3F velocity = Point3F(0.0f, 0.0f, 0.0f);
};

// Each test starts with a caster, a target and the spell Zap, whose script callbacks append to
// $log, so one string shows which callbacks ran, in what order and with which arguments. Spells
// are tracked by id because they delete themselves after their end.
class spkMagicSpellTest : public testing::Test {
protected:
    void SetUp() override {
        // The effect counters are global and would otherwise carry over from the test before.
        gCounts = TestEffectCounts();
        // The effects come first because the spell names them. The callbacks are defined anew for
        // each test, which also undoes the versions that single tests put in their place.
        run("datablock spkChoreographerData(BoltCore) { category = \"test\"; };"
            "datablock spkEffectWrapperData(BoltFx) { effect = BoltCore; lifetime = 0.05;"
            "  posConstraint = \"caster\"; };"
            "datablock spkEffectWrapperData(AtTargetFx) { effect = BoltCore; lifetime = 0.05;"
            "  posConstraint = \"target\"; };"
            "datablock spkEffectWrapperData(AtImpactFx) { effect = BoltCore; lifetime = 0.05;"
            "  posConstraint = \"impactedObject\"; };"
            "function spkMagicSpellData::onActivate(%d, %s, %c, %t) {"
            "  $log = $log @ \"activate(\" @ %c @ \",\" @ %t @ \") \"; }"
            "function spkMagicSpellData::onLaunch(%d, %s, %c, %t, %m) {"
            "  $log = $log @ \"launch \"; $launchMissile = %m; }"
            "function spkMagicSpellData::onImpact(%d, %s, %c, %o, %p, %n) {"
            "  $log = $log @ \"impact(\" @ %o @ \";\" @ %p @ \";\" @ %n @ \") \"; }"
            "function spkMagicSpellData::onInterrupt(%d, %s, %c) { $log = $log @ \"interrupt \"; }"
            "function spkMagicSpellData::onDeactivate(%d, %s) { $log = $log @ \"deactivate \"; }"
            "$log = \"\";");
        run(spellText("Zap", ""));
        mData = dynamic_cast<spkMagicSpellData*>(Sim::lookupObject("Zap"));
        ASSERT_NE(mData, nullptr);
        mShapeData = new ShapeBaseData;
        ASSERT_TRUE(mShapeData->addToSim());
        mCaster = addShape();
        mTarget = addShape();
        mShapeIds[0] = mCaster->getId();
        mShapeIds[1] = mTarget->getId();
    }
    // The order follows who uses whom: spells, then the shapes they hold, then the shapes'
    // datablock, and last the spell and effect datablocks.
    void TearDown() override {
        for (SimObjectId id : mSpells) {
            if (SimObject* spell = Sim::lookupObjectById(id)) {
                spell->deleteSelf();
            }
        }
        for (MovingShape* shape : {mCaster, mTarget}) {
            // The comparison serves as the index: false picks the caster's id at 0, true the
            // target's at 1. A test that deletes its caster must therefore replace both mCaster
            // and mShapeIds[0].
            if (Sim::lookupObjectById(mShapeIds[shape == mTarget])) {
                shape->deleteSelf();
            }
        }
        mShapeData->deleteSelf();
        // Zap goes before the effects in its lists. DartZap and Dart are made by addMissile alone,
        // so they are checked for first.
        run("Zap.delete(); BoltFx.delete(); AtTargetFx.delete(); AtImpactFx.delete();"
            "BoltCore.delete(); if (isObject(DartZap)) DartZap.delete();"
            "if (isObject(Dart)) Dart.delete();");
        // Script functions outlive a test, so the recording version that the movement test
        // installs is replaced by an empty one.
        run("function DisplayScreenMessage(%c, %t) {}");
    }

    // A spell of 0.1 s phases with an effect in each list.
    static std::string spellText(const char* name, const char* more) {
        // The extra text goes last so that it can override a field set earlier: addMissile passes
        // deliveryDur = 0, which replaces the 0.1 above it.
        return std::string("datablock spkMagicSpellData(") + name +
               ") { castingDur = 0.1; deliveryDur = 0.1;"
               "  lingerDur = 0.1; addCastingEffect = BoltFx; addLaunchEffect = AtTargetFx;"
               "  addDeliveryEffect = BoltFx; addImpactEffect = AtImpactFx;"
               "  addLingerEffect = BoltFx; execOnNewClients = true; " +
               more + " };";
    }

    MovingShape* addShape() {
        MovingShape* shape = new MovingShape;
        shape->setDataBlock(mShapeData);
        EXPECT_TRUE(shape->addToSim());
        return shape;
    }

    // Casts through script, as a game would, with whatever datablock mData points to; after
    // addMissile that is DartZap. A target of 0 means none. The pointer returned is valid only
    // until the spell deletes itself.
    spkMagicSpell* cast(bool withTarget = true) {
        const std::string target = withTarget ? std::to_string(mTarget->getId()) : "0";
        const S32 id =
            std::stoi(run("return castSpell(" + std::string(mData->getObjectName()) + ", " +
                          std::to_string(mCaster->getId()) + ", " + target + ");"));
        EXPECT_NE(id, 0);
        mSpells.push_back(SimObjectId(id));
        return dynamic_cast<spkMagicSpell*>(Sim::lookupObjectById(SimObjectId(id)));
    }

    // Server ticks of 32 ms with the event queue advanced alongside.
    static void serverTicks(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            Sim::advanceBy(TickList::TickMs);
            TickList::server().advanceServerTime(TickList::TickMs, true);
        }
    }
    // Ticks until the spell leaves the state; at most limit.
    static U32 ticksIn(spkMagicSpell* spell, U8 state, U32 limit = 400) {
        U32 count = 0;
        // The limit keeps an endless phase from hanging the test: 400 ticks are 12.8 s, far longer
        // than the timed phases here.
        while (spell->state() == state && count < limit) {
            serverTicks(1);
            ++count;
        }
        return count;
    }
    // Makes a missile datablock and a spell that uses it, then points mData at that spell so that
    // later casts carry the missile. The delivery is given as 0, which with a missile comes to
    // mean endless.
    void addMissile(S32 lifetimeMs) {
        run("datablock spkMagicMissileData(Dart) { lifetime = " + std::to_string(lifetimeMs) +
            "; muzzleVelocity = 10; };" + spellText("DartZap", "missile = Dart; deliveryDur = 0;"));
        mData = dynamic_cast<spkMagicSpellData*>(Sim::lookupObject("DartZap"));
        ASSERT_NE(mData, nullptr);
    }

    spkMagicSpellData* mData = nullptr;
    ShapeBaseData* mShapeData = nullptr;
    MovingShape* mCaster = nullptr;
    MovingShape* mTarget = nullptr;
    SimObjectId mShapeIds[2] = {0, 0};
    std::vector<SimObjectId> mSpells;
};

} // namespace

TEST_F(spkMagicSpellTest, TheDatablockAddsEffectsByPhaseAndNamesTheAdderThatFailed) {
    struct Case {
        const char* adder;
        spkMagicSpellData::Phase phase;
    };
    const Case cases[] = {
        {"addCastingEffect", spkMagicSpellData::CastingPhase},
        {"addLaunchEffect", spkMagicSpellData::LaunchPhase},
        {"addDeliveryEffect", spkMagicSpellData::DeliveryPhase},
        {"addImpactEffect", spkMagicSpellData::ImpactPhase},
        {"addLingerEffect", spkMagicSpellData::LingerPhase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adder);
        // The lists already hold an entry from SetUp, so the counts are compared with the size
        // before.
        const size_t before = mData->lists[c.phase].effects().size();
        run(std::string("Zap.") + c.adder + "(BoltFx);");
        EXPECT_EQ(mData->lists[c.phase].effects().size(), before + 1);
        // Assigning to the adder appends just as calling it does; nothing is replaced, so two
        // steps give before + 2.
        run(std::string("Zap.") + c.adder + " = AtTargetFx;");
        EXPECT_EQ(mData->lists[c.phase].effects().size(), before + 2);
        EXPECT_EQ(run(std::string("return Zap.") + c.adder + ";"), "") << "write-only";
        CapturedLog log;
        run(std::string("Zap.") + c.adder + "(BoltCore);"); // a datablock, not an effect
        // The message carries the name of the adder that was used, which is why each phase is
        // checked for its own text. The failed add must leave the list as it was.
        EXPECT_EQ(log.containing(std::string("spkMagicSpellData::") + c.adder +
                                 "() -- failed to find spkEffectWrapperData [BoltCore].")
                      .size(),
                  1u);
        EXPECT_EQ(mData->lists[c.phase].effects().size(), before + 2);
    }
    run("Zap.reset();");
    for (const spkEffectList& list : mData->lists) {
        EXPECT_TRUE(list.effects().empty());
    }
}

TEST_F(spkMagicSpellTest, DefaultsAndAMissileMakeAnUnsetDeliveryEndless) {
    // Built directly in C++, without script, so these values are the constructor's own.
    spkMagicSpellData plain;
    EXPECT_TRUE(plain.allowMovementInterrupts);
    EXPECT_EQ(plain.movementInterruptSpeed, 2.0f);
    EXPECT_EQ(plain.primaryTargetTypes, 0x4000u);
    EXPECT_EQ(plain.numCastingLoops, 1);
    EXPECT_EQ(mData->deliveryDur, 0.1f);
    // With a missile, a delivery of 0 becomes -1, endless, so that the flight decides when the
    // phase is over. The Zap spell above has no missile and keeps its 0.1.
    addMissile(1000);
    EXPECT_EQ(mData->deliveryDur, -1.0f);
    run(spellText("SetZap", "missile = Dart; deliveryDur = 0.5;"));
    EXPECT_EQ(run("return SetZap.deliveryDur;"), "0.5") << "a set delivery stays";
    // Tear-down does not know SetZap, so it is removed here, before the missile datablock it
    // refers to.
    run("SetZap.delete();");
}

TEST_F(spkMagicSpellTest, TheStreamCarriesEveryFieldAndPreloadResolvesTheIds) {
    addMissile(1000);
    run("DartZap.numLingerLoops = -1; DartZap.extraDeliveryTime = 0.25;"
        "DartZap.launchOnServerSignal = 1; DartZap.allowMovementInterrupts = 0;"
        "DartZap.movementInterruptSpeed = 3.5; DartZap.primaryTargetTypes = 0x24;"
        "DartZap.addLingerEffect(AtImpactFx);");
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    const U32 bits = out.getBitPosition();

    // The copy first holds bare ids for its missile and effects, since the objects need not have
    // arrived yet; preloadResources turns them into pointers.
    spkMagicSpellData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_EQ(in.getBitPosition(), bits);
    // A copy still holding ids writes the same bits.
    U8 again[512] = {};
    BitStream repack(again, sizeof(again));
    copy.packToStream(&repack);
    EXPECT_EQ(repack.getBitPosition(), bits);
    // The byte count is rounded up, and both buffers start as zeros, so the unused bits of the
    // last byte compare equal.
    EXPECT_EQ(memcmp(buffer, again, (bits + 7) / 8), 0);

    char error[128] = "";
    EXPECT_TRUE(copy.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(copy.castingDur, 0.1f);
    EXPECT_EQ(copy.deliveryDur, -1.0f);
    EXPECT_EQ(copy.numLingerLoops, -1);
    EXPECT_EQ(copy.extraDeliveryTime, 0.25f);
    EXPECT_TRUE(copy.launchOnServerSignal);
    EXPECT_FALSE(copy.allowMovementInterrupts);
    EXPECT_EQ(copy.movementInterruptSpeed, 3.5f);
    EXPECT_EQ(copy.primaryTargetTypes, 0x24u);
    EXPECT_EQ(copy.missile, Sim::lookupObject("Dart"));
    EXPECT_EQ(copy.execOnNewClients, true);
    // BoltFx comes from the shared spell text and AtImpactFx was added afterwards; the order in
    // the list must survive the trip.
    ASSERT_EQ(copy.lists[spkMagicSpellData::LingerPhase].effects().size(), 2u);
    EXPECT_EQ(copy.lists[spkMagicSpellData::LingerPhase].effects()[1],
              Sim::lookupObject("AtImpactFx"));
    EXPECT_EQ(copy.lists[spkMagicSpellData::LaunchPhase].effects()[0],
              Sim::lookupObject("AtTargetFx"));
}

TEST_F(spkMagicSpellTest, IdsThatNameNothingAreLoggedAndPreloadStillSucceeds) {
    addMissile(1000);
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    // The ids are read before the deletion, as the names lead nowhere afterwards. The packed
    // stream keeps the old ids, which is the situation being tested.
    const SimObjectId missileId = Sim::lookupObject("Dart")->getId();
    const SimObjectId impactId = Sim::lookupObject("AtImpactFx")->getId();
    run("Dart.delete(); AtImpactFx.delete();");

    spkMagicSpellData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    CapturedLog log;
    char error[128] = "";
    // An id without an object is reported and dropped but does not fail the preload, so a client
    // can still play the rest of the spell.
    EXPECT_TRUE(copy.preloadResources(false, error, sizeof(error)));
    char expected[128];
    snprintf(expected, sizeof(expected),
             "spkMagicSpellData::preload() -- bad datablockId: 0x%x (missile)", missileId);
    EXPECT_EQ(log.containing(expected).size(), 1u);
    snprintf(expected, sizeof(expected),
             "spkMagicSpellData::expand_fx_list() -- bad datablockId: 0x%x (impact)", impactId);
    EXPECT_EQ(log.containing(expected).size(), 1u);
    EXPECT_EQ(copy.missile, nullptr);
    ASSERT_EQ(copy.lists[spkMagicSpellData::ImpactPhase].effects().size(), 1u);
    // The unresolved entry stays in the list as null, so code that walks a list has to expect null
    // entries.
    EXPECT_EQ(copy.lists[spkMagicSpellData::ImpactPhase].effects()[0], nullptr);
    // Tear-down deletes AtImpactFx without asking whether it exists, so a new one is put in its
    // place.
    run("datablock spkEffectWrapperData(AtImpactFx) { effect = BoltCore; };");
}

// The five lists close the spell's stream.
TEST_F(spkMagicSpellTest, EffectListsOnTheWireAreTenBitsOfCountAndABitPerAbsentEntry) {
    // Five lists with ten bits of count each make 50 bits, which are the whole tail of the stream
    // when the lists are empty.
    constexpr U32 ListBits = spkMagicSpellData::PhaseCount * spkEffectList::CountBits;
    spkMagicSpellData empty;
    U8 buffer[512] = {};
    BitStream emptyOut(buffer, sizeof(buffer));
    empty.packToStream(&emptyOut);
    const U32 emptyBits = emptyOut.getBitPosition();
    ASSERT_GT(emptyBits, ListBits);
    BitStream counts(buffer, sizeof(buffer));
    // Steps back from the end by the size of the five counts, so the test needs no knowledge of
    // the fields before them.
    counts.setBitPosition(emptyBits - ListBits);
    for (U32 phase = 0; phase < spkMagicSpellData::PhaseCount; ++phase) {
        EXPECT_EQ(counts.readUnsigned(spkEffectList::CountBits), 0u) << phase;
    }

    spkMagicSpellData absent;
    absent.lists[spkMagicSpellData::LaunchPhase].add(nullptr);
    absent.lists[spkMagicSpellData::LaunchPhase].add(nullptr);
    BitStream absentOut(buffer, sizeof(buffer));
    absent.packToStream(&absentOut);
    // The count has a fixed width, so two null entries cost just their two flag bits, and no id
    // follows.
    EXPECT_EQ(absentOut.getBitPosition(), emptyBits + 2);
    spkMagicSpellData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_EQ(in.getBitPosition(), absentOut.getBitPosition());
    char error[128] = "";
    EXPECT_TRUE(copy.preloadResources(false, error, sizeof(error)));
    const std::vector<spkEffectWrapperData*>& launch =
        copy.lists[spkMagicSpellData::LaunchPhase].effects();
    // Null entries count as entries: the receiver gets a list of two and not an empty one.
    ASSERT_EQ(launch.size(), 2u);
    EXPECT_EQ(launch[0], nullptr);
    EXPECT_EQ(launch[1], nullptr);
}

TEST_F(spkMagicSpellTest, CastSpellRefusesBadArgumentsWithTheirMessages) {
    const std::string caster = std::to_string(mCaster->getId());
    struct Case {
        std::string call;
        const char* message;
        bool casts;
    };
    const Case cases[] = {
        {"castSpell(NoSpell, " + caster + ", 0)",
         "castSpell() -- failed to find spell datablock [NoSpell].", false},
        {"castSpell(Zap, BoltFx, 0)", "castSpell() -- failed to find spellcaster [BoltFx].", false},
        {"castSpell(Zap, " + caster + ", 0, NoExtra)",
         "castSpell() -- failed to find extra object [NoExtra].", true},
    };
    // A missing datablock or caster stops the cast and returns 0. A missing extra object is only
    // logged, and the spell goes ahead without it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        const S32 id = std::stoi(run("return " + c.call + ";"));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(id != 0, c.casts);
        if (id != 0) {
            mSpells.push_back(SimObjectId(id));
        }
    }
    // The log holds one activation, so the two refused calls never reached the callback.
    EXPECT_EQ(run("return $log;"), "activate(" + caster + ",) ") << "no target: empty text";
}

TEST_F(spkMagicSpellTest, ASpellDeletedByItsActivationCallbackIsNotReturned) {
    // The callback runs inside castSpell, so the spell is gone before the call returns; the script
    // must get 0 and not the id of a deleted object.
    run("function spkMagicSpellData::onActivate(%d, %s) { %s.delete(); }");
    EXPECT_EQ(run("return castSpell(Zap, " + std::to_string(mCaster->getId()) + ", 0);"), "0");
    serverTicks(2); // its start-up event went with it
}

TEST_F(spkMagicSpellTest, ASpellWithoutMissileRunsEveryPhaseAndImpactsTheTargetsMiddle) {
    Matrix44F at;
    at.setColumn(3, Point3F(4, 5, 6));
    mTarget->setTransform(at);
    // The box is 2 high, so its middle lies 1 above the position: an object at z = 6 is hit at z =
    // 7.
    mTarget->setBox(Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 2)));
    // This type bit matches the default primaryTargetTypes, and without it the primary condition
    // checked below would stay clear.
    mTarget->setTypeMask(mTarget->getTypeMask() | 0x4000);
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->getKindCode(), 1024u);
    EXPECT_FALSE(spell->isGhostable()) << "until its constraints are ready";
    EXPECT_EQ(run("return " + std::to_string(spell->getId()) + ".getMissile();"), "-1");
    // The cast only schedules the start-up. The first tick runs it, and with it the spell enters
    // casting and becomes visible to clients.
    serverTicks(1);
    EXPECT_EQ(spell->state(), spkMagicSpell::CASTING_STATE);
    EXPECT_TRUE(spell->isGhostable());
    EXPECT_TRUE(spell->isScopeAlways());
    EXPECT_NE(spell->eventFlags() & spkMagicSpell::CastingBegun, 0);
    // One effect so far, the casting one. The launch and delivery effects start together when
    // casting ends, which takes the count to 3 below.
    EXPECT_EQ(gCounts.starts, 1u);
    // 0.1 s of casting ends on the tick whose elapsed time passes it: the fourth.
    EXPECT_EQ(ticksIn(spell, spkMagicSpell::CASTING_STATE), 4u);
    EXPECT_EQ(spell->state(), spkMagicSpell::DELIVERY_STATE);
    EXPECT_EQ(gCounts.starts, 3u) << "launch and delivery effects";
    EXPECT_EQ(ticksIn(spell, spkMagicSpell::DELIVERY_STATE), 4u);
    ASSERT_EQ(spell->state(), spkMagicSpell::LINGER_STATE);
    EXPECT_EQ(spell->impactedObject(), mTarget);
    EXPECT_EQ(spell->impactPosition(), Point3F(4, 5, 7)) << "raised by half the box";
    // The mask also covers the bits for water around the caster and the impact, so equality says
    // as well that neither is in water.
    EXPECT_EQ(spell->execConditions() & 0xF8000000u,
              U32(spkEffectDefs::IMPACTED_SOMETHING | spkEffectDefs::IMPACTED_TARGET |
                  spkEffectDefs::IMPACTED_PRIMARY));
    EXPECT_EQ(ticksIn(spell, spkMagicSpell::LINGER_STATE), 4u);
    ticksIn(spell, spkMagicSpell::CLEANUP_STATE);
    EXPECT_EQ(spell->state(), spkMagicSpell::DONE_STATE);
    EXPECT_NE(spell->eventFlags() & spkMagicSpell::Deactivated, 0);
    const std::string target = std::to_string(mTarget->getId());
    EXPECT_EQ(run("return $log;"), "activate(" + std::to_string(mCaster->getId()) + "," + target +
                                       ") launch impact(" + target + ";4 5 7;0 0 1) deactivate ");
    const SimObjectId id = spell->getId();
    // Fifteen ticks are 480 ms, still inside the 500 ms that a finished spell stays around; two
    // more make 544 ms.
    serverTicks(15);
    EXPECT_NE(Sim::lookupObjectById(id), nullptr);
    serverTicks(2);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << "500 ms after its last effect";
}

// With no target the substitute impact still happens, since the linger phase and onImpact depend
// on it. It reports an empty object, the origin and an upward normal, and sets no impact
// condition.
TEST_F(spkMagicSpellTest, WithoutATargetTheSubstituteImpactIsAtTheOrigin) {
    spkMagicSpell* spell = cast(false);
    ASSERT_NE(spell, nullptr);
    serverTicks(1);
    ticksIn(spell, spkMagicSpell::CASTING_STATE);
    ticksIn(spell, spkMagicSpell::DELIVERY_STATE);
    ASSERT_EQ(spell->state(), spkMagicSpell::LINGER_STATE);
    EXPECT_EQ(spell->impactedObject(), nullptr);
    EXPECT_EQ(spell->impactPosition(), Point3F(0, 0, 0));
    EXPECT_EQ(spell->execConditions() & 0xF0000000u, 0u);
    EXPECT_NE(run("return $log;").find("impact(;0 0 0;0 0 1)"), std::string::npos);
}

TEST_F(spkMagicSpellTest, AMissileKeepsDeliveryGoingUntilItReportsItsImpact) {
    addMissile(320); // ten ticks of flight
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    const std::string getMissile = "return " + std::to_string(spell->getId()) + ".getMissile();";
    EXPECT_EQ(run(getMissile), "-1") << "before casting";
    serverTicks(1);
    spkMagicMissile* missile = spell->missile();
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(run(getMissile), std::to_string(missile->getId()));
    // The missile is made when casting begins so that it can be set up in time, but it waits until
    // delivery to fly.
    EXPECT_FALSE(missile->isLaunched());
    ticksIn(spell, spkMagicSpell::CASTING_STATE);
    ASSERT_EQ(spell->state(), spkMagicSpell::DELIVERY_STATE);
    EXPECT_TRUE(missile->isLaunched());
    EXPECT_EQ(run("return $launchMissile;"), std::to_string(missile->getId()));
    // 320 ms are ten ticks of flight; one tick either way is allowed for where the launch and the
    // report fall within a tick.
    const U32 flight = ticksIn(spell, spkMagicSpell::DELIVERY_STATE);
    EXPECT_GE(flight, 9u) << "the endless delivery waits for the missile";
    EXPECT_LE(flight, 11u);
    EXPECT_EQ(spell->state(), spkMagicSpell::LINGER_STATE);
    EXPECT_NE(spell->eventFlags() & spkMagicSpell::Impacted, 0);
    EXPECT_EQ(run(getMissile), "-1") << "after the impact";
    EXPECT_EQ(spell->impactedObject(), nullptr) << "its lifetime ran out in the air";
    const std::string log = run("return $log;");
    // Only activate and impact write an opening bracket to the log, so two brackets mean exactly
    // one impact. A substitute impact on top of the missile's would make three.
    EXPECT_EQ(std::count(log.begin(), log.end(), '('), 2) << "one impact, no substitute";
}

TEST_F(spkMagicSpellTest, InterruptingAStageSkipsToTheNextPhase) {
    run("Zap.castingDur = -1; Zap.lingerDur = -1;"); // endless unless interrupted
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    const std::string self = std::to_string(spell->getId());
    // Twenty ticks are 0.64 s, well past the usual 0.1 s, and show that -1 really holds the phase
    // open.
    serverTicks(20);
    ASSERT_EQ(spell->state(), spkMagicSpell::CASTING_STATE);
    run(self + ".interruptStage();");
    // The call only sets a flag; the phase changes on the next tick, which is why the state is
    // checked after serverTicks(1).
    EXPECT_NE(spell->eventFlags() & spkMagicSpell::CastingSkipped, 0);
    serverTicks(1);
    EXPECT_EQ(spell->state(), spkMagicSpell::DELIVERY_STATE);
    EXPECT_NE(run("return $log;").find("launch "), std::string::npos) << "the launch still happens";
    ticksIn(spell, spkMagicSpell::DELIVERY_STATE);
    serverTicks(20);
    ASSERT_EQ(spell->state(), spkMagicSpell::LINGER_STATE);
    // Script knows the stage interrupt by this second name too, and it must act in the same way.
    run(self + ".interruptSpellStage();");
    serverTicks(1);
    EXPECT_EQ(spell->state(), spkMagicSpell::CLEANUP_STATE);
    ticksIn(spell, spkMagicSpell::CLEANUP_STATE);
    ASSERT_EQ(spell->state(), spkMagicSpell::DONE_STATE);
    const U16 flags = spell->eventFlags();
    run(self + ".interruptStage(); " + self + ".interrupt();");
    EXPECT_EQ(spell->eventFlags(), flags) << "nothing to interrupt when done";
    // Skipping stages is not interrupting the spell, so onInterrupt has not been called at any
    // point. The trailing space matches the way the callback writes its word.
    EXPECT_EQ(run("return $log;").find("interrupt "), std::string::npos);
}

TEST_F(spkMagicSpellTest, InterruptingTheSpellEndsItAndDeletesIt500msAfterDone) {
    struct Case {
        U8 phase;
        U16 flag;
        bool callsOnInterrupt;
    };
    // The flag depends on the phase the interrupt arrives in, and only one during casting calls
    // onInterrupt.
    const Case cases[] = {
        {spkMagicSpell::CASTING_STATE, spkMagicSpell::CastingInterrupted, true},
        {spkMagicSpell::DELIVERY_STATE, spkMagicSpell::DeliveryInterrupted, false},
        {spkMagicSpell::LINGER_STATE, spkMagicSpell::LingerInterrupted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        run("$log = \"\";");
        spkMagicSpell* spell = cast();
        ASSERT_NE(spell, nullptr);
        serverTicks(1);
        // The state values rise in the order of the phases, so "less than" walks forward to the
        // wanted one.
        while (spell->state() < c.phase) {
            serverTicks(1);
        }
        ASSERT_EQ(spell->state(), c.phase);
        run(std::to_string(spell->getId()) + ".interruptSpell();");
        // The mask holds the three interrupt flags, so equality also shows that the other two stay
        // clear.
        EXPECT_EQ(spell->eventFlags() & 0x0700, c.flag);
        serverTicks(1);
        EXPECT_EQ(spell->state(), spkMagicSpell::CLEANUP_STATE);
        ticksIn(spell, spkMagicSpell::CLEANUP_STATE);
        ASSERT_EQ(spell->state(), spkMagicSpell::DONE_STATE);
        EXPECT_EQ(run("return $log;").find("interrupt ") != std::string::npos, c.callsOnInterrupt);
        // The impact is reported on the way into linger, so it appears in the log only when the
        // interrupt came after that.
        EXPECT_EQ(run("return $log;").find("impact(") != std::string::npos,
                  c.phase == spkMagicSpell::LINGER_STATE)
            << "no linger after an interrupt";
        const SimObjectId id = spell->getId();
        serverTicks(15);
        EXPECT_NE(Sim::lookupObjectById(id), nullptr);
        serverTicks(1);
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    }
}

TEST_F(spkMagicSpellTest, ACasterMovingFasterThanTheLimitInterruptsTheCasting) {
    GameConnection* client = new GameConnection;
    ASSERT_TRUE(client->addToSim());
    // Casting is endless here, so a spell that leaves it can only have been interrupted. The
    // message function records which client was told and what.
    run("function DisplayScreenMessage(%c, %t) { $shown = $shown @ %c @ \":\" @ %t; }"
        "$shown = \"\"; Zap.castingDur = -1;");
    mCaster->setControllingClient(client);
    struct Case {
        F32 speed;
        bool allowed;
        bool interrupts;
    };
    // The limit of 2 itself is still allowed and 2.01 is too fast. The last case moves at 5 with
    // the check switched off and must go on casting.
    const Case cases[] = {{2.0f, true, false}, {2.01f, true, true}, {5.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        run("$log = \"\"; $shown = \"\";");
        mData->allowMovementInterrupts = c.allowed;
        mCaster->velocity = Point3F(0, c.speed, 0);
        spkMagicSpell* spell = cast();
        ASSERT_NE(spell, nullptr);
        serverTicks(3);
        EXPECT_EQ(spell->state() == spkMagicSpell::CASTING_STATE, !c.interrupts);
        EXPECT_EQ(run("return $log;").find("interrupt ") != std::string::npos, c.interrupts);
        EXPECT_EQ(run("return $shown;"),
                  c.interrupts ? std::to_string(client->getId()) + ":SPELL INTERRUPTED." : "");
        // A spell that was not interrupted would cast forever and meet the next case's caster
        // speed, so each one is removed before the loop goes on.
        spell->deleteSelf();
    }
    // The shape is released from its client before the client is deleted, as both would otherwise
    // still refer to each other.
    mCaster->setControllingClient(nullptr);
    client->deleteSelf();
}

TEST_F(spkMagicSpellTest, TimeFactorsApplyWhenAPhraseStarts) {
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    const std::string self = std::to_string(spell->getId());
    CapturedLog log;
    // Two arguments set one phrase, with the name accepted in capitals too; a single argument sets
    // the overall factor. A factor of 0 is replaced by 1, and an unknown name is logged and
    // changes nothing.
    run(self + ".setTimeFactor(\"CASTING\", 2);" + self + ".setTimeFactor(delivery, 0);" + self +
        ".setTimeFactor(sparkle, 3);" + self + ".setTimeFactor(1.5);");
    EXPECT_EQ(
        log.containing("spkMagicSpell::setTimeFactor() -- unknown spell phrase [sparkle].").size(),
        1u);
    EXPECT_EQ(spell->timeFactor(spkMagicSpellData::DeliveryPhase), 1.0f) << "0 becomes 1";
    EXPECT_EQ(spell->overallTimeFactor(), 1.5f);
    serverTicks(1);
    // Folded in at start: casting 0.1 x 2 x 1.5 = 0.3 s, delivery 0.1 x 1.5 = 0.15 s.
    EXPECT_EQ(spell->timeFactor(spkMagicSpellData::CastingPhase), 3.0f);
    // These come after casting has started and must not count. Casting lasts 0.3 s, passed on the
    // tenth tick at 0.32; delivery lasts 0.15 s, passed on the fifth at 0.16.
    run(self + ".setTimeFactor(casting, 10);" + self + ".setTimeFactor(4);");
    EXPECT_EQ(ticksIn(spell, spkMagicSpell::CASTING_STATE), 10u) << "the running phrase keeps 3";
    EXPECT_EQ(ticksIn(spell, spkMagicSpell::DELIVERY_STATE), 5u) << "the overall factor is in";
}

// Server spell and ghost live in one process, joined only by the packets the test hands over, so
// each step shows what the ghost does on its own and what it needs an update for.
TEST_F(spkMagicSpellTest, AGhostFollowsTheServersFlagsAndTakesTheImpact) {
    mData->launchOnServerSignal = true;
    spkMagicSpell* server = cast();
    ASSERT_NE(server, nullptr);
    serverTicks(1);
    spkMagicSpell ghost;
    // The ghost flag is set before the datablock and before any update, since it decides which
    // side's behaviour the spell follows.
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(mData);
    ASSERT_TRUE(ghost.onNewDataBlock(mData));
    // A client not yet zoned in gets the constraints only with a later sync update.
    unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
    EXPECT_EQ(ghost.state(), spkMagicSpell::LATE_STATE) << "no constraints without a zone-in";
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::SyncMask));
    EXPECT_EQ(ghost.state(), spkMagicSpell::CASTING_STATE) << "started at the server's phase";
    const U32 starts = gCounts.starts;
    // The casting phrase ends on the ghost; with launchOnServerSignal it waits for the flag.
    for (U32 i = 0; i < 10; ++i) {
        // Ten frames are 0.32 s, three times the casting duration, so the ghost is held back by
        // the missing signal and not by its clock.
        ghost.advanceFrame(0.032f);
    }
    EXPECT_EQ(ghost.state(), spkMagicSpell::CASTING_STATE);
    ticksIn(server, spkMagicSpell::CASTING_STATE);
    ASSERT_NE(server->eventFlags() & spkMagicSpell::LaunchSignalled, 0);
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::StateMask | spkMagicSpell::LaunchMask));
    ghost.advanceFrame(0.032f);
    EXPECT_EQ(ghost.state(), spkMagicSpell::DELIVERY_STATE);
    EXPECT_GT(gCounts.starts, starts);

    ticksIn(server, spkMagicSpell::DELIVERY_STATE);
    ASSERT_EQ(server->state(), spkMagicSpell::LINGER_STATE);
    // The target is disabled before the packet is built. The ghost has no target object of its own
    // here, so the packet is where its living state comes from.
    mTarget->setDamageState(ShapeBase::Disabled);
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::StateMask | spkMagicSpell::ImpactMask));
    EXPECT_EQ(ghost.impactPosition(), server->impactPosition());
    EXPECT_EQ(ghost.impactNormal(), Point3F(0, 0, 1));
    EXPECT_EQ(ghost.execConditions(), server->execConditions());
    spkConstraintMgr& manager = ghost.constraintManager();
    const S32 target = manager.findSourceIndex(internString("target"));
    const S32 caster = manager.findSourceIndex(internString("caster"));
    ASSERT_GE(target, 0);
    ASSERT_GE(caster, 0);
    EXPECT_EQ(manager.constraintAt(U32(target), 0)->getLivingState(), 0) << "disabled";
    EXPECT_EQ(manager.constraintAt(U32(caster), 0)->getLivingState(), 1);
    // An update only stores what the server sent; the ghost changes phase in its next frame.
    ghost.advanceFrame(0.032f);
    EXPECT_EQ(ghost.state(), spkMagicSpell::LINGER_STATE);
}

TEST_F(spkMagicSpellTest, AClientJoiningLatePlaysOnlyWhatIsLeftOfAnUninterruptedSpell) {
    struct Case {
        const char* name;
        bool joins;
        U8 serverPhase;
        bool interrupted;
        U8 expected;
    };
    const Case cases[] = {
        {"casting", true, spkMagicSpell::CASTING_STATE, false, spkMagicSpell::CASTING_STATE},
        {"delivery", true, spkMagicSpell::DELIVERY_STATE, false, spkMagicSpell::DELIVERY_STATE},
        {"linger", true, spkMagicSpell::LINGER_STATE, false, spkMagicSpell::LINGER_STATE},
        {"no new clients", false, spkMagicSpell::LINGER_STATE, false, spkMagicSpell::DONE_STATE},
        {"interrupted", true, spkMagicSpell::CASTING_STATE, true, spkMagicSpell::DONE_STATE},
    };
    // With endless phases the server moves on only when told to, so the loop below can stop it in
    // the phase each case needs.
    run("Zap.castingDur = -1; Zap.deliveryDur = -1; Zap.lingerDur = -1;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mData->execOnNewClients = c.joins;
        spkMagicSpell* server = cast();
        ASSERT_NE(server, nullptr);
        serverTicks(3);
        while (server->state() < c.serverPhase) {
            run(std::to_string(server->getId()) + ".interruptStage();");
            // The first of the three ticks changes the phase and the other two run in it, so the
            // phase time is 2 x 0.032 = 0.064 whichever phase was reached. The check further down
            // relies on this.
            serverTicks(3);
        }
        if (c.interrupted) {
            run(std::to_string(server->getId()) + ".interrupt();");
            serverTicks(1);
        }
        spkMagicSpell ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(mData);
        ASSERT_TRUE(ghost.onNewDataBlock(mData));
        // Played as two updates: the first without the sync part leaves the ghost waiting, and the
        // second lets it start where the server is.
        unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
        unpackSpell(ghost, packedSpell(*server, spkMagicSpell::SyncMask));
        EXPECT_EQ(ghost.state(), c.expected);
        if (c.expected != spkMagicSpell::DONE_STATE) {
            EXPECT_NEAR(ghost.elapsed(), server->elapsed(), 1e-5f);
            // States and phrases are numbered by different enums, so the state is mapped to its
            // phrase by hand.
            spkPhrase* phrase = ghost.phrase(
                c.expected == spkMagicSpell::CASTING_STATE    ? spkMagicSpellData::CastingPhase
                : c.expected == spkMagicSpell::DELIVERY_STATE ? spkMagicSpellData::DeliveryPhase
                                                              : spkMagicSpellData::LingerPhase);
            ASSERT_NE(phrase, nullptr);
            EXPECT_NEAR(phrase->elapsed(ghost.elapsed()), 0.064f, 1e-4f)
                << "fast-forwarded by the server's phase time";
            // A ghost that starts in a later phase must not have a casting phrase at all, or old
            // effects would play for someone who has just arrived.
            EXPECT_EQ(ghost.phrase(spkMagicSpellData::CastingPhase) != nullptr,
                      c.expected == spkMagicSpell::CASTING_STATE)
                << "earlier phases do not play";
        }
        server->deleteSelf();
    }
}

TEST_F(spkMagicSpellTest, AReceivedElapsedTimeOutOfRangeIsHeldBeforeALateStart) {
    run("Zap.castingDur = -1;");
    spkMagicSpell* server = cast();
    ASSERT_NE(server, nullptr);
    serverTicks(3);
    // The state block ends with the phase elapsed and elapsed times, then three clear flags.
    U8 probe[BitStream::PacketSizeBytes] = {};
    BitStream measure(probe, sizeof(probe));
    // Packs the state block alone to find where it ends. Counting back 3 flag bits and 32 bits of
    // float gives the start of the elapsed time; the phase time lies another 32 bits before it.
    server->packUpdate(nullptr, spkMagicSpell::StateMask, &measure);
    const U32 elapsedAt = measure.getBitPosition() - 3 - 32;

    struct Case {
        F32 phaseElapsed;
        F32 elapsed;
        F32 heldPhase;
        F32 heldElapsed;
    };
    // Both times are capped at 86400, the phase time may not exceed the spell's, and it may not be
    // negative: 5 with a spell time of 1 becomes 1, and -3 becomes 0.
    const Case cases[] = {
        {1e30f, 1e30f, 86400.0f, 86400.0f},
        {5.0f, 1.0f, 1.0f, 1.0f},
        {-3.0f, 2.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        spkMagicSpell ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(mData);
        ASSERT_TRUE(ghost.onNewDataBlock(mData));
        unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
        ASSERT_EQ(ghost.state(), spkMagicSpell::LATE_STATE);
        U8 packet[BitStream::PacketSizeBytes] = {};
        BitStream stream(packet, sizeof(packet));
        // The state block sits at the same place as in the measured packet, so the offset found
        // there still holds with the sync part added behind it.
        server->packUpdate(nullptr, spkMagicSpell::StateMask | spkMagicSpell::SyncMask, &stream);
        const U32 end = stream.getBitPosition();
        U8 original[BitStream::PacketSizeBytes];
        // An untouched copy is needed because the bits behind the times are about to be damaged by
        // the writes.
        memcpy(original, packet, sizeof(packet));
        // The two writes cover 64 bits, from elapsedAt - 32 up to elapsedAt + 32, where the
        // copying of the tail then begins.
        stream.setBitPosition(elapsedAt - 32);
        stream.write(c.phaseElapsed);
        stream.write(c.elapsed);
        // Writing clears the rest of the last byte: the bits after the times go again.
        BitStream tail(original, sizeof(original));
        tail.setBitPosition(elapsedAt + 32);
        while (tail.getBitPosition() < end) {
            stream.writeBool(tail.readBool());
        }
        unpackSpell(ghost, std::string(reinterpret_cast<const char*>(packet), (end + 7) / 8));
        ASSERT_EQ(ghost.state(), spkMagicSpell::CASTING_STATE);
        EXPECT_EQ(ghost.elapsed(), c.heldElapsed);
        EXPECT_EQ(ghost.phrase(spkMagicSpellData::CastingPhase)->elapsed(ghost.elapsed()),
                  c.heldPhase);
    }
}

TEST_F(spkMagicSpellTest, WaterAroundTheCasterAndTheImpactSetsTheirConditions) {
    WaterBlock water;
    water.assignFieldByName("liquidType", "Water");
    Matrix44F place;
    // The base at z = -20 and a height of 20 put the surface at 0. The block spans -10 to 10 in x
    // and y, so caster and target stay inside it and only their height matters.
    place.setColumn(3, Point3F(-10, -10, -20)); // the surface at z = 0
    water.setTransform(place);
    water.setScale(Point3F(20, 20, 20));
    ASSERT_TRUE(water.addToSim());
    struct Case {
        F32 casterZ;
        F32 targetZ;
        U32 conditions;
    };
    const Case cases[] = {
        {-2.0f, -5.0f, spkEffectDefs::CASTER_IN_WATER | spkEffectDefs::IMPACT_IN_WATER},
        {2.0f, -5.0f, spkEffectDefs::IMPACT_IN_WATER},
        {-2.0f, 5.0f, spkEffectDefs::CASTER_IN_WATER},
        {2.0f, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.casterZ);
        SCOPED_TRACE(c.targetZ);
        Matrix44F at;
        at.setColumn(3, Point3F(1, 1, c.casterZ));
        mCaster->setTransform(at);
        at.setColumn(3, Point3F(3, 3, c.targetZ));
        mTarget->setTransform(at);
        spkMagicSpell* spell = cast();
        ASSERT_NE(spell, nullptr);
        serverTicks(1);
        // The caster's condition is set at start-up, so it is checked while casting; the impact's
        // is known only in linger, where both are compared.
        EXPECT_EQ(spell->execConditions() & spkEffectDefs::CASTER_IN_WATER,
                  c.conditions & spkEffectDefs::CASTER_IN_WATER);
        ticksIn(spell, spkMagicSpell::CASTING_STATE);
        ticksIn(spell, spkMagicSpell::DELIVERY_STATE);
        ASSERT_EQ(spell->state(), spkMagicSpell::LINGER_STATE);
        EXPECT_EQ(spell->execConditions() & 0x18000000u, c.conditions);
        spell->deleteSelf();
    }
    water.removeFromSim();
}

TEST_F(spkMagicSpellTest, DamageReportsAndTransformCallsReachTheDatablock) {
    // The script gets the position before the two numbers that follow it, while reportDamage takes
    // them the other way round: 4.0, 3.0 and then the point arrive as the point, 4 and 3.
    run("function spkMagicSpellData::onDamage(%d, %s, %l, %f, %o, %dd, %n, %p, %a, %r, %i) {"
        "  $damage = %l @ \"|\" @ %f @ \"|\" @ %o @ \"|\" @ %dd @ \"|\" @ %n @ \"|\" @ %p @"
        "  \"|\" @ %a @ \"|\" @ %r @ \"|\" @ %i; }"
        "function spkMagicSpellData::onMark(%d, %s, %c, %o, %t, %x) {"
        "  $mark = %c @ \"|\" @ %o @ \"|\" @ %t @ \"|\" @ %x; return \"ok\"; }");
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    spell->reportDamage("burn", "fire", mTarget->getId(), 12.5f, 2, 4.0f, 3.0f, Point3F(1, 2, 3),
                        0.5f);
    EXPECT_EQ(run("return $damage;"), "burn|fire|" + std::to_string(mTarget->getId()) +
                                          "|12.5|2|1.000000 2.000000 3.000000|4|3|0.5");
    Matrix44F transform;
    transform.setColumn(3, Point3F(7, 8, 9));
    // The null object arrives as empty text. The transform becomes seven numbers, the position and
    // then axis and angle, where no rotation reads 1 0 0 0. The script's return value is handed
    // back to the caller.
    EXPECT_STREQ(spell->callScriptWithTransform("onMark", nullptr, transform, "extra"), "ok");
    EXPECT_EQ(run("return $mark;"), std::to_string(mCaster->getId()) + "||7 8 9 1 0 0 0|extra");
}

TEST_F(spkMagicSpellTest, ADeletedCasterIsForgottenAndTheSpellGoesOn) {
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    serverTicks(1);
    EXPECT_EQ(spell->tickAfterObject(), mCaster);
    mCaster->deleteSelf();
    // Deleting the caster clears both the reference and the tick order that hung on it, so the
    // spell does not keep a dangling pointer. Script sees -1 from then on.
    EXPECT_EQ(spell->caster(), nullptr);
    EXPECT_EQ(spell->tickAfterObject(), nullptr);
    EXPECT_EQ(run("return " + std::to_string(spell->getId()) + ".getCaster();"), "-1");
    ticksIn(spell, spkMagicSpell::CASTING_STATE);
    EXPECT_EQ(spell->state(), spkMagicSpell::DELIVERY_STATE);
    mCaster = addShape(); // for the tear-down
    mShapeIds[0] = mCaster->getId();
}

// Objects may reach a client after the spell that uses them. The spell then knows only their scope
// ids, and adoptArrivedGhost fills in the caster or target when an object with a matching id turns
// up.
TEST_F(spkMagicSpellTest, AGhostBindsACasterAndTargetThatArriveLaterByTheirScopeIds) {
    spkMagicSpell* server = cast();
    ASSERT_NE(server, nullptr);
    serverTicks(1);
    ASSERT_NE(mCaster->effectId(), 0) << "the server's manager gave it a scope id";
    spkMagicSpell ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(mData);
    ASSERT_TRUE(ghost.onNewDataBlock(mData));
    unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::SyncMask));
    EXPECT_EQ(ghost.caster(), nullptr) << "not ghosted to this client";
    EXPECT_EQ(ghost.target(), nullptr);

    // Declared after the ghost spell, these objects are destroyed before it, so the spell outlives
    // what it has adopted.
    MovingShape casterGhost;
    casterGhost.setEffectIdFromNetwork(mCaster->effectId());
    SceneObject targetGhost;
    targetGhost.setEffectIdFromNetwork(mTarget->effectId());
    SceneObject stranger;
    stranger.setEffectIdFromNetwork(0x3FFF);
    // An object whose id matches neither caster nor target must be ignored.
    ghost.adoptArrivedGhost(&stranger);
    EXPECT_EQ(ghost.caster(), nullptr);
    ghost.adoptArrivedGhost(&casterGhost);
    ghost.adoptArrivedGhost(&targetGhost);
    EXPECT_EQ(ghost.caster(), &casterGhost);
    EXPECT_EQ(ghost.tickAfterObject(), &casterGhost);
    EXPECT_EQ(ghost.target(), &targetGhost);
}

TEST_F(spkMagicSpellTest, AGhostFliesItsOwnMissileDuringDelivery) {
    // 3200 ms are 100 ticks, so neither missile runs out of time while the test is going on.
    addMissile(3200);
    mData->launchOnServerSignal = true;
    spkMagicSpell* server = cast();
    ASSERT_NE(server, nullptr);
    serverTicks(1);
    spkMagicSpell ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(mData);
    ASSERT_TRUE(ghost.onNewDataBlock(mData));
    unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::SyncMask));
    ASSERT_EQ(ghost.state(), spkMagicSpell::CASTING_STATE);
    spkMagicMissile* missile = ghost.missile();
    ASSERT_NE(missile, nullptr) << "made on entering casting";
    // Both sides fly a missile of their own; the client's is local, is steered by what the launch
    // update carries and reports nothing to the server's spell.
    EXPECT_NE(missile, server->missile());
    EXPECT_TRUE(missile->isGhost()) << "client-only";
    const SimObjectId id = missile->getId();
    MovingShape casterGhost; // the missile is aimed from its caster
    casterGhost.setEffectIdFromNetwork(mCaster->effectId());
    ghost.adoptArrivedGhost(&casterGhost);

    ticksIn(server, spkMagicSpell::CASTING_STATE);
    // Changed on the server before the launch update is packed, so that the ghost's missile shows
    // whether speed and direction really came with it. The datablock's own speed is 10.
    server->missile()->setStartingSpeed(25.0f);
    server->missile()->setStartingDirection(Point3F(0, 0, 1));
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::StateMask | spkMagicSpell::LaunchMask));
    EXPECT_EQ(missile->startingSpeed(), 25.0f);
    EXPECT_EQ(missile->startingDirection(), Point3F(0, 0, 1));
    ghost.advanceFrame(0.032f);
    ASSERT_EQ(ghost.state(), spkMagicSpell::DELIVERY_STATE);
    EXPECT_TRUE(missile->isLaunched());
    EXPECT_EQ(missile->getVelocity(), Point3F(0, 0, 25));

    run(std::to_string(server->getId()) + ".interruptStage();");
    // The server has not ticked since the interrupt: its flag alone travels in the state update
    // and is enough to end the ghost's delivery.
    unpackSpell(ghost, packedSpell(*server, spkMagicSpell::StateMask));
    ghost.advanceFrame(0.032f);
    EXPECT_EQ(ghost.state(), spkMagicSpell::LINGER_STATE);
    EXPECT_EQ(ghost.missile(), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << "deleted on leaving delivery";
}

TEST_F(spkMagicSpellTest, ACasterGoneBeforeStartUpIsLoggedAndTheSpellStillRuns) {
    spkMagicSpell* spell = cast();
    ASSERT_NE(spell, nullptr);
    // Deleted between the cast and the first tick, which is when the start-up looks for the
    // caster.
    mCaster->deleteSelf();
    CapturedLog log;
    serverTicks(1);
    const std::string target = std::string(" -- NULL caster. target = ") + mTarget->debugString();
    // Two steps of the start-up each notice the missing caster and log it once. Neither stops the
    // spell, which casts and delivers without one.
    EXPECT_EQ(log.containing("spkMagicSpell::finish_startup()" + target).size(), 1u);
    EXPECT_EQ(log.containing("spkMagicSpell::init_constraints()" + target).size(), 1u);
    EXPECT_EQ(spell->state(), spkMagicSpell::CASTING_STATE);
    ticksIn(spell, spkMagicSpell::CASTING_STATE);
    EXPECT_EQ(spell->state(), spkMagicSpell::DELIVERY_STATE);
    mCaster = addShape(); // for the tear-down
    mShapeIds[0] = mCaster->getId();
}

TEST_F(spkMagicSpellTest, AGhostsListenerFollowsTheAudioListenerEveryFrame) {
    // An effect bound to the listener gives the spell a constraint to check, and endless casting
    // keeps the ghost in one phase meanwhile.
    run("datablock spkEffectWrapperData(AtListenerFx) { effect = BoltCore; lifetime = 0.05;"
        "  posConstraint = \"listener\"; };"
        "Zap.addCastingEffect(AtListenerFx); Zap.castingDur = -1;");
    FakeOpenAL openAL;
    openAL.listenerPosition = Point3F(1, 2, 3);
    spkMagicSpell* server = cast();
    ASSERT_NE(server, nullptr);
    serverTicks(1);
    {
        // The inner block ends the ghost's life before the server spell and the effect datablock
        // are deleted.
        spkMagicSpell ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(mData);
        ASSERT_TRUE(ghost.onNewDataBlock(mData));
        unpackSpell(ghost, packedSpell(*server, ~0u & ~spkMagicSpell::SyncMask));
        unpackSpell(ghost, packedSpell(*server, spkMagicSpell::SyncMask));
        const S32 source = ghost.constraintManager().findSourceIndex(internString("listener"));
        ASSERT_GE(source, 0);
        spkConstraint* listener = ghost.constraintManager().constraintAt(U32(source), 0);
        Point3F at;
        listener->getPosition(at, 0.0f);
        EXPECT_EQ(at, Point3F(1, 2, 3));
        // The new position is taken over by advanceFrame and not at once, so the listener is read
        // again only after a frame.
        openAL.listenerPosition = Point3F(4, 5, 6);
        ghost.advanceFrame(0.016f);
        listener->getPosition(at, 0.0f);
        EXPECT_EQ(at, Point3F(4, 5, 6));
    }
    server->deleteSelf();
    // The lists are emptied first, so that Zap no longer refers to the effect when it is deleted.
    run("Zap.reset(); AtListenerFx.delete();");
}
