// The crosshair: shown only in first person over a controlled player, and the damage bar
// of the named shape straight ahead, drawn on Mesa.
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "game/playerData.h"
#include "gui/guiCrossHairHud.h"
#include "guiTestColours.h"
#include "sim/taggedStringTable.h"

#include <string>

namespace {

// The colour expected at two opposite corners of the bar's 50 x 4 frame, (135, 152) and (184,
// 155).
const ColorI Orange(255, 153, 0, 255);

// Puts the controlled player at the origin and the target five units along y, both linked into the
// client container, so the tests need only change the target's name and damage or the control
// object.
class CrossHairHudTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        // Shape names live in the tagged-string table.
        if (!TaggedStringTable::get()) {
            TaggedStringTable::create();
            // Set only when this fixture made the table, so that TearDown leaves a table that
            // already existed in place.
            mOwnTable = true;
        }
        mData = new PlayerData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        mPlayer = makeAvatar(Point3F(0, 0, 0), ShapeBaseObjectType | PlayerObjectType);
        mTarget = makeAvatar(Point3F(0, 5, 0), ShapeBaseObjectType | PlayerObjectType);
        makeView("Cross", "GuiCrossHairHud", RectI(0, 0, 320, 240));
        mClient->setControlObject(mPlayer);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, so these pointers may still be
        // null. The control object is cleared before the avatar it refers to is deleted.
        if (mClient) {
            mClient->setControlObject(nullptr);
        }
        for (TestAvatar* avatar : {mPlayer, mTarget}) {
            if (avatar) {
                avatar->removeFromWorld();
                Container::clientContainer().unlinkObject(avatar);
                avatar->deleteSelf();
            }
        }
        GameViewTest::TearDown();
        // The table goes last, after the avatars whose names live in it.
        if (mOwnTable) {
            TaggedStringTable::destroy();
        }
    }
    TestAvatar* makeAvatar(const Point3F& position, U32 mask) {
        auto* avatar = new TestAvatar;
        avatar->setDataBlock(mData);
        avatar->setTypeMask(mask);
        EXPECT_TRUE(avatar->addToSim());
        avatar->placeBox(position, Box3F(Point3F(-2, -0.5f, -2), Point3F(2, 0.5f, 2)));
        avatar->removeFromWorld();
        // This link must be undone before the avatar is deleted, as TearDown does.
        Container::clientContainer().linkObject(avatar);
        return avatar;
    }
    bool mOwnTable = false;
    PlayerData* mData = nullptr;
    TestAvatar* mPlayer = nullptr;
    TestAvatar* mTarget = nullptr;
};

} // namespace

TEST_F(CrossHairHudTest, TheDamageBarOfANamedShapeAheadShowsItsHealth) {
    // Centre (160, 120) + offset (0, 32): the frame from x 135, y 152, 50 x 4.
    EXPECT_EQ(frame().at(135, 152), Black);  // no name, no bar
    mTarget->setShapeName("Ann");
    // lastGreen is the x of the last filled pixel: 24 pixels from x 136 end at 159. The value -1
    // means that no fill is expected.
    struct Case { F32 damage; S32 lastGreen; };
    // Inner widths trunc(49 x health): 24, 1 widened to 2, and 0 without fill.
    const Case cases[] = {{0.5f, 136 + 23}, {0.97f, 136 + 1}, {0.98f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        mTarget->setDamageLevel(c.damage);
        const WindowPixels pixels = frame();
        EXPECT_EQ(pixels.at(135, 152), Orange);
        EXPECT_EQ(pixels.at(184, 155), Orange);
        if (c.lastGreen > 0) {
            EXPECT_EQ(pixels.at(136, 153), Green);
            EXPECT_EQ(pixels.at(c.lastGreen, 153), Green);
            // The next pixel must differ, so a fill that is too wide fails as well as one too
            // narrow.
            EXPECT_NE(pixels.at(c.lastGreen + 1, 153), Green);
        } else {
            EXPECT_NE(pixels.at(136, 153), Green);
        }
    }
}

TEST_F(CrossHairHudTest, NothingIsDrawnOutsideFirstPersonOrWithoutAPlayer) {
    mTarget->setShapeName("Ann");
    // Shows that the bar is there first, so the black pixel below can only come from the change of
    // control object.
    ASSERT_EQ(frame().at(135, 152), Orange);
    mClient->setControlObject(mViewer);
    EXPECT_EQ(frame().at(135, 152), Black);
}
