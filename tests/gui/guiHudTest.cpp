// The clock and health-bar heads-up displays: the clock's offset against the simulation
// time and its centred text, and the bar's value, direction and pulse, drawn on Mesa.
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "game/playerData.h"
#include "gui/guiClockHud.h"
#include "gui/guiHealthBarHud.h"
#include "guiTestColours.h"
#include "platform/platformTime.h"

#include <string>

namespace {

// Moves the simulation clock to phase milliseconds past a whole second.
void advanceToPhase(U32 phase) {
    const U32 now = getAccumulatedTimeMs();
    // Completes the current second and adds the phase: at 5300 with phase 250 it advances 950, to
    // 6250. On a whole second it adds a full one, so the clock moves forward even for phase 0.
    advanceAccumulatedTime(1000 - now % 1000 + phase);
}

class ClockHudTest : public GuiGLTest {
protected:
    GuiClockHud* makeClock(const RectI& bounds) {
        // The font is written before the profile that names it is created.
        writeTestFont();
        mCanvas = makeCanvas(320, 240);
        eval("new GuiControlProfile(ClockLook) { fontType = \"Test\"; fontSize = 12; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };"
             "new GuiClockHud(Clock) { profile = ClockLook; fillColor = \"0 0 1 1\"; };"
             "Holder.add(Clock);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        auto* clock = dynamic_cast<GuiClockHud*>(Sim::lookupObject("Clock"));
        clock->resize(bounds.point, bounds.extent);
        return clock;
    }
    std::string text(GuiClockHud* clock) {
        // A text such as "01:05" needs six characters with its terminator, well within the buffer.
        char shown[16];
        clock->clockText(shown);
        return shown;
    }
    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(ClockHudTest, TheOffsetFollowsTheSimulationClockAndHoursAreDropped) {
    GuiClockHud* clock = makeClock(RectI(100, 100, 100, 30));
    // The result reads as two flags followed by two colours: fill and frame are on, and frame and
    // text are both opaque green by default.
    EXPECT_EQ(eval("return Clock.showFill SPC Clock.showFrame SPC Clock.frameColor SPC "
                   "Clock.textColor;"),
              "1 1 0 1 0 1 0 1 0 1");
    eval("Clock.setTime(65);");
    EXPECT_EQ(text(clock), "01:05");
    // The clock keeps an offset to the simulation time, so 5000 ms more turn 65 seconds into 70
    // without another setTime.
    advanceAccumulatedTime(5000);
    EXPECT_EQ(text(clock), "01:10");
    EXPECT_EQ(evalInt("return Clock.getTime();"), 70);
    // 3605 seconds are one hour and five seconds, of which only the minutes and seconds are shown.
    eval("Clock.setTime(3605);");
    EXPECT_EQ(text(clock), "00:05");
    eval("Clock.setTime(0.5);");
    // The fraction is kept, though the text has whole seconds only.
    EXPECT_EQ(eval("return Clock.getTime();"), "0.5");
}

TEST_F(ClockHudTest, TheTextIsCentredEvenWhenWiderThanTheClock) {
    struct Case { RectI bounds; Point2F corner; };
    // Five glyphs 10 wide, 12 high.
    const Case cases[] = {{RectI(100, 100, 100, 30), Point2F(125, 109)},
                          {RectI(100, 100, 30, 30), Point2F(90, 109)}};
    GuiClockHud* clock = makeClock(RectI(0, 0, 10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds.extent.x);
        clock->resize(c.bounds.point, c.bounds.extent);
        clearWindow();
        TextCalls calls;
        mCanvas->renderScreen(false);
        // Stops the test if no text was drawn, since front() needs an element.
        ASSERT_FALSE(calls.corners.empty());
        EXPECT_EQ(calls.corners.front().x, c.corner.x);
        EXPECT_EQ(calls.corners.front().y, c.corner.y);
    }
}

TEST_F(ClockHudTest, FillTextAndFrameAreDrawnInTheirColours) {
    makeClock(RectI(100, 100, 100, 30));
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(110, 110), Blue);
    // The five glyphs cover x 125 to 174, so the fill shows again at 175.
    EXPECT_EQ(pixels.at(125, 110), Green);
    EXPECT_EQ(pixels.at(174, 110), Green);
    EXPECT_EQ(pixels.at(175, 110), Blue);
    EXPECT_EQ(pixels.at(100, 100), Green);  // the frame
    EXPECT_EQ(pixels.at(99, 100), Black);
}

namespace {

class HealthBarHudTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mData = new PlayerData;
        // A maximum of 100 lets an energy level of 40 read as a value of 0.4.
        mData->maxEnergy = 100.0f;
        // The data block gets its id and is registered before the avatar refers to it.
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        mAvatar = new TestAvatar;
        mAvatar->setDataBlock(mData);
        mAvatar->setTypeMask(PlayerObjectType);
        ASSERT_TRUE(mAvatar->addToSim());
    }
    // Releases the avatar from the client before deleting it, so the client does not control a
    // deleted object. The checks matter because this also runs when SetUp stopped at a failed
    // assertion.
    void TearDown() override {
        if (mClient) {
            mClient->setControlObject(nullptr);
        }
        if (mAvatar) {
            mAvatar->deleteSelf();
        }
        GameViewTest::TearDown();
    }
    // Sets a blue background and a red bar, with the frame off so that edge pixels show the bar
    // itself. The caller's fields come last and can override these.
    GuiHealthBarHud* makeBar(const RectI& bounds, const std::string& fields) {
        auto* bar = dynamic_cast<GuiHealthBarHud*>(makeView("Bar", "GuiHealthBarHud", bounds));
        eval("Bar.fillColor = \"0 0 1 1\"; Bar.damageFillColor = \"1 0 0 1\";"
             "Bar.showFrame = false;" + fields);
        return bar;
    }
    PlayerData* mData = nullptr;
    TestAvatar* mAvatar = nullptr;
};

} // namespace

TEST_F(HealthBarHudTest, NothingIsDrawnUnlessThePlayerIsControlled) {
    GuiHealthBarHud* bar = makeBar(RectI(10, 10, 100, 10), "");
    EXPECT_EQ(frame().at(50, 15), Black);  // the viewer is not a player
    // The bar still has its initial value, as no player has supplied one. Under the undamaged
    // avatar it becomes 1.
    EXPECT_FLOAT_EQ(bar->getValue(), 0.2f);
    mClient->setControlObject(mAvatar);
    EXPECT_EQ(frame().at(50, 15), Red);
    EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
}

TEST_F(HealthBarHudTest, TheBarGrowsFromItsSideByTheValue) {
    mClient->setControlObject(mAvatar);
    // Damage of 0.25 leaves a value of 0.75, so 75 of the 100 pixels are red.
    mAvatar->setDamageLevel(0.25f);
    mAvatar->setEnergyLevel(40.0f);
    struct Case {
        RectI bounds;
        const char* fields;
        Point2I lastRed, firstBlue;
    };
    // A wide bar grows from the left, with red on x 10 to 84. Flipped, it grows from the right,
    // and red starts at 35. With energy 0.4 it ends at 49. A bar taller than wide grows from the
    // bottom, red on y 35 to 109, and flipped from the top, down to 84.
    const Case cases[] = {
        {RectI(10, 10, 100, 10), "", Point2I(84, 15), Point2I(85, 15)},
        {RectI(10, 10, 100, 10), "Bar.flipped = true;", Point2I(35, 15), Point2I(34, 15)},
        {RectI(10, 10, 100, 10), "Bar.displayEnergy = true;", Point2I(49, 15), Point2I(50, 15)},
        {RectI(10, 10, 10, 100), "", Point2I(15, 35), Point2I(15, 34)},
        {RectI(10, 10, 10, 100), "Bar.flipped = true;", Point2I(15, 84), Point2I(15, 85)},
    };
    GuiHealthBarHud* bar = makeBar(RectI(0, 0, 10, 10), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        SCOPED_TRACE(c.bounds.extent.x);
        // The same bar serves all cases, so both flags are reset before the case sets its own.
        eval(std::string("Bar.flipped = false; Bar.displayEnergy = false;") + c.fields);
        bar->resize(c.bounds.point, c.bounds.extent);
        WindowPixels pixels = frame();
        EXPECT_EQ(pixels.at(c.lastRed.x, c.lastRed.y), Red);
        EXPECT_EQ(pixels.at(c.firstBlue.x, c.firstBlue.y), Blue);
    }
}

// With a pulse rate of 1000 the alpha rises from 0 to 1 in 500 ms and falls again in the next 500,
// so phase 900 gives (1000 - 900) / 500 = 0.2. A value of 0.2 lies below the threshold of 0.25.
TEST_F(HealthBarHudTest, ALowValuePulsesAsATriangleWave) {
    mClient->setControlObject(mAvatar);
    makeBar(RectI(10, 10, 100, 10), "Bar.pulseRate = 1000; Bar.pulseThreshold = 0.25;");
    mAvatar->setDamageLevel(0.8f);
    struct Case { U32 phase; const char* alpha; };
    const Case cases[] = {{0, "0"}, {250, "0.5"}, {500, "1"}, {900, "0.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        advanceToPhase(c.phase);
        // Drawing writes the pulse into the alpha of damageFillColor, so a frame must come before
        // the field is read.
        frame();
        EXPECT_EQ(eval("return getWord(Bar.damageFillColor, 3);"), c.alpha);
    }
    // Exactly at the threshold the bar stops flashing.
    mAvatar->setDamageLevel(0.75f);
    advanceToPhase(250);
    frame();
    EXPECT_EQ(eval("return getWord(Bar.damageFillColor, 3);"), "1");
}
