// The conversation bubble: its outline, the tail lengths by age, the spreading and clipping of
// tails, the placement and anti-centring, chilling under the pointer, and the tails found
// from a chat vector's speakers, drawn on Mesa inside a game view.
#include "canvasInput.h"
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "game/playerData.h"
#include "gui/guiConvBubbleCtrl.h"
#include "gui/messageVector.h"
#include "platform/platformTime.h"
#include "sim/container.h"
#include "support/vectorItems.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bubble = GuiConvBubbleCtrl;

std::string pointsText(const Vector<Point2I>& points, U32 first, U32 count) {
    std::string out;
    for (U32 i = first; i < first + count && i < points.size(); ++i) {
        out += (out.empty() ? "" : " ") + std::to_string(points[i].x) + "," +
               std::to_string(points[i].y);
    }
    return out;
}

// Tails at the screen x positions, of the default half width.
struct TailSet {
    explicit TailSet(const std::vector<S32>& xs) {
        for (S32 x : xs) {
            owned.push_back(std::make_unique<Bubble::BubbleTail>());
            owned.back()->x = x;
            tails.pushBack(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<Bubble::BubbleTail>> owned;
    Vector<Bubble::BubbleTail*> tails;
};

class BubbleTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mCanvas = makeCanvas(400, 300);
        eval("new GuiControl(Screen) { extent = \"400 300\"; };"
             "new GuiConvBubbleCtrl(Talk) { position = \"100 100\"; extent = \"100 40\"; };"
             "Screen.add(Talk);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Screen")));
        mBubble = dynamic_cast<Bubble*>(Sim::lookupObject("Talk"));
        ASSERT_NE(mBubble, nullptr);
    }

    GuiCanvas* mCanvas = nullptr;
    Bubble* mBubble = nullptr;
};

} // namespace

TEST(ConvBubbleGeometry, OutlineRoundsItsCornersWithinTheExtent) {
    Vector<Point2I> outline;
    // Radius 30 on 100 x 40 is held to 20; the arc points of 120 and 150 degrees.
    Bubble::buildOutline(Point2I(100, 40), 30, 2, outline);
    ASSERT_EQ(outline.size(), 16u);
    EXPECT_EQ(pointsText(outline, 0, 4), "79,39 88,36 96,29 99,19");
    EXPECT_EQ(pointsText(outline, 7, 5), "79,0 20,0 11,3 3,10 0,20");
    EXPECT_EQ(pointsText(outline, 12, 4), "0,19 3,28 10,36 20,39");
    // No rounding, negative interpolation counts as none: the four corners, doubled.
    Bubble::buildOutline(Point2I(10, 6), 0, -3, outline);
    EXPECT_EQ(pointsText(outline, 0, 8), "9,5 9,5 9,0 9,0 0,0 0,0 0,5 0,5");
    EXPECT_EQ(Bubble::cornerRadius(30, Point2I(100, 40)), 20);
    EXPECT_EQ(Bubble::cornerRadius(-5, Point2I(100, 40)), 0);
}

TEST(ConvBubbleGeometry, TailLengthShrinksWithAgeAndEndsPastTheMaximum) {
    GuiControlProfile profile;
    struct Case {
        F32 age;
        S32 limit;
    };
    const Case cases[] = {
        {-1.0f, 150}, {0.0f, 150}, {4.5f, 48}, {9.0f, 15}, {12.0f, 15}, {15.0f, 15}, {15.01f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(Bubble::tailLengthLimit(c.age, profile), c.limit);
    }
    // Without a hold period the tail starts at the held length.
    profile.tailAgeHld = profile.tailAgeMin;
    EXPECT_EQ(Bubble::tailLengthLimit(0.0f, profile), 15);
    // Ages out of order neither crash nor give a tail longer than the maximum.
    profile.tailAgeMin = 20;
    profile.tailAgeHld = 5;
    EXPECT_LE(Bubble::tailLengthLimit(3.0f, profile), 150);
}

TEST(ConvBubbleGeometry, TailBasesSpreadApartAndStayOnTheBottomEdge) {
    struct Case {
        std::vector<S32> xs;
        std::vector<S32> bases;
    };
    // Bounds 200 wide from x 10, radius 4: bases between 10 + 4 + 13 and 10 + 195 - 13.
    const Case cases[] = {
        {{100, 105}, {100, 113}},
        {{100, 100, 100}, {100, 113, 126}},
        {{0}, {27}},
        {{400, 400}, {179, 192}},
        {{150}, {150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.xs));
        TailSet set(c.xs);
        EXPECT_EQ(itemsOf(Bubble::spreadTailBases(set.tails, RectI(10, 0, 200, 40), 4)), c.bases);
    }
}

TEST(ConvBubbleGeometry, TipsBeyondTheLimitArePulledBackAlongTheirDirection) {
    struct Case {
        Point2I tip;
        S32 limit;
        Point2I expected;
    };
    const Case cases[] = {
        {{30, 40}, 25, {15, 20}}, {{30, 40}, 60, {30, 40}}, {{-30, -40}, 10, {-6, -8}},
        {{0, 0}, 0, {0, 0}},      {{3, 4}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<S32>{c.tip.x, c.tip.y, c.limit}));
        const Point2I tip = Bubble::limitTip(Point2I(0, 0), c.tip, c.limit);
        EXPECT_EQ(tip, c.expected);
    }
}

TEST_F(BubbleTest, PlacementCentresOnTheSpeakersUnlessAligned) {
    struct Case {
        const char* hAlign;
        const char* vAlign;
        Point2I anchor;
        Point2I target;
    };
    const Case cases[] = {
        {"Auto", "", {200, 150}, {150, 130}},
        {"left", "", {200, 150}, {0, 130}},
        {"Right", "", {200, 150}, {300, 130}},
        {"CENTER", "x", {200, 150}, {150, 130}},
        {"Auto", "Bottom", {200, 150}, {150, 260}},
        {"Auto", "Top", {200, 150}, {150, 0}},
        {"Auto", "center", {200, 150}, {150, 130}},
        {"Auto", "", {390, 299}, {300, 260}},
        {"Auto", "", {10, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hAlign) + "/" + c.vAlign);
        eval(std::string("Talk.hAlign = \"") + c.hAlign + "\"; Talk.vAlign = \"" + c.vAlign +
             "\";");
        EXPECT_EQ(mBubble->placementTarget(true, c.anchor), c.target);
    }
    eval("Talk.hAlign = \"Auto\"; Talk.vAlign = \"\";");
    EXPECT_EQ(mBubble->placementTarget(false, Point2I(0, 0)), Point2I(150, 130));
}

TEST_F(BubbleTest, AntiCentringChangesSidesOnlyPastTheThreshold) {
    eval("Talk.antiCenterThresh = 0.1;");
    // Centre 200, threshold 40 pixels; right side puts the bubble at 300, left at 0.
    struct Step {
        S32 anchorX;
        S32 side;
        S32 x;
    };
    const Step steps[] = {
        {100, 1, 300}, {200, 1, 300}, {239, 1, 300}, {241, -1, 0},
        {200, -1, 0},  {161, -1, 0},  {159, 1, 300},
    };
    EXPECT_EQ(mBubble->antiCenterSide(), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.anchorX);
        EXPECT_EQ(mBubble->placementTarget(true, Point2I(step.anchorX, 150)).x, step.x);
        EXPECT_EQ(mBubble->antiCenterSide(), step.side);
    }
}

TEST_F(BubbleTest, ThePointerChillsTheBubbleUntilItLeaves) {
    eval("$entered = 0; $left = 0;"
         "function GuiConvBubbleCtrl::onMouseEnterBounds(%this) { $entered++; }"
         "function GuiConvBubbleCtrl::onMouseLeaveBounds(%this) { $left++; }");
    CanvasInput input(mCanvas);
    input.moveTo(150, 120);
    EXPECT_TRUE(mBubble->isChilling());
    EXPECT_EQ(evalInt("return $entered;"), 1);
    // Held still: a new target is not approached while chilling.
    mBubble->setTrgPosition(Point2I(200, 100));
    for (U32 i = 0; i < 5; ++i) {
        advanceAccumulatedTime(20);
        mBubble->prepareFrame();
    }
    EXPECT_EQ(mBubble->getPosition(), Point2I(100, 100));
    input.moveTo(10, 10);
    EXPECT_FALSE(mBubble->isChilling());
    EXPECT_EQ(evalInt("return $left;"), 1);
    advanceAccumulatedTime(20);
    mBubble->prepareFrame();
    EXPECT_NE(mBubble->getPosition(), Point2I(100, 100));

    // Without chillUnderMouse the pointer only raises the callbacks; script sets it too.
    eval("Talk.chillUnderMouse = false;");
    input.moveTo(mBubble->getPosition().x + 5, mBubble->getPosition().y + 5);
    EXPECT_FALSE(mBubble->isChilling());
    EXPECT_EQ(evalInt("return $entered;"), 2);
    eval("Talk.setChilling(true);");
    EXPECT_EQ(eval("return Talk.getChilling();"), "1");
    mBubble->setVisible(true);
    EXPECT_EQ(eval("return Talk.getChilling();"), "0");
}

TEST_F(BubbleTest, SlidingStopsAtTheParentsRightEdge) {
    mBubble->setTrgPosition(Point2I(350, 100));
    for (U32 i = 0; i < 200 && mBubble->getPosition().x < 300; ++i) {
        advanceAccumulatedTime(30);
        mBubble->prepareFrame();
        ASSERT_LE(mBubble->getPosition().x + mBubble->getExtent().x, 400);
    }
    EXPECT_EQ(mBubble->getPosition().x, 300);
}

// ---- Tails from the chat's speakers, in a game view ------------------------------------------

namespace {

class BubbleTailTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        writeTestFont();
        mData = new PlayerData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        makeView("View", "GameTSCtrl", RectI(0, 0, 320, 240));
        eval("new GuiControlProfile(BubbleLook) { fontType = \"Test\"; fontSize = 12;"
             "  border = 1; opaque = true; fillColor = \"200 200 200 255\";"
             "  borderColor = \"255 0 0 255\"; borderColorNA = \"0 0 255 255\"; };"
             "new GuiConvBubbleCtrl(Talk) { profile = BubbleLook; position = \"110 20\";"
             "  extent = \"100 40\"; sluggishness = 0; };"
             "new GuiMessageVectorCtrl(Lines) { profile = BubbleLook; extent = \"90 30\"; };"
             "View.add(Talk); Talk.add(Lines);"
             "new MessageVector(Chat); Lines.attach(Chat);");
        mBubble = dynamic_cast<Bubble*>(Sim::lookupObject("Talk"));
        ASSERT_NE(mBubble, nullptr);
    }
    void TearDown() override {
        eval("if (isObject(Chat)) Chat.delete();");
        for (Player* avatar : mAvatars) {
            mClient->dropObject(avatar);
            Container::clientContainer().unlinkObject(avatar);
            avatar->deleteSelf();
        }
        mAvatars.clear();
        GameViewTest::TearDown();
    }
    // An avatar ahead of the camera, named by the display so that it may have a tail.
    Player* addAvatar(const Point3F& position, F32 proximity = 0.5f) {
        auto* avatar = new Player;
        avatar->setDataBlock(mData);
        EXPECT_TRUE(avatar->addToSim());
        Matrix44F transform;
        transform.setColumn(3, position);
        avatar->setTransform(transform);
        avatar->setRenderPosition(position, Point3F(0, 0, 0), 1.0f);
        avatar->setProximityValue(proximity);
        mClient->addObject(avatar);
        mAvatars.push_back(avatar);
        return avatar;
    }
    void say(const Player* avatar, const char* text) {
        eval(std::string("Chat.pushBackLine(\"") + text + "\", " +
             std::to_string(avatar ? avatar->getId() : 0) + ");");
    }
    static F32 length(const Bubble::PlacedTail& tail) {
        const F32 dx = F32(tail.tip.x - tail.base.x);
        const F32 dy = F32(tail.tip.y - tail.base.y);
        return std::sqrt(dx * dx + dy * dy);
    }

    PlayerData* mData = nullptr;
    Bubble* mBubble = nullptr;
    std::vector<Player*> mAvatars;
};

} // namespace

TEST_F(BubbleTailTest, ASpeakerGetsATailThatShrinksAndGoesWithAge) {
    // Below and ahead of the camera: the speaker's point is under the bubble.
    Player* speaker = addAvatar(Point3F(0.0f, 5.0f, -2.0f));
    say(speaker, "hello");
    LineCalls lines;
    frame();
    ASSERT_EQ(mBubble->lastTails().size(), 1u);
    const Bubble::PlacedTail fresh = mBubble->lastTails()[0];
    EXPECT_EQ(fresh.base.y, 20 + 40 - 1);
    EXPECT_GT(fresh.tip.y, fresh.base.y);
    EXPECT_NEAR(fresh.tip.x, 160, 2);
    // The border runs from the tail's left corner to its tip.
    const Point2I leftCorner(fresh.base.x - 5, fresh.base.y);
    bool found = false;
    for (const LineCalls::Line& line : lines.lines) {
        found = found || (line.from == leftCorner && line.to == fresh.tip);
    }
    EXPECT_TRUE(found);

    // Nine seconds on, the limit is the held 15 pixels; past fifteen there is no tail.
    advanceAccumulatedTime(9000);
    frame();
    ASSERT_EQ(mBubble->lastTails().size(), 1u);
    EXPECT_LE(length(mBubble->lastTails()[0]), 15.0f);
    EXPECT_GE(length(mBubble->lastTails()[0]), 13.0f);
    advanceAccumulatedTime(7000);
    frame();
    EXPECT_TRUE(mBubble->lastTails().empty());
    // A new line brings it back as long as before.
    say(speaker, "again");
    frame();
    ASSERT_EQ(mBubble->lastTails().size(), 1u);
    EXPECT_EQ(mBubble->lastTails()[0].tip, fresh.tip);
}

TEST_F(BubbleTailTest, OnlyVisibleNamedAvatarsAmongTheTagsGetTails) {
    Player* named = addAvatar(Point3F(-1.0f, 5.0f, -2.0f));
    Player* unnamed = addAvatar(Point3F(1.0f, 5.0f, -2.0f), 0.0f);
    Player* behind = addAvatar(Point3F(0.0f, -5.0f, 0.0f));
    say(named, "one");
    say(unnamed, "two");
    say(behind, "three");
    say(nullptr, "system line");
    eval("Chat.pushBackLine(\"no such object\", 999999);");
    frame();
    ASSERT_EQ(mBubble->lastTails().size(), 1u);
    EXPECT_LT(mBubble->lastTails()[0].tip.x, 160);
    // Without a view above it, or with the view detached, the bubble draws no tail.
    eval("Lines.detach();");
    frame();
    EXPECT_TRUE(mBubble->lastTails().empty());
}

TEST_F(BubbleTailTest, TwoCloseSpeakersGetSpreadTailsAndTheBubbleFollowsThem) {
    addAvatar(Point3F(0.0f, 5.0f, -2.0f));
    addAvatar(Point3F(0.05f, 5.0f, -2.0f));
    for (Player* avatar : mAvatars) {
        say(avatar, "hi");
    }
    // Far from the speakers, so that the move passes the new-position threshold.
    mBubble->resize(Point2I(0, 100), mBubble->getExtent());
    mBubble->snapMotionToBounds();
    eval("Talk.autoCenter = true; Talk.vAlign = \"Top\";");
    frame();
    ASSERT_EQ(mBubble->lastTails().size(), 2u);
    EXPECT_GE(mBubble->lastTails()[1].base.x - mBubble->lastTails()[0].base.x, 13);
    // Centred on the speakers' mean x (about 160) at the top of the view.
    EXPECT_NEAR(mBubble->getPosition().x, 110, 3);
    EXPECT_EQ(mBubble->getPosition().y, 0);
}
