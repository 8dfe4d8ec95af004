// ViewGL on Mesa: the scaled frustum, the viewport cache (recorded GL), screen scale,
// matrix transfer and projection.
#include "dgl/viewGL.h"
#include "textureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Swaps the active glViewport and glFrustum entries for recorders, so the tests see which calls
// ViewGL really makes while GL still carries them out. The remaining checks compare ViewGL's
// stored frustum, matrix read-back and projected points with values worked out by hand. The
// recordings, the GL entries and the view scale are global, so the fixture sets them up before
// each test and puts the entries and scale back afterwards.
struct ViewportCall {
    GLint x, y;
    GLsizei width, height;
};
std::vector<ViewportCall> gViewportCalls;
std::vector<std::vector<GLdouble>> gFrustumCalls;

void recordViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    gViewportCalls.push_back({x, y, width, height});
    // Forwards through driverPointer, since activePointer is this very function while a test runs
    // and would recurse.
    gGLEntries.glViewport.driverPointer(x, y, width, height);
}

void recordFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    gFrustumCalls.push_back({l, r, b, t, n, f});
    gGLEntries.glFrustum.driverPointer(l, r, b, t, n, f);
}

class ViewGLTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        gViewportCalls.clear();
        gFrustumCalls.clear();
        gGLEntries.glViewport.activePointer = recordViewport;
        gGLEntries.glFrustum.activePointer = recordFrustum;
        // Without this, a rectangle left in the cache by an earlier test could swallow the first
        // call a test expects to record.
        ViewGL::resetViewportCache();
        ViewGL::smViewScale = 1.0f;
        glMatrixMode(GL_PROJECTION);
        // glFrustum multiplies the current matrix, so each test starts from an identity
        // projection.
        glLoadIdentity();
    }
    void TearDown() override {
        gGLEntries.glViewport.activePointer = gGLEntries.glViewport.driverPointer;
        gGLEntries.glFrustum.activePointer = gGLEntries.glFrustum.driverPointer;
        ViewGL::smViewScale = 1.0f;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        TextureTest::TearDown();
    }
};

} // namespace

TEST_F(ViewGLTest, AnUnchangedViewportReachesGLOnce) {
    ViewGL::setViewportRect(RectI(10, 20, 100, 50));
    ViewGL::setViewportRect(RectI(10, 20, 100, 50));
    ASSERT_EQ(gViewportCalls.size(), 1u);
    // Counted from the bottom of the 240-row window.
    EXPECT_EQ(gViewportCalls[0].x, 10);
    EXPECT_EQ(gViewportCalls[0].y, 240 - 20 - 50);
    EXPECT_EQ(gViewportCalls[0].width, 100);
    EXPECT_EQ(gViewportCalls[0].height, 50);
    ViewGL::setViewportRect(RectI(0, 0, 320, 240));
    // A different rectangle gets past the cache, which makes the second recorded call.
    EXPECT_EQ(gViewportCalls.size(), 2u);
    EXPECT_EQ(ViewGL::getViewportRect(), RectI(0, 0, 320, 240));
    EXPECT_FLOAT_EQ(ViewGL::getPixelScale(), 1.0f);
}

TEST_F(ViewGLTest, TheViewScaleWidensTheStoredFrustumOnly) {
    ViewGL::smViewScale = 2.0f;
    ViewGL::setViewportRect(RectI(0, 0, 800, 600));
    ViewGL::setFrustum(-1, 1, -1, 1, 1, 100, false);
    F64 f[6];
    ViewGL::getFrustum(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    // Scale 2 doubles the four sides and leaves near and far as given, while GL below still
    // receives the sides of 1.
    const F64 expected[6] = {-2, 2, -2, 2, 1, 100};
    for (U32 i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(f[i], expected[i]) << i;
    }
    EXPECT_TRUE(ViewGL::isScaledView());
    ASSERT_EQ(gFrustumCalls.size(), 1u);
    EXPECT_EQ(gFrustumCalls[0], (std::vector<GLdouble>{-1, 1, -1, 1, 1, 100}));
    // 800 pixels times near 1 over the stored width of 4 gives 200; the unscaled width of 2 would
    // give 400.
    EXPECT_FLOAT_EQ(ViewGL::getScreenScale(), 200.0f);
    // A radius of 1 at distance 10 covers 200 * 1 / 10 = 20 pixels.
    EXPECT_FLOAT_EQ(ViewGL::projectedSize(10.0f, 1.0f), 20.0f);
    ViewGL::smViewScale = 1.0f;
    // The answer follows smViewScale at once, with no new setFrustum() call.
    EXPECT_FALSE(ViewGL::isScaledView());
}

TEST_F(ViewGLTest, MatricesTransposeBothWaysAndLeaveTheArgumentAlone) {
    glMatrixMode(GL_MODELVIEW);
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    // An off-diagonal term besides the translation makes the matrix asymmetric, so a transpose
    // missed in one direction shows.
    transform(0, 1) = 0.5f;
    const Matrix44F before = transform;
    ViewGL::replaceCurrentMatrix(transform);
    ViewGL::multiplyCurrentMatrix(transform);
    // Catches a transpose done in place and not undone in the caller's matrix.
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_EQ(transform.m[i], before.m[i]) << i;
    }
    Matrix44F read;
    ViewGL::readModelview(read);
    Matrix44F squared;
    squared = before;
    // Replacing and then multiplying by the same matrix leaves its square in GL.
    squared.postMultiply(before);
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_NEAR(read.m[i], squared.m[i], 1e-5f) << i;
    }
}

TEST_F(ViewGLTest, ProjectGivesWindowCoordinatesFromTheTop) {
    ViewGL::setViewportRect(RectI(0, 0, 320, 240));
    // The sides keep the viewport's 4:3 shape: 0.75 to 1 is 240 to 320.
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 100, false);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The engine's +y is forward: a point straight ahead lands at the centre, one above it
    // higher up the window.
    Point3F window;
    ASSERT_TRUE(ViewGL::project(Point3F(0, 10, 0), window));
    EXPECT_NEAR(window.x, 160.0f, 1e-3f);
    EXPECT_NEAR(window.y, 120.0f, 1e-3f);
    // 5 / 10 is half of the right side 1, so x is 160 + 80; 3.75 / 10 is half of the top 0.75, so
    // y is 120 - 60.
    ASSERT_TRUE(ViewGL::project(Point3F(5, 10, 3.75f), window));
    EXPECT_NEAR(window.x, 240.0f, 1e-3f);
    EXPECT_NEAR(window.y, 60.0f, 1e-3f);
    // Distance 10 lies between near 1 and far 100, so the depth falls strictly inside 0 to 1.
    EXPECT_GT(window.z, 0.0f);
    EXPECT_LT(window.z, 1.0f);
}
