// The exposure control drawn on Mesa: the screen under it multiplied by twice the exposure
// (up to four times in two passes), its children filtered or drawn over, and the mask
// picture that it holds while awake.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiCanvas.h"
#include "gui/kvGuiExposureControl.h"
#include "guiTestColours.h"

#include <string>

namespace {

const ColorI ExposureGrey(40, 40, 40, 255);

class ExposureTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        writeBitmapArray("art/grey.png", 16, 16, {RectI(0, 0, 16, 16)}, {ExposureGrey});
        writeBitmapArray("art/mask.png", 64, 32, {RectI(0, 0, 32, 32), RectI(32, 0, 32, 32)},
                         {White, Black});
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new kvGuiExposureControl(Exposure) { position = \"20 20\"; extent = \"100 50\"; };"
             "new GuiBitmapCtrl(Under) { extent = \"100 50\"; bitmap = \"art/grey\"; };"
             "Holder.add(Exposure); Exposure.add(Under);");
        mExposure = dynamic_cast<kvGuiExposureControl*>(Sim::lookupObject("Exposure"));
        ASSERT_NE(mExposure, nullptr);
    }
    WindowPixels draw() {
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }

    GuiCanvas* mCanvas = nullptr;
    kvGuiExposureControl* mExposure = nullptr;
};

// Allows one step of rounding in the blend.
void expectGrey(const ColorI& got, S32 level) {
    EXPECT_NEAR(got.red, level, 1);
    EXPECT_NEAR(got.green, level, 1);
    EXPECT_NEAR(got.blue, level, 1);
}

} // namespace

TEST_F(ExposureTest, DefaultsLeaveTheScreenAsItIs) {
    EXPECT_FALSE(mExposure->filterChildren);
    EXPECT_EQ(eval("return Exposure.exposure;"), "0.5 0.5 0.5 0.5");
    EXPECT_EQ(eval("return Exposure.maskTextureName;"), "");
}

// Filtered children: 0.5 leaves them, 1 doubles, 2 quadruples, and each channel on its own.
TEST_F(ExposureTest, FilteredChildrenAreMultipliedByTwiceTheExposure) {
    struct Case {
        const char* exposure;
        S32 red, green, blue;
    };
    const Case cases[] = {
        {"0.5 0.5 0.5 1", 40, 40, 40},    {"1 1 1 1", 80, 80, 80},    {"2 2 2 1", 160, 160, 160},
        {"1.5 1.5 1.5 1", 120, 120, 120}, {"0 0.25 2 1", 0, 20, 160},
    };
    mExposure->filterChildren = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposure);
        eval(std::string("Exposure.exposure = \"") + c.exposure + "\";");
        WindowPixels pixels = draw();
        const ColorI inside = pixels.at(20 + 50, 20 + 25);
        EXPECT_NEAR(inside.red, c.red, 1);
        EXPECT_NEAR(inside.green, c.green, 1);
        EXPECT_NEAR(inside.blue, c.blue, 1);
        // Outside the control nothing is drawn.
        EXPECT_EQ(pixels.at(20 + 150, 20 + 25), Black);
    }
}

// Without filterChildren the children are drawn over the filtered screen.
TEST_F(ExposureTest, UnfilteredChildrenDrawOverTheFilter) {
    eval("Exposure.exposure = \"2 2 2 1\";");
    expectGrey(draw().at(20 + 50, 20 + 25), 40);
}

// The mask, loaded on wake, modulates the exposure: its black half blacks the screen out.
TEST_F(ExposureTest, TheMaskShapesTheFilterWhileAwake) {
    mExposure->filterChildren = true;
    eval("Exposure.exposure = \"1 1 1 1\"; Exposure.maskTextureName = \"art/mask\";");
    WindowPixels pixels = draw();
    expectGrey(pixels.at(20 + 10, 20 + 25), 80);
    expectGrey(pixels.at(20 + 90, 20 + 25), 0);
}
