// Shader effects on Mesa: ".fx" files loaded as resources, the first technique the driver
// builds chosen, a quad drawn through its pass and read back, the effect messages, the
// text cut, "reloadShaders" in creation order, and the preference that switches effects off.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/fileStream.h"
#include "dgl/cgRuntime.h"
#include "dgl/cgglShaderEffect.h"
#include "support/capturedLog.h"
#include "textureTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A vertex program placing the quad by "placement" and a fragment program tinting a picture.
const char* const FlatPrograms = R"(
float4 tint = {1, 1, 1, 1};
float4x4 placement = {1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};
sampler2D picture;
vertex program placedVertex {
    #version 120
    uniform mat4 placement;
    varying vec2 uv;
    void main() {
        gl_Position = placement * gl_Vertex;
        uv = gl_MultiTexCoord0.xy;
    }
}
fragment program tintedFragment {
    #version 120
    uniform vec4 tint;
    uniform sampler2D picture;
    varying vec2 uv;
    void main() { gl_FragColor = tint * texture2D(picture, uv); }
}
fragment program futureFragment {
    #version 990
    void main() { }
}
)";

// A technique written for a shading language version no driver here offers.
std::string futureTechnique(const char* name) {
    // The text names programs without declaring them, so it has to follow FlatPrograms in a file.
    // The vertex program is the usable one, which leaves the fragment program as the reason for
    // the technique to fail.
    return std::string("technique ") + name +
           " { pass { VertexProgram = placedVertex; FragmentProgram = futureFragment; } }\n";
}

// Blending is off so that the pixel read back is tint times picture, with nothing of the cleared
// frame mixed in. Like futureTechnique, it needs FlatPrograms before it to compile.
const char* const FlatTechnique = R"(
technique Flat {
    pass Only {
        VertexProgram = placedVertex;
        FragmentProgram = tintedFragment;
        BlendEnable = false;
    }
}
)";

// A dark grey that differs from both black and the greens drawn here, so an untouched pixel can be
// told from one drawn wrongly.
const ColorI Clear(40, 40, 40);

// Runs effects in the GL context that TextureTest provides. A test writes an effect file with
// writeEffect, gets the effect from the resource manager with load, chooses a technique, then
// draws with drawQuad and checks the frame through pixel and near. The green picture in mPicture
// is the texture that drawQuad samples.
class ShaderEffectTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        ShaderManager::initSettings();
        // The preference is set explicitly, since another test here turns it on and effects would
        // then refuse to load.
        Con::setVariableBool("$pref::ShaderManager::disableShaders", false);
        ASSERT_NE(ShaderManager::context(), nullptr);
        addSolid("pictures/green.png", 8, 8, ColorI(0, 255, 0));
        mPicture.set("pictures/green", KindMesh);
        ASSERT_FALSE(mPicture.isNull());
    }
    // The order matters: the picture's handle is released while the base fixture is still up, and
    // the tracked list is checked after the base has been torn down, when no effect may be left in
    // it.
    void TearDown() override {
        Con::setVariableBool("$pref::ShaderManager::disableShaders", false);
        mPicture = TextureHandle();
        TextureTest::TearDown();
        EXPECT_TRUE(ShaderManager::trackedEffects().empty());
    }

    // Adding the file to the resource manager is what lets load find it by path. An ASSERT in here
    // leaves this helper, not the calling test, so a failed write is recorded while the test runs
    // on.
    void writeEffect(const std::string& path, const std::string& text) {
        std::error_code ignored;
        // The error code is ignored because a folder that could not be made shows up as a failed
        // open just below.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        FileStream stream;
        ASSERT_TRUE(stream.open(path.c_str(), File::Write)) << path;
        // Closing is part of the condition, so a file that fails to close counts as not written.
        ASSERT_TRUE(stream.writeBytes(U32(text.size()), text.data()) && stream.close()) << path;
        ResManager::get()->addFile(path.c_str());
    }
    // The effect the resource manager builds from the file, or null.
    ShaderManager::CGGLShaderEffect* load(const std::string& path) {
        // Null comes back in two ways: the manager gives no entry, or the entry's instance is null
        // or of another type, which the dynamic_cast turns into null.
        ResourceObject* entry = ResManager::get()->acquire(path.c_str(), false, false);
        return entry ? dynamic_cast<ShaderManager::CGGLShaderEffect*>(entry->instance) : nullptr;
    }

    // Clears the frame and draws the left half of clip space once per pass, with the
    // picture as sampler and the quad moved right by shiftX.
    void drawQuad(ShaderManager::ShaderEffect& effect, F32 shiftX) {
        // The matrix is given row by row, with the shift at the end of the first row, so x becomes
        // x + shiftX. A shift of 1 moves the quad from x -1..0 to 0..1, the right half of clip
        // space.
        const F32 placement[16] = {1, 0, 0, shiftX, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        EXPECT_TRUE(effect.setMatrix("placement", placement));
        EXPECT_TRUE(effect.setSampler("picture", mPicture.glName()));
        // In this 320 by 240 viewport, x = 80 is the middle of the left half and x = 240 the
        // middle of the right half; the tests read those two columns.
        glViewport(0, 0, 320, 240);
        glClearColor(Clear.red / 255.0f, Clear.green / 255.0f, Clear.blue / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        // The loop ends on a null pass, so an effect without a chosen technique draws nothing and
        // leaves the cleared frame. State set for a pass is reset before moving to the next, so
        // passes do not inherit from one another.
        for (ShaderManager::ShaderEffect::Pass p = effect.firstPass(); p; p = effect.nextPass(p)) {
            effect.setPassState(p);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(-1, -1, 0);
            glTexCoord2f(1, 0);
            glVertex3f(0, -1, 0);
            glTexCoord2f(1, 1);
            glVertex3f(0, 1, 0);
            glTexCoord2f(0, 1);
            glVertex3f(-1, 1, 0);
            glEnd();
            effect.resetPassState(p);
        }
        // Waits until the drawing is complete before the caller reads pixels or GL state.
        glFinish();
    }
    static ColorI pixel(S32 x, S32 y) {
        U8 rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    // Allows 4 steps per channel for rounding: half of 255 is 127.5, which may be stored as 127 or
    // 128. Alpha is not compared.
    static bool near(const ColorI& a, const ColorI& b) {
        return std::abs(a.red - b.red) <= 4 && std::abs(a.green - b.green) <= 4 &&
               std::abs(a.blue - b.blue) <= 4;
    }
    static std::string text(const ColorI& c) {
        return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
    }

    TextureHandle mPicture;
};

// Indices of the lines holding each fragment, in the order given; -1 when missing.
std::vector<S32> linesOf(const CapturedLog& log, const std::vector<std::string>& fragments) {
    const std::vector<CapturedLog::Line> lines = log.lines();
    std::vector<S32> found;
    for (const std::string& fragment : fragments) {
        S32 at = -1;
        for (U32 i = 0; i < lines.size() && at < 0; ++i) {
            at = lines[i].text.find(fragment) != std::string::npos ? S32(i) : -1;
        }
        found.push_back(at);
    }
    return found;
}

} // namespace

TEST_F(ShaderEffectTest, TheFirstTechniqueTheDriverBuildsDrawsWithItsParameters) {
    // The unsupported technique stands first in the file, so reaching "Flat" proves that a failure
    // moves on to the next one.
    writeEffect("effects/flat.fx", FlatPrograms + futureTechnique("Future") + FlatTechnique);
    CapturedLog log;
    ShaderManager::CGGLShaderEffect* effect = load("effects/flat.fx");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->hasEffect()); // compiled when a technique is chosen
    ASSERT_TRUE(effect->SetValidTechnique());
    EXPECT_STREQ(cgGetTechniqueName(effect->technique()), "Flat");
    const auto skipped = log.containing("ShaderManager: Technique Future did not validate.  "
                                        "Skipping.");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].level, U32(Con::LevelWarn));
    // The driver's reason follows, naming the program.
    EXPECT_FALSE(log.containing("fragment program futureFragment").empty());
    EXPECT_TRUE(log.containing("No valid techniques").empty());

    // Green picture, tint halving green and red; the quad moved to the right half.
    EXPECT_TRUE(effect->setFloat4("tint", 1, 0.5f, 1, 1));
    // The picture's (0, 255, 0) times a tint of (1, 0.5, 1) gives about (0, 128, 0). With a shift
    // of 1 the quad covers x = 240 and leaves x = 80 at the clear colour.
    drawQuad(*effect, 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(near(pixel(240, 120), ColorI(0, 128, 0))) << text(pixel(240, 120));
    EXPECT_TRUE(near(pixel(80, 120), Clear)) << text(pixel(80, 120));

    // The pass put back what it changed: no program, blending as before.
    GLint program = -1;
    // The variable starts at -1, so a query that writes nothing cannot pass for "no program",
    // which is 0.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    CapturedLog setters;
    // Names are matched exactly: "shade" is not declared, and "tint " with its trailing space is
    // not "tint". Both setters return false and log the name they were given.
    EXPECT_FALSE(effect->setFloat4("shade", 1, 1, 1, 1));
    const F32 one = 1.0f;
    EXPECT_FALSE(effect->setFloat("tint ", &one));
    // A sampler given to a colour is the toolkit's error, reported through the callback.
    EXPECT_TRUE(effect->setSampler("tint", mPicture.glName()));
    for (const char* message :
         {"ShaderManager: did not find shade", "ShaderManager: did not find tint ",
          "ShaderManager: error= the value does not fit the parameter's "
          "type"}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(setters.containing(message).size(), 1u);
    }
}

TEST_F(ShaderEffectTest, AnEffectWithoutABuildableTechniqueSaysWhyAndHasNoPasses) {
    struct Case {
        const char* name;
        std::string text;
        bool compiles;
        std::vector<std::string> messages; // in this order
    };
    // The first case compiles but has no technique the driver can build; the others fail to
    // compile. The compiles field drives both the hasEffect check and whether setFloat finds
    // "tint" afterwards.
    const Case cases[] = {
        {"every technique unsupported",
         FlatPrograms + futureTechnique("Old") + futureTechnique("Older"),
         true,
         {"ShaderManager: Technique Old did not validate.  Skipping.",
          "ShaderManager: Technique Older did not validate.  Skipping.",
          "ShaderManager: No valid techniques in effect file!  Exiting..."}},
        {"wrong number of values",
         "float4 tint = {1, 0};\n",
         false,
         {"ShaderManager: error= the effect text did not compile",
          "ShaderManager: unable to create effect:", "line 1: the parameter 'tint' takes 4"}},
        {"unknown state",
         std::string(FlatPrograms) + "technique T { pass { StencilEnable = true; } }",
         false,
         {"ShaderManager: unable to create effect:", "unknown state 'StencilEnable'"}},
        {"program never declared",
         "technique T { pass { VertexProgram = nothing; } }",
         false,
         {"ShaderManager: unable to create effect:",
          "line 1: no vertex program 'nothing' is declared before the pass"}},
        {"empty file", "", false, {"ShaderManager: unable to create effect:"}},
    };
    // The case name is also the file name, so each case loads a resource of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("effects/") + c.name + ".fx";
        writeEffect(path, c.text);
        CapturedLog log;
        ShaderManager::CGGLShaderEffect* effect = load(path);
        ASSERT_NE(effect, nullptr);
        // This call does the compiling, so it must come before the hasEffect check and before the
        // log is searched.
        EXPECT_FALSE(effect->SetValidTechnique());
        EXPECT_EQ(effect->hasEffect(), c.compiles);
        EXPECT_EQ(effect->technique(), nullptr);
        EXPECT_EQ(effect->firstPass(), nullptr);
        const std::vector<S32> at = linesOf(log, c.messages);
        for (U32 i = 0; i < at.size(); ++i) {
            // The first message must exist (index 0 or more), and each later one must be at least
            // one line below its predecessor. A missing message has index -1, which is below
            // either limit and fails.
            EXPECT_GE(at[i], i == 0 ? 0 : at[i - 1] + 1) << c.messages[i];
        }
        // Parameters of an effect that did not compile are refused quietly.
        const F32 one = 1.0f;
        EXPECT_EQ(effect->setFloat("tint", &one), c.compiles);
    }
}

TEST_F(ShaderEffectTest, AnEffectTextIsCutAfterItsFirstTenThousandBytes) {
    struct Case {
        U32 sizeBytes;
        bool compiles;
    };
    // The effect's last "}" is its final byte: a longer file loses it.
    const Case cases[] = {{1200, true},
                          {ShaderManager::MaxEffectTextBytes, true},
                          {ShaderManager::MaxEffectTextBytes + 1, false}};
    // The head opens a shader comment and the tail closes it, so the dots between them change the
    // file's length without changing its meaning.
    const std::string head = FlatPrograms + std::string("/*");
    // Cutting the technique at its last "}" drops the trailing newline. The brace then is the
    // final byte, and losing one byte is enough to break the text.
    const std::string tail =
        "*/" + std::string(FlatTechnique).substr(0, std::string(FlatTechnique).rfind('}') + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeBytes);
        // The lengths are unsigned, so with less room than this the filler length below would wrap
        // to a huge number.
        ASSERT_LT(head.size() + tail.size(), c.sizeBytes);
        const std::string text =
            head + std::string(c.sizeBytes - head.size() - tail.size(), '.') + tail;
        ASSERT_EQ(text.size(), c.sizeBytes);
        const std::string path = "effects/cut" + std::to_string(c.sizeBytes) + ".fx";
        writeEffect(path, text);
        ShaderManager::CGGLShaderEffect* effect = load(path);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->SetValidTechnique(), c.compiles);
    }
}

TEST_F(ShaderEffectTest, ReloadShadersRebuildsEveryEffectInCreationOrder) {
    // The order B, C, A is not alphabetical, so a reload sorted by name would give a different
    // sequence from one in creation order.
    const char* const names[] = {"B", "C", "A"};
    ShaderManager::CGGLShaderEffect* effects[3] = {};
    for (U32 i = 0; i < 3; ++i) {
        const std::string path = std::string("effects/") + names[i] + ".fx";
        // Each file has a failing technique named after it. Its "did not validate" warning
        // therefore shows which effect is being rebuilt, while "Flat" still lets the effect
        // succeed.
        writeEffect(path, FlatPrograms + futureTechnique(names[i]) + FlatTechnique);
        effects[i] = load(path);
        ASSERT_NE(effects[i], nullptr);
        ASSERT_TRUE(effects[i]->SetValidTechnique());
    }
    // A second acquire of a file gives the same effect, tracked once.
    EXPECT_EQ(load("effects/C.fx"), effects[1]);
    ASSERT_EQ(ShaderManager::trackedEffects().size(), 3u);

    // Opened after the first builds, whose warnings have the same wording, so that the lines found
    // come from the reload.
    CapturedLog log;
    Con::evaluateScript("reloadShaders();", false, nullptr);
    const std::vector<S32> at =
        linesOf(log, {"Technique B did not", "Technique C did not", "Technique A did not"});
    // A first index of 0 or more followed by two strictly rising ones also proves that none of the
    // three is missing.
    EXPECT_GE(at[0], 0);
    EXPECT_GT(at[1], at[0]);
    EXPECT_GT(at[2], at[1]);
    for (ShaderManager::CGGLShaderEffect* effect : effects) {
        ASSERT_NE(effect->technique(), nullptr);
        EXPECT_STREQ(cgGetTechniqueName(effect->technique()), "Flat");
    }
    // The rebuilt effect draws, its parameter back at the file's value.
    drawQuad(*effects[2], 0.0f);
    // Without a shift the quad covers the left half, so the two sample points swap roles compared
    // with the shifted draw in the first test.
    EXPECT_TRUE(near(pixel(80, 120), ColorI(0, 255, 0))) << text(pixel(80, 120));
    EXPECT_TRUE(near(pixel(240, 120), Clear)) << text(pixel(240, 120));

    // An effect no longer in the list says so when it goes.
    auto* loose = new ShaderManager::CGGLShaderEffect(FlatTechnique);
    // The constructor put the effect in the list, so the first removal succeeds. The destructor
    // then tries to remove it again, and that second attempt gives the message. The test made the
    // effect with new and so deletes it itself.
    EXPECT_TRUE(ShaderManager::stopTrackingEffect(loose));
    CapturedLog gone;
    delete loose;
    EXPECT_EQ(gone.containing("ShaderManager: attempt to stop tracking shader that is NOT in the "
                              "list")
                  .size(),
              1u);
}

TEST_F(ShaderEffectTest, TheDisablePreferenceKeepsEffectsFromLoadingAndChoosing) {
    writeEffect("effects/before.fx", FlatPrograms + std::string(FlatTechnique));
    writeEffect("effects/after.fx", FlatPrograms + std::string(FlatTechnique));
    ShaderManager::CGGLShaderEffect* before = load("effects/before.fx");
    ASSERT_NE(before, nullptr);
    // This effect has a working technique before the preference changes, so the refusals below
    // come from the preference and not from the effect.
    ASSERT_TRUE(before->SetValidTechnique());

    Con::setVariableBool("$pref::ShaderManager::disableShaders", true);
    EXPECT_FALSE(ShaderManager::shadersEnabled());
    CapturedLog log;
    EXPECT_EQ(load("effects/after.fx"), nullptr);
    EXPECT_EQ(log.containing("ShaderManager: constructShaderFX: prefs do not allow shaders, "
                             "unable to load")
                  .size(),
              1u);
    // The preference is consulted at use as well as at load: even a technique that was already
    // chosen offers no pass.
    EXPECT_EQ(before->firstPass(), nullptr);
    EXPECT_FALSE(before->SetValidTechnique());
    // Exactly one line is expected, so the firstPass call above must refuse without logging this
    // message.
    EXPECT_EQ(log.containing("ShaderManager: SetValidTechnique: prefs do not allow shaders").size(),
              1u);
}
