// The GL entry table over a fake GL library the test build makes: stubs before binding,
// binding and its missing-function lines, unbinding, the prefix chosen by the library's
// name, and extension detection over the extension strings the fake answers.
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include "console/consoleVariables.h"
#include "game/gameVariables.h"
#include "logMessages.h"
#include "support/tempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// The fake's own controls; the test holds the library so that it outlives an unload.
class FakeGL {
public:
    // The handle adds a reference to the library, so its recorded calls and its strings survive
    // the table's unload and can still be read afterwards.
    FakeGL() : mHandle(dlopen(FAKE_GL_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~FakeGL() {
        if (mHandle) {
            dlclose(mHandle);
        }
    }
    // Returns the names called since the last clear, in order, each followed by a space.
    std::string calls() const { return function<const char* (*)()>("fakeGLCalls")(); }
    void clearCalls() const { function<void (*)()>("fakeGLClearCalls")(); }
    // Null makes the fake answer no extension string at all, which the detection must accept like
    // an empty one.
    void setExtensions(const char* text) const {
        function<void (*)(const char*)>("fakeGLSetExtensions")(text);
    }
    void setRenderer(const char* text) const {
        function<void (*)(const char*)>("fakeGLSetRenderer")(text);
    }

private:
    // The caller supplies the symbol's real signature, as dlsym knows no types. The name must be
    // one the fake exports, because the callers invoke the result directly.
    template <typename Function> Function function(const char* name) const {
        return reinterpret_cast<Function>(dlsym(mHandle, name));
    }
    void* mHandle;
};

class GLEntryTableTest : public testing::Test {
protected:
    // Starts from the stubs whatever an earlier test left bound. The fake's strings and call list
    // live inside the library, so they are reset as well.
    void SetUp() override {
        GLEntryTable::unloadLibraries();
        mFake.setExtensions("");
        mFake.setRenderer("Fake Renderer");
        mFake.clearCalls();
    }
    void TearDown() override { GLEntryTable::unloadLibraries(); }

    FakeGL mFake;
};

// A list of one, so that comparing it with a whole captured log also proves that nothing else was
// logged.
std::vector<std::string> stubLine(const char* name) {
    return {std::string("This shouldn't happen: ") + name};
}

} // namespace

TEST_F(GLEntryTableTest, StubsLogTheirNameAndAnswerFalseZeroOrNull) {
    struct Case {
        const char* name;
        // True when the stub gave the empty answer of its type. Calls without a result just return
        // true, and their log line is the real check.
        std::function<bool()> answersNothing;
    };
    const Case cases[] = {
        {"glGetString", [] { return glGetString(GL_VENDOR) == nullptr; }},
        {"glIsEnabled", [] { return glIsEnabled(0x0B71) == GL_FALSE; }},
        {"glGenLists", [] { return glGenLists(1) == 0; }},
        {"glGetError", [] { return glGetError() == 0; }},
        {"glClear",
         [] {
             glClear(GL_COLOR_BUFFER_BIT);
             return true;
         }},
        {"glLockVertexBufferEXT", [] { return glLockVertexBufferEXT(1, 4) == nullptr; }},
        {"glActiveTextureARB",
         [] {
             glActiveTextureARB(0x84C0);
             return true;
         }},
        {"gluProject",
         [] {
             GLdouble x = 0, y = 0, z = 0;
             return gluProject(0, 0, 0, nullptr, nullptr, nullptr, &x, &y, &z) == 0;
         }},
        {"wglCreateContext", [] { return wglCreateContext(nullptr) == nullptr; }},
        {"wglMakeCurrent", [] { return wglMakeCurrent(nullptr, nullptr) == GL_FALSE; }},
        {"wglAllocateMemoryNV", [] { return wglAllocateMemoryNV(4, 0, 0, 0) == nullptr; }},
        {"wglSwapBuffers", [] { return wglSwapBuffers(nullptr) == GL_FALSE; }},
        {"wglSwapIntervalEXT", [] { return wglSwapIntervalEXT(1) == GL_FALSE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an earlier stub's line out of the exact comparison.
        CapturedLog log;
        EXPECT_TRUE(c.answersNothing());
        EXPECT_EQ(messagesOf(log), stubLine(c.name));
    }
}

TEST_F(GLEntryTableTest, AFakeLibraryBindsWhatItHasAndReportsWhatItLacks) {
    // Capturing starts before the load because the missing-function lines are written during it.
    CapturedLog log;
    ASSERT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
    // No word about the vertex-buffer functions, and the context functions are this
    // platform's.
    const std::vector<std::string> errors = {
        " Missing OpenGL function 'glAccum'",
        "You are missing some OpenGL functions.  That's bad.",
        " Missing GLU function 'gluPickMatrix'",
        "You are missing some GLU functions.  That's bad.",
    };
    // The exact list fixes the order too: each library's missing names, then its summary line,
    // with GL before GLU.
    EXPECT_EQ(messagesAt(log, Con::LevelError), errors);
    EXPECT_TRUE(GLEntryTable::isGLLibraryLoaded());

    glClear(GL_COLOR_BUFFER_BIT);
    gluPerspective(60, 1, 1, 100);
    EXPECT_EQ(mFake.calls(), "glClear gluPerspective ");
    EXPECT_EQ(gGLEntries.glClear.activePointer, gGLEntries.glClear.driverPointer);
    // RTLD_NOLOAD only returns a handle to a library that is already in memory, so this compares
    // the bound pointer with the very copy the table loaded.
    EXPECT_EQ(reinterpret_cast<void*>(gGLEntries.glClear.driverPointer),
              dlsym(dlopen(FAKE_GL_LIBRARY, RTLD_NOW | RTLD_NOLOAD), "glClear"));
    {
        // Functions the library lacks keep their stubs, as do extension functions, which a plain
        // load neither binds nor reports.
        CapturedLog stubCalls;
        glAccum(0x0100, 1.0f);
        gluPickMatrix(0, 0, 1, 1, nullptr);
        glFreeVertexBufferEXT(1);
        EXPECT_EQ(messagesOf(stubCalls),
                  (std::vector<std::string>{"This shouldn't happen: glAccum",
                                            "This shouldn't happen: gluPickMatrix",
                                            "This shouldn't happen: glFreeVertexBufferEXT"}));
    }

    GLEntryTable::unloadLibraries();
    EXPECT_FALSE(GLEntryTable::isGLLibraryLoaded());
    mFake.clearCalls();
    CapturedLog afterUnload;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(messagesOf(afterUnload), stubLine("glClear"));
    // The fake is still in memory through mFake, so an empty list shows that the call went to the
    // stub and not to the old binding.
    EXPECT_EQ(mFake.calls(), "");
}

namespace {
// Has the shape of a debug mode's wrapper. It must forward through the driver pointer: calling
// glClear here would come back through the active pointer and recurse without end.
void wrappedClear(GLbitfield mask) {
    gGLEntries.glClear.driverPointer(mask);
}
} // namespace

TEST_F(GLEntryTableTest, LoadingAgainKeepsWrappersAndUnloadingDropsThem) {
    ASSERT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
    gGLEntries.glClear.activePointer = wrappedClear;
    {
        CapturedLog log;
        // With the libraries already loaded this succeeds without binding again. The empty log
        // shows it, since a real load would repeat the lines about glAccum and gluPickMatrix.
        EXPECT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
        EXPECT_TRUE(messagesOf(log).empty());
    }
    EXPECT_EQ(gGLEntries.glClear.activePointer, &wrappedClear);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(mFake.calls(), "glClear ");

    // Unloading resets both pointers of an entry to its stub, so a mode that wants its wrappers
    // after the next load has to install them again.
    GLEntryTable::unloadLibraries();
    EXPECT_NE(gGLEntries.glClear.activePointer, &wrappedClear);
    EXPECT_EQ(gGLEntries.glClear.activePointer, gGLEntries.glClear.driverPointer);
    CapturedLog log;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(messagesOf(log), stubLine("glClear"));
}

TEST_F(GLEntryTableTest, ALibraryNamedForDirect3DBindsTheContextFunctionsAsWd3d) {
    TempDir dir;
    // The prefix is chosen from the file name alone, so a copy of the same fake under another name
    // is enough.
    const std::string wrapper = dir.file("opengl2d3d.so");
    {
        // The inner block closes the copy before it is loaded; without it, the end of the file
        // could still be sitting in the stream's buffer.
        std::ifstream source(FAKE_GL_LIBRARY, std::ios::binary);
        std::ofstream copy(wrapper, std::ios::binary);
        copy << source.rdbuf();
    }
    CapturedLog log;
    ASSERT_TRUE(GLEntryTable::loadLibraries(wrapper.c_str(), FAKE_GL_LIBRARY));
    std::vector<std::string> expected;
    // These nine functions are looked up under the wd3d prefix, which the fake does not export, so
    // each is reported, in table order.
    for (const char* suffix :
         {"CopyContext", "CreateContext", "DeleteContext", "GetCurrentContext", "GetCurrentDC",
          "GetProcAddress", "MakeCurrent", "ShareLists", "DescribeLayerPlane"}) {
        expected.push_back(std::string(" Missing WGL function 'wd3d") + suffix + "'");
    }
    expected.push_back("You are missing some WD3D Functions.  That's REALLY bad.");
    std::vector<std::string> wglErrors;
    // The copy also lacks glAccum and gluPickMatrix, whose lines come at the same level; only the
    // lines about context functions are kept.
    for (const std::string& message : messagesAt(log, Con::LevelError)) {
        if (message.find("WGL") != std::string::npos || message.find("WD3D") != std::string::npos) {
            wglErrors.push_back(message);
        }
    }
    EXPECT_EQ(wglErrors, expected);

    // The prefixed stubs still name the full context function; the five plain ones are bound.
    CapturedLog calls;
    wglMakeCurrent(nullptr, nullptr);
    wglGetPixelFormat(nullptr);
    // One line for two calls: wglGetPixelFormat is bound and logs nothing.
    EXPECT_EQ(messagesOf(calls), stubLine("wglMakeCurrent"));
}

TEST_F(GLEntryTableTest, ALibraryThatDoesNotLoadLeavesTheStubs) {
    // The GLU path is good here, so the failure comes from the GL library alone.
    EXPECT_FALSE(GLEntryTable::loadLibraries("/nonexistent/libGL.so.1", FAKE_GL_LIBRARY));
    EXPECT_FALSE(GLEntryTable::isGLLibraryLoaded());
    // A GL library that loaded stays loaded when the GLU library does not.
    EXPECT_FALSE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, "/nonexistent/libGLU.so.1"));
    EXPECT_TRUE(GLEntryTable::isGLLibraryLoaded());
    CapturedLog log;
    // The GL library is loaded, yet glClear is still a stub: functions are bound only once both
    // libraries are open. A true isGLLibraryLoaded therefore does not mean that the entries are
    // usable.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(messagesOf(log), stubLine("glClear"));
}

// ---- Extension detection -------------------------------------------------------------------

class GLExtensionsTest : public GLEntryTableTest {
protected:
    void SetUp() override {
        // The base SetUp must come first, as it unloads the libraries and would undo the binding
        // made below.
        GLEntryTableTest::SetUp();
        ASSERT_TRUE(GLEntryTable::loadLibraries(FAKE_GL_LIBRARY, FAKE_GL_LIBRARY));
    }
};

TEST_F(GLExtensionsTest, CapabilitiesFollowSubstringsOfTheExtensionString) {
    struct Case {
        const char* extensions; // null: the driver answers none
        bool cubeMap;
        bool texEnvAdd;
        bool edgeClamp;
        bool multitexture;
        // 1 whenever multitexture is absent; with it, the 4 units the fake reports.
        S32 textureUnits;
        bool compression;
    };
    // The rows run one after another on the same global record, so they also check that a flag is
    // cleared again: cubeMap is true in the third and fourth rows and must be false in the fifth.
    // The ARB and EXT names each set cubeMap on their own.
    const Case cases[] = {
        {nullptr, false, false, false, false, 1, false},
        {"", false, false, false, false, 1, false},
        {"GL_ARB_texture_cube_map", true, false, false, false, 1, false},
        {"GL_EXT_texture_cube_map GL_SGIS_texture_edge_clamp", true, false, true, false, 1, false},
        // A name that only begins another one still counts.
        {"GL_EXT_texture_env_addition", false, true, false, false, 1, false},
        {"GL_ARB_multitexture GL_ARB_texture_compression", false, false, false, true, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(none)");
        mFake.setExtensions(c.extensions);
        EXPECT_TRUE(GLEntryTable::initExtensions());
        EXPECT_EQ(gGLCapabilities.cubeMapSupported, c.cubeMap);
        EXPECT_EQ(gGLCapabilities.texEnvAddSupported, c.texEnvAdd);
        EXPECT_EQ(gGLCapabilities.edgeClampSupported, c.edgeClamp);
        EXPECT_EQ(gGLCapabilities.multitextureSupported, c.multitexture);
        EXPECT_EQ(gGLCapabilities.maxTextureUnits, c.textureUnits);
        EXPECT_EQ(gGLCapabilities.textureCompressionSupported, c.compression);
    }
}

TEST_F(GLExtensionsTest, APresentExtensionWithAMissingFunctionStaysSet) {
    // The fake names multitexture but does not export glActiveTextureARB, which gives an extension
    // that is announced but incomplete.
    mFake.setExtensions("GL_ARB_multitexture GL_EXT_fog_coord");
    CapturedLog log;
    GLEntryTable::initExtensions();
    // Only the missing name is logged as an error. The summary line checked next comes at another
    // level, or it would be in this list too.
    EXPECT_EQ(messagesAt(log, Con::LevelError),
              std::vector<std::string>{" Missing OpenGL extension 'glActiveTextureARB'"});
    EXPECT_TRUE(logged(log, "You are missing some OpenGL Extensions.  This is bad."));
    // The flag follows the extension string and not the bound functions, so code that tests it can
    // still reach a stub.
    EXPECT_TRUE(gGLCapabilities.multitextureSupported);
    EXPECT_TRUE(gGLCapabilities.fogCoordSupported);

    // Clears the list so that only the two calls below are compared. Both reach the driver: one
    // missing function does not stop the others from being bound.
    mFake.clearCalls();
    glClientActiveTextureARB(0x84C1);
    glFogCoordfEXT(1.0f);
    EXPECT_EQ(mFake.calls(), "glClientActiveTextureARB glFogCoordfEXT ");
    CapturedLog stubCalls;
    glActiveTextureARB(0x84C0);
    EXPECT_EQ(messagesOf(stubCalls), stubLine("glActiveTextureARB"));
}

TEST_F(GLExtensionsTest, TheListsNameEveryExtensionAndTheVariablesFollow) {
    // The names are given in another order than the one expected below, where fog_coord comes
    // first: the lists follow the detection's own order and not the driver's.
    mFake.setExtensions("GL_EXT_texture_filter_anisotropic GL_EXT_fog_coord WGL_EXT_swap_control");
    CapturedLog log;
    GLEntryTable::initExtensions();
    const std::vector<std::string> expected = {
        "OpenGL Init: Enabled Extensions",
        "  EXT_fog_coord",
        "  EXT_texture_filter_anisotropic (Max anisotropy: 16.000000)",
        "  WGL_EXT_swap_control",
        "OpenGL Init: Disabled Extensions",
        "  ARB_multitexture",
        "  EXT_paletted_texture",
        "  EXT_compiled_vertex_array",
        "  NV_vertex_array_range",
        "  SGIS_generate_mipmap",
        "  EXT_texture_env_combine",
        "  EXT_packed_pixels",
        "  ARB_texture_compression",
        "  (ARB|EXT)_texture_cube_map",
        "  EXT_texture_compression_s3tc",
        "  3DFX_texture_compression_FXT1",
        "  (ARB|EXT)_texture_env_add",
        "",
    };
    EXPECT_EQ(messagesOf(log, Con::LevelInfo), expected);
    // The names of the disabled extensions are warnings, without their heading and the closing
    // empty line. Index 5 is the first name after the heading at index 4.
    EXPECT_EQ(messagesAt(log, Con::LevelWarn),
              std::vector<std::string>(expected.begin() + 5, expected.end() - 1));
    struct Variable {
        const char* name;
        const char* value;
    };
    // The script variables mirror the capability flags as 1 and 0, with both values covered.
    const Variable variables[] = {
        {"$FogCoordSupported", "1"},     {"$TextureCompressionSupported", "0"},
        {"$AnisotropySupported", "1"},   {"$PalettedTextureSupported", "0"},
        {"$SwapIntervalSupported", "1"},
    };
    for (const Variable& variable : variables) {
        SCOPED_TRACE(variable.name);
        EXPECT_STREQ(Con::getVariableValue(variable.name), variable.value);
    }

    // The swap-control pair is bound; unloading forgets swap control.
    CapturedLog swap;
    // A stub would have logged its name, so the empty log shows that the entry is bound.
    wglGetSwapIntervalEXT();
    EXPECT_TRUE(messagesOf(swap).empty());
    // The flag has to go with the binding, because after an unload the swap-interval entries are
    // stubs again.
    GLEntryTable::unloadLibraries();
    EXPECT_FALSE(gGLCapabilities.swapIntervalSupported);
}

TEST_F(GLExtensionsTest, MultitextureReportsItsUnitsAndAnisotropyKeepsItsLastValue) {
    mFake.setExtensions("GL_ARB_multitexture GL_EXT_texture_filter_anisotropic");
    CapturedLog log;
    GLEntryTable::initExtensions();
    EXPECT_TRUE(logged(log, "  ARB_multitexture (Max Texture Units: 4)"));
    EXPECT_EQ(gGLCapabilities.maxAnisotropy, 16.0f);

    mFake.setExtensions("");
    GLEntryTable::initExtensions();
    // The flag is cleared but the maximum keeps 16 from the first detection, while the texture
    // units return to 1. Code must therefore test anisotropySupported before it uses
    // maxAnisotropy.
    EXPECT_FALSE(gGLCapabilities.anisotropySupported);
    EXPECT_EQ(gGLCapabilities.maxAnisotropy, 16.0f);
    EXPECT_EQ(gGLCapabilities.maxTextureUnits, 1);
}

TEST_F(GLExtensionsTest, ForcedPalettedTexturesFallBackTo16BitWithoutTheExtension) {
    struct Case {
        const char* extensions;
        bool forcePaletted;
        bool palettedAfter;
        bool force16BitAfter;
    };
    // Only a forced preference without the extension is changed: paletted goes off and 16-bit goes
    // on in its place. With the extension, or with nothing forced, both preferences stay as they
    // were set.
    const Case cases[] = {
        {"", true, false, true},
        {"", false, false, false},
        {"GL_EXT_paletted_texture", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        // Both preferences are set again for each row because detection itself rewrites them; the
        // first row would otherwise leave 16-bit on for the second.
        Con::setVariableBool("$pref::OpenGL::forcePalettedTexture", c.forcePaletted);
        Con::setVariableBool("$pref::OpenGL::force16BitTexture", false);
        mFake.setExtensions(c.extensions);
        GLEntryTable::initExtensions();
        EXPECT_EQ(Con::getVariableBool("$pref::OpenGL::forcePalettedTexture", false),
                  c.palettedAfter);
        EXPECT_EQ(Con::getVariableBool("$pref::OpenGL::force16BitTexture", false),
                  c.force16BitAfter);
    }
}

TEST_F(GLExtensionsTest, ARendererNamingDirect3DMarksTheWrapper) {
    mFake.setRenderer("Fake Direct3D 9 Renderer");
    GLEntryTable::initExtensions();
    EXPECT_TRUE(gGLCapabilities.isDirect3D);
    // The second detection shows that the mark is worked out afresh each time and does not stick
    // after another renderer answers.
    mFake.setRenderer("Fake Renderer");
    GLEntryTable::initExtensions();
    EXPECT_FALSE(gGLCapabilities.isDirect3D);
}

TEST(GLCapabilitiesPreferences, TheSixDisablePreferencesWriteTheCapabilityRecord) {
    // Binds the names to the fields, which must happen before a set can reach the record. No GL
    // library is needed, so this test does without the fixture.
    registerGameVariables();
    struct Case {
        const char* name;
        // Points into the global record, so each check reads the field itself and not the
        // console's view of it.
        const bool* field;
    };
    const Case cases[] = {
        {"$pref::OpenGL::disableEXTPalettedTexture", &gGLCapabilities.disableEXTPalettedTexture},
        {"$pref::OpenGL::disableEXTCompiledVertexArray",
         &gGLCapabilities.disableEXTCompiledVertexArray},
        {"$pref::OpenGL::disableARBMultitexture", &gGLCapabilities.disableARBMultitexture},
        {"$pref::OpenGL::disableEXTTexEnvCombine", &gGLCapabilities.disableEXTTexEnvCombine},
        {"$pref::OpenGL::disableARBTextureCompression",
         &gGLCapabilities.disableARBTextureCompression},
        {"$pref::OpenGL::disableEXTFogCoord", &gGLCapabilities.disableEXTFogCoord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting true and then false proves the link whatever value the field began with, and
        // leaves the preference off for later tests.
        Con::setVariableBool(c.name, true);
        EXPECT_TRUE(*c.field);
        Con::setVariableBool(c.name, false);
        EXPECT_FALSE(*c.field);
        EXPECT_STREQ(Con::getVariableValue(c.name), "0");
    }
}
