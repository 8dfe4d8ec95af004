// Proximity measures through their script functions and the name display's native form,
// and changeRelation with its callback.
#include "game/proximity.h"
#include "playerSocialTestSupport.h"

#include "support/capturedLog.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A transform at the position facing along the yaw (radians from +y toward +x).
Matrix44F placed(const Point3F& position, F32 yaw) {
    // Only columns 0, 1 and 3 are replaced; column 2 keeps the identity's z axis, so the turn is
    // about z alone. At yaw pi the x axis becomes (-1, 0, 0) and the y axis, which is the facing,
    // (0, -1, 0).
    Matrix44F transform;
    transform.initIdentityOrZero(true);
    transform.setColumn(0, Point3F(std::cos(yaw), -std::sin(yaw), 0));
    transform.setColumn(1, Point3F(std::sin(yaw), std::cos(yaw), 0));
    transform.setColumn(3, position);
    return transform;
}

constexpr F32 ProximityPi = 3.14159265f;
constexpr F32 QuarterTurn = 1.5707964f;

// Wraps the call in "return ...;" so that the script hands its result back as text, which atof
// turns into a number. Text that holds no number reads as 0, so the rows with other values are the
// ones that show a function answered.
F32 evaluate(const std::string& call) {
    return F32(std::atof(Con::evaluateScript(("return " + call + ";").c_str(), false, nullptr)));
}

} // namespace

// The rows follow from two factors, 1 - distance / radius and 1 - angle / range, each 0 for a zero
// radius or range. Distance 5 gives 0.5 in radius 10 and -1.5 in radius 2, as neither is clamped
// alone. The directed measure is their product, 0 beyond the radius or behind; the mutual ones
// average both directions: (0.5 + 0.75) / 2 = 0.625 for radii 10 and 20.
TEST_F(PlayerSocialTest, ProximityScriptFunctionsGiveTheirMeasures) {
    // Facing +y is the identity rotation; facing -y a half turn about z.
    const std::string faceUp = "\"0 0 0 0 0 1 0\"";
    // Position, axis and angle in one string: five units ahead of the first transform and turned
    // to look back at it.
    const std::string faceDownFromFive = "\"0 5 0 0 0 1 3.14159265\"";
    struct Case {
        std::string call;
        F32 expected;
    } cases[] = {
        {"proxRangeRadial(\"0 0 0\", \"3 4 0\", 10)", 0.5f},
        {"proxRangeRadial(\"0 0 0\", \"3 4 0\", 2)", -1.5f},
        {"proxRangeRadial(\"0 0 0\", \"3 4 0\", 0)", 0.0f},
        {"proxRangeAngular(" + faceUp + ", \"0 5 0\", 1.5707963)", 1.0f},
        {"proxRangeAngular(" + faceUp + ", \"5 0 0\", 1.5707963)", 0.0f},
        {"proxRangeAngular(" + faceUp + ", \"0 -5 0\", 1.5707963)", -1.0f},
        {"proxRangeAngular(" + faceUp + ", \"0 -5 0\", 3.14159265)", 0.0f},
        {"proxRangeAngular(" + faceUp + ", \"0 0 0\", 1)", 1.0f},
        {"proxRangeAngular(" + faceUp + ", \"0 5 0\", 0)", 0.0f},
        {"proxRangeDirected(" + faceUp + ", \"0 5 0\", 10, 1.5707963)", 0.5f},
        {"proxRangeDirected(" + faceUp + ", \"0 -5 0\", 10, 1.5707963)", 0.0f},
        {"proxRangeDirected(" + faceUp + ", \"0 20 0\", 10, 1.5707963)", 0.0f},
        {"proxRangeDirected(" + faceUp + ", \"0 0 0\", 10, 1)", 1.0f},
        {"proxRangeMutualRadial(\"0 0 0\", \"0 5 0\", 10, 20)", 0.625f},
        {"proxRangeMutualRadial(\"0 0 0\", \"0 5 0\", 10, 0)", 0.25f},
        {"proxRangeMutualDirected(" + faceUp + ", " + faceDownFromFive +
             ", 10, 10, 1.5707963, 1.5707963)",
         0.5f},
        {"proxRangeMutualDirected(" + faceUp +
             ", \"0 5 0 0 0 1 0\", 10, 10, 1.5707963, "
             "1.5707963)",
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The tolerance leaves room for the passage through script text and for the rounded angles
        // in the calls.
        EXPECT_NEAR(evaluate(c.call), c.expected, 1e-4f);
    }
}

TEST_F(PlayerSocialTest, ChangeRelationAppliesFriendAndIgnoreAndReportsEveryRequest) {
    Player* first = makePlayer();
    Player* second = makePlayer();
    // Each report is appended with a closing semicolon, so the one string compared at the end
    // shows the number of calls, their order and their arguments.
    run("function onChangedRelations(%a, %b, %relation, %action) {"
        "  $testRelations = $testRelations @ %a SPC %b SPC %relation SPC %action @ \";\"; }");
    const std::string ids = std::to_string(first->getId()) + ", " + std::to_string(second->getId());
    EXPECT_EQ(run("return changeRelation(" + ids + ", \"friend\", \"add\");"), "1");
    EXPECT_TRUE(first->isInBuddyList(second->getId()));
    // A relation has one direction: the first player's list changes and the second's stays as it
    // was.
    EXPECT_FALSE(second->isInBuddyList(first->getId()));
    EXPECT_EQ(run("return changeRelation(" + ids + ", \"ignore\", \"add\");"), "1");
    EXPECT_TRUE(first->isInIgnoreList(second->getId()));
    EXPECT_EQ(run("return changeRelation(" + ids + ", \"friend\", \"remove\");"), "1");
    EXPECT_FALSE(first->isInBuddyList(second->getId()));
    // Unknown words and case changes alter nothing yet are still reported.
    EXPECT_EQ(run("return changeRelation(" + ids + ", \"Ignore\", \"remove\");"), "1");
    EXPECT_EQ(run("return changeRelation(" + ids + ", \"rival\", \"add\");"), "1");
    // "Ignore" did not match "ignore", so the entry added above is still in the list.
    EXPECT_TRUE(first->isInIgnoreList(second->getId()));
    const std::string a = std::to_string(first->getId());
    const std::string b = std::to_string(second->getId());
    EXPECT_EQ(run("return $testRelations;"), a + " " + b + " friend add;" + a + " " + b +
                                                 " ignore add;" + a + " " + b + " friend remove;" +
                                                 a + " " + b + " Ignore remove;" + a + " " + b +
                                                 " rival add;");
}

// An id that names no object, a first object that is no player, and a ghost each make the call
// return 0 without a callback; the ghost is also logged.
TEST_F(PlayerSocialTest, ChangeRelationRefusesMissingAvatarsAndGhosts) {
    Player* avatar = makePlayer();
    Player* ghost = makeGhost(true);
    // One flag serves all three calls, as any callback among them would set it.
    run("function onChangedRelations(%a, %b, %relation, %action) { $testCalled = 1; }");
    const std::string id = std::to_string(avatar->getId());
    EXPECT_EQ(run("return changeRelation(" + id + ", 999999, \"friend\", \"add\");"), "0");
    EXPECT_EQ(run("return changeRelation(RootGroup, " + id + ", \"friend\", \"add\");"), "0");
    // Capturing starts just before the ghost's call, so the single line counted below belongs to
    // that call.
    CapturedLog log;
    EXPECT_EQ(run("return changeRelation(" + id + ", " + std::to_string(ghost->getId()) +
                  ", \"friend\", \"add\");"),
              "0");
    EXPECT_EQ(log.containing("changeRelation: non-server object(s): ").size(), 1u);
    EXPECT_FALSE(avatar->isInBuddyList(ghost->getId()));
    EXPECT_EQ(run("return $testCalled;"), "");
}

// The first transform stands at the origin and the second at b, with one radius and one angle
// range used for both directions. Side by side at distance 2 each sees the other a quarter turn
// off: in a half turn range each direction gives 0.5 x 0.5 = 0.25, and so does their mean.
TEST(ProximityMutualDirected, FallsWithDistanceAndWithTheAngleAway) {
    struct Case {
        const char* name;
        Point3F b;
        F32 yawA, yawB, radius, angle;
        F32 value;
    };
    const Case cases[] = {
        {"together", Point3F(0, 0, 0), 0, ProximityPi, 4, QuarterTurn, 1.0f},
        {"facing at half the radius", Point3F(0, 2, 0), 0, ProximityPi, 4, QuarterTurn, 0.5f},
        {"one facing away", Point3F(0, 2, 0), 0, 0, 4, QuarterTurn, 0.25f},
        {"beyond the radius", Point3F(0, 5, 0), 0, ProximityPi, 4, QuarterTurn, 0.0f},
        {"side by side, a quarter turn range", Point3F(2, 0, 0), 0, 0, 4, QuarterTurn, 0.0f},
        {"side by side, a half turn range", Point3F(2, 0, 0), 0, 0, 4, ProximityPi, 0.25f},
        {"no radius", Point3F(0, 2, 0), 0, ProximityPi, 0, QuarterTurn, 0.0f},
        {"no angle range", Point3F(0, 2, 0), 0, ProximityPi, 4, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(proximityMutualDirected(placed(Point3F(0, 0, 0), c.yawA), placed(c.b, c.yawB),
                                            c.radius, c.radius, c.angle, c.angle),
                    c.value, 1e-5f);
    }
}
