// The GL call log over the fake GL library: the line each entry writes, the header and the
// closing line, the entries that are wrapped, forwarding to the driver, and the modes
// excluding each other.
#include "platform/glDebugModes.h"

#include "console/consoleCall.h"
#include "platform/glEntryTable.h"
#include "logMessages.h"
#include "support/workingFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

// Drives the GL call log through the public gl* calls and reads back the file it leaves in a
// scratch folder. A call goes through an entry's active pointer to a logging wrapper, which writes
// a line and passes the call to the driver pointer, here a function of the fake library or a stub.
// The modes and the entry table are global, so the fixture loads the library before each test and
// switches the modes off before unloading it. Expected lines are compared as exact text, so a
// change of spacing or spelling in the log breaks these tests.
std::string fakeCalls(void* library) {
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(library, "fakeGLCalls"));
    return calls ? calls() : "";
}

// Splits on newlines and drops them. An empty line in the middle is kept as an empty string, which
// the header checks rely on, while the newline that ends the text adds no extra element.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class GLCallLogTest : public testing::Test {
protected:
    // The test's own handle and the table's handle refer to one loaded copy of the library, so
    // fakeCalls sees the calls made through the table. If the load fails, the assertion skips the
    // test body but TearDown still runs.
    void SetUp() override {
        mLibrary = dlopen(FAKE_GL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
    }
    void TearDown() override {
        // The modes go off while the table is still bound, which closes the log and takes the
        // wrappers out. Left on, a mode would carry over into the next test and, as the modes
        // exclude each other, block the one wanted there.
        GLDebugModes::enableLogging(false);
        GLDebugModes::enableMetrics(false);
        GLEntryTable::unloadLibraries();
        if (mLibrary) {
            dlclose(mLibrary);
        }
    }
    std::string logText() const { return TempDir::read(mFolder.folder().file("gl_log.txt")); }

    // Constructed before SetUp and destroyed after TearDown, so the folder exists for as long as
    // the log can be open.
    WorkingFolder mFolder;
    void* mLibrary = nullptr;
};

// Entries whose active pointer is not their driver pointer.
U32 wrappedEntryCount() {
    // The entry list is included with GL_ENTRY defined as a counting statement, so it expands to
    // one comparison per entry and a new entry in the list is counted without a change here.
    // Extension entries take part too, although no test in this group runs extension detection.
    U32 count = 0;
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    count += gGLEntries.name.activePointer != gGLEntries.name.driverPointer ? 1 : 0;
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return count;
}

} // namespace

TEST_F(GLCallLogTest, EachCallWritesItsLineWithItsArgumentsNamed) {
    const GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const GLfloat coords[2] = {0.5f, 2.0f};
    struct Case {
        std::function<void()> call;
        // Null means that the call must leave no line at all.
        const char* line;
    };
    // The rows cover both sides of each lookup. A value the wrapper knows is printed by name and
    // another falls back to hex or to a fixed text: texture unit 31 prints as GL_TEXTURE31_ARB,
    // while unit 32 is 0x84c0 + 32 and prints as 0x84e0. Clear bits are printed as the sum and
    // then by name, so 0x4000 | 0x100 gives 0x4100 followed by the two names. Null pointers can be
    // passed because the wrappers print a fixed word in place of the address.
    const Case cases[] = {
        {[] { glEnable(0x0B71); }, "glEnable( GL_DEPTH_TEST )"},
        {[] { glEnable(GL_LIGHTING); }, "glEnable( 0xb50 )"},
        {[] { glDisableClientState(0x8078); }, "glDisableClientState( GL_TEXTURE_COORD_ARRAY )"},
        {[] { glBlendFunc(GL_SRC_ALPHA, 0x305); }, "glBlendFunc( GL_SRC_ALPHA, 0x305 )"},
        {[] { glBlendFunc(0x308, 0x305); }, "glBlendFunc( 0x308, 0x305 )"},
        {[] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); },
         "glClear( 0x4100 = GL_COLOR_BUFFER_BIT GL_DEPTH_BUFFER_BIT )"},
        {[] { glClear(0x600); }, "glClear( 0x600 = GL_STENCIL_BUFFER_BIT GL_ACCUM_BUFFER_BIT )"},
        {[] { glCullFace(GL_FRONT); }, "glCullFace( GL_FRONT )"},
        {[] { glCullFace(GL_FRONT_AND_BACK); }, "glCullFace( GL_BACK )"},
        {[] { glDrawElements(GL_QUADS, 8, GL_UNSIGNED_INT, nullptr); },
         "glDrawElements( GL_QUADS, 8, GL_UNSIGNED_INT, MEM )"},
        {[] { glBegin(12); }, "glBegin( 0xc )"},
        {[] { glVertexPointer(3, 0x1406, 12, nullptr); },
         "glVertexPointer( 3, GL_FLOAT, 12, MEM )"},
        {[] { glColorPointer(4, 0x1234, 0, nullptr); },
         "glColorPointer( 4, !!! UNKNOWN !!!, 0, MEM )"},
        {[] { glDepthMask(2); }, "glDepthMask( OUT OF RANGE FOR BOOLEAN )"},
        {[] { glDepthFunc(0x203); }, "glDepthFunc( GL_LEQUAL )"},
        {[] { glDepthRange(0.0, 1.0); }, "glDepthRange( 0.000000, 1.000000 )"},
        {[] { glTexGenfv(0x2002, 0x2500, nullptr); }, "glTexGenfv( INVALID_COORD, MEM )"},
        {[] { glTexParameteri(0x0DE1, 0x2801, 0x2601); },
         "glTexParameteri( 0xde1, 0x2801, 0x2601 )"},
        {[] { glTexEnvf(0x2300, 0x2200, 0.5f); }, "glTexEnvf( 0x2300, 0x2200, 0.500000 )"},
        {[] { glViewport(0, 0, 640, 480); }, "glViewport( 0, 0, 640, 480 )"},
        {[] { glBindTexture(0x0DE1, 7); }, "glBindTexture( 0xde1, 7 )"},
        {[] { glAlphaFunc(0x204, 0.5f); }, "glAlphaFunc( 0x204, 0.500000 )"},
        {[&] { glColor4fv(colour); }, "glColor4fv( 0.250000,0.500000,0.750000,1.000000 )"},
        {[] { glRasterPos2d(1, 2); }, "glRasterPot2d"},
        {[] { glLoadIdentity(); }, "glLoadIdentity"},
        {[] { glCompressedTexImage2DARB(0x0DE1, 0, 0, 4, 4, 0, 16, nullptr); },
         "glCompressedTexImage2DARB(...)"},
        {[] { glGetCompressedTexImageARB(0x0DE1, 0, nullptr); },
         "glGetCompressedTexImage3DARB(...)"},
        {[] { glAvailableVertexBufferEXT(); }, "glAvailableVertexBufferEXT(...)"},
        {[] { glActiveTextureARB(GL_TEXTURE0_ARB + 3); }, "glActiveTexturesARB( GL_TEXTURE3_ARB )"},
        {[] { glClientActiveTextureARB(GL_TEXTURE0_ARB + 32); },
         "glClientActiveTexturesARB( 0x84e0 )"},
        {[&] { glMultiTexCoord2fvARB(GL_TEXTURE0_ARB + 31, coords); },
         "glMultiTexCoord2fvARB( GL_TEXTURE31_ARB, [0.500000, 2.000000] )"},
        {[] { glLockArraysEXT(0, 12); }, "glLockArraysEXT( 0, 12 )"},
        {[] { glFogCoordPointerEXT(0x1406, 4, nullptr); },
         "glFogCoordPointerEXT(GL_FLOAT, 4, MEMORY)"},
        {[] { wglAllocateMemoryNV(1024, 0.0f, 0.5f, 1.0f); },
         "wglAllocateMemoryNV( 1024, 0, 0.5, 1)"},
        {[] { wglFreeMemoryNV(nullptr); }, "glFreeMemoryNV(MEM)"},
        {[] { gluPerspective(90, 1.5, 0.1, 100); },
         "gluPerspective( 90.000000, 1.500000, 0.100000, 100.000000 )"},
        {[] { gluPickMatrix(1, 2, 3, 4, nullptr); },
         "gluPickMatrix(1.000000, 2.000000, 3.000000, 4.000000, VIEW)"},
        {[] { gluLookAt(0, 0, 0, 1, 0, 0, 0, 0, 1); },
         "gluLookAt(0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, 0.000000, "
         "0.000000, 1.000000)"},
        {[] { wglSwapBuffers(nullptr); }, nullptr}, // context calls are never logged
    };
    // The table above only stores the calls; they run in the loop below, once logging is on.
    GLDebugModes::enableLogging(true);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        c.call();
        if (c.line) {
            expected.push_back(c.line);
        }
    }
    GLDebugModes::enableLogging(false);
    std::vector<std::string> lines = linesOf(logText());
    // The header's two lines and the closing line must be there before back, erase and pop_back
    // can be used.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "*** CLOSING LOG ***");
    // Drops the time line and the empty line after it; pop_back drops the closing line, leaving
    // just the calls.
    lines.erase(lines.begin(), lines.begin() + 2);
    lines.pop_back();
    // A line written for wglSwapBuffers would make the counts differ here. It must be fatal, since
    // the loop indexes both vectors by the expected count.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "call " << i;
    }
}

TEST_F(GLCallLogTest, OneHeaderAndOneClosingLineWhateverTheRepeats) {
    // The script calls pass both a word and a number for the flag. The second call finds the mode
    // already on and must not write another header.
    Con::evaluateScript("GLEnableLogging(true); GLEnableLogging(1);", false, nullptr);
    EXPECT_TRUE(GLDebugModes::loggingEnabled);
    glFinish();
    // Each line is flushed as it is written.
    EXPECT_NE(logText().find("\n\nglFinish\n"), std::string::npos);
    Con::evaluateScript("GLEnableLogging(false); GLEnableLogging(0);", false, nullptr);
    // asctime's "Wed Jun 30 21:49:08 1993", an empty line, the call, the closing line.
    const std::vector<std::string> lines = linesOf(logText());
    ASSERT_EQ(lines.size(), 4u) << logText();
    // The time text is 24 characters without its newline. The time itself varies, so the next
    // check looks only at the two colons, at positions 13 and 16.
    EXPECT_EQ(lines[0].size(), 24u);
    EXPECT_EQ(lines[0].substr(13, 1) + lines[0].substr(16, 1), "::") << lines[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"", "glFinish", "*** CLOSING LOG ***"}));
}

TEST_F(GLCallLogTest, WrapsEveryEntryButTheContextOnesAndForwardsToTheDriver) {
    GLDebugModes::enableLogging(true);
    // The literal has to be updated when a loggable entry is added to the list or removed from it.
    EXPECT_EQ(wrappedEntryCount(), 373u);
    EXPECT_EQ(gGLEntries.wglSwapBuffers.activePointer, gGLEntries.wglSwapBuffers.driverPointer);
    EXPECT_EQ(gGLEntries.wglSwapIntervalEXT.activePointer,
              gGLEntries.wglSwapIntervalEXT.driverPointer);

    glFlush();
    EXPECT_NE(fakeCalls(mLibrary).find("glFlush "), std::string::npos);
    // The driver's answer comes back through the wrapper.
    gGLEntries.glGetError.driverPointer = [] { return GLenum(0x505); };
    EXPECT_EQ(glGetError(), 0x505u);

    GLDebugModes::enableLogging(false);
    EXPECT_EQ(wrappedEntryCount(), 0u);
}

TEST_F(GLCallLogTest, ARebindDropsTheWrappersButTheLogStaysOpenUntilSwitchedOff) {
    GLDebugModes::enableLogging(true);
    // Unloading resets the active pointers but leaves loggingEnabled set. The later
    // enableLogging(true) therefore returns early and installs no wrappers, so neither glFinish
    // nor glFlush is logged.
    GLEntryTable::unloadLibraries();
    ASSERT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
    glFinish();
    GLDebugModes::enableLogging(true); // still on: nothing happens
    glFlush();
    EXPECT_EQ(wrappedEntryCount(), 0u);
    GLDebugModes::enableLogging(false);
    const std::vector<std::string> lines = linesOf(logText());
    // Time line, empty line and closing line, with no call between them.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "*** CLOSING LOG ***");
}

TEST_F(GLCallLogTest, TheThreeModesExcludeEachOther) {
    // With metrics on, logging is refused before the file is touched, so an earlier log would not
    // be emptied either.
    GLDebugModes::enableMetrics(true);
    GLDebugModes::enableLogging(true);
    EXPECT_FALSE(GLDebugModes::loggingEnabled);
    EXPECT_FALSE(std::filesystem::exists(mFolder.folder().file("gl_log.txt")));
    GLDebugModes::enableMetrics(false);

    GLDebugModes::enableLogging(true);
    GLDebugModes::enableOutline(true);
    GLDebugModes::enableMetrics(true);
    EXPECT_FALSE(GLDebugModes::outlineEnabled);
    EXPECT_FALSE(GLDebugModes::metricsEnabled);
    // The wrappers still in place are those of the log: the refused modes changed no entry.
    EXPECT_EQ(wrappedEntryCount(), 373u);
}

TEST_F(GLCallLogTest, ALogThatCannotBeCreatedLeavesTheModeOff) {
    // A directory under the log's name makes opening it for writing fail on Linux whatever rights
    // the user has, which file permissions would not do for root.
    std::filesystem::create_directory(mFolder.folder().file("gl_log.txt"));
    CapturedLog log;
    GLDebugModes::enableLogging(true);
    EXPECT_FALSE(GLDebugModes::loggingEnabled);
    EXPECT_EQ(wrappedEntryCount(), 0u);
    EXPECT_EQ(messagesOf(log),
              std::vector<std::string>{"GLEnableLogging: cannot create gl_log.txt"});
    glFinish(); // reaches the driver, writes nowhere
}
