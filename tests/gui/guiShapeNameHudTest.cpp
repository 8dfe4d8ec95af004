// The name display over avatars: the in-view and in-range lists, proximity, the name text,
// its colour and opacity by relation and state, the chat and points lines, drawn on Mesa
// through a game view whose camera is the control object at the origin looking along +y.
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "game/aiPlayer.h"
#include "game/playerData.h"
#include "gui/guiShapeNameHud.h"
#include "sim/container.h"
#include "sim/taggedStringTable.h"

#include <string>

namespace {

class ShapeNameHudTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        if (!TaggedStringTable::get()) {
            TaggedStringTable::create();
            mOwnTable = true;
        }
        writeTestFont();
        mData = new PlayerData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        makeView("View", "GameTSCtrl", RectI(0, 0, 320, 240));
        eval("new GuiControlProfile(NameLook) { fontType = \"Test\"; fontSize = 12; };"
             "new GuiShapeNameHud(Names) { profile = NameLook; showFill = false;"
             "  showFrame = false; extent = \"320 240\"; }; View.add(Names);"
             "$UserPref::Display::farNameOpacity = 0; $UserPref::Display::hideNames = false;");
        mHud = dynamic_cast<GuiShapeNameHud*>(Sim::lookupObject("Names"));
        ASSERT_NE(mHud, nullptr);
    }
    void TearDown() override {
        for (Player* avatar : mAvatars) {
            mClient->dropObject(avatar);
            Container::clientContainer().unlinkObject(avatar);
            avatar->deleteSelf();
        }
        mAvatars.clear();
        GameViewTest::TearDown();
        if (mOwnTable) {
            TaggedStringTable::destroy();
        }
    }
    // An avatar among the client's ghosts, facing +y.
    Player* addAvatar(const char* name, const Point3F& position, bool robot = false) {
        Player* avatar = robot ? new AIPlayer : new Player;
        avatar->setDataBlock(mData);
        EXPECT_TRUE(avatar->addToSim());
        Matrix44F transform;
        transform.setColumn(3, position);
        avatar->setTransform(transform);
        avatar->setRenderPosition(position, Point3F(0, 0, 0), 1.0f);
        avatar->setShapeName(name);
        mClient->addObject(avatar);
        mAvatars.push_back(avatar);
        return avatar;
    }
    std::string ids(const Vector<GuiShapeNameHud::ScreenRecord>& list) const {
        return GuiShapeNameHud::idList(list, nullptr);
    }
    static std::string idOf(const Player* avatar) { return std::to_string(avatar->getId()); }

    bool mOwnTable = false;
    PlayerData* mData = nullptr;
    GuiShapeNameHud* mHud = nullptr;
    std::vector<Player*> mAvatars;
};

} // namespace

TEST_F(ShapeNameHudTest, NearAvatarsAreNamedAndFarOnesOnlyListed) {
    // Near: 2 ahead, proximity (0.5 x 1 + 0) / 2. Far: 10 ahead, beyond the chat radius 4.
    Player* nearBy = addAvatar("Near", Point3F(0, 2, 0));
    Player* far = addAvatar("Far", Point3F(0, 10, 0));
    Player* behind = addAvatar("Behind", Point3F(0, -5, 0));
    frame();
    EXPECT_EQ(ids(mHud->inView()), idOf(nearBy) + " " + idOf(far));
    EXPECT_EQ(ids(mHud->inRange()), idOf(nearBy));
    EXPECT_NEAR(nearBy->social().proximityValue, 0.25f, 1e-5f);
    EXPECT_EQ(far->social().proximityValue, 0.0f);
    EXPECT_EQ(behind->social().proximityValue, 0.0f);
    EXPECT_EQ(eval("return Names.getPlayerIDsInView();"), idOf(nearBy) + " " + idOf(far));
    // A far opacity names the far ones too; hiding names keeps them listed as in view only.
    eval("$UserPref::Display::farNameOpacity = 0.5;");
    frame();
    EXPECT_EQ(ids(mHud->inRange()), idOf(nearBy) + " " + idOf(far));
    eval("$UserPref::Display::hideNames = true;");
    TextCalls texts;
    frame();
    EXPECT_TRUE(texts.corners.empty());
    EXPECT_EQ(ids(mHud->inView()), idOf(nearBy) + " " + idOf(far));
    EXPECT_EQ(ids(mHud->inRange()), "");
}

TEST_F(ShapeNameHudTest, WithoutAControlObjectOrParentViewNothingIsListed) {
    addAvatar("Near", Point3F(0, 2, 0));
    mClient->setControlObject(nullptr);
    frame();
    EXPECT_TRUE(mHud->inView().empty());
    mClient->setControlObject(mViewer);
    frame();
    EXPECT_EQ(mHud->inView().size(), 1u);
    eval("Content.add(Names);");
    frame();
    EXPECT_TRUE(mHud->inView().empty());
}

TEST_F(ShapeNameHudTest, InRangeIdsAreSortedAcrossTheScreenAndCutToAFrame) {
    Player* right = addAvatar("R", Point3F(1, 3, 0));
    Player* middle = addAvatar("M", Point3F(0, 2, 0));
    Player* left = addAvatar("L", Point3F(-1, 3, 0));
    frame();
    EXPECT_EQ(eval("return Names.getPlayerIDsInViewAndInRange();"),
              idOf(left) + " " + idOf(middle) + " " + idOf(right));
    const auto& sorted = mHud->inRange();
    ASSERT_EQ(sorted.size(), 3u);
    const S32 between = S32((sorted[0].x + sorted[1].x) / 2);
    // Two texts, or four numbers; the first listed avatar outside leaves no leading space.
    EXPECT_EQ(eval("return Names.getPlayerIDsInViewAndInRangeAndInFrame(\"" +
                   std::to_string(between) + " 0\", \"320 240\");"),
              idOf(middle) + " " + idOf(right));
    EXPECT_EQ(eval("return Names.getPlayerIDsInViewAndInRangeAndInFrame(0, 0, " +
                   std::to_string(between) + ", 240);"),
              idOf(left));
}

TEST_F(ShapeNameHudTest, FrameEdgesAreIncluded) {
    Vector<GuiShapeNameHud::ScreenRecord> list;
    list.pushBack({1, 0.0f, 0.0f, 0.5f});
    list.pushBack({2, 100.0f, 100.0f, 0.5f});
    list.pushBack({3, 100.5f, 50.0f, 0.5f});
    list.pushBack({4, 50.0f, -0.5f, 0.5f});
    const RectI frame(0, 0, 100, 100);
    EXPECT_EQ(GuiShapeNameHud::idList(list, &frame), "1 2");
}

TEST_F(ShapeNameHudTest, TheNameTextCarriesIndicatorsHighlightBotAndId) {
    eval("$Conv::celebOpenIndicator = \"<\"; $Conv::celebCloseIndicator = \">\";"
         "$Conv::affinityOpenIndicator = \"[\"; $Conv::affinityCloseIndicator = \"]\";"
         "Names.rolesCeleb = 8;");
    Player* avatar = addAvatar("Ann", Point3F(0, 2, 0));
    Player* robot = addAvatar("Bot", Point3F(0, 2, 0), true);
    EXPECT_EQ(mHud->nameText(avatar, false), "Ann");
    EXPECT_EQ(mHud->nameText(avatar, true), "- Ann -");
    EXPECT_EQ(mHud->nameText(robot, true), "- Bot (bot) -");
    avatar->setRolesMask("12");
    avatar->setAffinityLevel(2);
    EXPECT_EQ(mHud->nameText(avatar, false), "[<Ann>]");
    // A friend shows no affinity.
    avatar->setBuddy(true);
    avatar->setAmFave(true);
    EXPECT_EQ(mHud->nameText(avatar, false), "<Ann>");
    eval("Names.showPlayerIDs = true;");
    EXPECT_EQ(mHud->nameText(avatar, false), "<Ann> " + idOf(avatar));
    avatar->setShapeName(std::string(200, 'x').c_str());
    EXPECT_EQ(mHud->nameText(avatar, false).size(), GuiShapeNameHud::MaxNameLength);
    // The indicators are the program's own variables: later tests start without them.
    eval("$Conv::celebOpenIndicator = \"\"; $Conv::celebCloseIndicator = \"\";"
         "$Conv::affinityOpenIndicator = \"\"; $Conv::affinityCloseIndicator = \"\";");
}

TEST_F(ShapeNameHudTest, ColourAndOpacityFollowRelationRoleAndState) {
    // Every case is ignored, so that the name is struck through in its colour and opacity.
    eval("Names.rolesVIP = 4;");
    struct Case {
        const char* name;
        bool vip, buddy, fave, highlighted, away, timingOut;
        ColorF color;
        F32 opacity;
    };
    const Case cases[] = {
        {"other", false, false, false, false, false, false, ColorF(1, 1, 1, 1), 0.3f},
        {"buddy", false, true, false, false, false, false, ColorF(0.4f, 1, 0.1f, 1), 0.3f},
        {"friend", false, true, true, false, false, false, ColorF(0.4f, 1, 0.1f, 1), 0.3f},
        {"vip", true, false, false, false, false, false, ColorF(1, 0, 0, 1), 0.3f},
        {"vip buddy", true, true, false, false, false, false, ColorF(1, 0, 0.2f, 1), 0.3f},
        {"highlighted", false, false, false, true, true, true, ColorF(1, 1, 1, 1), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* avatar = addAvatar("Ann", Point3F(0, 2, 0));
        avatar->setIgnore(true);
        avatar->setRolesMask(c.vip ? "4" : "0");
        avatar->setBuddy(c.buddy);
        avatar->setAmFave(c.fave);
        avatar->setHighlighted(c.highlighted ? 1 : 0);
        avatar->setAFK(c.away);
        avatar->setTimingOut(c.timingOut);
        LineCalls lines;
        frame();
        ColorF main = c.color;
        main.alpha = c.opacity;
        const ColorF shadow(0, 0, 0, c.opacity);
        ASSERT_EQ(lines.lines.size(), 2u);
        EXPECT_EQ(lines.lines[0].color, shadow.toColorI());
        EXPECT_EQ(lines.lines[1].color, main.toColorI());
        // The strike runs from 2 left of the text to 1 past it, half a glyph down plus 1.
        const Point2I from = lines.lines[1].from;
        const Point2I to = lines.lines[1].to;
        EXPECT_EQ(from.y, to.y);
        EXPECT_EQ(to.x - from.x,
                  S32(std::string(c.highlighted ? "- Ann -" : "Ann").size()) * 10 + 3);
        EXPECT_EQ(lines.lines[0].from, from + Point2I(1, 1));
        mClient->dropObject(avatar);
        avatar->deleteSelf();
        mAvatars.pop_back();
    }
}

TEST_F(ShapeNameHudTest, ChatAndPointsLinesStandAboveTheName) {
    Player* avatar = addAvatar("Ann", Point3F(0, 2, 0));
    avatar->setChatPreview("hello");
    avatar->setDisplayPoints(30);
    TextCalls texts;
    frame();
    ASSERT_EQ(mHud->inRange().size(), 1u);
    const S32 x = S32(mHud->inRange()[0].x);
    const S32 y = S32(mHud->inRange()[0].y);
    // Shadow then text for the name ("Ann"), the chat line ("hello") one font height up and
    // the points ("30 points") two up, each centred on its point.
    ASSERT_EQ(texts.corners.size(), 6u);
    EXPECT_EQ(texts.corners[1], Point2F(F32(x - 15), F32(y - 6)));
    EXPECT_EQ(texts.corners[0], Point2F(F32(x - 14), F32(y - 5)));
    EXPECT_EQ(texts.corners[3], Point2F(F32(x - 25), F32(y - 12 - 6)));
    EXPECT_EQ(texts.corners[5], Point2F(F32(x - 45), F32(y - 24 - 6)));
    // Timing out replaces the chat line with the label.
    avatar->setTimingOut(true);
    TextCalls timingOut;
    frame();
    ASSERT_EQ(timingOut.corners.size(), 6u);
    EXPECT_EQ(timingOut.corners[3].x, F32(x - S32(std::string("(Signal Fading..)").size()) * 5));
    // Typing appends the indicator, "..." unless the scripts set another.
    avatar->setTimingOut(false);
    avatar->setTyping(true);
    TextCalls typing;
    frame();
    ASSERT_EQ(typing.corners.size(), 6u);
    EXPECT_EQ(typing.corners[3].x, F32(x - S32(std::string("hello...").size()) * 5));
}

TEST_F(ShapeNameHudTest, DevelopmentColoursCycleFromTheOwnAvatar) {
    // Ignored avatars show their colour and opacity in the strike lines.
    eval(
        "Names.numNameColors = 2; $gDevNameColors0 = \"0 0 1 0.5\"; $gDevNameColors1 = \"1 0 1\";");
    Player* own = addAvatar("Own", Point3F(0, 2, 0));
    Player* other = addAvatar("Other", Point3F(0, 3, 0));
    mClient->setPlayerObject(own);
    own->setIgnore(true);
    other->setIgnore(true);
    for (U32 frameNumber = 0; frameNumber < 2; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        LineCalls lines;
        frame();
        ASSERT_EQ(lines.lines.size(), 4u);
        EXPECT_EQ(lines.lines[1].color, ColorF(0, 0, 1, 0.3f * 0.5f).toColorI());
        EXPECT_EQ(lines.lines[3].color, ColorF(1, 0, 1, 0.3f).toColorI());
    }
    // Without its own name the own avatar is not drawn and keeps the proximity 1.
    eval("Names.showOwnPlayerName = false;");
    frame();
    EXPECT_EQ(ids(mHud->inView()), idOf(other));
    EXPECT_EQ(own->social().proximityValue, 1.0f);
    mClient->setPlayerObject(nullptr);
}

TEST_F(ShapeNameHudTest, TheLocationLineSitsOnTheBottomRow) {
    eval("Names.showHere = true;");
    TextCalls texts;
    frame();
    ASSERT_EQ(texts.corners.size(), 1u);
    EXPECT_EQ(texts.corners[0], Point2F(0, 240 - 12));
}
