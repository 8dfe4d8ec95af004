// The rendering walk under Mesa: which zones of a row building a camera sees, through which
// windows and pixel rectangles, and what a pass receives.
#include "dgl/viewGL.h"
#include "interiorGLContext.h"
#include "interiorQueryTestSupport.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>
#include <vector>

namespace {

constexpr F64 Window[4] = {-1.0, 1.0, -0.75, 0.75};
constexpr S32 Viewport[4] = {0, 0, 320, 240};

struct ExpectedZone {
    bool visible;
    F64 window[4];   // checked within 0.01 when visible
    S32 viewport[4]; // its edges checked within one pixel when visible
};

class InteriorZoneVisibilityTest : public InteriorQueryTest {
protected:
    void SetUp() override {
        InteriorQueryTest::SetUp();
        openInteriorGLContext();
        SceneRenderPass::Setup setup;
        setup.zoneCount = 4;
        std::copy(Window, Window + 4, setup.frustum);
        std::copy(Viewport, Viewport + 4, setup.viewport);
        setup.nearPlane = 1.0;
        setup.farPlane = 100.0;
        mPass.reset(new SceneRenderPass(nullptr, setup));
        SceneRenderPass::ZoneState& start = mPass->zoneState(0);
        std::copy(Window, Window + 4, start.frustum);
        std::copy(Viewport, Viewport + 4, start.viewport);
    }

    // The model-view of a camera at eye looking along +x (or -x), z up; mirror: the image
    // of a mirror (x of camera space negated).
    void look(const Point3F& eye, bool alongPlusX = true, bool mirror = false) {
        Matrix44F cameraToWorld;
        const F32 s = alongPlusX ? 1.0f : -1.0f;
        cameraToWorld.setColumn(0, Point3F(0, -s * (mirror ? -1.0f : 1.0f), 0));
        cameraToWorld.setColumn(1, Point3F(s, 0, 0));
        cameraToWorld.setColumn(2, Point3F(0, 0, 1));
        cameraToWorld.setColumn(3, eye);
        Matrix44F worldToCamera = cameraToWorld;
        ASSERT_TRUE(worldToCamera.fullInverse());
        glMatrixMode(GL_MODELVIEW);
        ViewGL::replaceCurrentMatrix(worldToCamera);
    }

    void run(Interior& interior, S32 cameraZone) {
        interior.computeZoneVisibility(mPass.get(), 0, cameraZone, Matrix44F(),
                                       Point3F(1, 1, 1), false);
    }

    static void expectZone(U32 zone, const ExpectedZone& e) {
        SCOPED_TRACE(testing::Message() << "zone " << zone);
        ASSERT_LT(zone, Interior::zoneVisibility().size());
        const Interior::ZoneVisibility& v = Interior::zoneVisibility()[zone];
        ASSERT_EQ(v.visible, e.visible);
        if (!e.visible) {
            return;
        }
        const F64 window[4] = {v.left, v.right, v.bottom, v.top};
        // Pixel edges: left, top, right, bottom.
        const S32 edges[4] = {v.viewportX, v.viewportY, v.viewportX + v.viewportWidth,
                              v.viewportY + v.viewportHeight};
        const S32 expectedEdges[4] = {e.viewport[0], e.viewport[1], e.viewport[0] + e.viewport[2],
                                      e.viewport[1] + e.viewport[3]};
        for (U32 i = 0; i < 4; ++i) {
            EXPECT_NEAR(window[i], e.window[i], 0.01) << "window " << i;
            EXPECT_NEAR(edges[i], expectedEdges[i], 1) << "pixel edge " << i;
        }
    }
    static void expectZones(const std::vector<ExpectedZone>& expected) {
        ASSERT_EQ(Interior::zoneVisibility().size(), expected.size());
        for (U32 z = 0; z < expected.size(); ++z) {
            expectZone(z, expected[z]);
        }
    }

    std::unique_ptr<SceneRenderPass> mPass;
};

const ExpectedZone Whole = {true, {-1, 1, -0.75, 0.75}, {0, 0, 320, 240}};
const ExpectedZone Hidden = {false, {}, {}};
// The doorway of a row building's portal (y in [2, 8], z in [0.4, 3.6]) seen from x = 5 at
// distance 5 and 15 and the open end at 25: x = 3 / d, y = 1.6 / d, snapped outward.
const ExpectedZone Door5 = {true, {-0.6, 0.6, -0.325, 0.325}, {64, 68, 192, 104}};
const ExpectedZone Door15 = {true, {-0.2, 0.2, -0.1125, 0.1125}, {128, 102, 64, 36}};
const ExpectedZone Door25 = {true, {-0.125, 0.125, -0.06875, 0.06875}, {140, 109, 40, 22}};

TEST_F(InteriorZoneVisibilityTest, ACameraOfNoZoneSeesEveryZoneWhole) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    look(Point3F(5, 5, 2));
    run(*interior, -1);
    expectZones({Whole, Whole, Whole, Whole});
}

TEST_F(InteriorZoneVisibilityTest, DoorwaysInLineNarrowTheViewRoomByRoom) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "a mirror image" : "a plain view");
        look(Point3F(5, 5, 2), true, mirror);
        interior->computeZoneVisibility(mPass.get(), 0, 1, Matrix44F(), Point3F(1, 1, 1),
                                        mirror);
        expectZones({Door25, Whole, Door5, Door15});
    }
}

TEST_F(InteriorZoneVisibilityTest, PortalsFacingAwayAndPortalPlanesUnderTheCamera) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    {
        SCOPED_TRACE("from zone 2 while in room 0: the portal back faces away");
        look(Point3F(5, 5, 2));
        run(*interior, 2);
        expectZones({Door25, Hidden, Whole, Door15});
    }
    {
        SCOPED_TRACE("looking away from every portal");
        look(Point3F(5, 5, 2), false);
        run(*interior, 1);
        expectZones({Hidden, Whole, Hidden, Hidden});
    }
    {
        SCOPED_TRACE("on portal 0's plane: zone 2 gets the whole view");
        look(Point3F(10, 5, 2));
        run(*interior, 1);
        const ExpectedZone door10 = {true, {-0.3, 0.3, -0.1625, 0.1625}, {112, 94, 96, 52}};
        const ExpectedZone end20 = {true, {-0.15, 0.15, -0.08125, 0.08125}, {136, 106, 48, 26}};
        expectZones({end20, Whole, Whole, door10});
    }
}

TEST_F(InteriorZoneVisibilityTest, TwoOpeningsIntoOneZoneShowItsBoundingRectangle) {
    TestBuildings::RowOptions options;
    options.openingsPerPortal = 2;
    InteriorFiles::InteriorDescription twoSpans = TestBuildings::roomRow(options);
    InteriorFiles::InteriorDescription twoPortals = twoSpans;
    // Portal 0's second window as a portal of its own.
    Interior::Portal second = twoPortals.portals[0];
    twoPortals.portals[0].spanCount = 1;
    second.spanStart += 1;
    second.spanCount = 1;
    twoPortals.portals.push_back(second);
    relistPortals(twoPortals);
    // Windows y in [1, 4.5] and [5.5, 9], z in [1, 3], at distance 5 from (5, 5, 2).
    const ExpectedZone both = {true, {-0.8, 0.8, -0.2, 0.2}, {32, 88, 256, 64}};
    for (const InteriorFiles::InteriorDescription* d : {&twoSpans, &twoPortals}) {
        SCOPED_TRACE(d == &twoSpans ? "one portal of two openings" : "two portals");
        std::unique_ptr<Interior> interior = readRecord(*d);
        ASSERT_NE(interior, nullptr);
        look(Point3F(5, 5, 2));
        run(*interior, 1);
        expectZone(2, both);
        // Without scratch room for the openings' rectangles, they merge into one.
        ScratchExhausted full;
        run(*interior, 1);
        expectZone(2, both);
    }
}

// Replaces the opening of a row building's portal by a regular polygon of n corners around
// (x, y, z), clockwise seen from the portal's front.
void replaceOpening(InteriorFiles::InteriorDescription& d, U32 portal, U32 n, F32 radius,
                    F32 y = 5.0f, F32 z = 2.0f) {
    Interior::WindingSpan& span = d.windingSpans[d.portals[portal].spanStart];
    const F32 x = d.points[d.windings[span.windingStart]].x;
    span.windingStart = U32(d.windings.size());
    span.windingCount = n;
    for (U32 j = 0; j < n; ++j) {
        const F32 angle = 6.2831853f * F32(j) / F32(n) + 0.25f;
        d.windings.push_back(U32(d.points.size()));
        d.points.push_back(Point3F(x, y + radius * std::cos(angle), z + radius * std::sin(angle)));
        d.pointVisibility.push_back(0);
    }
}

TEST_F(InteriorZoneVisibilityTest, OpeningsBelowAPixelStillGetOne) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // At distance 15 a pixel is 0.09375 units: the opening lies inside pixel (160, 119).
    replaceOpening(d, 1, 4, 0.005f, 5.0f - 0.047f, 2.0f + 0.047f);
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    look(Point3F(5, 5, 2));
    run(*interior, 1);
    const Interior::ZoneVisibility& v = Interior::zoneVisibility()[3];
    ASSERT_TRUE(v.visible);
    EXPECT_EQ(v.viewportWidth, 1);
    EXPECT_EQ(v.viewportHeight, 1);
    EXPECT_EQ(v.viewportX, 160);
    EXPECT_EQ(v.viewportY, 119);
    EXPECT_GT(v.right, v.left);
    EXPECT_GT(v.top, v.bottom);
}

TEST_F(InteriorZoneVisibilityTest, AnOpeningOf127PointsCutByEveryFrustumPlane) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    replaceOpening(d, 0, Interior::MaxPortalWinding, 50.0f);
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    look(Point3F(5, 5, 2));
    run(*interior, 1);
    expectZone(2, Whole);
}

TEST_F(InteriorZoneVisibilityTest, ThePassReceivesEachZoneAndZeroWhenAsked) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    look(Point3F(5, 5, 2));
    // The pass's own window is the walk's start with either flag.
    SceneRenderPass::ZoneState& start = mPass->zoneState(0);
    start.frustum[0] = 0.5;
    EXPECT_TRUE(interior->prepareZoneVisibility(mPass.get(), 0, 1, 1, Matrix44F(),
                                                Point3F(1, 1, 1), true, false, false));
    const ExpectedZone* expected[3] = {&Whole, &Door5, &Door15};
    for (U32 k = 1; k <= 3; ++k) {
        SCOPED_TRACE(testing::Message() << "zone " << k);
        const SceneRenderPass::ZoneState& state = mPass->zoneState(k);
        EXPECT_TRUE(state.render);
        for (U32 i = 0; i < 4; ++i) {
            EXPECT_NEAR(state.frustum[i], expected[k - 1]->window[i], 0.01);
            EXPECT_NEAR(state.viewport[i], expected[k - 1]->viewport[i], 2);
        }
    }
    for (U32 i = 0; i < 4; ++i) {
        EXPECT_NEAR(mPass->baseState().frustum[i], Door25.window[i], 0.01);
        EXPECT_NEAR(mPass->baseState().viewport[i], Door25.viewport[i], 2);
    }
    // From zone state 0's window, narrowed to its right part, zone 2 shows only that part
    // and the opening at the end, straight ahead, is out of the window.
    EXPECT_FALSE(interior->prepareZoneVisibility(mPass.get(), 0, 1, 1, Matrix44F(),
                                                Point3F(1, 1, 1), false, false, false));
    EXPECT_NEAR(mPass->zoneState(2).frustum[0], 0.5, 0.01);
    EXPECT_NEAR(mPass->zoneState(2).frustum[1], 0.6, 0.01);
}

TEST_F(InteriorZoneVisibilityTest, PortalsAllOnOnePlaneUnderTheCameraEndTheWalk) {
    std::unique_ptr<Interior> interior = readRecord(roomsJoinedOnOnePlane());
    ASSERT_NE(interior, nullptr);
    look(Point3F(10, 5, 2));
    run(*interior, 1);
    for (U32 z = 1; z <= 12; ++z) {
        expectZone(z, Whole);
    }
}

} // namespace
