// Water blocks under Mesa: the shore depth maps built once the client block finds its
// terrain, frames of the surface read back, the fixed-function passes recorded on the real
// driver, the camera-in-liquid flag, and a GLSL water effect drawn on a small canvas.
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/stream.h"
#include "dgl/viewGL.h"
#include "support/cameraLooking.h"
#include "terrain/waterBlock.h"
#include "support/capturedLog.h"
#include "boundTextureRecorder.h"
#include "terrainRenderSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

void recordDisable(GLenum capability) {
    // Untextured draws record texture 0.
    if (capability == GL_TEXTURE_2D) {
        BoundTextures::bound[BoundTextures::unit] = 0;
    }
    // Goes to the driver's own pointer. A call through gGLEntries would come straight back to this
    // function while recording.
    BoundTextures::savedEntries.glDisable.driverPointer(capability);
}

// An effect that records what is set by name and how often each pass draws; its technique
// validates when its file says "valid".
class RecordingEffect : public ShaderManager::ShaderEffect, public ResourceInstance {
public:
    explicit RecordingEffect(bool valid) : mValid(valid) {}
    void restore() override {}
    void release() override {}
    bool SetValidTechnique() override { return mValid; }
    Pass firstPass() override { return &mPasses[0]; }
    // A pass is identified by its address in mPasses. The second follows the first, and null after
    // that ends the caller's loop, so a technique has exactly two passes.
    Pass nextPass(Pass pass) override { return pass == &mPasses[0] ? &mPasses[1] : nullptr; }
    void setPassState(Pass) override {}
    // Counted when a pass's state is put back, so a pass that is started but not finished does not
    // count.
    void resetPassState(Pass) override { ++passesDrawn; }
    bool setFloat(const char* name, const F32* value) override {
        // Keeps just the first value behind the pointer, as a list of one.
        floats[name] = {*value};
        return true;
    }
    bool setFloat3(const char* name, F32 x, F32 y, F32 z) override {
        floats[name] = {x, y, z};
        return true;
    }
    bool setFloat4(const char* name, F32 x, F32 y, F32 z, F32 w) override {
        floats[name] = {x, y, z, w};
        return true;
    }
    bool setMatrix(const char* name, const F32* matrix) override {
        // Copies the 16 values, since the caller's matrix need not outlive the call.
        floats[name] = std::vector<F32>(matrix, matrix + 16);
        return true;
    }
    bool setSampler(const char* name, U32 glName) override {
        samplers[name] = glName;
        return true;
    }
    std::map<std::string, std::vector<F32>> floats;
    std::map<std::string, U32> samplers;
    U32 passesDrawn = 0;

private:
    bool mValid;
    // The contents are never read; the two elements exist to have distinct addresses.
    char mPasses[2] = {};
};

ResourceInstance* constructRecordingEffect(Stream& stream) {
    char text[8] = {};
    // Reads exactly five bytes, the length of both "valid" and "other". The zeroed buffer of eight
    // ends the text.
    stream.readBytes(5, text);
    return new RecordingEffect(std::string(text) == "valid");
}

const ColorI WaterRed(220, 0, 0);
// Magenta has no green and equal red and blue, so it is far from the red, green and blue pictures
// that the water is drawn with.
const ColorI Clear(255, 0, 255);

// Tracks one water block at a time in mWater. A test that loops over cases deletes its block and
// clears the pointer before making the next, since TearDown deletes just the one it finds there.
class WaterRenderTest : public TerrainRenderTest {
protected:
    void SetUp() override {
        // The base creates the resource manager, which the create function and the files below
        // need.
        TerrainRenderTest::SetUp();
        // The first ".fx" create function registered is the one the manager keeps.
        ResManager::get()->setCreateFunction(".fx", effectCreateFunction());
        ShaderManager::initSettings();
        writeFile("water/dynamic.fx", "valid");
        writeFile("water/static.fx", "valid");
        writeFile("water/unsupported.fx", "other");
        // The capabilities are global and tests switch multitexturing in them, so a copy is kept
        // for TearDown.
        mSavedCapabilities = gGLCapabilities;
        writePicture("surface", WaterRed);
        writePicture("shore", ColorI(0, 200, 0));
        writePicture("over", ColorI(0, 0, 200));
        writePicture("under", ColorI(200, 200, 0));
        writePicture("mask", ColorI(255, 255, 255));
    }
    // Also runs after an ASSERT has cut a test short, so it deletes a leftover block, ends a
    // running recording and resets the global switches. The block goes first, while the texture
    // and resource managers still exist.
    void TearDown() override {
        if (mWater) {
            mWater->deleteSelf();
            mWater = nullptr;
        }
        stopRecording();
        gGLCapabilities = mSavedCapabilities;
        WaterBlock::smCameraInLiquid = false;
        WaterBlock::smCameraLiquidType = 0;
        WaterBlock::smDynamicReflections = true;
        Con::setVariableBool("$pref::ShaderManager::disableShaders", false);
        TerrainRenderTest::TearDown();
    }

    // The ".fx" create function of the block's effects.
    virtual ResourceCreateFunction effectCreateFunction() const {
        // SetUp makes this call while registering the loader. A derived fixture has to override it
        // rather than register another loader later, as a later one would not be kept.
        return constructRecordingEffect;
    }

    // A client block at the world position with the scale and fields, its textures the
    // pictures written above.
    WaterBlock* makeWater(const Point3F& position, const Point3F& scale,
                          const std::map<std::string, std::string>& fields = {}) {
        auto* water = new WaterBlock;
        water->setNetFlags(NetObject::IsGhost);
        water->setModStaticFields(true);
        water->assignFieldByName("surfaceTexture", "terrains/surface");
        water->assignFieldByName("ShoreTexture", "terrains/shore");
        water->assignFieldByName("envMapOverTexture", "terrains/over");
        water->assignFieldByName("envMapUnderTexture", "terrains/under");
        water->assignFieldByName("specularMaskTex", "terrains/mask");
        // Applied after the pictures, so a test's own entry replaces one of the texture names set
        // above.
        for (const auto& field : fields) {
            water->assignFieldByName(field.first.c_str(), field.second.c_str());
        }
        Matrix44F place;
        place.setColumn(3, position);
        water->setTransform(place);
        water->setScale(scale);
        if (!water->addToSim()) {
            delete water;
            return nullptr;
        }
        // Set only on success; drawWater and drawnTextures go through this pointer without a
        // check.
        mWater = water;
        return water;
    }

    // One frame of the block, on the whole canvas, from a camera at the world point looking
    // along forward.
    void drawWater(const Point3F& camera, const Point3F& forward) {
        // The size comes from the video mode and not from Width and Height, because
        // WaterEffectTest draws on a 64 x 64 canvas. The frustum stays the same, so the view is 90
        // degrees wide on either canvas.
        const Resolution canvas = Video::getResolution();
        ViewGL::setViewportRect(RectI(0, 0, S32(canvas.width), S32(canvas.height)));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 10000);
        glMatrixMode(GL_MODELVIEW);
        // Holds the camera's place in the world until the inversion on the next line makes it the
        // view matrix.
        Matrix44F worldToCamera = cameraLooking(camera, forward);
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);

        SceneRenderPass::Setup setup;
        // Repeats the GL frustum above; the two must be changed together.
        setup.frustum[0] = -1;
        setup.frustum[1] = 1;
        setup.frustum[2] = -0.75;
        setup.frustum[3] = 0.75;
        setup.farPlane = 10000;
        setup.viewport[2] = S32(canvas.width);
        setup.viewport[3] = S32(canvas.height);
        setup.camera = camera;
        setup.visibleDistance = 2000;
        setup.fogDistance = 2000;
        mPass = std::make_unique<SceneRenderPass>(nullptr, setup);
        glDisable(GL_DEPTH_TEST);
        glClearColor(Clear.red / 255.0f, Clear.green / 255.0f, Clear.blue / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mWater->renderObject(mPass.get());
        glFinish();
    }

    void recordDraws() {
        BoundTextures::start();
        // Installed after start, because recordDisable forwards through
        // BoundTextures::savedEntries.
        gGLEntries.glDisable.activePointer = recordDisable;
        mRecording = true;
    }
    void stopRecording() {
        // The flag makes a second call do nothing, so TearDown can call this whether or not the
        // test has already stopped.
        if (mRecording) {
            BoundTextures::stop();
            mRecording = false;
        }
    }

    // The draws by texture name: surface, shore, over, under, mask, depthA, depthB, none.
    std::vector<std::string> drawnTextures() const {
        // Looks the names up in the live block, so it must be called before the block is deleted.
        const FluidSurface& surface = mWater->surface();
        const std::pair<FluidSurface::Texture, const char*> names[] = {
            {FluidSurface::SurfaceTexture, "surface"},     {FluidSurface::ShoreTexture, "shore"},
            {FluidSurface::EnvMapOverTexture, "over"},     {FluidSurface::EnvMapUnderTexture, "under"},
            {FluidSurface::SpecularMaskTexture, "mask"},   {FluidSurface::DepthMapA, "depthA"},
            {FluidSurface::DepthMapB, "depthB"}};
        std::vector<std::string> out;
        for (GLuint name : BoundTextures::drawnWith) {
            // Name 0 stays "none" even if one of the surface's textures has no GL name. A texture
            // that is none of the seven becomes "?", which makes the comparison with the expected
            // list fail.
            std::string label = name == 0 ? "none" : "?";
            for (const auto& entry : names) {
                if (name != 0 && name == surface.texture(entry.first).glName()) {
                    label = entry.second;
                }
            }
            out.push_back(label);
        }
        return out;
    }

    WaterBlock* mWater = nullptr;
    GLCapabilities mSavedCapabilities;
    bool mRecording = false;
};

// Ground at 0 west of terrain-relative x 1024 (world x 0), 20 east of it.
U16 stepGround(U32 x, U32) {
    // Squares are 8 units wide, so 1024 is square 128. Heights are stored in 32nds of a unit, so
    // 20 * 32 = 640 stands for 20.
    return U16(x < 128 ? 0 : 20 * 32);
}

TEST_F(WaterRenderTest, DepthMapsAndCoverageFollowTheTerrainOnceFound) {
    struct Case {
        const char* shoreDepth;
        U8 deepA, deepB; // over ground 10 below the surface
    };
    // 10 of 20: (0.5 x 0.97 + 0.03) x 255; past a shore depth of 4 map B fades to 0.
    const Case cases[] = {{"20", 131, 131}, {"4", 255, 0}, {"0", 255, 0}};
    // The water spans x -64 to 64 with its surface at 10. The step in the ground is at its middle:
    // 10 units of water to the west, ground 10 above the surface to the east.
    ASSERT_NE(makeBlock(stepGround, {{"ground", ColorI(90, 90, 90), [](U32, U32) { return 255; }}}),
              nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shoreDepth);
        WaterBlock* water = makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10),
                                      {{"ShoreDepth", c.shoreDepth}});
        ASSERT_NE(water, nullptr);
        // An ASSERT, because the depth maps below have nothing to measure until the water has
        // found this terrain.
        ASSERT_EQ(water->terrain(), mBlock);
        for (U32 map = 0; map < 2; ++map) {
            ColorI deep, shore;
            // Column 10 falls in the western, deep part of the map and column 500 in the eastern
            // part, over the raised ground.
            ASSERT_TRUE(water->depthMap(map)->readPixel(10, 100, deep));
            ASSERT_TRUE(water->depthMap(map)->readPixel(500, 100, shore));
            EXPECT_EQ(deep.red, 255);
            // For a shore depth of 20, 0.515 x 255 = 131.3, which is cut to 131. A shore depth of
            // 0 gives the same as 4: all depth counts as past the shore, so A is full and B is
            // empty.
            EXPECT_EQ(deep.alpha, map == 0 ? c.deepA : c.deepB);
            // Above the surface: the shore line's alpha, 0.03 x 255.
            EXPECT_EQ(shore.alpha, 7);
        }
        // Under the surface height, but over dry ground east of the step.
        EXPECT_TRUE(water->isPointUnderwater(Point3F(-30, 0, 5)));
        EXPECT_FALSE(water->isPointUnderwater(Point3F(36, 0, 5)));
        // Removed before the next turn, whose block builds its maps anew with another shore depth.
        mWater->deleteSelf();
        mWater = nullptr;
    }
}

TEST_F(WaterRenderTest, TheSurfaceShowsWhereTheBlockIsWithAndWithoutMultitexturing) {
    for (bool multitexture : {true, false}) {
        SCOPED_TRACE(multitexture ? "multitexture" : "single texture");
        gGLCapabilities.multitextureSupported = multitexture;
        // Cleared in both turns, so that multitextureSupported is the only setting that differs
        // between them.
        gGLCapabilities.disableARBMultitexture = false;
        ASSERT_NE(makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10),
                            {{"envMapIntensity", "0"}, {"waveMagnitude", "0"}}),
                  nullptr);
        // Looking down from above the block's west edge: water on the right only.
        drawWater(Point3F(-64, 0, 60), Point3F(0, 0, -1));
        // The camera is 50 above the surface, so the view spans 100 units, from x -114 to -14.
        // Column 10 looks at about -111, outside the block's edge at -64, and column 310 at about
        // -17, inside it.
        EXPECT_TRUE(nearColor(pixel(10, Height / 2), Clear));
        const ColorI water = pixel(Width - 10, Height / 2);
        EXPECT_FALSE(nearColor(water, Clear)) << S32(water.red) << " " << S32(water.blue);
        // Without a terrain the depth maps stay opaque white, so the shore pass covers the
        // surface passes; the single-texture passes show the surface at its opacity.
        if (multitexture) {
            EXPECT_GT(water.green, water.red);
        } else {
            EXPECT_GT(water.red, water.green);
        }
        // The camera at 60 is above the surface at 10, so drawing must not raise the flag.
        EXPECT_FALSE(WaterBlock::smCameraInLiquid);
        mWater->deleteSelf();
        mWater = nullptr;
    }
}

TEST_F(WaterRenderTest, TheFixedFunctionPassesFollowTheSettings) {
    gGLCapabilities.multitextureSupported = true;
    gGLCapabilities.disableARBMultitexture = false;
    struct Case {
        const char* name;
        std::map<std::string, std::string> fields;
        bool specular;
        bool under;
        std::vector<std::string> passes;
    };
    // The lists give the textures in drawing order. The specular switch adds "mask", a zero
    // envMapIntensity drops "over", a camera below the surface replaces "over" with "under", and
    // turning the depth mask off drops "shore".
    const Case cases[] = {
        {"all passes", {}, true, false,
         {"surface", "surface", "shore", "mask", "over", "none"}},
        {"no specular, no reflection", {{"envMapIntensity", "0"}}, false, false,
         {"surface", "surface", "shore", "none"}},
        {"under the surface", {}, false, true, {"surface", "surface", "shore", "under", "none"}},
        {"single texture without the depth mask", {{"UseDepthMask", "0"}}, false, false,
         {"surface", "surface", "over", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterBlock::smRenderSpecular = c.specular;
        ASSERT_NE(makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10), c.fields), nullptr);
        recordDraws();
        // At height 5 the camera is inside the water, below the surface at 10, and looks up at it;
        // at 60 it looks down from outside.
        drawWater(Point3F(0, 0, c.under ? 5.0f : 60.0f), Point3F(0, 0.2f, c.under ? 1.0f : -1.0f));
        stopRecording();
        // Read while the block still exists, since the labels come from its textures.
        EXPECT_EQ(drawnTextures(), c.passes);
        EXPECT_EQ(WaterBlock::smCameraInLiquid, c.under);
        if (c.under) {
            EXPECT_EQ(WaterBlock::smCameraLiquidType, WaterBlock::OceanWater);
        }
        // The flag is static, so it is lowered here to let the next case show what its own draw
        // sets.
        WaterBlock::smCameraInLiquid = false;
        mWater->deleteSelf();
        mWater = nullptr;
    }
    WaterBlock::smRenderSpecular = true;

    // The wire frame draws twice more, untextured, before the passes.
    WaterBlock::smRenderSpecular = false;
    ASSERT_NE(makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10), {{"envMapIntensity", "0"}}),
              nullptr);
    // Untextured draws are recorded as "none", so the wire frame adds two of them at the front of
    // the list.
    mWater->toggleWireFrame();
    recordDraws();
    drawWater(Point3F(0, 0, 60), Point3F(0, 0.2f, -1));
    stopRecording();
    // TearDown does not reset this switch, so the test has to put it back itself.
    WaterBlock::smRenderSpecular = true;
    EXPECT_EQ(drawnTextures(),
              (std::vector<std::string>{"none", "none", "surface", "surface", "shore", "none"}));
}

} // namespace

TEST_F(WaterRenderTest, AnEffectWhoseTechniqueValidatesDrawsTheSurfaceWithItsParameters) {
    struct Case {
        const char* name;
        const char* dynamicEffect;
        bool dynamicReflections;
        bool shadersOff;
        bool received; // the static effect's name came in a ghost update
        const char* drawnBy; // "dynamic", "static" or "fixed"
    };
    // With dynamic reflections on, the dynamic effect draws; with them off, the static one does,
    // provided an update brought it. A missing effect, a technique that does not validate or the
    // shader switch leads back to the fixed passes.
    const Case cases[] = {
        {"dynamic reflections", "water/dynamic.fx", true, false, false, "dynamic"},
        {"static reflections", "water/dynamic.fx", false, false, true, "static"},
        {"static effect never received", "water/dynamic.fx", false, false, false, "fixed"},
        {"technique unsupported", "water/unsupported.fx", true, false, false, "fixed"},
        {"shaders switched off", "water/dynamic.fx", true, true, false, "fixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the block is made, because effects are loaded while it is added or updated.
        Con::setVariableBool("$pref::ShaderManager::disableShaders", c.shadersOff);
        WaterBlock::smDynamicReflections = c.dynamicReflections;
        const std::map<std::string, std::string> fields = {
            {"WaterDynamicFXShader", c.dynamicEffect},
            {"WaterStaticFXShader", "water/static.fx"},
            {"fresnelPower", "3"},
            {"deepColor", "0 0.5 1 1"}};
        WaterBlock* water = nullptr;
        if (c.received) {
            // This server block never joins the simulation; it only supplies an update. The ghost
            // made from it skips makeWater and keeps the default position, so only its scale
            // matches the other cases.
            WaterBlock server;
            for (const auto& field : fields) {
                server.assignFieldByName(field.first.c_str(), field.second.c_str());
            }
            server.setScale(Point3F(128, 128, 10));
            std::vector<U8> buffer(BitStream::PacketSizeBytes);
            BitStream writer(buffer.data(), U32(buffer.size()));
            server.packUpdate(nullptr, WaterBlock::UpdateMask, &writer);
            water = new WaterBlock;
            water->setNetFlags(NetObject::IsGhost);
            BitStream reader(buffer.data(), writer.tell());
            water->unpackUpdate(nullptr, &reader);
            ASSERT_TRUE(water->addToSim());
            mWater = water;
        } else {
            water = makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10), fields);
        }
        ASSERT_NE(water, nullptr);
        // A block as added loads only its dynamic effect; an update loads both.
        EXPECT_EQ(water->staticEffect() != nullptr, c.received);
        recordDraws();
        drawWater(Point3F(0, 0, 60), Point3F(0, 0.2f, -1));
        stopRecording();
        // The cast holds because the fixture's loader makes every \".fx\" file a RecordingEffect.
        // In the \"fixed\" cases the result may be null and is not used.
        auto* effect = static_cast<RecordingEffect*>(
            std::string(c.drawnBy) == "static" ? water->staticEffect() : water->dynamicEffect());
        if (std::string(c.drawnBy) == "fixed") {
            // An effect with two passes makes exactly two draws, so more than two shows that the
            // fixed passes ran instead.
            EXPECT_GT(BoundTextures::drawnWith.size(), 2u);
        } else {
            ASSERT_NE(effect, nullptr);
            // One draw per pass of the technique.
            EXPECT_EQ(effect->passesDrawn, 2u);
            EXPECT_EQ(BoundTextures::drawnWith.size(), 2u);
            // Looking up a name that was never set creates an empty list, so a missing parameter
            // fails the comparison instead of stopping the test.
            EXPECT_EQ(effect->floats["fresnelPower"], std::vector<F32>{3.0f});
            // Colours travel as bytes.
            const std::vector<F32>& deep = effect->floats["deepColor"];
            ASSERT_EQ(deep.size(), 4u);
            // 0.5 has no exact byte: 127 / 255 is 0.498 and 128 / 255 is 0.502. The tolerance is
            // one byte step, while 1 comes back exactly as 255 / 255.
            EXPECT_NEAR(deep[1], 0.5f, 1.0f / 255.0f);
            EXPECT_EQ(deep[2], 1.0f);
            // 1 because the camera at 60 is above the surface at 10.
            EXPECT_EQ(effect->floats["camAboveSurface"], std::vector<F32>{1.0f});
            EXPECT_EQ(effect->floats["textureRatio"], (std::vector<F32>{1.0f, 1.0f, 1.0f}));
            EXPECT_EQ(effect->floats["worldViewProjection"].size(), 16u);
            const std::vector<F32>& eye = effect->floats["eyePosition"];
            ASSERT_EQ(eye.size(), 3u);
            // The eye is given in terrain-relative coordinates: world x 0 becomes 0 + 1024, while
            // the height stays 60.
            EXPECT_FLOAT_EQ(eye[0], 1024.0f);
            EXPECT_FLOAT_EQ(eye[2], 60.0f);
            EXPECT_EQ(effect->samplers["depthMapSampler"],
                      water->surface().texture(FluidSurface::DepthMapA).glName());
            EXPECT_EQ(effect->samplers["reflectionMapSampler"],
                      water->surface().texture(FluidSurface::EnvMapOverTexture).glName());
        }
        mWater->deleteSelf();
        mWater = nullptr;
    }
}

namespace {

// Every parameter the water sets, so that none is reported missing.
const char* const WaterParameters = R"(
float4 deepColor;
float4 shallowColor;
float4 reflectionColor;
float reflectionAmount;
float waterAmount;
float fresnelBias;
float fresnelPower;
float fogNear;
float fogFar;
float4 fogColor;
float4x4 worldViewProjection;
float4x4 worldView;
float4x4 worldViewInverse;
float3 eyePosition;
float SurfaceParallax;
float3 BaseDrift;
float camAboveSurface;
float3 textureRatio;
sampler2D reflectionMapSampler;
sampler2D normalMapSampler;
sampler2D depthMapSampler;
samplerCUBE reflectionCubeMapSampler;
)";

// The surface placed by the effect's own matrix, its deep colour mixed with the reflection
// picture by the reflection amount.
const char* const WaterPrograms = R"(
vertex program surfaceVertex {
    #version 120
    uniform mat4 worldViewProjection;
    varying vec2 surfaceCoord;
    void main() {
        gl_Position = worldViewProjection * gl_Vertex;
        surfaceCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
    }
}
fragment program surfaceFragment {
    #version 120
    uniform vec4 deepColor;
    uniform float reflectionAmount;
    uniform sampler2D reflectionMapSampler;
    varying vec2 surfaceCoord;
    void main() {
        vec3 reflection = texture2D(reflectionMapSampler, surfaceCoord).rgb;
        gl_FragColor = vec4(mix(deepColor.rgb, reflection, reflectionAmount), 1.0);
    }
}
fragment program futureFragment {
    #version 990
    void main() { }
}
)";

// A technique for a shading language version no driver here offers, first.
const char* const FutureTechnique = R"(
technique Future {
    pass { VertexProgram = surfaceVertex; FragmentProgram = futureFragment; }
}
)";

// Blending is off, so the shader's colour replaces the background and the expected colour can be
// worked out without the clear colour.
const char* const SurfaceTechnique = R"(
technique Surface {
    pass Main {
        VertexProgram = surfaceVertex;
        FragmentProgram = surfaceFragment;
        BlendEnable = false;
        DepthMask = false;
    }
}
)";

// Red deep colour half mixed with the blue "over" picture (0, 0, 200).
const ColorI Shaded(128, 0, 100);

// Water through the program's own ".fx" effects on a 64 x 64 canvas.
class WaterEffectTest : public WaterRenderTest {
protected:
    static constexpr S32 Side = 64;

    ResourceCreateFunction effectCreateFunction() const override {
        // Real effect files are compiled here, so the text written in SetUp has to be valid for
        // the shader manager and for GLSL 1.20.
        return ShaderManager::constructShaderFX;
    }
    void SetUp() override {
        // Runs first because it creates the resource manager that writeFile needs and saves the
        // capabilities before they are changed below.
        WaterRenderTest::SetUp();
        // This file offers the unsupported technique first and the usable one second, so loading
        // must skip one to reach the other. The second file has only the unsupported one.
        writeFile("water/surface.fx",
                  std::string(WaterParameters) + WaterPrograms + FutureTechnique +
                      SurfaceTechnique);
        writeFile("water/future.fx",
                  std::string(WaterParameters) + WaterPrograms + FutureTechnique);
        gGLCapabilities.multitextureSupported = true;
        gGLCapabilities.disableARBMultitexture = false;
        ASSERT_TRUE(Video::setScreenMode(Side, Side, 32, false));
    }
    void TearDown() override {
        // Deleted here, ahead of the mode change, and cleared so that the base does not delete it
        // a second time.
        if (mWater) {
            mWater->deleteSelf();
            mWater = nullptr;
        }
        // Later tests read back with Width and Height on the same context, so the canvas must
        // return to 320 x 240.
        EXPECT_TRUE(Video::setScreenMode(Width, Height, 32, false));
        WaterRenderTest::TearDown();
    }

    WaterBlock* makeShadedWater(const char* effect) {
        // The shader mixes by reflectionAmount: half of red 255 is about 128 and half of blue 200
        // is 100, which gives Shaded. envMapIntensity is not among the effect's parameters, so
        // setting it to 0 does not remove the reflection.
        return makeWater(Point3F(-64, -64, 0), Point3F(128, 128, 10),
                         {{"WaterDynamicFXShader", effect},
                          {"deepColor", "1 0 0 1"},
                          {"reflectionAmount", "0.5"},
                          {"envMapIntensity", "0"},
                          {"waveMagnitude", "0"}});
    }
    // Looking down on the block's west edge: no water on the left, water on the right.
    void drawEdge(ColorI& left, ColorI& right) {
        // The block's edge at x -64 falls in the middle of the canvas, near column 32, so columns
        // 4 and 60 are well clear of it on either side.
        drawWater(Point3F(-64, 0, 60), Point3F(0, 0, -1));
        left = canvasPixel(4, Side / 2);
        right = canvasPixel(Side - 4, Side / 2);
    }
    static ColorI canvasPixel(S32 x, S32 y) {
        U8 rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Flips rows by the canvas's own height, so y 0 reads row 63. The inherited pixel flips by
        // 240 and would read outside this canvas.
        glReadPixels(x, Side - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
};

std::string rgb(const ColorI& c) {
    // to_string prints the channels as numbers, where streaming a byte directly would print a
    // character.
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

} // namespace

TEST_F(WaterEffectTest, TheGLSLWaterEffectDrawsAcrossAModeChangeAndAReload) {
    // Created before the block, so the choice of technique made during loading is already in the
    // log.
    CapturedLog log;
    ASSERT_NE(makeShadedWater("water/surface.fx"), nullptr);
    ASSERT_NE(mWater->dynamicEffect(), nullptr);
    const char* const skipped = "ShaderManager: Technique Future did not validate.  Skipping.";
    EXPECT_EQ(log.containing(skipped).size(), 1u);

    struct Step {
        const char* name;
        std::function<void()> run;
        U32 choices; // technique choices made so far
    };
    // The skip message is logged once per choice of technique. The first frame reuses the choice
    // made while loading, so the count stays at 1, and each later step forces one more, up to 4.
    const Step steps[] = {
        {"first frame", [] {}, 1},
        // A new depth re-creates the GL context: the effect goes with the old one and is
        // built again in the new one.
        {"after a mode change", [] { ASSERT_TRUE(Video::setScreenMode(Side, Side, 16, false)); },
         2},
        {"after reloadShaders",
         [] { Con::evaluateScript("reloadShaders();", false, nullptr); }, 3},
        // Back to the depth the other tests draw at.
        {"back at 32 bits", [] { ASSERT_TRUE(Video::setScreenMode(Side, Side, 32, false)); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // An ASSERT inside a step leaves only that step's function, so the checks below still run
        // after a failed mode change.
        step.run();
        EXPECT_EQ(log.containing(skipped).size(), step.choices);
        ColorI left, right;
        // Uses the same block in all steps, so the right-hand colour shows that its effect was
        // rebuilt and its textures still work.
        drawEdge(left, right);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(nearColor(left, Clear)) << rgb(left);
        EXPECT_TRUE(nearColor(right, Shaded)) << rgb(right);
    }
    // The log covers all four builds, so a parameter reported missing or a compile error in any of
    // them fails here.
    EXPECT_TRUE(log.containing("ShaderManager: did not find").empty());
    EXPECT_TRUE(log.containing("ShaderManager: error=").empty());
}

TEST_F(WaterEffectTest, WithoutAUsableEffectTheWaterDrawsItsFixedPasses) {
    struct Case {
        const char* name;
        const char* effect;
        bool offBeforeLoad;
        bool offAfterLoad;
        const char* message; // logged while the block loads; null for none
    };
    const Case cases[] = {
        {"no technique validates", "water/future.fx", false, false,
         "ShaderManager: No valid techniques in effect file!  Exiting..."},
        {"shaders switched off", "water/surface.fx", true, false, nullptr},
        {"switched off after loading", "water/surface.fx", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the block loads, so the second case never gets a usable effect, while the
        // third loads one and loses it at the switch below.
        Con::setVariableBool("$pref::ShaderManager::disableShaders", c.offBeforeLoad);
        // A new log for each case, so the count of 1 refers to this block's load alone.
        CapturedLog log;
        ASSERT_NE(makeShadedWater(c.effect), nullptr);
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
        // Keeps the switch on if it was on during loading, or turns it on now. In the first case
        // it stays off, so the fixed passes there are due to the effect file alone.
        Con::setVariableBool("$pref::ShaderManager::disableShaders",
                             c.offBeforeLoad || c.offAfterLoad);
        ColorI left, right;
        drawEdge(left, right);
        EXPECT_TRUE(nearColor(left, Clear)) << rgb(left);
        // The shore pass over the opaque depth maps shows green.
        EXPECT_GT(right.green, right.red) << rgb(right);
        Con::setVariableBool("$pref::ShaderManager::disableShaders", false);
        mWater->deleteSelf();
        mWater = nullptr;
    }
}
