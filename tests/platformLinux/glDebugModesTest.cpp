// The outline and metrics modes over recording driver functions: the edges of each filled
// primitive, the pass-through modes, the clear after a swap, the counts per bucket, and the
// modes excluding each other.
#include "platform/glDebugModes.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks what the outline and metrics modes send on to the driver, with small recording functions
// in place of a GL library. A draw enters through the active pointer, where a mode has put its own
// function. That function either breaks the primitive into line vertices, recorded in gElements,
// or forwards to the driver pointer, recorded in gDriverCalls. The fixture saves the global table
// and capability record, and puts them back after the modes are off.
std::vector<std::string> gDriverCalls;
std::vector<GLint> gElements;

// Keeps the mode and count but not the index type or pointer, so index values can be checked only
// through gElements.
void driverDrawElements(GLenum mode, GLsizei count, GLenum, const GLvoid*) {
    gDriverCalls.push_back("elements " + std::to_string(mode) + " " + std::to_string(count));
}
void driverDrawArrays(GLenum mode, GLint first, GLsizei count) {
    gDriverCalls.push_back("arrays " + std::to_string(mode) + " " + std::to_string(first) + " " +
                           std::to_string(count));
}
GLboolean driverSwap(GLDeviceContext*) {
    gDriverCalls.push_back("swap");
    return 1;
}

class GLDebugModesTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before anything is replaced, since the table is global and other tests use it.
        mSaved = gGLEntries;
        mSavedCaps = gGLCapabilities;
        gDriverCalls.clear();
        gElements.clear();
        GLEntryTable& e = gGLEntries;
        // Both pointers are set for the three functions the modes replace: the mode overwrites the
        // active one and forwards through the driver one. The entries below need only the active
        // pointer, because the outline mode calls them like ordinary GL functions.
        e.glDrawElements = {driverDrawElements, driverDrawElements};
        e.glDrawArrays = {driverDrawArrays, driverDrawArrays};
        e.wglSwapBuffers = {driverSwap, driverSwap};
        e.glArrayElement.activePointer = [](GLint i) { gElements.push_back(i); };
        e.glBegin.activePointer = [](GLenum) { gDriverCalls.push_back("begin"); };
        e.glEnd.activePointer = [] { gDriverCalls.push_back("end"); };
        e.glClear.activePointer = [](GLbitfield bits) {
            gDriverCalls.push_back("clear " + std::to_string(bits));
        };
    }
    void TearDown() override {
        // The modes must go off before the saved table returns. In the other order, switching off
        // would write to entries of the restored table.
        GLDebugModes::enableOutline(false);
        GLDebugModes::enableMetrics(false);
        gGLEntries = mSaved;
        gGLCapabilities = mSavedCaps;
    }

    GLEntryTable mSaved;
    GLCapabilities mSavedCaps;
};

} // namespace

TEST_F(GLDebugModesTest, OutlineDrawsTheEdgesOfEachFilledPrimitive) {
    GLDebugModes::enableOutline(true);
    struct Case {
        GLenum mode;
        GLsizei count;
        std::vector<GLint> edges; // pairs of vertex numbers (the first vertex is 10)
    };
    // Incomplete primitives are dropped: 7 vertices make two triangles, and 5 make one quad. In
    // strips and fans a shared edge is drawn once, so a fan of 4 gives 10-11, 11-12 and 10-12,
    // then only 12-13 and 10-13 for its last vertex. A triangle strip of 2 already yields its
    // first edge, while a quad strip of 3 yields none.
    const Case cases[] = {
        {GL_TRIANGLES, 7, {10, 11, 11, 12, 10, 12, 13, 14, 14, 15, 13, 15}},
        {GL_TRIANGLE_STRIP, 2, {10, 11}},
        {GL_TRIANGLE_STRIP, 3, {10, 11, 10, 12, 11, 12}},
        {GL_TRIANGLE_STRIP, 1, {}},
        {GL_TRIANGLE_FAN, 4, {10, 11, 11, 12, 10, 12, 12, 13, 10, 13}},
        {GL_QUADS, 5, {10, 11, 11, 12, 12, 13, 10, 13}},
        {GL_QUAD_STRIP, 4, {10, 11, 10, 12, 11, 13, 12, 13}},
        {GL_QUAD_STRIP, 3, {}},
        {0x1234, 6, {}},
    };
    for (const Case& c : cases) {
        gElements.clear();
        gDriverCalls.clear();
        glDrawArrays(c.mode, 10, c.count);
        EXPECT_EQ(gElements, c.edges) << c.mode << " " << c.count;
        // Always one closed batch of lines, never a driver draw.
        EXPECT_EQ(gDriverCalls, (std::vector<std::string>{"begin", "end"})) << c.mode;
    }
    // Indices in their own widths.
    const U8 bytes[3] = {7, 8, 9};
    // The values do not fit the next narrower type (300 is above 255, 70000 above 65535), so
    // reading indices at the wrong width would give other numbers.
    const U16 shorts[3] = {300, 301, 302};
    const U32 words[3] = {70000, 70001, 70002};
    gElements.clear();
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, bytes);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, shorts);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, words);
    EXPECT_EQ(gElements, (std::vector<GLint>{7, 8, 8, 9, 7, 9, 300, 301, 301, 302, 300, 302, 70000,
                                             70001, 70001, 70002, 70000, 70002}));
}

TEST_F(GLDebugModesTest, OutlinePassesLinesThroughAndClearsAfterASwap) {
    GLDebugModes::enableOutline(true);
    const U32 indices[3] = {0, 1, 2};
    // GL_POLYGON reaches the driver as mode 2, a line loop, with its count unchanged. The line
    // strip keeps its own mode, 3.
    glDrawElements(GL_POLYGON, 3, GL_UNSIGNED_INT, indices);
    glDrawArrays(GL_LINE_STRIP, 2, 5);
    glDrawArrays(GL_POLYGON, 0, 4);
    gGLEntries.wglSwapBuffers.activePointer(nullptr);
    // The clear comes after the swap, so it prepares the next frame and leaves the shown one
    // alone. 16640 is 0x4100, the colour and depth bits together.
    EXPECT_EQ(gDriverCalls, (std::vector<std::string>{"elements 2 3", "arrays 3 2 5",
                                                      "arrays 2 0 4", "swap", "clear 16640"}));
    GLDebugModes::enableOutline(false);
    EXPECT_EQ(gGLEntries.glDrawArrays.activePointer, gGLEntries.glDrawArrays.driverPointer);
    EXPECT_EQ(gGLEntries.wglSwapBuffers.activePointer, gGLEntries.wglSwapBuffers.driverPointer);
}

TEST_F(GLDebugModesTest, MetricsCountDrawsAndTrianglesInTheCurrentBucket) {
    GLDebugModes::enableMetrics(true);
    // The bucket is read at each draw, so changing it between draws moves the later counts without
    // switching the mode again.
    gGLCapabilities.metricsBucket = InteriorMetricsBucket;
    glDrawArrays(GL_TRIANGLES, 0, 10);
    glDrawArrays(GL_QUADS, 0, 8);
    const U32 indices[5] = {0, 1, 2, 3, 4};
    glDrawElements(GL_TRIANGLE_STRIP, 5, GL_UNSIGNED_INT, indices);
    // A strip too short for a triangle counts as a draw of none.
    glDrawElements(GL_TRIANGLE_FAN, 1, GL_UNSIGNED_INT, indices);
    gGLCapabilities.metricsBucket = TerrainMetricsBucket;
    glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
    EXPECT_EQ(gGLCapabilities.primCount[InteriorMetricsBucket], 4);
    // 10 vertices make 3 whole triangles, the quads add none, a strip of 5 makes 5 - 2 = 3, and
    // the fan of 1 adds 0 where a plain count - 2 would give -1.
    EXPECT_EQ(gGLCapabilities.triCount[InteriorMetricsBucket], 3 + 0 + 3 + 0);
    EXPECT_EQ(gGLCapabilities.primCount[TerrainMetricsBucket], 1);
    EXPECT_EQ(gGLCapabilities.triCount[TerrainMetricsBucket], 4);
    EXPECT_EQ(gDriverCalls.size(), 5u); // every draw still reaches the driver
}

TEST_F(GLDebugModesTest, TheModesExcludeEachOtherAndTheScriptBindsTheCounters) {
    // Even a call that leaves the mode off binds the counters as script variables.
    Con::evaluateScript("GLEnableMetrics(false);", false, nullptr);
    EXPECT_TRUE(GLDebugModes::metricsVariablesBound);
    EXPECT_STREQ(Con::getVariableValue("$OpenGL::triCount2"), "0");
    Con::evaluateScript("GLEnableMetrics(true);", false, nullptr);
    Con::evaluateScript("GLEnableOutline(true);", false, nullptr);
    EXPECT_TRUE(GLDebugModes::metricsEnabled);
    EXPECT_FALSE(GLDebugModes::outlineEnabled);
    // Written straight to the record and read back by name, which shows that the variable refers
    // to the counter itself and holds no copy.
    gGLCapabilities.primCount[1] = 7;
    EXPECT_STREQ(Con::getVariableValue("$OpenGL::primCount1"), "7");
    // Outline is accepted only once metrics is off; the refused request above is not remembered,
    // so it has to be made again.
    Con::evaluateScript("GLEnableMetrics(false);", false, nullptr);
    Con::evaluateScript("GLEnableOutline(true);", false, nullptr);
    EXPECT_TRUE(GLDebugModes::outlineEnabled);
    EXPECT_EQ(gGLEntries.glDrawElements.activePointer, &GLDebugModes::outlineDrawElements);
}
