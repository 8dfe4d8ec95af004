// The avatar's script methods over animation, control, movement modes and worn items:
// their argument defaults, the integer-tested flags, and the answers scripts read.
#include "playerTestSupport.h"

#include "game/skuItem.h"
#include "game/skuManager.h"
#include "support/capturedLog.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <string>

namespace {

// Opens inherited state to the tests; setInView writes the view state directly, so no frame has to
// be drawn to choose it.
class ScriptedPlayer : public Player {
public:
    using Player::mActionAnimation;
    using Player::mCycleIdles;
    using Player::mHighFidelityVisible;
    void setInView(bool inView) { mViewState = inView ? InView : NotInView; }
};

} // namespace

// One avatar runs through all the cases, so a refused call is checked against what the case before
// it left behind.
TEST_F(PlayerTest, ActionMethodsPlayByNameWithTheirDefaults) {
    ScriptedPlayer* player = makeServerPlayer<ScriptedPlayer>();
    struct Case {
        const char* call;
        const char* answer;
        const char* action; // the current action afterwards
        bool hold;
        bool firstPerson;
        F32 transition;
        F32 prerollMs;
    };
    // Omitted arguments give hold off, first person on, a transition of 0.25 and a preroll of -1,
    // which stands for none. The preroll form takes its preroll as the second argument and shifts
    // the others by one: 500, 1, 0, 0.1 is preroll, hold, first person, transition. The unknown
    // name answers 0 and keeps the hold and the 0.5 of the case before.
    const Case cases[] = {
        {"setActionThread(\"wave\")", "1", "wave", false, true, 0.25f, -1.0f},
        {"setActionThread(\"LOOK\", true, false, 0.5)", "1", "look", true, false, 0.5f, -1.0f},
        {"setActionThread(\"nothing\")", "0", "look", true, false, 0.5f, -1.0f},
        {"setActionThreadPreRoll(\"wave\")", "1", "wave", false, true, 0.25f, -1.0f},
        {"setActionThreadPreRoll(\"look\", 500, 1, 0, 0.1)", "1", "look", true, false, 0.1f,
         500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(call(player, c.call), c.answer);
        // Names match without regard to case, yet the answer has the stored spelling: LOOK reads
        // back as look.
        EXPECT_EQ(call(player, "getCurrActionName()"), c.action);
        const Player::ActionAnimation& anim = player->actionAnimation();
        EXPECT_EQ(anim.holdAtEnd, c.hold);
        EXPECT_TRUE(anim.waitForEnd);
        EXPECT_EQ(anim.firstPerson, c.firstPerson);
        EXPECT_FLOAT_EQ(anim.transitionTime, c.transition);
        EXPECT_FLOAT_EQ(anim.prerollMs, c.prerollMs);
    }

    // The same action again restarts only with a preroll of 0 or more.
    player->mActionAnimation.delayTicks = 0;
    // Both calls answer 1, so the answer cannot show a restart. The delay can: it was set to 0 by
    // hand, stays 0 when the running action is kept, and rises above 0 when it starts again.
    EXPECT_EQ(call(player, "setActionThreadPreRoll(\"look\")"), "1");
    EXPECT_EQ(player->actionAnimation().delayTicks, 0);
    EXPECT_EQ(call(player, "setActionThreadPreRoll(\"look\", 0)"), "1");
    EXPECT_GT(player->actionAnimation().delayTicks, 0);
    EXPECT_FLOAT_EQ(player->actionAnimation().prerollMs, 0.0f);
}

TEST_F(PlayerTest, TheArmThreadIsFoundFromIndexOneIgnoringCase) {
    Player* player = makeServerPlayer();
    struct Case {
        const char* name;
        const char* answer;
        S32 armAction;
    };
    // The order matters: WAVE is accepted and makes the following wave a repeat, which answers 0;
    // the unknown name also answers 0 and leaves the arm on wave.
    const Case cases[] = {
        {"WAVE", "1", action("wave")},
        {"wave", "0", action("wave")}, // already on that sequence
        {"nothing", "0", action("wave")},
        {"look", "1", action("look")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(player, std::string("setArmThread(\"") + c.name + "\")"), c.answer);
        EXPECT_EQ(player->armAnimation().action, c.armAction);
    }
}

TEST_F(PlayerTest, FlagMethodsTestIntegersWhereTheirTablesSaySo) {
    ScriptedPlayer* server = makeServerPlayer<ScriptedPlayer>();
    ScriptedPlayer* ghost = makeClientPlayer<ScriptedPlayer>();
    struct Case {
        const char* text;
        bool integer; // the value an integer test gives
    };
    // Text without leading digits reads as 0, so the word true switches a flag off, while 7
    // switches it on just like 1.
    const Case cases[] = {{"1", true}, {"0", false}, {"true", false}, {"7", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string arg = std::string("(\"") + c.text + "\")";
        call(server, "CycleIdles" + arg);
        call(server, "setSitting" + arg);
        call(server, "setSkating" + arg);
        call(server, "setSwimming" + arg);
        EXPECT_EQ(server->mCycleIdles, c.integer);
        EXPECT_EQ(server->isSitting(), c.integer);
        // The answer is normalised: a flag set with 7 reads back as 1.
        EXPECT_EQ(call(server, "isSitting()"), c.integer ? "1" : "0");
        EXPECT_EQ(server->isSkating(), c.integer);
        EXPECT_EQ(server->isSwimming(), c.integer);
        // A client's ghost keeps the server's modes.
        call(ghost, "setSkating" + arg);
        call(ghost, "setSwimming" + arg);
        EXPECT_FALSE(ghost->isSkating());
        EXPECT_FALSE(ghost->isSwimming());
    }
}

TEST_F(PlayerTest, StateLockAndHitLocationAnswerAsText) {
    Player* player = makeServerPlayer();
    // The box is two units high and the avatar stands at z = 30, so the point asked about below,
    // at z = 32, lies at the very top and over the centre: hence head and middle_middle.
    mData->boundingBox = Point3F(1, 1, 2);
    player->setPosition(Point3F(10, 20, 30), Point3F());
    EXPECT_EQ(call(player, "getState()"), "Move");
    EXPECT_EQ(call(player, "isAnimationLocked()"), "0");
    const U32 lock = player->lockAnimation();
    EXPECT_EQ(call(player, "isAnimationLocked()"), "1");
    player->unlockAnimation(lock, true);
    EXPECT_EQ(call(player, "getDamageLocation(\"10 20 32\")"), "head middle_middle");
    EXPECT_EQ(call(player, "getCurrActionName()"), player->currentActionName());
    CapturedLog log;
    call(player, "dumpMoveAnimationMap()");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(PlayerTest, TheControlObjectIsAShapeObjectOrNone) {
    Player* player = makeServerPlayer();
    Player* other = makeServerPlayer();
    const std::string otherId = std::to_string(other->getId());
    struct Case {
        const char* name;
        std::string call;
        const char* answer;
        ShapeBase* control;
    };
    // A refused call still has an effect: it drops the control object held so far, which is why
    // the other avatar is set again between the two refusals. Naming the avatar itself answers 1
    // but leaves it controlling nothing.
    const Case cases[] = {
        {"another avatar", "setControlObject(" + otherId + ")", "1", other},
        {"its datablock", "setControlObject(" + std::to_string(mData->getId()) + ")", "0", nullptr},
        {"again", "setControlObject(" + otherId + ")", "1", other},
        {"a name of nothing", "setControlObject(\"noSuchObject\")", "0", nullptr},
        {"itself", "setControlObject(" + std::to_string(player->getId()) + ")", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(player, c.call), c.answer);
        EXPECT_EQ(player->getControlObject(), c.control);
        EXPECT_EQ(call(player, "getControlObject()"),
                  std::to_string(c.control ? c.control->getId() : 0));
    }
    call(player, "setControlObject(" + otherId + ")");
    call(player, "clearControlObject()");
    EXPECT_EQ(player->getControlObject(), nullptr);
    EXPECT_EQ(other->getControllingObject(), nullptr);
}

TEST_F(PlayerTest, WornItemMethodsCountOnlyCatalogueItemsAndMarkRemovals) {
    SkuManager::create();
    for (S32 sku : {100, 200, 300}) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = sku;
        item->mSkuType = internString("mesh");
        ASSERT_TRUE(item->addToSim());
        SkuManager::instance()->addObject(static_cast<SimObject*>(item));
    }
    Player* player = makeServerPlayer();
    call(player, "setActiveSKUs(\"300 200 300 100 999\")");
    // Setting the list sorts it and drops duplicates: 300 is given twice and listed once. A number
    // outside the catalogue, 999, is kept all the same.
    EXPECT_EQ(call(player, "getActiveSKUs()"), "100 200 300 999");
    struct Case {
        std::string call;
        const char* answer;
    };
    // hasActiveSKUs answers a count, not a flag: of 100, 300 and 400 only the first two are worn,
    // giving 2.
    const Case cases[] = {
        {"hasActiveSKU(200)", "1"},
        {"hasActiveSKU(400)", "0"},
        {"hasActiveSKUs(\"100 300 400\")", "2"},
        {"hasActiveSKUs(\"999 100\")", "1"}, // 999 names no catalogue item
        {"hasActiveSKUs(\"\")", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(call(player, c.call), c.answer);
    }
    player->clearDirtyBits(~0u);
    EXPECT_EQ(call(player, "removeActiveSKU(100)"), "1");
    // Removal fills the gap with the last entry instead of shifting the rest: 100 leaves index 0
    // and 999 moves there, so the list is no longer sorted.
    EXPECT_EQ(call(player, "getActiveSKUs()"), "999 200 300");
    EXPECT_EQ(player->dirtyMask() & Player::ActiveSkusMask, Player::ActiveSkusMask);
    player->clearDirtyBits(~0u);
    EXPECT_EQ(call(player, "removeActiveSKU(100)"), "0");
    // A number that is not worn removes nothing but still sets the mask.
    EXPECT_EQ(player->dirtyMask() & Player::ActiveSkusMask, Player::ActiveSkusMask);
    SkuManager::destroyInstance();
}

TEST_F(PlayerTest, ModulateNodesAimsTheNamedNodeAndMarksOnlyTheServer) {
    struct Step {
        const char* call;
        bool aimed;
        bool localFrame;
        bool release;
        bool marked;
    };
    struct Case {
        bool ghost;
        std::vector<Step> steps;
    };
    // After the name and the point, the third argument switches aiming on or off and the fourth
    // picks the local frame. On the server switching off ends the aim at once. Names match in
    // either case, and an unknown name changes and marks nothing.
    const Case cases[] = {
        {false,
         {{"ModulateNodes(\"Bip01 Head\", \"1 2 3\", 1, 1)", true, true, false, true},
          {"ModulateNodes(\"bip01 head\", \"0 0 0\", 0, 0)", false, false, false, true},
          {"ModulateNodes(\"nothing\", \"1 2 3\", 1, 1)", false, false, false, false}}},
        // A client's disabled node stays aimed while it fades back (weight -1).
        {true,
         {{"ModulateNodes(\"Bip01 Head\", \"1 2 3\", \"1\", 0)", true, false, false, false},
          {"ModulateNodes(\"Bip01 Head\", \"4 5 6\", 0, 1)", true, true, true, false}}},
    };
    for (const Case& c : cases) {
        Player* player = c.ghost ? makeClientPlayer() : makeServerPlayer();
        const TSShapeInstance* instance = player->getShapeInstance();
        const TSShape* shape = instance->getShape();
        const S32 node = shape->indexOfNode(shape->indexOfName(internString("Bip01 Head")));
        // A missing node would give a negative index, which the casts to U32 below would turn into
        // a huge one.
        ASSERT_GE(node, 0);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.ghost ? "client " : "server ") + step.call);
            player->clearDirtyBits(~0u);
            // The answer is 0 whether or not the node was found, so success shows only in the
            // instance's node state.
            EXPECT_EQ(call(player, step.call), "0");
            EXPECT_EQ(instance->aimNodes.test(U32(node)), step.aimed);
            EXPECT_EQ(instance->aimLocalNodes.test(U32(node)), step.localFrame);
            const TSShape::NodeExtra& extra = instance->nodeExtras[U32(node)];
            EXPECT_EQ(extra.release, step.release);
            if (step.release) {
                EXPECT_EQ(extra.weight, -1.0f);
            }
            if (step.aimed && !step.release) {
                EXPECT_EQ(extra.targetPoint, Point3F(1, 2, 3));
            }
            EXPECT_EQ(player->dirtyMask(), step.marked ? Player::AnimationMask : 0u);
        }
    }
}

TEST_F(PlayerTest, HighFidelityVisibleNeedsTheTestAndTheLatestFrame) {
    ScriptedPlayer* player = makeClientPlayer<ScriptedPlayer>();
    struct Case {
        bool visible;
        bool inView;
        const char* answer;
    };
    // Either half alone answers 0: a flag left set by an earlier test is not enough once the
    // avatar is out of view.
    const Case cases[] = {{true, true, "1"}, {true, false, "0"}, {false, true, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.visible ? "visible" : "hidden") + (c.inView ? " in view" : ""));
        player->mHighFidelityVisible = c.visible;
        player->setInView(c.inView);
        EXPECT_EQ(call(player, "getHighFidelityVisible()"), c.answer);
    }
}
