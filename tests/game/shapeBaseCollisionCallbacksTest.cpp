// Collision callbacks of shape objects met by a walking avatar on the server: one pair of
// "onCollision" calls (the avatar's datablock, then the other's, with the same velocity
// texts) when the contact starts and again each time the 250 ms memory has run out; a
// callback deleting either object; and the texts of "onImpact".
#include "game/player.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simObjectPtr.h"
#include "game/shapeBaseData.h"
#include "playerTestWorld.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace PlayerTestWorld;

namespace {

// Hands over what the callbacks have logged since the last call and empties $hits, so each check
// sees only the calls of its own ticks. The text is copied before the variable is cleared.
std::string takeLog() {
    const std::string log = Con::getVariableValue("$hits");
    Con::setVariableValue("$hits", "");
    return log;
}

// An avatar on the floor walking into a wall shape; both datablocks are named and log
// their callbacks as "who:object:other:velocity:length;".
class CollisionCallbackTest : public World {
protected:
    // The datablocks enter the sim under the names Walker and WallData before the script runs,
    // because those names are what ties the functions below to them. The floor is added before the
    // objects, so that the avatar has something to stand on at its first tick.
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(data.assignDataBlockId() && data.addToSimNamed("Walker"));
        ASSERT_TRUE(mWallData.assignDataBlockId() && mWallData.addToSimNamed("WallData"));
        // Each callback appends one record ending in a single semicolon, so counting semicolons
        // counts calls, and the order of the records is the order of the calls.
        run("$hits = \"\";"
            "function Walker::onCollision(%db, %obj, %other, %vec, %len) {"
            "  $hits = $hits @ \"walker:\" @ %obj @ \":\" @ %other @ \":\" @ %vec @ \":\" @ %len @ \";\"; }"
            "function WallData::onCollision(%db, %obj, %other, %vec, %len) {"
            "  $hits = $hits @ \"wall:\" @ %obj @ \":\" @ %other @ \":\" @ %vec @ \":\" @ %len @ \";\"; }");
        addFloor();
        place();
    }
    // The wall's face at y = 1, the avatar half a unit before it.
    void place() {
        // The box is given in the shape's own space with y from 0 to 1; the position set below
        // shifts it by 1, so the wall fills y from 1 to 2.
        mWall = new SolidShape(Box3F(Point3F(-5, 0, 0), Point3F(5, 1, 5)));
        ASSERT_TRUE(mWall->setDataBlock(&mWallData));
        ASSERT_TRUE(mWall->addToSim());
        mWall->setPosition(Point3F(0, 1, 0));
        Player* avatar = new Player;
        mAvatar = avatar;
        ASSERT_TRUE(avatar->setDataBlock(&data));
        ASSERT_TRUE(avatar->addToSim());
        avatar->setPosition(Point3F(0, 0, 0), Point3F(0, 0, 0));
    }
    // The pointers turn null when their object is deleted, so an object that a callback has
    // already removed is skipped here instead of being deleted twice. The loop goes over the
    // pointers themselves and looks at each one just before using it.
    void clear() {
        for (SimObjectPtr<ShapeBase>* object : {&mAvatar, &mWall}) {
            if (!object->isNull()) {
                (*object)->deleteSelf();
            }
        }
    }
    // The objects go first, since they still use the datablocks. The script functions outlive a
    // test, so empty bodies replace them and later tests log nothing by accident. The datablocks
    // are members and not heap objects, so they are taken out of the sim rather than deleted.
    void TearDown() override {
        clear();
        run("function Walker::onCollision(%db, %obj, %other, %vec, %len) {}"
            "function WallData::onCollision(%db, %obj, %other, %vec, %len) {}"
            "function Walker::onImpact(%db, %obj, %other, %vec, %len) {} $hits = \"\";");
        World::TearDown();
        mWallData.removeFromSim();
        data.removeFromSim();
    }
    // One server tick of 32 ms of simulation time with the avatar walking.
    void tick() {
        // Time moves on before the avatar does, so a contact in this tick is judged against the
        // new time.
        Sim::advanceBy(32);
        MoveCommand move;
        move.y = 1.0f;
        // After a callback has deleted the avatar this is null: the tick then only lets time pass,
        // and the tick number stays as it was.
        if (Player* avatar = static_cast<Player*>(mAvatar.getObject())) {
            avatar->tickWithMove(&move, ++tickNumber);
        }
    }
    static std::string id(const SimObject* object) { return std::to_string(object->getId()); }

    // Owned by the fixture and only registered with the sim, so it has to be removed from there
    // before the fixture is destroyed.
    ShapeBaseData mWallData;
    SimObjectPtr<ShapeBase> mWall;
    SimObjectPtr<ShapeBase> mAvatar;
};

} // namespace

// An avatar walking across a body lying on the floor touches it in every tick.
TEST_F(CollisionCallbackTest, TouchingForASecondGivesAPairEvery256Ms) {
    ShapeBaseData bodyData;
    ASSERT_TRUE(bodyData.assignDataBlockId() && bodyData.addToSimNamed("BodyData"));
    run("function BodyData::onCollision(%db, %obj, %other, %vec, %len) {"
        "  $hits = $hits @ \"body:\" @ %obj @ \":\" @ %other @ \":\" @ %vec @ \":\" @ %len @ \";\"; }");
    // The body is 20 units long and 0.1 thick. The avatar is set down at y = -8, two units from
    // its near end, which leaves 18 units of body to walk along.
    SimObjectPtr<SolidShape> body = new SolidShape(Box3F(Point3F(-1, -10, 0), Point3F(1, 10, 0.1f)));
    body->setTypeMask(ShapeBaseObjectType | CorpseObjectType);
    ASSERT_TRUE(body->setDataBlock(&bodyData));
    ASSERT_TRUE(body->addToSim());
    body->setPosition(Point3F(20, 0, 0));
    static_cast<Player*>(mAvatar.getObject())->setPosition(Point3F(20, -8, 0), Point3F(0, 0, 0));

    // The first tick already makes contact, so it gives the pair at time 0, and the later times
    // are measured from the end of this tick.
    tick();
    const std::string first = takeLog();
    const U32 start = Sim::currentTime();
    std::vector<U32> pairs;
    if (!first.empty()) {
        pairs.push_back(0);
    }
    // These are 31 more ticks, the last at 992 ms. Seven ticks after a pair only 224 ms have
    // passed, which is less than the 250 ms memory; the eighth makes 256. The pairs therefore come
    // at 256, 512 and 768, and the next one, at 1024, would lie beyond the loop.
    for (U32 elapsed = 32; elapsed < 1000; elapsed += 32) {
        tick();
        const std::string log = takeLog();
        if (!log.empty()) {
            pairs.push_back(Sim::currentTime() - start);
            EXPECT_EQ(std::count(log.begin(), log.end(), ';'), 2) << log;
        }
    }
    EXPECT_EQ(pairs, (std::vector<U32>{0, 256, 512, 768}));
    EXPECT_GT(mAvatar->getPosition().y, -4.0f) << "the avatar walked on the body";

    // The avatar's datablock first, then the body's, with the same texts of one velocity.
    const std::regex pair("walker:" + id(mAvatar) + ":" + id(body) +
                          ":(-?[0-9]+\\.[0-9]{6}) (-?[0-9]+\\.[0-9]{6}) (-?[0-9]+\\.[0-9]{6})"
                          ":([0-9]+\\.[0-9]{6});body:" + id(body) + ":" + id(mAvatar) +
                          ":\\1 \\2 \\3:\\4;");
    // The whole text must match, so there is no room for a third call. The back references make
    // the second record repeat the first one's velocity and length character by character.
    std::smatch found;
    ASSERT_TRUE(std::regex_match(first, found, pair)) << first;
    // The length is worked out again from the three printed components and printed with the same
    // six decimals, so it can be compared as text.
    const Point3F velocity(std::stof(found[1]), std::stof(found[2]), std::stof(found[3]));
    char length[32];
    std::snprintf(length, sizeof(length), "%f", velocity.length());
    EXPECT_EQ(found[4].str(), length);
    // The body goes before its datablock, which is a local variable and ends with this test.
    body->deleteSelf();
    bodyData.removeFromSim();
}

// Each case lets one callback delete one object and then checks which calls were heard and which
// objects are left. The wall's call needs both objects, so a deletion in the avatar's call means
// the wall's is never made.
TEST_F(CollisionCallbackTest, ACallbackDeletingAnObjectEndsThePassSafely) {
    struct Case {
        const char* name;
        const char* script;
        bool avatarLives;
        bool wallLives;
        const char* heard;
    };
    // The heard column shows how far the pass came: "walker " when the first call ended it,
    // "walker wall " when the deletion happened only in the second.
    const Case cases[] = {
        {"the avatar's callback deletes the avatar",
         "function Walker::onCollision(%db, %obj, %other, %vec, %len) {"
         "  $hits = $hits @ \"walker \"; %obj.delete(); }",
         false, true, "walker "},
        {"the wall's callback deletes the avatar",
         "function WallData::onCollision(%db, %obj, %other, %vec, %len) {"
         "  $hits = $hits @ \"wall \"; %other.delete(); }",
         false, true, "walker wall "},
        {"the avatar's callback deletes the wall",
         "function Walker::onCollision(%db, %obj, %other, %vec, %len) {"
         "  $hits = $hits @ \"walker \"; %other.delete(); }",
         true, false, "walker "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends with clear(), so from the second case on both objects are made anew; the
        // first case uses those from SetUp.
        if (mAvatar.isNull() || mWall.isNull()) {
            clear();
            place();
        }
        // Both callbacks are set back to plain logging before the case replaces one of them.
        // Otherwise the deleting function of the previous case would still be in force.
        run("function Walker::onCollision(%db, %obj, %other, %vec, %len) {"
            "  $hits = $hits @ \"walker \"; }"
            "function WallData::onCollision(%db, %obj, %other, %vec, %len) {"
            "  $hits = $hits @ \"wall \"; }");
        run(c.script);
        // Walks until the first callback is heard, for at most 30 ticks. Without any contact the
        // log stays empty and the comparison below fails.
        for (U32 i = 0; i < 30 && Con::getVariableValue("$hits")[0] == '\0'; ++i) {
            tick();
        }
        EXPECT_EQ(takeLog(), c.heard);
        EXPECT_EQ(!mAvatar.isNull(), c.avatarLives);
        EXPECT_EQ(!mWall.isNull(), c.wallLives);
        tick(); // what is left goes on ticking
        clear();
    }
}

TEST_F(CollisionCallbackTest, ImpactsNameTheObjectHitAndTheSpeed) {
    data.minImpactSpeed = 1.0f;
    run("function Walker::onImpact(%db, %obj, %other, %vec, %len) {"
        "  $hits = $hits @ %obj @ \":\" @ %other @ \":\" @ %vec @ \":\" @ %len @ \";\"; }");
    // The avatar starts 3 units up and 31 units from the wall's face, so what it hits is the
    // floor, solids[0].
    static_cast<Player*>(mAvatar.getObject())->setPosition(Point3F(0, -30, 3), Point3F(0, 0, 0));
    for (U32 i = 0; i < 40 && Con::getVariableValue("$hits")[0] == '\0'; ++i) {
        tick();
    }
    const std::string log = takeLog();
    // The third component is matched without a minus sign while the first two may have one: the
    // vector reported for a fall must not point down.
    const std::regex impact(id(mAvatar) + ":" + std::to_string(solids[0]->getId()) +
                            ":-?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6} [0-9]+\\.[0-9]{6}"
                            ":[0-9]+\\.[0-9]{6};");
    EXPECT_TRUE(std::regex_match(log, impact)) << log;
}
