// The pack's start-up state seen from script: preferences, constants and engine queries,
// the re-registration of datablocks changed since a mark, the effect-id wrap, the
// end-of-mission reset of the client registries, and the pack's datablock reference types.
#include "spk/sparkwork.h"
#include "spk/spkChoreographer.h"

#include "console/consoleBaseType.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/dataBlockReference.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

// Drives the pack through the script engine and compares what comes back with what the C++ side
// holds. run() executes script text and gives its return value, while lookups by name and calls on
// Sparkwork look at the same state from the engine's side. The object names, the datablock mark,
// the effect-id counter and the client registries are global and outlive a test, so tests that add
// objects delete them at the end, and the id test measures from wherever the counter stands.
TEST(SparkworkScriptTest, PreferencesConstantsAndQueries) {
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"$pref::SPK::targetSelectionMask", "16384"},
        {"$pref::SPK::targetSelectionRange", "200"},
        {"$pref::SPK::targetSelectionTimeoutMS", "500"},
        {"$pref::SPK::missileCollisionMask", "16385"},
        {"$pref::SPK::clickToTargetSelf", "0"},
        {"$SPK::IMPACTED_PRIMARY", "536870912"},
        {"$SPK::CLIENT_ONLY", "8"},
        {"$SPK::INFINITE_TIME == -1", "1"},
        {"$SPK::INFINITE_REPEATS", "-1"},
        {"spkGetEngine()", "OSN"},
        {"spkQVLSupportEnabled()", "1"},
        {"spkLegacyLighting()", "0"},
        {"wasSyntaxError()", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The result is text, so numbers have to match as printed; INFINITE_TIME is compared
        // inside the script, which leaves its printed form out of the test.
        EXPECT_EQ(run(std::string("return ") + c.expression + ";"), c.value);
    }
}

TEST(SparkworkScriptTest, TouchRegistersAgainOnlyWhatChangedSinceTheMark) {
    run("datablock spkChoreographerData(Steady) { ranking = 1; };"
        "datablock spkChoreographerData(Changed) { ranking = 1; };");
    // Looks the name up afresh on each call, as a key is wanted before and after the datablock is
    // registered again. The name must exist, since the result isn't checked for null.
    auto keyOf = [](const char* name) {
        return static_cast<SimDataBlock*>(Sim::lookupObject(name))->getModifiedKey();
    };
    const U32 steady = keyOf("Steady");
    const U32 unmarked = keyOf("Changed");
    // An edit with no mark set. The edit itself may move Changed's key, hence the >= below, while
    // a touch alone must leave both keys as they are.
    run("Changed.ranking = 1; touchDataBlocks();");
    EXPECT_EQ(keyOf("Steady"), steady) << "no mark, nothing";
    EXPECT_GE(keyOf("Changed"), unmarked);
    const U32 beforeMark = keyOf("Changed");
    run("touchDataBlocks();");
    EXPECT_EQ(keyOf("Changed"), beforeMark);
    run("markDataBlocks(); Changed.ranking = 2;");
    const U32 edited = keyOf("Changed");
    // Registering again has to keep the id, or whatever refers to the datablock by id would lose
    // it.
    const SimObjectId id = Sim::lookupObject("Changed")->getId();
    run("touchDataBlocks();");
    ASSERT_NE(Sim::lookupObject("Changed"), nullptr);
    EXPECT_GT(keyOf("Changed"), edited) << "registered again";
    EXPECT_EQ(Sim::lookupObject("Changed")->getId(), id);
    EXPECT_EQ(run("return Changed.ranking;"), "2");
    EXPECT_EQ(keyOf("Steady"), steady);
    run("Changed.ranking = 3;");
    const U32 again = keyOf("Changed");
    run("touchDataBlocks();");
    EXPECT_EQ(keyOf("Changed"), again) << "a touch uses its mark up";
    run("Steady.delete(); Changed.delete();");
}

TEST(SparkworkScriptTest, EffectIdsWrapAfterTheLast) {
    const U16 first = Sparkwork::nextEffectId();
    // One id is taken above and 0x3FFF - 1 = 16382 here, 16383 in all, so the next call has to
    // come back to the first. Zero must not turn up: an object with effect id 0 doesn't join the
    // registry.
    for (U32 i = 1; i < 0x3FFF; ++i) {
        ASSERT_NE(Sparkwork::nextEffectId(), 0);
    }
    EXPECT_EQ(Sparkwork::nextEffectId(), first) << "16383 ids, then again";
}

TEST(SparkworkScriptTest, TheEndOfAMissionEmptiesTheClientRegistries) {
    spkChoreographer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    SceneObject* object = new SceneObject;
    ASSERT_TRUE(object->addToSim());
    object->setEffectIdFromNetwork(5);
    // The object is no ghost and so doesn't join by being added; it is registered by hand, and the
    // flag that goes with the entry is set too.
    Sparkwork::registerScopeAlwaysObject(object);
    object->setEffectsPackRegistered(true);
    EXPECT_EQ(Sparkwork::findScopeAlwaysObject(5), object);
    run("spkEndMissionNotify();");
    EXPECT_EQ(Sparkwork::findScopeAlwaysObject(5), nullptr);
    // The flag has to fall with the entry, or the object would still count as registered in an
    // emptied registry.
    EXPECT_FALSE(object->isEffectsPackRegistered());
    object->deleteSelf();
}

TEST(SparkworkScriptTest, AConnectionResolvesOnlyTheGhostsItHas) {
    run("new NetConnection(LookupConnection);");
    ASSERT_NE(Sim::lookupObject("LookupConnection"), nullptr);
    // "0" is the script's answer for no object, and it's the same for a negative ghost index, an
    // unused one and one far too large.
    EXPECT_EQ(run("return LookupConnection.ResolveGhost(-1);"), "0");
    CapturedLog log;
    EXPECT_EQ(run("return LookupConnection.ResolveGhost(5);"), "0");
    EXPECT_EQ(run("return LookupConnection.ResolveGhost(999999);"), "0");
    EXPECT_EQ(
        log.containing("NetConnection::ResolveGhost() - could not resolve object \"5\"").size(),
        1u);
    EXPECT_EQ(run("return LookupConnection.GetGhostIndex(NoSuchObject);"), "0");
    run("LookupConnection.delete();");
}

namespace {

ConsoleBaseType* typeNamed(const char* name) {
    for (ConsoleBaseType* type = ConsoleBaseType::typeList(); type; type = type->nextType()) {
        if (std::string(type->typeName()) == name) {
            return type;
        }
    }
    return nullptr;
}

} // namespace

TEST(SparkworkScriptTest, ThePackRegistersADatablockTypeForEachOfItsDatablockClasses) {
    const char* const names[] = {
        "TypespkChoreographerDataPtr", "TypespkEffectronDataPtr", "TypespkEffectWrapperDataPtr",
        "TypeSimDataBlockPtr", "TypespkMagicMissileDataPtr", "TypespkMagicSpellDataPtr",
        "TypespkSelectronDataPtr", "TypespkAnimClipDataPtr", "TypespkAnimLockDataPtr",
        "TypespkCameraShakeDataPtr", "TypespkDamageDataPtr", "TypespkLightDataPtr",
        "TypespkMachineGunDataPtr", "TypespkModelDataPtr", "TypespkMooringDataPtr",
        "TypespkScriptEventDataPtr", "TypespkStaticShapeDataPtr", "TypespkZodiacDataPtr",
        "TypespkPathDataPtr", "TypespkXM_BaseDataPtr", "TypeByteRange",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(typeNamed(name), nullptr);
    }
}

TEST(SparkworkScriptTest, AChoreographerReferenceTakesEveryKindOfChoreographerData) {
    ConsoleBaseType* type = typeNamed("TypespkChoreographerDataPtr");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isDatablockType());
    run("datablock spkEffectronData(RefEffectron) { category = \"test\"; };"
        "datablock spkMagicSpellData(RefSpell) { category = \"test\"; };"
        "datablock spkLightData(RefLight) { category = \"test\"; };");
    // RefLight has to exist, so that its refusal below is due to its class and not to a missing
    // name.
    ASSERT_NE(Sim::lookupObject("RefLight"), nullptr);
    struct Case {
        const char* value;
        bool taken;
    };
    const Case cases[] = {{"RefEffectron", true}, {"RefSpell", true}, {"RefLight", false},
                          {"NoSuchData", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DataBlockReference reference = assignDataBlockReference(type, c.value);
        EXPECT_EQ(reference.stored, c.taken ? Sim::lookupObject(c.value) : nullptr);
        EXPECT_EQ(reference.refused, !c.taken);
        if (c.taken) {
            // The stored pointer is turned back into text, which has to be the name it was set
            // from.
            EXPECT_STREQ(type->getData(&reference.stored, nullptr, 0), c.value);
        }
    }
    SimDataBlock* stored = nullptr;
    // Two values can't go into one pointer, so nothing is stored, not even the first.
    const char* two[] = {"RefEffectron", "RefSpell"};
    CapturedLog log;
    type->setData(&stored, 2, two, nullptr, 0);
    EXPECT_EQ(stored, nullptr);
    EXPECT_EQ(log.containing("Cannot set multiple args to a single pointer.").size(), 1u);
    run("RefEffectron.delete(); RefSpell.delete(); RefLight.delete();");
}
