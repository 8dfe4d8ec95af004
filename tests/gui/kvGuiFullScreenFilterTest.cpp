// The full-screen filter on Mesa and in a local game: the exposure it eases toward, from
// the lights the control object (at the origin, looking along +y) sees unoccluded, at most
// once in 3 ms, and the screen under it multiplied by twice kvExposure times the exposure.
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "gui/guiCanvas.h"
#include "gui/kvGuiFullScreenFilter.h"
#include "guiTestColours.h"
#include "lighting/kvLightingModel.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <string>

namespace {

class FullScreenFilterTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mFilter = new kvGuiFullScreenFilter;
        ASSERT_TRUE(mFilter->addToSim());
    }
    void TearDown() override {
        for (LightDescription* light : mSubmitted) {
            gClientSceneGraph->getLightManager()->removeLight(light);
        }
        mFilter->deleteSelf();
        GameViewTest::TearDown();
    }
    void submit(LightDescription& light) {
        gClientSceneGraph->getLightManager()->submitLight(&light);
        mSubmitted.push_back(&light);
    }
    // Samples n times, 3 ms apart from the given time on; the last value.
    F32 sample(U32 n, U32 fromMs = 1000) {
        F32 value = 0.0f;
        for (U32 i = 0; i < n; ++i) {
            value = mFilter->computeExposureAt(fromMs + 3 * i);
        }
        return value;
    }

    kvGuiFullScreenFilter* mFilter = nullptr;
    std::vector<LightDescription*> mSubmitted;
};

LightDescription sunAlong(const Point3F& direction, const ColorF& colour) {
    LightDescription sun;
    sun.type = LightDescription::Vector;
    sun.direction = direction;
    sun.color = colour;
    sun.ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    return sun;
}

// The stock model's reach of a light of this radius, as the filter asks it.
F32 stockRange(LightDescription& light) {
    kvLightingModel* model = kvLightingModel::findByName(light.kvLightingModelName);
    model->setLight(&light);
    const F32 range = model->rangeOf(true, false);
    model->resetLight();
    return range;
}

} // namespace

// With no light seen the exposure eases a fifth of the way toward 1.3 per sample, and a
// sample within 3 ms of the last returns the last value.
TEST_F(FullScreenFilterTest, DarknessRaisesTheExposureTowardOneAndAThird) {
    EXPECT_NEAR(mFilter->computeExposureAt(1000), 1.06f, 1e-5f);
    EXPECT_NEAR(mFilter->computeExposureAt(1002), 1.06f, 1e-5f);
    EXPECT_NEAR(mFilter->computeExposureAt(1003), 1.108f, 1e-5f);
    EXPECT_NEAR(sample(60, 2000), 1.3f, 1e-3f);
}

// A bright sun seen in front of the eye brings the exposure back to 1; one behind the eye or
// hidden by a static object does not count as much, or at all.
TEST_F(FullScreenFilterTest, ASeenSunBringsTheExposureBackToOne) {
    struct Case {
        const char* what;
        Point3F direction; // the sun's, so its point lies at eye - 20 direction
        ColorF colour;
        bool occluded;
        F32 exposure; // after many samples
    };
    const Case cases[] = {
        {"ahead", Point3F(0, -1, 0), ColorF(1, 1, 1, 1), false, 1.0f},
        // Strength 1.998 x (0.7 - 0.3) = 0.8: target 1.2.
        {"behind", Point3F(0, 1, 0), ColorF(1, 1, 1, 1), false, 1.2f},
        {"hidden", Point3F(0, -1, 0), ColorF(1, 1, 1, 1), true, 1.3f},
        // Dim: 0.3 x 0.666 x 3 ahead leaves e = 0.6, target 1.3 at the clamp.
        {"dim ahead", Point3F(0, -1, 0), ColorF(0.3f, 0.3f, 0.3f, 1), false, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightDescription sun = sunAlong(c.direction, c.colour);
        submit(sun);
        ColouredBox* wall = nullptr;
        if (c.occluded) {
            wall = new ColouredBox(Box3F(Point3F(-5, 9, -5), Point3F(5, 10, 5)), ColorF(1, 1, 1, 1),
                                   StaticObjectType);
            placeInWorld(wall);
        }
        mFilter->exposure = 1.15f;
        mFilter->lastSample = 0;
        EXPECT_NEAR(sample(80), c.exposure, 1e-3f);
        if (wall) {
            removeFromWorld(wall);
        }
        gClientSceneGraph->getLightManager()->removeLight(&sun);
        mSubmitted.clear();
    }
}

// A point light weighs range^2 / distance^2, full straight ahead and 0.4 of that behind.
TEST_F(FullScreenFilterTest, APointLightWeighsByItsRangeAndDirection) {
    LightDescription lamp;
    lamp.type = LightDescription::Point;
    lamp.radius = 4.0f;
    lamp.color = ColorF(1, 1, 1, 1);
    const F32 range = stockRange(lamp);
    ASSERT_GT(range, 0.0f);
    // At range / sqrt(0.8): weight 0.8 ahead (target 1.2), 0.32 behind (1.3).
    const F32 distance = range / std::sqrt(0.8f);
    struct Case {
        F32 y;
        F32 exposure;
    };
    const Case cases[] = {{distance, 1.2f}, {-distance, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        lamp.position = Point3F(0, c.y, 0);
        submit(lamp);
        mFilter->exposure = 1.0f;
        mFilter->lastSample = 0;
        EXPECT_NEAR(sample(80), c.exposure, 1e-3f);
        gClientSceneGraph->getLightManager()->removeLight(&lamp);
        mSubmitted.clear();
    }
}

namespace {

const ColorI FilterGrey(40, 40, 40, 255);

// Without a game: a grey picture under the filter, which holds its exposure.
class FullScreenFilterDrawTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        writeBitmapArray("art/grey.png", 16, 16, {RectI(0, 0, 16, 16)}, {FilterGrey});
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiBitmapCtrl(Under) { position = \"20 20\"; extent = \"100 50\";"
             "  bitmap = \"art/grey\"; };"
             "new kvGuiFullScreenFilter(Filter) { position = \"20 20\"; extent = \"50 50\"; };"
             "Holder.add(Under); Holder.add(Filter);");
        mFilter = dynamic_cast<kvGuiFullScreenFilter*>(Sim::lookupObject("Filter"));
        ASSERT_NE(mFilter, nullptr);
    }
    WindowPixels draw() {
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }

    GuiCanvas* mCanvas = nullptr;
    kvGuiFullScreenFilter* mFilter = nullptr;
};

} // namespace

TEST_F(FullScreenFilterDrawTest, FieldDefaults) {
    EXPECT_EQ(eval("return Filter.kvExposure;"), "0.5 0.5 0.5 1");
    EXPECT_EQ(mFilter->exposure, 1.0f);
}

// The screen under the filter times 2 x kvExposure x exposure, channel by channel; beside
// it the screen is left alone. Without a control object the exposure holds.
TEST_F(FullScreenFilterDrawTest, TheScreenIsMultipliedByTwiceTheExposedColour) {
    struct Case {
        const char* kvExposure;
        F32 exposure;
        S32 red, green, blue;
    };
    const Case cases[] = {
        {"0.5 0.5 0.5 1", 1.0f, 40, 40, 40},
        {"0.5 0.5 0.5 1", 1.25f, 50, 50, 50},
        {"1 1 1 1", 1.0f, 80, 80, 80},
        {"0.25 0.5 1 1", 1.0f, 20, 40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kvExposure);
        eval(std::string("Filter.kvExposure = \"") + c.kvExposure + "\";");
        mFilter->exposure = c.exposure;
        WindowPixels pixels = draw();
        EXPECT_EQ(mFilter->exposure, c.exposure);
        const ColorI inside = pixels.at(20 + 25, 20 + 25);
        EXPECT_NEAR(inside.red, c.red, 1);
        EXPECT_NEAR(inside.green, c.green, 1);
        EXPECT_NEAR(inside.blue, c.blue, 1);
        const ColorI beside = pixels.at(20 + 75, 20 + 25);
        EXPECT_NEAR(beside.red, FilterGrey.red, 1);
        EXPECT_EQ(pixels.at(20 + 150, 20 + 25), Black);
    }
}
