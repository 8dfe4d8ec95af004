// Tests of detail selection: the skip cap, choices by size and by error, the distance and
// view choices through the view set-up, the shape settings and "setToonLODMode".
#include "ts/tsShapeInstance.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "shapeInstanceTestFiles.h"
#include "support/capturedLog.h"

#include <cstring>

using namespace ShapeFiles;

namespace {

// The skeleton with details of the sizes and average errors given, all drawing subshape 0.
ShapeDescription detailedSkeleton(const std::vector<F32>& sizes, const std::vector<F32>& errors,
                                  S32 smallestVisibleDL, S32 smallestVisibleSize) {
    // Sizes go from the finest detail to the coarsest. The list of errors is either empty or has
    // an entry for each size.
    ShapeDescription shape = skeletonShape();
    shape.details.clear();
    for (U32 i = 0; i < sizes.size(); ++i) {
        TSShape::Detail d = detail(addName(shape, "detail" + std::to_string(i)), 0, 0, sizes[i]);
        d.averageError = errors.empty() ? 0.0f : errors[i];
        // Without errors the maximum is -1, and chooseDetailForView then goes by pixel size.
        d.maxError = errors.empty() ? -1.0f : errors[i];
        shape.details.push_back(d);
    }
    // The first value is the index of the coarsest detail that may be drawn, the second the pixel
    // size at or below which nothing is drawn.
    shape.smallestVisibleDL = smallestVisibleDL;
    shape.smallestVisibleSize = smallestVisibleSize;
    return shape;
}

// The modelview that glGetFloatv hands out while a test runs, in GL order.
GLfloat gModelview[16];

} // namespace

TEST_F(ShapeInstanceTest, TheSkipCapRaisesTheFinestLevels) {
    TSShapeInstance* instance = instanceOf(detailedSkeleton({500, 400, 300, 200, 100}, {}, 4, 0));
    ASSERT_NE(instance, nullptr);
    struct Case {
        S32 skip;
        S32 chosen;
        F32 fraction;
        S32 detail;
        F32 fractionAfter;
    };
    // A skip of 2 turns details 0 and 1 into detail 2 at full fraction and leaves 2 and 3 as
    // chosen. A skip of 6 is past the coarsest visible detail and is held at 4. A choice of -1,
    // nothing drawn, stays -1, and a fraction of 1.5 is cut to 1.
    const Case cases[] = {
        {2, 0, 0.3f, 2, 1.0f}, {2, 1, 0.3f, 2, 1.0f},   {2, 2, 0.3f, 2, 0.3f},
        {2, 3, 0.3f, 3, 0.3f}, {6, 0, 0.3f, 4, 1.0f},   {6, 3, 0.3f, 4, 1.0f},
        {6, 4, 0.3f, 4, 0.3f}, {6, -1, 0.3f, -1, 0.3f}, {0, 1, 1.5f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << " detail " << c.chosen);
        Con::setVariableInt("$pref::TS::skipRenderDLs", c.skip);
        instance->selectDetail(c.chosen, c.fraction);
        EXPECT_EQ(instance->currentDetailIndex(), c.detail);
        EXPECT_FLOAT_EQ(instance->currentDetailFraction(), c.fractionAfter);
    }
}

TEST_F(ShapeInstanceTest, DetailsBySizeBetweenTheirPixelSizes) {
    TSShapeInstance* instance = instanceOf(detailedSkeleton({100, 40, -1}, {}, 1, 20));
    ASSERT_NE(instance, nullptr);
    struct Case {
        F32 pixels;
        S32 detail;
        F32 fraction;
    };
    // The fraction tells how far the size has come from the detail's own size to that of the next
    // finer one: 70 pixels give (70 - 40) / 60 = 0.5. Detail 0 has no finer one and counts up to
    // twice its size, so 150 pixels give 0.5. A size must be exceeded, not just reached: 100
    // pixels still mean detail 1, and 20 mean nothing. Between 20 and 40 pixels detail 1 is kept
    // at fraction 0.
    const Case cases[] = {
        {70.0f, 1, 0.5f},  {150.0f, 0, 0.5f}, {1000.0f, 0, 1.0f}, {100.0f, 1, 1.0f},
        {20.0f, -1, 0.0f}, {20.5f, 1, 0.0f},  {10.0f, -1, 0.0f},  {std::nanf(""), -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(instance->selectDetailBySize(c.pixels), c.detail);
        EXPECT_EQ(instance->currentDetailIndex(), c.detail);
        EXPECT_NEAR(instance->currentDetailFraction(), c.fraction, 1e-6f);
    }
    // Under the skip cap the finest level is never drawn.
    Con::setVariableInt("$pref::TS::skipRenderDLs", 1);
    EXPECT_EQ(instance->selectDetailBySize(150.0f), 1);
    EXPECT_FLOAT_EQ(instance->currentDetailFraction(), 1.0f);
}

TEST_F(ShapeInstanceTest, DetailsByErrorWithinTheirErrorBands) {
    TSShapeInstance* instance =
        instanceOf(detailedSkeleton({300, 200, 100}, {0.1f, 0.5f, 2.0f}, 2, 0));
    ASSERT_NE(instance, nullptr);
    struct Case {
        F32 budget;
        S32 detail;
        F32 fraction;
    };
    // A detail's band runs from ten times its own average error to ten times that of the next.
    // Detail 0 covers 1 to 5, so a budget of 2 gives 1 - 1 / 4 = 0.75, and detail 1 covers 5 to
    // 20. The last detail has no next one and ends at twenty times its start, 20 to 400. Budgets
    // outside the bands are held at fraction 1 or 0.
    const Case cases[] = {
        {500.0f, 2, 0.0f},
        {300.0f, 2, 1.0f - 280.0f / 380.0f},
        {10.0f, 1, 1.0f - 5.0f / 15.0f},
        {2.0f, 0, 0.75f},
        {0.5f, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        EXPECT_EQ(instance->selectDetailByError(c.budget), c.detail);
        EXPECT_NEAR(instance->currentDetailFraction(), c.fraction, 1e-5f);
    }
    // No skip cap here.
    Con::setVariableInt("$pref::TS::skipRenderDLs", 2);
    EXPECT_EQ(instance->selectDetailByError(0.5f), 0);

    // A smallestVisibleDL of -1 means that no detail may be drawn, whatever the budget.
    ShapeDescription invisible = detailedSkeleton({300}, {0.1f}, -1, 0);
    TSShapeInstance* none = instanceOf(invisible);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->selectDetailByError(1.0f), -1);
    EXPECT_FLOAT_EQ(none->currentDetailFraction(), 0.0f);
}

TEST_F(ShapeInstanceTest, DistanceAndViewChoicesMeasureThroughTheViewSetUp) {
    // A 800-pixel viewport over a frustum 2 wide at near 1: 400 pixels per unit at 1.
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 1000);
    ViewGL::setViewportRect(RectI(0, 0, 800, 600));
    ASSERT_FLOAT_EQ(ViewGL::getScreenScale(), 400.0f);
    // Radius 2: 800 / distance pixels.
    TSShapeInstance* bySize = instanceOf(detailedSkeleton({100, 40}, {}, 1, 20));
    ASSERT_NE(bySize, nullptr);
    struct Case {
        F32 distance;
        S32 result;
        S32 current;
    };
    // Distance 4 gives 200 pixels and 800 / 70 gives 70. At distance 100 only 8 pixels are left,
    // below the smallest visible size. The call then returns 1 while the current detail is -1, so
    // the return value alone does not tell whether something is drawn.
    const Case cases[] = {{4.0f, 0, 0}, {800.0f / 70.0f, 1, 1}, {100.0f, 1, -1}, {0.0f, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(bySize->chooseDetailForDistance(c.distance), c.result);
        EXPECT_EQ(bySize->currentDetailIndex(), c.current);
    }
    // At distance 4 the 200 pixels shrink to 100, which does not exceed the size of detail 0, so
    // detail 1 is chosen.
    Con::setVariableFloat("$pref::TS::detailAdjust", 0.5f);
    EXPECT_EQ(bySize->chooseDetailForDistance(4.0f), 1); // 100 pixels halved
    // Back to 1, because the view choices below are scaled by the same setting.
    Con::setVariableFloat("$pref::TS::detailAdjust", 1.0f);

    // The view: the shape's centre (0, 0, 2) under a modelview that scales by 2 and moves
    // 8 along z: (0, 0, 12), 6 units away without the scale, 12 with it.
    const GLEntryTable saved = gGLEntries;
    // A lambda can become a plain function pointer only without captures, which is why the matrix
    // is a global.
    gGLEntries.glGetFloatv.activePointer = [](GLenum, GLfloat* out) {
        std::memcpy(out, gModelview, sizeof(gModelview));
    };
    // In GL order the translation is in elements 12 to 14, so the 8 moves along z.
    const GLfloat modelview[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 8, 1};
    std::memcpy(gModelview, modelview, sizeof(modelview));
    EXPECT_EQ(bySize->chooseDetailForView(false), 0); // 133.3 pixels
    // 800 / 6 = 133.3 pixels lie a third of the way from 100 to 200.
    EXPECT_NEAR(bySize->currentDetailFraction(), 1.0f / 3.0f, 1e-4f);
    EXPECT_EQ(bySize->chooseDetailForView(true), 1); // 66.7 pixels
    EXPECT_NEAR(bySize->currentDetailFraction(), (200.0f / 3.0f - 40.0f) / 60.0f, 1e-4f);

    // Error-based when the shape has errors: 5 pixels at 400 / 6 pixels per unit.
    TSShapeInstance* byError = instanceOf(detailedSkeleton({300, 200}, {0.05f, 0.5f}, 1, 0));
    ASSERT_NE(byError, nullptr);
    // 5 pixels at 400 / 6 pixels per unit are a budget of 0.075 units. That is below the start of
    // detail 0's band at 0.5, so the fraction is full.
    EXPECT_EQ(byError->chooseDetailForView(false), 0);
    EXPECT_FLOAT_EQ(byError->currentDetailFraction(), 1.0f);
    Con::setVariableFloat("$pref::TS::screenError", 500.0f); // a budget of 7.5 units
    EXPECT_EQ(byError->chooseDetailByError(false), 1);
    // Detail 1 has the error 0.5 and is the last one, so its band runs from 5 to 100, and 7.5 lies
    // 2.5 into its width of 95.
    EXPECT_NEAR(byError->currentDetailFraction(), 1.0f - 2.5f / 95.0f, 1e-4f);
    Con::setVariableFloat("$pref::TS::screenError", 5.0f);
    // The table is shared by the whole program; without this, later tests would still get the
    // fixed modelview.
    gGLEntries = saved;
}

TEST_F(ShapeInstanceTest, TheShapeSettingsAndTheToonOutlineMode) {
    const struct {
        const char* name;
        const char* value;
    } defaults[] = {
        {"$pref::TS::fogTexture", "0"},
        {"$pref::TS::detailAdjust", "1"},
        {"$pref::TS::skipLoadDLs", "0"},
        {"$pref::TS::skipRenderDLs", "0"},
        {"$pref::TS::skipFirstFog", "0"},
        {"$pref::TS::screenError", "5"},
        {"$pref::TS::UseTriangles", "0"},
        {"$pref::TS::ShadowDown", "1"},
        {"$DevPref::TS::renderBones", "0"},
        {"$pref::TS::highlightBone", "-1"},
        {"$pref::TS::highlightChildBones", "1"},
        {"$pref::TS::bodyMod", "0"},
        {"$pref::TS::ToonColorOffsetFill", "0 0 0 0"},
        {"$pref::TS::ToonColorOffsetEdge", "0 0 0 0"},
    };
    for (const auto& setting : defaults) {
        SCOPED_TRACE(setting.name);
        // Compared as text, so the form counts as well as the value: "1" would not match
        // "1.000000".
        EXPECT_STREQ(Con::getVariableValue(setting.name), setting.value);
    }
    EXPECT_EQ(TSShapeInstance::smToonLODMode, 2);
    struct Case {
        const char* script;
        S32 mode;
        const char* warning;
    };
    // The order matters, since the mode carries over from one call to the next. The two refused
    // calls come first and must leave the mode at 2. The text "low" reads as the number 0, which
    // is a valid mode. The last call puts back the starting value.
    const Case cases[] = {
        {"setToonLODMode(3);", 2, "setToonLODMode: unknown mode: 3"},
        {"setToonLODMode(-1);", 2, "setToonLODMode: unknown mode: -1"},
        {"setToonLODMode(1);", 1, nullptr},
        {"setToonLODMode(\"low\");", 0, nullptr},
        {"setToonLODMode(2);", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        Con::evaluateScript(c.script, false, nullptr);
        EXPECT_EQ(TSShapeInstance::smToonLODMode, c.mode);
        // The general wording is counted first, so that accepted modes are shown to log no such
        // warning; the exact text with the number is checked after that.
        EXPECT_EQ(log.containing("setToonLODMode: unknown mode").size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(log.containing(c.warning).size(), 1u);
        }
    }
}
