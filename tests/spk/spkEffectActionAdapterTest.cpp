// The adapters that act rather than show: damage reports and their repeats, the script
// event, the machine gun's schedule, the camera shake's strength and lifetime check, the
// zodiac's radius, colour and residue, and the animation clip's damage-state test.
#include "spk/spkChoreographer.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Actions.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkResidueMgr.h"
#include "spk/spkZodiacList.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/staticShape.h"
#include "game/staticShapeData.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One reported damage. The label is copied into a string so that a record can be read after the
// call that made it. The time is not part of the report; it comes from the choreographer's own
// now.
struct DamageReport {
    std::string label;
    SimObjectId target;
    F32 direct;
    U32 count;
    F32 area;
    F32 radius;
    Point3F position;
    F32 impulse;
    F32 at;
};

// A choreographer that records what its effects report and call.
class RecordingChoreographer : public spkChoreographer {
public:
    void reportDamage(const char* label, const char*, SimObjectId target, F32 direct, U32 count,
                      F32 area, F32 radius, const Point3F& position, F32 impulse) override {
        reports.push_back({label, target, direct, count, area, radius, position, impulse, now});
    }
    // Method and argument are joined with a space, so a call with "onSpark" and "hot" is stored as
    // "onSpark hot". The position is taken from the translation column and kept in a parallel list
    // under the same index.
    const char* callScriptWithTransform(const char* method, spkConstraint* constraint,
                                        const Matrix44F& transform, const char* argument) override {
        Point3F position;
        transform.getColumn(3, position);
        calls.push_back(std::string(method) + " " + argument);
        callPositions.push_back(position);
        return "";
    }
    std::vector<DamageReport> reports;
    std::vector<std::string> calls;
    std::vector<Point3F> callPositions;
    // Simulated time, set by runTo before each update. Whatever an effect reports while it is
    // being started is therefore stamped 0, provided runTo has not been used before.
    F32 now = 0.0f;
};

class spkEffectActionAdapterTest : public testing::Test {
protected:
    void SetUp() override {
        // The manager belongs to the choreographer and is merely borrowed here. Effects are
        // created with this same manager, so the references set in a test are the ones they
        // resolve.
        mManager = &mChoreographer.constraintManager();
        // The order matters: a name has to be announced before initConstraintDefs, or its
        // definition makes no source, and a reference can be set just for a source that exists.
        // "victim" stays unbound here; the camera shake test binds it to a body of its own.
        mManager->defineConstraint(spkConstraintMgr::PredefPoint, internString("spot"));
        mManager->defineConstraint(spkConstraintMgr::PredefObject, internString("victim"));
        mManager->defineConstraint(spkConstraintMgr::PredefTransform, internString("turned"));
        std::vector<spkConstraintSpec> definitions;
        for (const char* name : {"spot", "victim", "turned"}) {
            spkConstraintSpec definition;
            definition.parse(name, true, true);
            definitions.push_back(definition);
        }
        mManager->initConstraintDefs(definitions, true);
        mManager->setReferencePoint(internString("spot"), Point3F(10, 0, 0));
        mManager->setReferenceTransform(internString("turned"), facingEast());
    }
    // Forward (the y axis) turned onto x: a heading of 90 degrees.
    static Matrix44F facingEast() {
        // Four entries are changed on top of the default matrix. Column 1, the forward axis,
        // becomes (1, 0) and column 0 becomes (0, -1), which keeps the matrix a true rotation.
        Matrix44F turned;
        turned(0, 0) = 0.0f;
        turned(0, 1) = 1.0f;
        turned(1, 0) = -1.0f;
        turned(1, 1) = 0.0f;
        return turned;
    }
    void TearDown() override {
        // The wrappers are locals of the test bodies and are gone by now, so no effect is left
        // using the datablocks. The zodiac list is shared by the whole process and is emptied so
        // that one test's zodiacs do not reach the next.
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();");
        spkZodiacList::clear();
    }
    // The action datablock and a wrapper datablock running it.
    static spkEffectWrapperData* declare(const std::string& action, const std::string& fields) {
        // The names are reused, so the previous pair is deleted first. The action is declared
        // ahead of the wrapper because the wrapper refers to it by name, which also means the text
        // passed in must call its datablock FxAction. The returned pointer is good until the next
        // declare, and it is null if the script did not produce the wrapper datablock.
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();"
            "datablock " +
            action + "; datablock spkEffectWrapperData(FxTest) { effect = FxAction; " + fields +
            " };");
        return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    }
    // Timing is prepared before the start, since starting relies on it. The wrapper is returned
    // even when start fails, with the outcome in mStarted, so a test can still look at an effect
    // that refused to run. The caller owns the wrapper.
    std::unique_ptr<spkEffectWrapper> started(spkEffectWrapperData* data) {
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(&mChoreographer, data, mManager, 1.0f));
        if (wrapper) {
            wrapper->prepTiming();
            mStarted = wrapper->start(0.0f);
        }
        return wrapper;
    }
    // Advances in steps of dt to the time given, telling the choreographer the time.
    void runTo(spkEffectWrapper& wrapper, F32 until, F32 dt) {
        // The small allowance keeps rounding in the summed time from losing the last step. The
        // clock is set to the time the update will reach, so a report made inside update carries
        // the time at its end.
        while (wrapper.elapsed() + dt <= until + 1e-4f) {
            mChoreographer.now = wrapper.elapsed() + dt;
            wrapper.update(dt);
        }
    }

    RecordingChoreographer mChoreographer;
    spkConstraintMgr* mManager = nullptr;
    bool mStarted = false;
};

} // namespace

TEST_F(spkEffectActionAdapterTest, DamageRepeatsDirectDamageAtWholeSecondIntervals) {
    spkEffectWrapperData* data = declare(
        "spkDamageData(FxAction) { label = \"burn\"; directDamage = 5; directDamageRepeats = 3;"
        " areaDamage = 7; areaDamageRadius = 2; areaDamageImpulse = 9; }",
        "posConstraint = \"spot\"; lifetime = 2.5;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    auto* damage = dynamic_cast<spkEA_Damage*>(wrapper.get());
    ASSERT_NE(damage, nullptr);
    // Three reports have two gaps between them, so 2.5 s gives 1.25, cut to 1 whole second. The
    // reports then fall at 0, 1 and 2 and the last half second stays empty.
    EXPECT_EQ(damage->repeatInterval(), 1u) << "2.5 / 2 rounded toward zero";
    // Steps of 0.25 are exact in binary and land on the whole seconds, so the report times can be
    // compared with their nominal values.
    runTo(*wrapper, 2.5f, 0.25f);

    ASSERT_EQ(mChoreographer.reports.size(), 3u);
    const struct {
        U32 count;
        F32 area;
        F32 at;
    } expected[] = {{0, 7, 0.0f}, {1, 0, 1.0f}, {2, 0, 2.0f}};
    for (U32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DamageReport& report = mChoreographer.reports[i];
        EXPECT_EQ(report.label, "burn");
        EXPECT_FLOAT_EQ(report.direct, 5.0f);
        EXPECT_EQ(report.count, expected[i].count);
        EXPECT_FLOAT_EQ(report.area, expected[i].area);
        EXPECT_FLOAT_EQ(report.impulse, i == 0 ? 9.0f : 0.0f);
        EXPECT_FLOAT_EQ(report.at, expected[i].at);
        EXPECT_EQ(report.position, Point3F(10, 0, 0));
    }
    EXPECT_TRUE(wrapper->isDone());

    // One repeat only: a single report, with its area damage.
    mChoreographer.reports.clear();
    spkEffectWrapperData* once = declare("spkDamageData(FxAction) { areaDamage = 4; }",
                                         "posConstraint = \"spot\"; lifetime = 2;");
    std::unique_ptr<spkEffectWrapper> single = started(once);
    runTo(*single, 2.0f, 0.5f);
    // Finishing after the full lifetime must not add a second report.
    single->finish();
    ASSERT_EQ(mChoreographer.reports.size(), 1u);
    EXPECT_FLOAT_EQ(mChoreographer.reports[0].area, 4.0f);
}

TEST_F(spkEffectActionAdapterTest, AScriptEventCallsOnceAndAnEmptyMethodNever) {
    spkEffectWrapperData* data =
        declare("spkScriptEventData(FxAction) { methodName = \"onSpark\"; scriptData = \"hot\"; }",
                "posConstraint = \"spot\";");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    wrapper->update(0.1f);
    ASSERT_EQ(mChoreographer.calls.size(), 1u);
    EXPECT_EQ(mChoreographer.calls[0], "onSpark hot");
    EXPECT_EQ(mChoreographer.callPositions[0], Point3F(10, 0, 0));
    // No lifetime was declared, yet the effect is over once its call has been made.
    EXPECT_TRUE(wrapper->isDone());

    spkEffectWrapperData* empty =
        declare("spkScriptEventData(FxAction) { category = \"test\"; }", "");
    std::unique_ptr<spkEffectWrapper> silent = started(empty);
    // Without a method name there is nothing to call, so the effect is done straight after its
    // start, with no update. The count of 1 below is still the call of the first effect.
    EXPECT_TRUE(silent->isDone());
    EXPECT_EQ(mChoreographer.calls.size(), 1u);
}

TEST_F(spkEffectActionAdapterTest, ACameraShakeNeedsBothConstraintsAFiniteLifeAndNearness) {
    run("datablock StaticShapeData(FxBody) { category = \"test\"; };");
    StaticShape* body = new StaticShape;
    body->setDataBlock(dynamic_cast<StaticShapeData*>(Sim::lookupObject("FxBody")));
    ASSERT_TRUE(body->addToSim());
    Matrix44F at;
    // The body stands one unit from "spot", which is at x = 10. With a shake radius of 10 that is
    // one tenth of the way out.
    at.setColumn(3, Point3F(11, 0, 0));
    body->setTransform(at);
    mManager->setReferenceObject(internString("victim"), body);

    const char* shake = "spkCameraShakeData(FxAction) { radius = 10; amplitude = \"4 8 12\"; }";
    // The second case has both constraints but no lifetime: the start fails with one error. The
    // third lacks a lifetime too but also the first constraint, and it starts quietly without a
    // shake, so the lifetime matters just when there is something to shake. In the fourth the
    // second constraint is a point, which is no object that could be shaken.
    const struct {
        const char* fields;
        bool starts;
        bool shakes;
        size_t errors;
    } cases[] = {
        {"posConstraint = \"spot\"; posConstraint2 = \"victim\"; lifetime = 2;", true, true, 0},
        {"posConstraint = \"spot\"; posConstraint2 = \"victim\";", false, false, 1},
        {"posConstraint2 = \"victim\";", true, false, 0},
        {"posConstraint = \"spot\"; posConstraint2 = \"spot\"; lifetime = 2;", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        spkEffectWrapperData* data = declare(shake, c.fields);
        ASSERT_NE(data, nullptr);
        // Created anew for each case, so the error count covers this start and none before it.
        CapturedLog log;
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        EXPECT_EQ(mStarted, c.starts);
        EXPECT_EQ(log.containing("spkEA_CameraShake::ea_start() --  effect requires a finite "
                                 "lifetime.")
                      .size(),
                  c.errors);
        auto* adapter = dynamic_cast<spkEA_CameraShake*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->shake() != nullptr, c.shakes);
        if (adapter->shake()) {
            // One tenth of the radius away: a quarter of the amplitude.
            EXPECT_EQ(adapter->shake()->amplitude(), Point3F(1, 2, 3));
            // The shaken object moves off its place, by no more than the amplitude.
            wrapper->update(0.05f);
            const Point3F offset = body->getPosition() - Point3F(11, 0, 0);
            EXPECT_GT(offset.length(), 0.0f);
            EXPECT_LE(offset.length(), Point3F(1, 2, 3).length() + 1e-4f);
            // The update has moved the body, so it is put back for the next case to measure the
            // same distance again.
            body->setTransform(at);
        }
    }
    body->setTransform(Matrix44F());
    // From 10 to 20 is exactly the radius. The limit itself is outside, so the effect is created
    // without a shake.
    at.setColumn(3, Point3F(20, 0, 0));
    body->setTransform(at);
    spkEffectWrapperData* far =
        declare(shake, "posConstraint = \"spot\"; posConstraint2 = \"victim\"; lifetime = 2;");
    std::unique_ptr<spkEffectWrapper> distant = started(far);
    EXPECT_EQ(dynamic_cast<spkEA_CameraShake*>(distant.get())->shake(), nullptr)
        << "at the radius: no shake";
    body->deleteSelf();
}

TEST_F(spkEffectActionAdapterTest, AZodiacGrowsInFromAPointAndLeavesAResidueOnlyInScope) {
    const std::string zodiac =
        "spkZodiacData(FxAction) { radius = 2; growInTime = 1; color = \"1 1 1 1\"; }";
    spkEffectWrapperData* data =
        declare(zodiac, "posConstraint = \"spot\"; lifetime = 5; residueLifetime = 2;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    auto* adapter = dynamic_cast<spkEA_Zodiac*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    // Growth starts from a tiny radius and not from 0, because 0 is what the adapter reports when
    // nothing is drawn, as in the faded and out-of-scope cases.
    EXPECT_FLOAT_EQ(adapter->radius(), 0.001f) << "the start of the grow-in";
    wrapper->update(0.5f);
    EXPECT_GT(adapter->radius(), 0.001f);
    EXPECT_LT(adapter->radius(), 2.0f);
    // The elapsed time is now 1.5 s, past the grow-in of 1 s, so the radius has settled at the
    // declared value.
    wrapper->update(1.0f);
    EXPECT_FLOAT_EQ(adapter->radius(), 2.0f);

    // The live colour is mixed in by its factor at the next update: halfway from white to black is
    // 0.5 in each colour channel, while alpha is 1 in both and stays there.
    adapter->liveColorFactor = 0.5f;
    adapter->liveColor = ColorF(0, 0, 0, 1);
    wrapper->update(0.1f);
    EXPECT_EQ(adapter->colour(), ColorF(0.5f, 0.5f, 0.5f, 1.0f));

    ASSERT_NE(spkResidueMgr::instance(), nullptr);
    // The residue manager is shared and may already hold residues from elsewhere, so the checks
    // compare with this count instead of a fixed number.
    const U32 before = spkResidueMgr::instance()->residueCount();
    wrapper->finish();
    EXPECT_EQ(spkResidueMgr::instance()->residueCount(), before + 1);

    // Released while still faded out entirely: nothing is handed on.
    spkEffectWrapperData* faded = declare(
        zodiac, "posConstraint = \"spot\"; lifetime = 5; residueLifetime = 2; fadeInTime = 1;");
    std::unique_ptr<spkEffectWrapper> dark = started(faded);
    // No update has run, so the fade-in of 1 s is still at 0 when the effect is finished. The
    // residue lifetime alone is not enough; the zodiac must also be visible.
    dark->finish();
    EXPECT_EQ(spkResidueMgr::instance()->residueCount(), before + 1);

    // With no position constraint the zodiac has no place to be. Its radius stays 0 even after the
    // grow-in time has passed, and finishing leaves the residue count alone.
    spkEffectWrapperData* nowhere = declare(zodiac, "lifetime = 5; residueLifetime = 2;");
    std::unique_ptr<spkEffectWrapper> unseen = started(nowhere);
    unseen->update(1.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<spkEA_Zodiac*>(unseen.get())->radius(), 0.0f)
        << "out of scope: nothing drawn";
    unseen->finish();
    EXPECT_EQ(spkResidueMgr::instance()->residueCount(), before + 1);
}

TEST_F(spkEffectActionAdapterTest, AZodiacFadesByItsBlendAndTurnsAtItsRate) {
    // One second into a fade-in of two gives a factor of 0.5. Normal blending applies it to alpha
    // alone, while subtractive blending scales the colour channels as well.
    const struct {
        const char* blend;
        ColorF colour;
    } cases[] = {
        {"normal", ColorF(1, 1, 1, 0.5f)},
        {"subtractive", ColorF(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        spkEffectWrapperData* data =
            declare(std::string("spkZodiacData(FxAction) { blend = \"") + c.blend +
                        "\"; rotationRate = 90; startAngle = 300; }",
                    "posConstraint = \"spot\"; lifetime = 5; fadeInTime = 2;");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        auto* adapter = dynamic_cast<spkEA_Zodiac*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        // A fade of 0 is reported as radius 0, as for a zodiac out of scope.
        EXPECT_FLOAT_EQ(adapter->radius(), 0.0f) << "faded out entirely at the start";
        wrapper->update(1.0f);
        EXPECT_EQ(adapter->colour(), c.colour);
        // After one second the angle is 300 + 90 = 390, wrapped to 30, so the value stays within
        // one turn.
        EXPECT_FLOAT_EQ(adapter->angle(), 30.0f) << "90 degrees on from 300";
        // The datablock gives no radius, so this is the default.
        EXPECT_FLOAT_EQ(adapter->radius(), 1.0f);
    }
}

TEST_F(spkEffectActionAdapterTest, AZodiacTurnsWithItsOrientationOnlyWhenTracking) {
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "tracking" : "fixed at start");
        // Set again on each pass, because the pass before left the reference unrotated.
        mManager->setReferenceTransform(internString("turned"), facingEast());
        spkEffectWrapperData* data =
            declare(std::string("spkZodiacData(FxAction) { trackOrientConstraint = ") +
                        (track ? "true" : "false") + "; }",
                    "posConstraint = \"spot\"; orientConstraint = \"turned\"; lifetime = 5;");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        auto* adapter = dynamic_cast<spkEA_Zodiac*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        // Both modes read the heading when they start, so the angle is 90 whether or not the
        // zodiac tracks.
        EXPECT_FLOAT_EQ(adapter->angle(), 90.0f);
        // The reference goes back to heading 0 while the effect runs. The next update follows it
        // when tracking; otherwise the angle taken at the start is kept.
        mManager->setReferenceTransform(internString("turned"), Matrix44F());
        wrapper->update(0.1f);
        EXPECT_NEAR(adapter->angle(), track ? 0.0f : 90.0f, 1e-4f);
    }
}
