// Path datablocks (their texts turned into points and rolls, the refusals, the stream and
// the console type) and path curves (arc-length timing, the loop types, refitting).
#include "console/consoleBaseType.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "spk/spkPathCurve.h"
#include "spk/spkPathData.h"
#include "support/capturedLog.h"
#include "support/pointNear.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declares path datablocks through script and reads the results back natively. Each declaration
// uses the one name TestPath, so a test that makes several has to delete the last before the next;
// TearDown serves both for that and for the end of a test. The stream tests unpack into a second,
// unnamed instance instead. The curve tests further down need neither script nor simulation:
// curveThrough builds a curve by value from points, a time span and a loop type, and the tests
// evaluate it at chosen times.
class spkPathDataTest : public testing::Test {
protected:
    void TearDown() override {
        if (SimObject* object = Sim::lookupObject("TestPath")) {
            object->deleteSelf();
        }
    }
    // The path declared from its body; null when it was refused.
    static spkPathData* declare(const std::string& body) {
        // The body is pasted between the braces as it stands, so it must hold complete
        // assignments, each with its own semicolon.
        run("new spkPathData(TestPath) {" + body + "};");
        return asPathData(Sim::lookupObject("TestPath"));
    }
    // Copies the array, which lets whole paths be compared by value in one expectation.
    static std::vector<Point3F> points(const spkPathData& path) {
        return std::vector<Point3F>(path.getPoints(), path.getPoints() + path.getPointCount());
    }
};

} // namespace

// Seven numbers make three points, the last filled up with zeros to (7, 0, 0). Tabs and double
// spaces separate like single ones, and reverse turns the rolls along with the points. Offset is
// added to each point, (1, 1, 1) + (1, 2, 3) = (2, 3, 4), and a single roll for two points is
// padded to {5, 0}. Without a roll text the rolls stay empty. Loop words ignore case, and an
// unknown one counts as constant, 0.
TEST_F(spkPathDataTest, PointsComeInThreesReversedAndOffset) {
    const struct {
        const char* body;
        std::vector<Point3F> points;
        std::vector<F32> rolls;
        S32 loop;
    } cases[] = {
        {"points = \"1 2 3 4 5 6 7\";", {{1, 2, 3}, {4, 5, 6}, {7, 0, 0}}, {}, 0},
        {"points = \"1 2 3\t4 5 6  7 8 9\"; roll = \"10 20 30\"; reverse = true; loop = \"CYCLE\";",
         {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}}, {30, 20, 10}, 1},
        {"points = \"0 0 0 1 1 1\"; roll = \"5\"; offset = \"1 2 3\"; loop = \"oscillate\";",
         {{1, 2, 3}, {2, 3, 4}}, {5, 0}, 2},
        {"points = \"0 0 0\"; loop = \"sideways\";", {{0, 0, 0}}, {}, 0},
    };
    for (const auto& c : cases) {
        spkPathData* path = declare(c.body);
        ASSERT_NE(path, nullptr) << c.body;
        EXPECT_EQ(points(*path), c.points) << c.body;
        EXPECT_EQ(path->getRolls(), c.rolls) << c.body;
        EXPECT_EQ(path->getLoopType(), c.loop) << c.body;
        // Frees the name TestPath for the next case.
        TearDown();
    }
    EXPECT_EQ(std::string(declare("points = \"1 1 1\";")->loopString), "constant");
}

// Missing points and blank points are told apart by their messages. A roll text may be left out,
// but one holding only blanks refuses the whole datablock, even when its points are good.
TEST_F(spkPathDataTest, APathWithoutPointsOrWithABlankRollIsRefused) {
    const struct {
        const char* body;
        const char* warning;
    } cases[] = {
        {"", "spkPathData(TestPath) no points_string, invalid datablock"},
        {"points = \"  \t \";", "spkPathData(TestPath) invalid points string. No tokens found"},
        {"points = \"1 2 3\"; roll = \" \";",
         "spkPathData(TestPath) invalid roll string.  No tokens found"},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        EXPECT_EQ(declare(c.body), nullptr) << c.body;
        EXPECT_EQ(log.containing(c.warning).size(), 1u) << c.body;
    }
}

// A client gets the arrays, not the texts, and keeps them at registration.
TEST_F(spkPathDataTest, TheStreamCarriesTheArraysAndTheTiming) {
    spkPathData* sent = declare("points = \"0 0 0 1 0 0 3 0 0\"; roll = \"1 2 3\"; loop = "
                                "\"oscillate\"; delay = 0.5; lifetime = 2; timeOffset = 0.25;"
                                "mult = 3; offset = \"0 1 0\"; echo = true; concentric = true;");
    ASSERT_NE(sent, nullptr);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    // The reader gets only the bytes written, with a started byte rounded up (9 bits give 2
    // bytes), so that reading too far cannot pass unnoticed on the zeros behind them.
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    spkPathData received;
    received.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(points(received), points(*sent));
    EXPECT_EQ(received.getRolls(), sent->getRolls());
    EXPECT_EQ(received.getLoopType(), spkPathData::LoopOscillate);
    EXPECT_EQ(received.delay, 0.5f);
    EXPECT_EQ(received.lifetime, 2.0f);
    EXPECT_EQ(received.timeOffset, 0.25f);
    EXPECT_EQ(received.mult, 3.0f);
    EXPECT_EQ(received.offset, Point3F(0, 1, 0));
    EXPECT_TRUE(received.echo && received.concentric && !received.reverse);
    // A received path has no points text, yet registration must accept it and leave its arrays
    // alone. The points arrive with y = 1 already; applying the streamed offset again would make
    // it 2.
    ASSERT_TRUE(received.assignDataBlockId() && received.addToSim());
    EXPECT_EQ(points(received), points(*sent)); // not offset twice
    // The object lives on the stack, so it is only unregistered, not deleted.
    received.removeFromSim();
}

TEST_F(spkPathDataTest, BrokenCountsLeaveNoPointsAndUnevenRollsAreDropped) {
    const auto stream = [](U32 points, U32 rolls) {
        std::vector<U8> buffer(256, 0);
        BitStream out(buffer.data(), U32(buffer.size()));
        out.write(points);
        // A count of 4 or more is written without its data, which keeps the huge counts from
        // overrunning the 256-byte buffer.
        for (U32 i = 0; i < (points < 4 ? points : 0); ++i) {
            out.write(1.0f);
            out.write(2.0f);
            out.write(3.0f);
        }
        out.write(rolls);
        for (U32 i = 0; i < (rolls < 4 ? rolls : 0); ++i) {
            out.write(9.0f);
        }
        // Cut to the written length, so that a huge count really promises more than the stream
        // holds.
        buffer.resize((out.getBitPosition() + 7) / 8);
        return buffer;
    };
    // One roll for two points is dropped here, not padded as in the text form. 0x40000000 points
    // of 12 bytes come to 0x300000000, which is 0 in 32 bits, so a size check has to survive that
    // wrap. A bad roll count costs the rolls only; the two points stay.
    const struct {
        U32 points, rolls, keptPoints, keptRolls;
    } cases[] = {{2, 2, 2, 2}, {2, 1, 2, 0}, {0x40000000, 0, 0, 0}, {2, 0xFFFFFFF0, 2, 0}};
    for (const auto& c : cases) {
        std::vector<U8> bytes = stream(c.points, c.rolls);
        BitStream in(bytes.data(), U32(bytes.size()));
        spkPathData received;
        received.unpackFromStream(&in);
        EXPECT_EQ(received.getPointCount(), c.keptPoints) << c.points << " " << c.rolls;
        EXPECT_EQ(received.getRolls().size(), c.keptRolls) << c.points << " " << c.rolls;
    }
}

TEST_F(spkPathDataTest, TheConsoleTypeAndTheLookupTakeOnlyPaths) {
    ASSERT_NE(declare("points = \"1 2 3\";"), nullptr);
    run("new ScriptObject(NotAPath);");
    spkPathData* found = nullptr;
    EXPECT_TRUE(findPathData("TestPath", found));
    EXPECT_EQ(found, Sim::lookupObject("TestPath"));
    EXPECT_FALSE(findPathData("NotAPath", found));
    // The earlier find left a pointer here, so null shows that a failed lookup clears its result.
    EXPECT_EQ(found, nullptr);

    ConsoleBaseType* type = ConsoleBaseType::byTypeId(TypespkPathDataPtr);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::string(type->typeName()), "TypespkPathDataPtr");
    spkPathData* field = nullptr;
    const char* path[] = {"TestPath"};
    type->setData(&field, 1, path, nullptr, 0);
    EXPECT_EQ(field, Sim::lookupObject("TestPath"));
    CapturedLog log;
    const char* other[] = {"NotAPath"};
    type->setData(&field, 1, other, nullptr, 0);
    // The field still held TestPath; a name of the wrong class must clear it as well as log.
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(log.containing("is not a member of the 'spkPathData' data block class").size(), 1u);
    run("NotAPath.delete();");
}

// ---- spkPathCurve -------------------------------------------------------------------------

namespace {

// The stretches are 1 and 2 long, 3 in all; the expected times below follow from that ratio.
const Point3F A(0, 0, 0), B(1, 0, 0), C(3, 0, 0);

spkPathCurve curveThrough(const std::vector<Point3F>& points, F32 start, F32 end,
                          S32 loop = spkPathCurve::LoopConstant) {
    spkPathCurve curve;
    curve.buildPath(S32(points.size()), points.data(), start, end);
    curve.setLoopType(loop);
    return curve;
}

} // namespace

TEST(spkPathCurve, TimeIsSpentInProportionToTheStraightDistances) {
    const spkPathCurve curve = curveThrough({A, B, C}, 0, 3);
    EXPECT_EQ(curve.getPointCount(), 3);
    EXPECT_NEAR(curve.getPointTime(1), 1.0f, 1e-6f);
    EXPECT_NEAR(curve.getPointTime(2), 3.0f, 1e-6f);
    // An index outside the points gives time 0 on either side instead of reading past the array.
    EXPECT_EQ(curve.getPointTime(3), 0.0f);
    EXPECT_EQ(curve.getPointTime(-1), 0.0f);
    expectNear(curve.evaluatePosition(0), A);
    expectNear(curve.evaluatePosition(1), B);
    expectNear(curve.evaluatePosition(3), C);
    expectNear(curve.evaluatePosition(-2), A);
    // Between points the position depends on the fit, so only its bounds and direction are
    // checked.
    const F32 between = curve.evaluatePosition(1.5f).x;
    EXPECT_GT(between, 1.0f);
    EXPECT_LT(between, 3.0f);
    EXPECT_GT(curve.evaluateTangent(1.5f).x, 0.0f);
}

// The traversal takes 2 s. Oscillating has a period of 4: 3.0 is on the way back at 4 - 3 = 1, and
// 5.0 is 1 into the next round. Cycling takes the remainder by 2, so 4.5 gives 0.5. Constant stays
// at 2. Comparing the curve with itself keeps the cases independent of the fit.
TEST(spkPathCurve, PastItsEndThePathHoldsCyclesOrOscillates) {
    const struct {
        S32 loop;
        F32 time;
        F32 sameAs;
    } cases[] = {
        {spkPathCurve::LoopOscillate, 3.0f, 1.0f}, {spkPathCurve::LoopOscillate, 5.0f, 1.0f},
        {spkPathCurve::LoopOscillate, 4.5f, 0.5f}, {spkPathCurve::LoopCycle, 3.0f, 1.0f},
        {spkPathCurve::LoopCycle, 4.5f, 0.5f},     {spkPathCurve::LoopConstant, 5.0f, 2.0f},
        {spkPathCurve::LoopConstant, 2.5f, 2.0f},
    };
    for (const auto& c : cases) {
        const spkPathCurve curve = curveThrough({A, B, C}, 0, 2, c.loop);
        expectNear(curve.evaluatePosition(c.time), curve.evaluatePosition(c.sameAs));
    }
    expectNear(curveThrough({A, B, C}, 0, 2).evaluatePosition(7), C);
    // A start past 0 shifts the traversal.
    const spkPathCurve delayed = curveThrough({A, B, C}, 1, 3);
    expectNear(delayed.evaluatePosition(1), A);
    // Mapped time counts from the start of the traversal: 2 - 1 = 1.
    EXPECT_NEAR(delayed.mapTime(2.0f), 1.0f, 1e-6f);
}

TEST(spkPathCurve, ReplacedPointsTakeEffectWhenRefitted) {
    spkPathCurve curve = curveThrough({A, B, C}, 0, 1);
    curve.setPoint(2, Point3F(3, 3, 0));
    // Indexes 3 and -1 lie outside the three points and must be ignored.
    curve.setPoint(3, Point3F(9, 9, 9));
    curve.setPoint(-1, Point3F(9, 9, 9));
    expectNear(curve.evaluatePosition(1), Point3F(3, 3, 0));
    curve.refit();
    expectNear(curve.evaluatePosition(1), Point3F(3, 3, 0));
    EXPECT_GT(curve.evaluateTangent(1).y, 0.0f);
}

// A lone point and points in one place give a still path, never a NaN.
TEST(spkPathCurve, DegeneratePathsStayFinite) {
    for (const std::vector<Point3F>& points :
         {std::vector<Point3F>{B}, std::vector<Point3F>{B, B, B}}) {
        // With no length to share out, dividing by the total distance would give a NaN; the times
        // cover the span, its end and a later cycle.
        const spkPathCurve curve = curveThrough(points, 0, 1, spkPathCurve::LoopCycle);
        for (F32 t : {0.0f, 0.3f, 1.0f, 2.5f}) {
            expectNear(curve.evaluatePosition(t), B);
        }
    }
    // Start equals end, so there is no duration to cycle by; the path rests on its last point.
    const spkPathCurve instant = curveThrough({A, B}, 1, 1, spkPathCurve::LoopCycle);
    expectNear(instant.evaluatePosition(5), B);
}
