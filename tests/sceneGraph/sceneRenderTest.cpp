// Real frames under Mesa: objects queue coloured quads; the draw order, blending, culling by
// distance, fog and zones, mirror passes and visibility states are read back.
#include "sceneGraphTestSupport.h"

#include "console/consoleVariables.h"
#include "dgl/renderPassClock.h"
#include "sim/objectTypes.h"

#include <cstdlib>

namespace {

// Spans x and z evenly about the y axis and is 0.1 deep. The height is three quarters of the
// width, so the default gives x from -2 to 2 and z from -1.5 to 1.5. Boxes at different y
// therefore overlap at the centre of the picture, where the tests read their pixel.
Box3F quadBox(F32 y, F32 halfWidth = 2.0f) {
    return Box3F(Point3F(-halfWidth, y, -halfWidth * 0.75f),
                 Point3F(halfWidth, y + 0.1f, halfWidth * 0.75f));
}

// Compares red, green and blue each within the tolerance, inclusive. Alpha is ignored. The casts
// to S32 keep a difference such as 0 - 3 negative until abs sees it.
bool near(const ColorI& a, const ColorI& b, S32 tolerance = 3) {
    return std::abs(S32(a.red) - S32(b.red)) <= tolerance &&
           std::abs(S32(a.green) - S32(b.green)) <= tolerance &&
           std::abs(S32(a.blue) - S32(b.blue)) <= tolerance;
}

// Puts a space before each name but the first, so that a whole draw order compares as one string
// and a failure prints both orders.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

} // namespace

// The constructor's last three arguments here are sort type, translucency and texture key. The
// terrain's key of 9 is the highest of all, yet it draws second: sort types 0, 1 and 2 come first,
// and the key only decides between the two objects of type 2, 1 before 5.
TEST_F(SceneRenderTest, OpaqueImagesDrawBySortTypeThenTextureKey) {
    add(new QuadObject("normalKey5", quadBox(10), ColorF(1, 0, 0), 2, false, 5));
    add(new QuadObject("normalKey1", quadBox(11), ColorF(0, 1, 0), 2, false, 1));
    add(new QuadObject("terrain", quadBox(12), ColorF(0, 0, 1), 1, false, 9));
    add(new QuadObject("sky", quadBox(13), ColorF(1, 1, 0), 0, false, 3));
    renderFrame();
    EXPECT_EQ(joined(drawLog()), "sky terrain normalKey1 normalKey5");
    // Without depth testing the last drawn covers the others.
    EXPECT_TRUE(near(pixel(160, 120), ColorI(255, 0, 0)));
}

// Each object's drawing is charged to the frame pass of its kind, the rest of the view to
// the scene; kinds not drawn are charged nothing, and the frame is the sum of its passes.
TEST_F(SceneRenderTest, TheFrameClockChargesEachDrawingToThePassOfItsKind) {
    add(new QuadObject("building", quadBox(10), ColorF(1, 0, 0)))->addTypeMask(InteriorObjectType);
    add(new QuadObject("avatar", quadBox(11), ColorF(0, 1, 0)))->addTypeMask(PlayerObjectType);
    // The clock is shared by the whole program, so an open frame is closed here first. The
    // endFrame after the render then closes a frame that holds just this render, and lastFrameMs
    // reports that one.
    RenderPassClock::endFrame(); // nothing left over from earlier tests
    renderFrame();
    RenderPassClock::endFrame();
    // Both objects have to be drawn for the loop below to expect time in their passes.
    EXPECT_EQ(drawLog().size(), 2u);
    using RenderPassClock::lastFrameMs;
    F32 sum = 0.0f;
    for (U32 pass = 0; pass < RenderPassClock::PassCount; ++pass) {
        SCOPED_TRACE(pass);
        // Scene counts as drawn although no object is of that kind, because it takes the rest of
        // the view's time. A pass outside these three must read exactly 0, so the comparison is
        // between two booleans.
        const bool drawn = pass == RenderPassClock::Interiors || pass == RenderPassClock::Avatars ||
                           pass == RenderPassClock::Scene;
        EXPECT_EQ(lastFrameMs(pass) > 0.0f, drawn);
        sum += lastFrameMs(pass);
    }
    // The index PassCount, one past the last pass, gives the total of the frame.
    EXPECT_FLOAT_EQ(lastFrameMs(RenderPassClock::PassCount), sum);
}

TEST_F(SceneRenderTest, PointSortedTranslucentImagesBlendBackToFront) {
    add(new QuadObject("nearGreen", quadBox(10), ColorF(0, 1, 0, 0.5f), 3, true));
    // Twice as far and twice as wide as the green quad, so both cover the same part of the picture
    // and blend at its centre.
    add(new QuadObject("farRed", quadBox(20, 4.0f), ColorF(1, 0, 0, 0.5f), 3, true));
    renderFrame();
    EXPECT_EQ(joined(drawLog()), "farRed nearGreen");
    // Over black, half of red gives about (128, 0, 0). Half of green over that halves the red and
    // adds 128 green: (64, 128, 0). The opposite order would give (128, 64, 0), so the pixel
    // proves the order as well as the log does.
    EXPECT_TRUE(near(pixel(160, 120), ColorI(64, 128, 0), 4)) << pixel(160, 120).red;
}

// Sort type 4 marks the images ordered by their planes, while "other" is translucent with type 2.
// It is the nearest object at y = 5 and is added first, yet it has to come last in both cases.
TEST_F(SceneRenderTest, PlaneImagesThroughTheBspAndOtherTranslucentLast) {
    const struct {
        const char* name;
        // The four corners lie two at nearY and two at farY. Counting distance towards the camera
        // as positive, 3 and 15 give 7 + 7 - 5 - 5 = 4, so the straddler draws after the wall.
        // With 7 and 20 the sum is 3 + 3 - 10 - 10 = -14, so it draws before.
        F32 nearY, farY; // the straddler's extent across the y = 10 plane
        const char* order;
    } cases[] = {
        // The corners' distances to the plane sum to 0 or more: the camera's side, after it.
        {"straddler mostly on the camera's side", 3.0f, 15.0f, "wall straddler other"},
        {"straddler mostly beyond", 7.0f, 20.0f, "straddler wall other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawLog().clear();
        // Each case starts without the objects and the log of the one before; otherwise the joined
        // order would hold more than the three names.
        mObjects.clear();
        QuadObject* other =
            add(new QuadObject("other", quadBox(5), ColorF(0, 0, 1, 0.5f), 2, true));
        QuadObject* wall = add(new QuadObject("wall", quadBox(10), ColorF(1, 0, 0, 0.5f), 4, true));
        wall->planeDistance = 10.0f;
        QuadObject* straddler = add(
            new QuadObject("straddler", Box3F(Point3F(0.4f, c.nearY, -1), Point3F(0.6f, c.farY, 1)),
                           ColorF(0, 1, 0, 0.5f), 4, true));
        straddler->customPlane = true;
        // The plane x = 0.5, which runs along the view and crosses the wall's at a right angle.
        // All four corners below lie in it, in order around the rectangle, and the box reaches 0.1
        // to either side.
        straddler->plane = Plane3F(1, 0, 0, -0.5f);
        straddler->corners[0] = Point3F(0.5f, c.nearY, -1);
        straddler->corners[1] = Point3F(0.5f, c.farY, -1);
        straddler->corners[2] = Point3F(0.5f, c.farY, 1);
        straddler->corners[3] = Point3F(0.5f, c.nearY, 1);
        straddler->planeDistance = 1.0f;
        renderFrame();
        EXPECT_EQ(joined(drawLog()), c.order);
        // One draw means that the straddler goes whole to one side of the wall's plane and is not
        // cut into two images.
        EXPECT_EQ(straddler->drawn, 1u);
        EXPECT_EQ(other->drawn, 1u);
    }
}

// Each absent object fails for its own reason: one lies beyond the visible distance, one inside a
// fog layer and one in a zone that is not seen.
TEST_F(SceneRenderTest, DistantFoggedAndUnseenObjectsAreAbsent) {
    mGraph->setVisibleDistance(100.0f);
    mGraph->setFogDistance(50.0f);
    FogVolume lowFog;
    // The layer fills heights 0 to 5 and is opaque after a distance of 1. The camera at height 10
    // looks over it, so only objects reaching down into it are affected.
    lowFog.visibleDistance = 1.0f;
    lowFog.minHeight = 0.0f;
    lowFog.maxHeight = 5.0f;
    lowFog.percentage = 1.0f;
    mGraph->setFogVolumes(1, &lowFog);
    const Point3F camera(0, 0, 10);

    QuadObject* shown = add(new QuadObject("shown", quadBox(20), ColorF(1, 1, 1)));
    // Raises the box to heights 8.5 to 11.5, level with the camera and clear of the fog layer.
    shown->setPosition(Point3F(0, 0, 10));
    QuadObject* distant = add(new QuadObject("distant", quadBox(150, 60.0f), ColorF(1, 0, 0)));
    distant->setPosition(Point3F(0, 0, 10));
    // At a distance of 30 it is within both the visible distance of 100 and the fog distance of
    // 50. Its heights of 0 to 2 lie wholly inside the layer, so the layer alone hides it.
    QuadObject* fogged = add(
        new QuadObject("fogged", Box3F(Point3F(-2, 30, 0), Point3F(2, 30.1f, 2)), ColorF(0, 1, 0)));
    ZoneManagerBox* hall = add(new ZoneManagerBox(Box3F(Point3F(20, 20, 0), Point3F(40, 40, 20)), 1));
    hall->visibleFromOutside = false;
    QuadObject* inHall = add(new QuadObject(
        "inHall", Box3F(Point3F(25, 25, 5), Point3F(30, 25.1f, 10)), ColorF(0, 0, 1)));

    // The object has to be registered in the hall's zone before the render. Without this its
    // absence would say nothing about zones.
    ASSERT_EQ(inHall->zoneRefCount(), 1u);
    renderFrame(camera);
    EXPECT_EQ(joined(drawLog()), "shown");
    // None of the three even queued an image, so they were rejected before drawing and not merely
    // painted over.
    EXPECT_EQ(distant->queued + fogged->queued + inHall->queued, 0u);

    // The hall's zone seen from outside: its object appears.
    drawLog().clear();
    hall->visibleFromOutside = true;
    renderFrame(camera);
    EXPECT_EQ(inHall->drawn, 1u);
}

// Each pass through the mirror meets the mirror again and asks for another. Four passes in total
// with a nesting of four means a single chain, which ends where a fifth level would begin.
TEST_F(SceneRenderTest, MirrorPassesNestAtMostFourDeep) {
    MirrorObject* mirror = add(new MirrorObject(quadBox(10)));
    renderFrame();
    EXPECT_EQ(mirror->subPasses, 4u);
    EXPECT_EQ(mirror->deepestNesting, 4u);
}

// The hooks count changes of state and not frames: the second render in front of the camera leaves
// becameVisible at 1.
TEST_F(SceneRenderTest, ObjectsComeIntoViewAndLeaveIt) {
    QuadObject* quad = add(new QuadObject("quad", quadBox(10), ColorF(1, 1, 1)));
    EXPECT_EQ(quad->viewState(), SceneObject::NotInView);
    renderFrame();
    EXPECT_EQ(quad->viewState(), SceneObject::InView);
    EXPECT_EQ(quad->becameVisible, 1u);
    renderFrame();
    EXPECT_EQ(quad->becameVisible, 1u);
    quad->setPosition(Point3F(0, -50, 0)); // behind the camera
    renderFrame();
    EXPECT_EQ(quad->viewState(), SceneObject::NotInView);
    EXPECT_EQ(quad->becameHidden, 1u);

    // A second render for a reflection leaves the states alone.
    quad->setPosition(Point3F(0, 0, 0));
    // The quad is back in front of the camera, so an ordinary render would set it to InView. With
    // the flag set the state stays as the main view left it.
    mGraph->setSecondaryRender(true);
    renderFrame();
    EXPECT_EQ(quad->viewState(), SceneObject::NotInView);
    mGraph->setSecondaryRender(false);
}

// Rendering limits the console variable to the range 0.5 to 1 and writes the result back, which is
// why it is read again after the frame. Thus 2 becomes 1, 0.1 becomes 0.5 and 0.75 stays.
TEST_F(SceneRenderTest, VisibleDistanceModifierIsClampedAndScalesTheView) {
    const struct {
        F32 given;
        F32 stored;
    } cases[] = {{2.0f, 1.0f}, {0.1f, 0.5f}, {0.75f, 0.75f}};
    for (const auto& c : cases) {
        Con::setVariableFloat("$pref::visibleDistanceMod", c.given);
        renderFrame();
        // The default of -1 lies outside the range, so a missing variable cannot pass for a
        // clamped one.
        EXPECT_FLOAT_EQ(Con::getVariableFloat("$pref::visibleDistanceMod", -1.0f), c.stored);
    }
    // At 0.5 an object at 60 of a visible distance of 100 is beyond sight.
    mGraph->setVisibleDistance(100.0f);
    // The modifier multiplies the visible distance: 100 x 0.5 = 50, which is short of the quad at
    // 60.
    Con::setVariableFloat("$pref::visibleDistanceMod", 0.5f);
    QuadObject* quad = add(new QuadObject("quad", quadBox(60, 30.0f), ColorF(1, 1, 1)));
    renderFrame();
    EXPECT_EQ(quad->drawn, 0u);
    // At 1 the full 100 applies and the same quad is drawn. This also leaves the console variable,
    // which outlives the graph's settings, at its full value.
    Con::setVariableFloat("$pref::visibleDistanceMod", 1.0f);
    renderFrame();
    EXPECT_EQ(quad->drawn, 1u);
}

TEST_F(SceneRenderTest, CandidatesInTheFrustumAreAskedWhetherTheyAreOccluded) {
    struct Occluded : QuadObject {
        using QuadObject::QuadObject;
        // Counts the questions and gives the answer chosen by the test. False means that the
        // object is occluded, and it then queues no image.
        bool passesOcclusionTest(SceneRenderPass* pass) override {
            ++asked;
            return passes;
        }
        bool passes = false;
        U32 asked = 0;
    };
    Occluded* hidden = add(new Occluded("hidden", quadBox(10), ColorF(1, 0, 0)));
    Occluded* behind = add(new Occluded("behind", quadBox(10), ColorF(0, 1, 0)));
    behind->setPosition(Point3F(0, -50, 0)); // outside the frustum: never asked
    // Stands behind "hidden" in the same line of sight, and shows that rejecting one candidate
    // does not stop the others.
    QuadObject* shown = add(new QuadObject("shown", quadBox(20), ColorF(1, 1, 1)));

    renderFrame();
    EXPECT_EQ(hidden->asked, 1u);
    EXPECT_EQ(behind->asked, 0u);
    EXPECT_EQ(hidden->queued + behind->queued, 0u);
    EXPECT_EQ(shown->drawn, 1u);

    hidden->passes = true;
    renderFrame();
    // The count rises by one for each render, so the answer is asked for anew every frame and a
    // changed one takes effect at once.
    EXPECT_EQ(hidden->asked, 2u);
    EXPECT_EQ(hidden->drawn, 1u);
}

TEST_F(SceneRenderTest, WhileEditingObjectsMarkedNoShowAreNotDrawn) {
    QuadObject* back = add(new QuadObject("back", quadBox(20), ColorF(0, 0, 1)));
    // The key of 1 makes it draw after "back". As the later and nearer quad it covers the centre,
    // so the pixel is red when it is drawn and blue when it is not.
    QuadObject* marked = add(new QuadObject("marked", quadBox(10), ColorF(1, 0, 0), 2, false, 1));
    marked->setNoShow(true);
    struct Case {
        bool editing;
        bool noShow;
        const char* drawn;
        ColorI centre;
    };
    // The mark alone does nothing, and editing alone does nothing; only the middle case, with
    // both, leaves the object out.
    const Case cases[] = {
        {false, true, "back marked", ColorI(255, 0, 0)},
        {true, true, "back", ColorI(0, 0, 255)},
        {true, false, "back marked", ColorI(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editing ? "editing" : "playing") +
                     (c.noShow ? ", noShow" : ""));
        NetObject::setEditorActive(c.editing);
        marked->setNoShow(c.noShow);
        drawLog().clear();
        renderFrame();
        EXPECT_EQ(joined(drawLog()), c.drawn);
        EXPECT_TRUE(near(pixel(160, 120), c.centre));
    }
    // The editor flag is static, so it would carry over into the tests that follow.
    NetObject::setEditorActive(false);
    // One draw for each case: the unmarked object is untouched by either switch.
    EXPECT_EQ(back->drawn, 3u);
}

TEST_F(SceneRenderTest, WhileEditingTheViewsProjectionIsBackAfterTheScene) {
    // Draws itself, then leaves a narrow projection and viewport behind, as an object
    // drawing within its own zones does.
    struct Narrowing : QuadObject {
        using QuadObject::QuadObject;
        // The base draws first, while the view's own projection still holds. The matrix mode goes
        // back to the model view at the end, so that later matrix calls do not change the
        // projection.
        void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
            QuadObject::renderImage(pass, image);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            ViewGL::setFrustum(-0.1, 0.1, -0.075, 0.075, 1, 1000);
            glMatrixMode(GL_MODELVIEW);
            ViewGL::setViewportRect(RectI(0, 0, 32, 24));
        }
    };
    add(new Narrowing("narrowing", quadBox(10), ColorF(1, 1, 1)));
    struct Case {
        bool editing;
        F64 xScale; // the projection's first element, 2 near / (right - left)
        S32 viewportWidth;
    };
    // The narrow frustum gives 2 x 1 / (0.1 + 0.1) = 10 with a viewport 32 wide. Outside editing
    // these are still in place after the frame, while in editing the view's own values of 1 and
    // 320 return.
    const Case cases[] = {{false, 10.0, 32}, {true, 1.0, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editing ? "editing" : "playing");
        NetObject::setEditorActive(c.editing);
        renderFrame();
        F64 projection[16] = {};
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        S32 viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_NEAR(projection[0], c.xScale, 1e-6);
        EXPECT_EQ(viewport[2], c.viewportWidth);
    }
    NetObject::setEditorActive(false);
}
