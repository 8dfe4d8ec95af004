// Constraint definitions (kinds, names and nodes, the history and centre parts) and the
// sample buffer that lets a constraint be seen with a lag.
#include "spk/spkConstraintSpec.h"
#include "spk/spkSampleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char* text(StringTableEntry name) {
    return name ? name : "";
}

} // namespace

TEST(spkConstraintSpecTest, TheNamesPickTheKindNameAndNode) {
    const struct {
        const char* text;
        bool onServer;
        S32 kind;
        const char* name;
        const char* node;
        bool center;
    } cases[] = {
        {"caster", true, spkConstraintSpec::Object, "caster", "", false},
        {"caster.mount0", true, spkConstraintSpec::Object, "caster", "mount0", false},
        {"#scene.Gate.mount0", true, spkConstraintSpec::Scene, "Gate", "mount0", false},
        {"#SCENE.Gate", true, spkConstraintSpec::Scene, "Gate", "", false},
        {"#scene.a.b.c", true, spkConstraintSpec::Scene, "a", "b", false},
        {"#effect.Shield", true, spkConstraintSpec::Effect, "Shield", "", false},
        {"#ghost.target.#center", false, spkConstraintSpec::Ghost, "target", "", true},
        {"#ghost.target", true, spkConstraintSpec::Undefined, "", "", false},
        {"a.b.c", true, spkConstraintSpec::Undefined, "", "", false},
        {"#scene", true, spkConstraintSpec::Undefined, "", "", false},
        {"#effect", false, spkConstraintSpec::Undefined, "", "", false},
        {"#history(2)", true, spkConstraintSpec::Undefined, "", "", false},
        {"", true, spkConstraintSpec::Undefined, "", "", false},
        {"caster.", true, spkConstraintSpec::Object, "caster", "", false},
        {"#center.caster", true, spkConstraintSpec::Object, "caster", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        spkConstraintSpec definition;
        definition.parse(c.text, c.onServer, true);
        EXPECT_EQ(definition.kind, c.kind);
        EXPECT_EQ(definition.isDefined(), c.kind != spkConstraintSpec::Undefined);
        EXPECT_STRCASEEQ(text(definition.name), c.name);
        EXPECT_STRCASEEQ(text(definition.nodeName), c.node);
        EXPECT_EQ(definition.useBoxCenter, c.center);
        EXPECT_EQ(definition.runsOnServer, c.onServer);
    }
}

TEST(spkConstraintSpecTest, TheHistoryPartGivesLagAndRate) {
    const struct {
        const char* text;
        F32 time;
        U8 rate;
    } cases[] = {
        {"caster.#history(0.5/20)", 0.5f, 20},
        {"x.#history(1.5)", 1.5f, 30},
        {"x.#history(1/60).#history(0.25)", 0.25f, 60},
        {"x.#history(0.5/300)", 0.5f, U8(300)},
        {"x.#history(junk)", 0.0f, 30},
        // The history part is read even when the names leave the definition undefined.
        {"#history(2/10)", 2.0f, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        spkConstraintSpec definition;
        definition.parse(c.text, true, true);
        EXPECT_FLOAT_EQ(definition.historyTime, c.time);
        EXPECT_EQ(definition.sampleRate, c.rate);
    }
}

TEST(spkConstraintSpecTest, ThePartsAfterTheEighthStayInIt) {
    // Eight parts at most: the rest, dots included, makes the eighth, so the node of a
    // scene source past seven dots is never split off.
    spkConstraintSpec definition;
    definition.parse("#scene.a.b.c.d.e.f.g.h", true, true);
    EXPECT_EQ(definition.kind, spkConstraintSpec::Scene);
    EXPECT_STRCASEEQ(definition.nodeName, "b");
    // A dot inside the history part's parentheses does not split it.
    spkConstraintSpec lagged;
    lagged.parse("x.y.#history(0.75/15)", true, true);
    EXPECT_EQ(lagged.kind, spkConstraintSpec::Object);
    EXPECT_FLOAT_EQ(lagged.historyTime, 0.75f);
    EXPECT_EQ(lagged.sampleRate, 15);
}

namespace {

Matrix44F at(F32 x) {
    Matrix44F transform;
    transform.setColumn(3, Point3F(x, 0.0f, 0.0f));
    return transform;
}

F32 lookupX(const spkSampleXfmBuffer& buffer, F32 lag, bool& valid) {
    Matrix44F out;
    valid = buffer.lookup(lag, out);
    Point3F position;
    out.getColumn(3, position);
    return position.x;
}

} // namespace

TEST(spkSampleBufferTest, ItIsSizedByTimeAndRate) {
    spkSampleXfmBuffer buffer;
    buffer.configure(1.5f, 30);
    EXPECT_EQ(buffer.sampleCount(), 46u);
    EXPECT_EQ(buffer.msPerSample(), 34u);
    EXPECT_EQ(buffer.spanMs(), 46u * 34u);
    buffer.configure(5.0f, 10); // only the first call sizes it
    EXPECT_EQ(buffer.sampleCount(), 46u);

    spkSampleXfmBuffer zeroRate;
    zeroRate.configure(1.0f, 0);
    EXPECT_EQ(zeroRate.msPerSample(), 1000u) << "a rate of 0 counts as 1";
}

TEST(spkSampleBufferTest, ALaggedLookupInterpolatesTheTranslation) {
    spkSampleXfmBuffer buffer;
    buffer.configure(0.5f, 10); // 6 samples of 100 ms
    bool valid = false;
    // The source moves 1 unit per 100 ms.
    for (U32 ms = 0; ms <= 400; ms += 100) {
        buffer.record(at(F32(ms) / 100.0f), ms, true);
    }
    EXPECT_FLOAT_EQ(lookupX(buffer, 0.0f, valid), 4.0f);
    EXPECT_TRUE(valid) << "a lag of 0 reads the newest sample";
    EXPECT_FLOAT_EQ(lookupX(buffer, 0.15f, valid), 2.5f);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(lookupX(buffer, 0.5f, valid), 0.0f);
    EXPECT_FALSE(valid) << "more lag than was recorded: the oldest sample, invalid";

    // A long gap fills the missed slots with the transform it records.
    buffer.record(at(100.0f), 10000, true);
    EXPECT_FLOAT_EQ(lookupX(buffer, 0.3f, valid), 100.0f);
    EXPECT_TRUE(valid);
    // An invalid source moves the clock on without storing; older samples stay readable.
    buffer.record(at(-1.0f), 10200, false);
    EXPECT_FLOAT_EQ(lookupX(buffer, 0.2f, valid), 100.0f);
    EXPECT_TRUE(valid);
    lookupX(buffer, 0.0f, valid);
    EXPECT_FALSE(valid) << "nothing stored for the newest time";
}
