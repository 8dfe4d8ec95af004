// Effect wrappers and their datablocks with a test adapter: the adapter found at onAdd, the
// derived timing and definitions, the stream, the condition tests, timing under a time
// factor, one-shot and stopped effects, placement from constraints and modifiers, and a
// wrapper that is an "#effect" source.
#include "spkTestEffects.h"

#include "spk/spkByteRange.h"
#include "spk/spkConstraint.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkXM_Base.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Moves the placement up by one unit.
class LiftModifier : public spkXM_Base {
public:
    using spkXM_Base::spkXM_Base;
    // Edits the position in place, so each run adds one more unit: (1, 2, 3) becomes (1, 2, 4),
    // and a second run would give a z of 5. That lets a test count the runs from the result.
    void applyModifier(F32, F32, Point3F& position, Matrix44F&, Point3F&, Point3F&) override {
        position.z += 1.0f;
    }
};
class LiftData : public spkXM_BaseData {
public:
    // Ties the new modifier to the wrapper and to this datablock, so the datablock has to outlive
    // the wrappers made from it. A plain spkXM_BaseData makes no modifier, which the placement
    // test uses to end a list early.
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool) override {
        return new LiftModifier(wrapper, this);
    }
};

// The three choreographer datablocks serve as effects for the test adapter: it runs BoltEffect as
// a one-shot and GlowEffect as a lasting effect, and does not take PlainEffect. Each test declares
// its wrapper datablock under the one name FxTest.
class spkEffectWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        // The counts are global and include the failStart switch, so without this reset one test's
        // forced failure would reach the next.
        gCounts = TestEffectCounts();
        run("datablock spkChoreographerData(BoltEffect) { category = \"test\"; }; datablock "
            "spkChoreographerData(GlowEffect) { category = \"test\"; };"
            "datablock spkChoreographerData(PlainEffect) { category = \"test\"; };");
    }
    void TearDown() override {
        // FxTest is tested for first because a test may not have declared it or may have had it
        // refused. It goes before the effects it refers to.
        run("if (isObject(FxTest)) FxTest.delete(); BoltEffect.delete(); GlowEffect.delete();"
            "PlainEffect.delete();");
    }
    // Gives null when the datablock is refused, since the lookup then finds nothing to cast. The
    // name is fixed, so a test that declares twice deletes the first FxTest before the second
    // call.
    static spkEffectWrapperData* declare(const std::string& fields) {
        run("datablock spkEffectWrapperData(FxTest) { " + fields + " };");
        return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    }
};

} // namespace

TEST(spkByteRangeTest, OneTextSetsLowAndHigh) {
    const struct {
        const char* text;
        U8 low;
        U8 high;
    } cases[] = {{"5", 5, 255}, {"3 9", 3, 9}, {"", 0, 255}};
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(TypeByteRange);
    ASSERT_NE(type, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both bounds start at 7, a value none of the cases expects, so a bound that setData
        // leaves untouched fails the check. With "5" the low bound becomes 5 and the high one has
        // to move from 7 to 255.
        ByteRange range{7, 7};
        const char* argv[] = {c.text};
        type->setData(&range, 1, argv, nullptr, 0);
        EXPECT_EQ(range.low, c.low);
        EXPECT_EQ(range.high, c.high);
    }
    ByteRange range{7, 8};
    const char* two[] = {"1", "2"};
    CapturedLog log;
    // Both bounds belong in one text, as in "3 9". Two separate arguments are refused with a log
    // line, and the range stays 7 to 8, which getData then writes out as one text.
    type->setData(&range, 2, two, nullptr, 0);
    EXPECT_EQ(range.low, 7) << "unchanged";
    EXPECT_EQ(log.containing("ByteRange must be set as").size(), 1u);
    EXPECT_STREQ(type->getData(&range, nullptr, 0), "7 8");
}

TEST_F(spkEffectWrapperTest, OnAddFindsTheAdapterAndDerivesTimingAndDefinitions) {
    // The values are picked to force each derivation. A fade-in of 5 is cut to the lifetime of 2.
    // Since there is a residue lifetime, the fade-out of 1 moves to ResidueFade and FadeOut drops
    // to 0.
    spkEffectWrapperData* data = declare("effect = BoltEffect; lifetime = 2; fadeInTime = 5;"
                                         "residueLifetime = 3; fadeOutTime = 1;"
                                         "constraint = \"caster.mount0\"; rankingRange = 5;");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->adapterDesc, &gTestAdapter);
    EXPECT_FLOAT_EQ(data->timing[spkEffectWrapperData::FadeIn], 2.0f) << "at most the lifetime";
    EXPECT_FLOAT_EQ(data->timing[spkEffectWrapperData::FadeOut], 0.0f) << "the residue fades";
    EXPECT_FLOAT_EQ(data->timing[spkEffectWrapperData::ResidueFade], 1.0f);
    EXPECT_EQ(data->posConstraintDef.kind, spkConstraintSpec::Object);
    // The single "constraint" field fills both the position and the orientation definition, so the
    // two share the node name taken from "caster.mount0".
    EXPECT_EQ(data->orientConstraintDef.nodeName, data->posConstraintDef.nodeName);
    // No aim constraint was declared; the second position falls back to the camera, and this is
    // the third definition counted below.
    EXPECT_EQ(data->posConstraint2Def.name, internString("camera"));
    EXPECT_EQ(data->rankingRange.low, 5);
    EXPECT_EQ(data->rankingRange.high, 255);
    std::vector<spkConstraintSpec> definitions;
    data->gatherConstraintDefs(definitions);
    EXPECT_EQ(definitions.size(), 3u) << "position, orientation and aim; no life definition";
}

TEST_F(spkEffectWrapperTest, AnEffectNoAdapterTakesIsRefused) {
    // The capture has to exist before declare(), which is where both messages are logged: one
    // names the effect, the other comes from onAdd.
    CapturedLog log;
    EXPECT_EQ(declare("effect = PlainEffect;"), nullptr);
    EXPECT_EQ(log.containing("effect PlainEffect has an undefined type.").size(), 1u);
    EXPECT_EQ(log.containing("spkEffectWrapperData::onAdd() -- unknown effect type.").size(), 1u);
}

TEST_F(spkEffectWrapperTest, TheStreamCarriesTheFieldsAndTheClientResolvesTheEffect) {
    run("datablock spkXM_BaseData(TestModifier) { category = \"test\"; };");
    // The modifier sits at index 2 with 0 and 1 empty, and the conditions at index 1, so the test
    // covers sparse arrays as well as plain fields.
    spkEffectWrapperData* data =
        declare("effect = BoltEffect; effectName = \"Spark\"; posConstraint = \"caster\";"
                "delay = 0.5; lifetime = 4; isLooping = true; levelOfDetailRange = \"2 6\";"
                "execConditions[1] = 12; execOffConditions[1] = 3; scaleFactor = 2;"
                "xfmModifiers[2] = TestModifier; forcedBBox = \"0 0 0 1 2 3\"; mass = 7;");
    ASSERT_NE(data, nullptr);
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream out(buffer, sizeof(buffer));
    data->packToStream(&out);
    // Packing changes the sending datablock too: the modifier declared at index 2 is found at
    // index 0 afterwards, and the copy receives it there.
    EXPECT_NE(data->xfmModifiers[0], nullptr) << "the listed modifiers close up";

    // The fields are read before the copy joins the simulation, because addToSim() needs the
    // received effect id to find the effect. Sender and copy share one simulation here, so the id
    // leads to the same BoltEffect object.
    spkEffectWrapperData* copy = new spkEffectWrapperData;
    BitStream in(buffer, sizeof(buffer));
    copy->unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    ASSERT_TRUE(copy->addToSim()) << "the effect found by the id received";
    char error[256] = "";
    EXPECT_TRUE(copy->preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(copy->effect, Sim::lookupObject("BoltEffect"));
    EXPECT_STREQ(copy->effectName, "Spark");
    EXPECT_FLOAT_EQ(copy->delay, 0.5f);
    EXPECT_FLOAT_EQ(copy->lifetime, 4.0f);
    EXPECT_TRUE(copy->isLooping);
    EXPECT_EQ(copy->levelOfDetailRange.low, 2);
    EXPECT_EQ(copy->levelOfDetailRange.high, 6);
    EXPECT_EQ(copy->execConditions[1], 12);
    // The mask joins the conditions that must be on with those that must be off: 12 | 3 = 15.
    EXPECT_EQ(copy->conditionMasks[1], 15u);
    EXPECT_FLOAT_EQ(copy->scaleFactor, 2.0f);
    EXPECT_EQ(copy->xfmModifiers[0], Sim::lookupObject("TestModifier"));
    EXPECT_EQ(copy->forcedBBox.max, Point3F(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->mass, 7.0f);
    EXPECT_EQ(copy->posConstraintDef.kind, spkConstraintSpec::Object);
    // TearDown knows neither the copy nor TestModifier, so the test removes both, the copy first
    // because it points to the modifier.
    copy->deleteSelf();
    run("TestModifier.delete();");
}

TEST_F(spkEffectWrapperTest, ExecutionConditionsPassOneOfTheAlternatives) {
    spkEffectWrapperData* open = declare("effect = BoltEffect;");
    ASSERT_NE(open, nullptr);
    // With no conditions declared, any set of conditions passes, from none to all 24 bits tried
    // here.
    EXPECT_TRUE(open->testExecConditions(0));
    EXPECT_TRUE(open->testExecConditions(0xFFFFFF));
    run("FxTest.delete();");
    spkEffectWrapperData* data =
        declare("effect = BoltEffect; execConditions[0] = 1; execOffConditions[0] = 2;"
                "execConditions[1] = 4;");
    ASSERT_NE(data, nullptr);
    // Alternative 0 wants bit 1 on and bit 2 off; alternative 1 wants bit 4 on. So 3 fails, having
    // bit 2 set and bit 4 clear, while 6 passes through alternative 1 although bit 2 rules out
    // alternative 0. The undeclared alternatives do not count as open ones, or 0 and 8 would pass.
    const struct {
        U32 conditions;
        bool passes;
    } cases[] = {{1, true}, {3, false}, {4, true}, {6, true}, {0, false}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conditions);
        EXPECT_EQ(data->testExecConditions(c.conditions), c.passes);
    }
}

TEST_F(spkEffectWrapperTest, TheTimeFactorScalesTheTiming) {
    spkEffectWrapperData* data =
        declare("effect = GlowEffect; delay = 1; lifetime = 3; fadeInTime = 0.5;"
                "fadeOutTime = 0.5;");
    ASSERT_NE(data, nullptr);
    // The last argument is the time factor. It doubles the delay and the fades as well as the
    // lifetime: 1, 3, 0.5 and 0.5 become 2, 6, 1 and 1.
    std::unique_ptr<spkEffectWrapper> wrapper(spkEffectWrapper::create(nullptr, data, nullptr, 2));
    ASSERT_NE(wrapper, nullptr);
    wrapper->prepTiming();
    EXPECT_FLOAT_EQ(wrapper->delay(), 2.0f);
    EXPECT_FLOAT_EQ(wrapper->lifetime(), 6.0f);
    EXPECT_FLOAT_EQ(wrapper->fadeIn(), 1.0f);
    EXPECT_FLOAT_EQ(wrapper->fadeOut(), 1.0f);

    ASSERT_TRUE(wrapper->start(0.0f));
    EXPECT_EQ(gCounts.updates, 0u) << "waiting for the delay";
    EXPECT_FALSE(wrapper->isInScope());
    // update() takes the time since the last call, not a clock time. At 2.5 s the delay of 2 is
    // over by 0.5 s, half of the fade-in of 1.
    EXPECT_TRUE(wrapper->update(2.5f));
    EXPECT_FLOAT_EQ(wrapper->fadeValue(), 0.5f) << "half way into the fade-in";
    EXPECT_TRUE(wrapper->update(4.0f));
    EXPECT_FLOAT_EQ(wrapper->fadeValue(), 1.0f);
    // The fade-out follows the lifetime and is not part of it. The effect lives from 2 s to 8 s,
    // so at 2.5 + 4 + 2 = 8.5 s it is half faded, and it is done at 9 s.
    EXPECT_TRUE(wrapper->update(2.0f));
    EXPECT_FLOAT_EQ(wrapper->fadeValue(), 0.5f) << "half way out";
    EXPECT_FALSE(wrapper->isDone());
    wrapper->update(0.5f);
    EXPECT_TRUE(wrapper->isDone());
}

TEST_F(spkEffectWrapperTest, AOneShotRunsOnceAndNotAtAllWhenItsTimeHasLongPassed) {
    spkEffectWrapperData* data = declare("effect = BoltEffect; delay = 1;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper(spkEffectWrapper::create(nullptr, data, nullptr, 1));
    wrapper->prepTiming();
    ASSERT_TRUE(wrapper->start(0.0f));
    // The result tells whether the effect ran in this update: not at 0.5 s, yes at 1.1 s, just
    // past the delay of 1, and no more at 1.2 s.
    EXPECT_FALSE(wrapper->update(0.5f));
    EXPECT_TRUE(wrapper->update(0.6f));
    EXPECT_FALSE(wrapper->update(0.1f));
    EXPECT_EQ(gCounts.updates, 1u);

    // A new wrapper on the same datablock has its own clock, but the counts are shared, so the
    // total staying at 1 shows that this one did not run.
    std::unique_ptr<spkEffectWrapper> late(spkEffectWrapper::create(nullptr, data, nullptr, 1));
    late->prepTiming();
    ASSERT_TRUE(late->start(0.0f));
    EXPECT_FALSE(late->update(2.5f)) << "1.5 s after its delay ended";
    EXPECT_EQ(gCounts.updates, 1u);
}

TEST_F(spkEffectWrapperTest, AStoppedEffectFadesOutAndIsDone) {
    spkEffectWrapperData* data = declare("effect = GlowEffect; fadeOutTime = 1;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper(spkEffectWrapper::create(nullptr, data, nullptr, 1));
    wrapper->prepTiming();
    ASSERT_TRUE(wrapper->start(0.0f));
    // No lifetime is declared, so ten seconds do not end the effect; it takes stop() to begin the
    // fade-out.
    for (U32 i = 0; i < 10; ++i) {
        wrapper->update(1.0f);
    }
    EXPECT_FALSE(wrapper->isDone()) << "runs until stopped";
    wrapper->stop();
    EXPECT_TRUE(wrapper->isStopped());
    // The fade-out of 1 s counts from the stop: 0.5 s leaves half, and 1.1 s in all is past its
    // end.
    wrapper->update(0.5f);
    EXPECT_FLOAT_EQ(wrapper->fadeValue(), 0.5f);
    wrapper->update(0.6f);
    EXPECT_TRUE(wrapper->isDone());

    std::unique_ptr<spkEffectWrapper> failing(spkEffectWrapper::create(nullptr, data, nullptr, 1));
    failing->prepTiming();
    // Makes the test adapter refuse to start. The wrapper passes that on as false and logs the
    // name of the datablock, not that of the effect.
    gCounts.failStart = true;
    CapturedLog log;
    EXPECT_FALSE(failing->start(0.0f));
    EXPECT_EQ(log.containing("effect FxTest failed to start.").size(), 1u);
}

TEST_F(spkEffectWrapperTest, PlacementComesFromConstraintsThenModifiers) {
    run("datablock spkXM_BaseData(NoModifier) { category = \"test\"; };");
    LiftData* lift = new LiftData;
    // LiftData is made in C++, so the test gives it a datablock id itself before adding it, and
    // sets it in the modifier array by pointer below.
    ASSERT_TRUE(lift->assignDataBlockId() && lift->addToSim());
    spkEffectWrapperData* data = declare("effect = GlowEffect; posConstraint = \"spot\";"
                                         "lifeConditions = 1; lifeConstraint = \"spot\";"
                                         "effectName = \"Glowing\"; isConstraintSrc = true;");
    ASSERT_NE(data, nullptr);
    data->xfmModifiers[0] = lift;
    data->xfmModifiers[1] = dynamic_cast<spkXM_BaseData*>(Sim::lookupObject("NoModifier"));
    data->xfmModifiers[2] = lift; // after the one that makes none: never runs

    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefPoint, internString("spot"));
    spkConstraintSpec effectSource;
    effectSource.parse("#effect.Glowing", true, true);
    // The "#effect" source is registered together with the datablock's own definitions, before any
    // wrapper exists, so that a new wrapper finds the source it has to feed.
    std::vector<spkConstraintSpec> definitions{effectSource};
    data->gatherConstraintDefs(definitions);
    manager.initConstraintDefs(definitions, true);
    manager.setReferencePoint(internString("spot"), Point3F(1, 2, 3));

    // Creating the wrapper is enough to set up the source: isConstraintSrc makes it one, and
    // effectName gives the name that "#effect.Glowing" refers to.
    std::unique_ptr<spkEffectWrapper> wrapper(spkEffectWrapper::create(nullptr, data, &manager, 1));
    EXPECT_STREQ(wrapper->getObjectName(), "Glowing");
    spkConstraint* source = manager.getConstraint(manager.getConstraintId(effectSource));
    ASSERT_NE(source, nullptr) << "the wrapper feeds its \"#effect\" source";
    wrapper->prepTiming();
    ASSERT_TRUE(wrapper->start(0.0f));
    // A point has no damage state, so "disabled" never holds: the effect jumps to its end.
    EXPECT_EQ(gCounts.updates, 0u);

    // Both wrappers read the same datablock, so clearing the life condition lets the second one
    // run with all else equal.
    data->lifeConditions = 0;
    std::unique_ptr<spkEffectWrapper> placed(spkEffectWrapper::create(nullptr, data, &manager, 1));
    placed->prepTiming();
    ASSERT_TRUE(placed->start(0.0f));
    EXPECT_EQ(gCounts.updates, 1u);
    // The point (1, 2, 3) is lifted to z = 4. Had the list gone on past NoModifier, the third
    // entry would have made it 5.
    EXPECT_EQ(placed->lastPosition(), Point3F(1, 2, 4)) << "lifted once";
    EXPECT_TRUE(placed->isInScope());

    Point3F followed;
    EXPECT_TRUE(source->getPosition(followed));
    // Destroying the wrapper withdraws it from the source, which then has no position to give.
    placed.reset(); // the second wrapper took over the source, then left it
    EXPECT_FALSE(source->getPosition(followed));
    // The teardown order matters: the modifiers made by LiftData point back to it, so the wrappers
    // go first. The array is cleared next, so that FxTest, which lives until TearDown, holds no
    // pointer to a deleted modifier.
    wrapper.reset();
    std::fill(data->xfmModifiers, data->xfmModifiers + 3, nullptr);
    lift->deleteSelf();
    run("NoModifier.delete();");
}
