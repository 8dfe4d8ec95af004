// Tests of drawing shapes: frames drawn on Mesa and read back (textures by detail, blending,
// untextured meshes, detail fades and fog), and the GL calls recorded for material
// switches, texture unit choices, fade orders, the fog texture, billboards and the merge
// morph.
#include "shapeRenderSupport.h"

#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/glCapabilities.h"
#include "testColors.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"

#include <algorithm>

using namespace ShapeFiles;

namespace {

// Shorter names for the flag bits, which the cases below combine with OR, as in Translucent |
// Additive.
constexpr U32 Translucent = TSMaterialList::Translucent;
constexpr U32 Additive = TSMaterialList::Additive;
constexpr U32 Subtractive = TSMaterialList::Subtractive;

// The unit cube with its fine detail in material 0 and its coarse detail, the whole cube
// again, in material 1.
ShapeDescription twoMaterialCube(U32 firstFlags = 0, const std::string& firstName = "red.png") {
    ShapeDescription shape = cubeShape();
    shape.meshes[1] = shape.meshes[0];
    for (MeshPrimitive& primitive : shape.meshes[1].primitives) {
        // The material word also holds the primitive's type and flag bits, so only the index bits
        // are cleared before 1 goes in. Assigning a plain 1 would lose how the indices are to be
        // read.
        primitive.matIndex = (primitive.matIndex & ~MeshPrimitive::MaterialMask) | 1;
    }
    // firstFlags reach material 0 alone. The coarse detail's blue.png keeps default flags, so a
    // test can vary the fine detail and still have a plain blue one behind it.
    shape.materials = {{firstName, firstFlags}, {"blue.png"}};
    return shape;
}

// A mesh in the test's own arrays: four vertices of a quad in the x-z plane, and one
// primitive of two triangles per material given.
struct RenderMemoryMesh {
    std::vector<Point3F> verts = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    std::vector<Point3F> norms = std::vector<Point3F>(4, Point3F(0, -1, 0));
    std::vector<Point2F> tverts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<U16> indices;
    std::vector<MeshPrimitive> primitives;
    std::vector<U16> merge;
    TSMesh mesh;

    explicit RenderMemoryMesh(const std::vector<U32>& materials) {
        for (U32 material : materials) {
            MeshPrimitive primitive;
            // Taken before this primitive's indices are appended, so primitive k starts at 6 * k:
            // the second of two starts at 6 and the array ends at 12.
            primitive.start = U32(indices.size());
            primitive.numElements = 6;
            // The whole word is stored as given, so a caller can pass a bare material index or a
            // flag such as MeshPrimitive::NoMaterial.
            primitive.matIndex = material;
            primitives.push_back(primitive);
            // Two triangles that share the diagonal from vertex 0 to vertex 2. Each primitive
            // draws the same quad again, so primitives differ in material and not in shape.
            for (U16 index : {0, 2, 1, 0, 3, 2}) {
                indices.push_back(index);
            }
        }
        attach();
    }
    // Points the mesh's arrays at the storage of the vectors here without copying, which is why a
    // morph of the mesh shows up in verts. Growing a vector can move its storage and changes its
    // size, so attach must run again after any push_back and before the mesh is used.
    void attach() {
        mesh.verts.set(verts.data(), U32(verts.size()));
        mesh.norms.set(norms.data(), U32(norms.size()));
        mesh.tverts.set(tverts.data(), U32(tverts.size()));
        mesh.indices.set(indices.data(), U32(indices.size()));
        mesh.primitives.set(primitives.data(), U32(primitives.size()));
        mesh.mergeIndices.set(merge.data(), U32(merge.size()));
        mesh.vertsPerFrame = S32(verts.size());
        mesh.numFrames = 1;
        mesh.numMatFrames = 1;
    }
};

// The calls among these kinds, in order.
std::vector<std::string> only(const std::vector<std::string>& calls,
                              const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can match at the very start only, so this is a
            // prefix test. "blend" therefore doesn't pick up "enable blend", nor does "lock" pick
            // up "unlock".
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                // A call that fits several prefixes is still kept once, so counts of the result
                // are counts of calls.
                break;
            }
        }
    }
    return out;
}

// Resets the render state fields a test changes.
void resetShapeRenderState() {
    // gTSRenderState is global and outlives a test. Without this, a mode chosen by one draw, or
    // set by hand as in the outline test, would still hold when the next test draws.
    TSRenderState& rs = gTSRenderState;
    rs.detailMode = TSRenderState::NoDetail;
    rs.environmentMode = TSRenderState::NoEnvironment;
    rs.toonMode = TSRenderState::ToonOff;
    rs.fogMode = TSRenderState::NoFog;
    rs.baseUnit = 0;
    rs.alphaFadeOn = false;
    rs.fadeAlpha = 1.0f;
    rs.blendModeOn = false;
    rs.overrideTextureOn = false;
    rs.scale = nullptr;
    rs.intraDetail = 1.0f;
    rs.fogOn = false;
}

} // namespace

// Fixture for the drawing tests. Each test starts with a reset render state and with red.png and
// blue.png written, the two pictures twoMaterialCube names by default, so tests that need other
// pictures write them before they make their instance.
class ShapeDrawTest : public ShapeRenderTest {
protected:
    void SetUp() override {
        ShapeRenderTest::SetUp();
        resetShapeRenderState();
        writePicture("red.png", Red);
        writePicture("blue.png", Blue);
    }

    TSShapeInstance* drawnCube(const ShapeDescription& shape) {
        TSShapeInstance* instance = instanceOf(shape, true);
        // A failed expectation in a helper doesn't stop the calling test, so callers still assert
        // that the pointer isn't null before they use it.
        EXPECT_NE(instance, nullptr);
        return instance;
    }
};

TEST_F(ShapeDrawTest, EachDetailDrawsWithItsOwnMaterial) {
    TSShapeInstance* instance = drawnCube(twoMaterialCube());
    ASSERT_NE(instance, nullptr);
    // Both details are the same cube, so the colour at the centre is the one sign of which detail
    // was drawn: red for 0, blue for 1.
    for (S32 detail : {0, 1}) {
        beginFrame();
        instance->renderDetail(detail, 1.0f, nullptr);
        EXPECT_TRUE(nearColor(centre(), detail == 0 ? Red : Blue)) << "detail " << detail;
    }
}

TEST_F(ShapeDrawTest, MeshWithoutMaterialDrawsUntextured) {
    ShapeDescription shape = twoMaterialCube();
    for (MeshPrimitive& primitive : shape.meshes[0].primitives) {
        // The flag is added to the word and the material index stays in place, so a draw that
        // ignored the flag would come out red. White shows that no texture was applied.
        primitive.matIndex |= MeshPrimitive::NoMaterial;
    }
    TSShapeInstance* instance = drawnCube(shape);
    ASSERT_NE(instance, nullptr);
    beginFrame();
    instance->renderDetail(0, 1.0f, nullptr);
    EXPECT_TRUE(nearColor(centre(), ColorI(255, 255, 255)));
}

TEST_F(ShapeDrawTest, TranslucentMaterialsBlendOverTheFrame) {
    struct Case {
        U32 flags;
        ColorI texture;
        ColorI expected;
    };
    // Worked over a blue frame. Alpha 128 keeps 128 of the red and leaves 255 - 128 = 127 of the
    // blue. Additive adds full red to the blue, which gives magenta. Subtractive with a white
    // texture takes away the whole frame colour and leaves black.
    const Case cases[] = {
        {Translucent, ColorI(255, 0, 0, 128), ColorI(128, 0, 127)},
        {Translucent | Additive, ColorI(255, 0, 0, 255), ColorI(255, 0, 255)},
        {Translucent | Subtractive, ColorI(255, 255, 255, 255), ColorI(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The flags are part of the name, so each case gets a picture file of its own and can't be
        // handed the texture of the case before.
        const std::string name = "surface" + std::to_string(c.flags) + ".png";
        writePicture(name, c.texture);
        TSShapeInstance* instance = drawnCube(twoMaterialCube(c.flags, name));
        ASSERT_NE(instance, nullptr);
        // Cleared to blue, since the blend needs a known colour beneath it.
        beginFrame(Blue);
        instance->renderDetail(0, 1.0f, nullptr);
        EXPECT_TRUE(nearColor(centre(), c.expected)) << "flags " << c.flags;
    }
}

TEST_F(ShapeDrawTest, FineDetailFadesOverTheCoarserOne) {
    TSShapeInstance* instance = drawnCube(twoMaterialCube());
    ASSERT_NE(instance, nullptr);
    instance->getShape()->alphaIn[0] = 0.1f;
    instance->getShape()->alphaOut[0] = 0.2f;
    // The size 0.1 is below alphaOut of 0.2, so detail 0 is fading out at 0.1 / 0.2 = 0.5 while
    // detail 1 is drawn in full beneath it. Half of red over blue gives (128, 0, 127).
    instance->selectDetail(0, 0.1f);
    beginFrame();
    instance->renderCurrent(nullptr);
    EXPECT_TRUE(nearColor(centre(), ColorI(128, 0, 127)));
    // renderCurrent changes the fade and the metrics bucket while it draws two details, and has to
    // put both back, or later draws would inherit the half fade.
    EXPECT_FLOAT_EQ(instance->fadeAlpha, 1.0f);
    EXPECT_EQ(gGLCapabilities.metricsBucket, 0);
}

TEST_F(ShapeDrawTest, FogTintsTowardTheFogColourOnItsUnitOrInItsOwnPass) {
    struct Case {
        bool multitexture;
        S32 fogMode;
    };
    const Case cases[] = {{true, TSRenderState::FogOnUnit}, {false, TSRenderState::FogMultiPass}};
    // The capabilities are global. This copy is put back after each draw, so the absence of
    // multitexture in the second case doesn't spread to later tests.
    const GLCapabilities saved = gGLCapabilities;
    for (const Case& c : cases) {
        TSShapeInstance* instance = drawnCube(twoMaterialCube());
        ASSERT_NE(instance, nullptr);
        // An amount of 0.5 toward green turns the red face into about (128, 127, 0). The check
        // allows a difference of 8, since both ways of fogging have to meet the same colour.
        TSShapeInstance::prepareFogTexture(0.5f, ColorF(0.0f, 1.0f, 0.0f));
        gGLCapabilities.multitextureSupported = c.multitexture;
        beginFrame();
        // The separate pass relies on the depth of the first to fog only the near faces.
        glEnable(GL_DEPTH_TEST);
        // The fog pass draws the same faces at the same depth as the first pass. With GL_LESS they
        // would fail the depth test and the fog wouldn't appear; GL_LEQUAL lets equal depth
        // through.
        glDepthFunc(GL_LEQUAL);
        glClear(GL_DEPTH_BUFFER_BIT);
        instance->renderDetail(0, 1.0f, nullptr);
        glDisable(GL_DEPTH_TEST);
        gGLCapabilities = saved;
        // The draw leaves the mode it chose in gTSRenderState, so the path taken can be checked
        // along with the colour. The colour alone couldn't tell the two paths apart.
        EXPECT_EQ(gTSRenderState.fogMode, c.fogMode);
        EXPECT_TRUE(nearColor(centre(), ColorI(128, 127, 0), 8)) << c.fogMode;
    }
}

TEST_F(ShapeDrawTest, MaterialSwitchesChangeOnlyWhatDiffers) {
    struct Case {
        const char* name;
        std::vector<U32> materialFlags; // material i has these flags
        std::vector<U32> primitives;    // material word of each primitive
        std::vector<std::string> expected;
    };
    // The two calls that bring the state back from translucent to opaque, in the order they are
    // expected.
    const std::string opaque[] = {"disable blend", "depthMask 1"};
    // The materials have no texture, so each bind reads "bind 0" and a switch shows as one more
    // bind. Primitives 0, 0, 1 give two binds for three draws, because the second primitive keeps
    // the first one's material. Leaving an additive material must also restore the ordinary blend
    // function, while leaving a merely translucent one needs no blend call.
    const Case cases[] = {
        {"one bind per run", {0, 0}, {0, 0, 1}, {"bind 0", "draw", "draw", "bind 0", "draw"}},
        {"translucent on and off",
         {0, Translucent},
         {0, 1, 0},
         {"bind 0", "draw", "bind 0", "enable blend", "depthMask 0", "draw", "bind 0", opaque[0],
          opaque[1], "draw"}},
        {"additive restored",
         {Translucent | Additive, 0},
         {0, 1},
         {"bind 0", "enable blend", "depthMask 0", "blend 770 1", "draw", "bind 0", opaque[0],
          opaque[1], "blend 770 771", "draw"}},
        {"subtractive",
         {Translucent | Subtractive},
         {0},
         {"bind 0", "enable blend", "depthMask 0", "blend 0 769", "draw"}},
        {"unchanged flags change nothing",
         {TSMaterialList::S_Wrap, TSMaterialList::S_Wrap},
         {0, 1},
         {"bind 0", "draw", "bind 0", "draw"}},
        {"no material first keeps texturing off",
         {0},
         {MeshPrimitive::NoMaterial, 0},
         {"draw", "bind 0", "draw"}},
    };
    for (const Case& c : cases) {
        TSMaterialList materials;
        for (U32 flags : c.materialFlags) {
            // Flags are given per material in order, so the index in a primitive's word picks the
            // flags at the same place in materialFlags.
            materials.push(nullptr, flags, -1, -1, -1, 1.0f, 1.0f);
        }
        RenderMemoryMesh quad(c.primitives);
        beginFrame();
        // Called before the recorder exists, and endMeshRender after it is gone, so the list holds
        // the calls of the render itself and not those of setting up or cleaning up.
        TSMesh::beginMeshRender();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            quad.mesh.render(0, 0, &materials);
            // Copied out while the recorder is alive, because it ends with this block.
            calls = recorder.calls;
        }
        TSMesh::endMeshRender();
        EXPECT_EQ(
            only(calls, {"bind", "enable blend", "disable blend", "depthMask", "blend", "draw"}),
            c.expected)
            << c.name;
    }
}

TEST_F(ShapeDrawTest, TextureUnitsAreChosenByWhatTheDriverOffers) {
    writePicture("sky.png", ColorI(200, 200, 200));
    struct Case {
        const char* name;
        GLint units;
        bool multitexture;
        bool combine;
        bool singleUnitEnvironment;
        bool toon;
        bool fog;
        S32 environmentMode, detailMode, toonMode, fogMode;
    };
    // After the name come the units the driver reports, multitexture, combine, the single unit
    // environment, toon and fog. The last four numbers are the modes expected for environment,
    // detail, toon and fog, in that order. The rows with four units and no toon differ in the
    // environment setting and in fog, and three of the four expected modes differ with them.
    const Case cases[] = {
        {"one unit", 1, false, false, true, false, true, 0, 7, 14, 11},
        {"two units, reflectance maps", 2, true, true, false, false, false, 3, 5, 14, 8},
        {"two units, one environment unit", 2, true, true, true, false, true, 1, 7, 14, 11},
        {"two units without combine", 2, true, false, true, false, false, 3, 7, 14, 8},
        {"four units, reflectance maps", 4, true, true, false, false, false, 2, 7, 14, 8},
        {"four units, one environment unit", 4, true, true, true, false, true, 1, 5, 14, 9},
        {"toon turns environment and detail off", 4, true, true, true, true, false, 0, 4, 13, 8},
        {"toon without combine", 4, true, false, true, true, false, 0, 4, 14, 8},
    };
    const GLCapabilities saved = gGLCapabilities;
    for (const Case& c : cases) {
        TSShapeInstance* instance = drawnCube(twoMaterialCube());
        ASSERT_NE(instance, nullptr);
        // The instance asks for environment and detail mapping in each case, and allows both to
        // use extra passes. What varies is what the driver offers, toon, fog and the single unit
        // environment.
        instance->environmentOn = true;
        instance->environmentMap = TextureHandle("shapes/sky.png", KindMesh);
        instance->multiPassEnvironment = true;
        instance->singleUnitEnvironment = c.singleUnitEnvironment;
        instance->maxDetailMappedDetail = 0;
        instance->multiPassDetail = true;
        // Toon needs its texture as well as the switch. The sky picture serves for both maps,
        // since this test looks at modes and not at pixels.
        if (c.toon) {
            instance->setToonShading(true, 3, 2, 1.0f);
            instance->setToonTexture(TextureHandle("shapes/sky.png", KindMesh), Matrix44F());
            instance->toonMode = TSShapeInstance::ToonShellInk;
        }
        // Run in each case, even for no fog, because the fog state is shared by all instances and
        // would otherwise carry over. An amount of 0 is under the limit at which fog turns on.
        TSShapeInstance::prepareFogTexture(c.fog ? 0.5f : 0.0f, ColorF(0, 0, 0));
        gGLCapabilities.multitextureSupported = c.multitexture;
        gGLCapabilities.texEnvCombineSupported = c.combine;
        beginFrame();
        {
            GLStateCalls recorder;
            // The unit count comes from the recorder and not from the real driver, so the cases
            // don't depend on the machine. It is set before renderDetail, which does the choosing.
            GLStateCalls::reportedUnits = c.units;
            instance->renderDetail(0, 1.0f, nullptr);
        }
        // Restored ahead of the checks. The chosen modes stay readable, as they live in
        // gTSRenderState and not in the capabilities.
        gGLCapabilities = saved;
        const TSRenderState& rs = gTSRenderState;
        EXPECT_EQ(rs.environmentMode, c.environmentMode) << c.name;
        EXPECT_EQ(rs.detailMode, c.detailMode) << c.name;
        EXPECT_EQ(rs.toonMode, c.toonMode) << c.name;
        EXPECT_EQ(rs.fogMode, c.fogMode) << c.name;
        // When no environment is drawn, its alpha must be back at full and not keep the value of
        // an earlier case.
        if (rs.environmentMode == TSRenderState::NoEnvironment) {
            EXPECT_FLOAT_EQ(rs.environmentAlpha, 1.0f) << c.name;
        }
    }
}

namespace {

// An instance that records the details drawn and the fade each was drawn at.
class FadeRecorder : public TSShapeInstance {
public:
    using TSShapeInstance::TSShapeInstance;
    struct Draw {
        S32 detail;
        F32 fade;
    };
    std::vector<Draw> draws;
    // renderCurrent reaches this through the virtual call, so the real selection and fade logic
    // runs while nothing is drawn. fadeAlpha counts only while alphaFadeOn is set; otherwise the
    // draw is recorded at 1.
    void renderDetail(S32 detail, F32, const Point3F*) override {
        draws.push_back({detail, alphaFadeOn ? fadeAlpha : 1.0f});
    }
};

} // namespace

TEST_F(ShapeDrawTest, DetailFadesDrawInTheirOrder) {
    struct Case {
        F32 fraction, alphaOut, alphaIn, startFade;
        std::vector<std::pair<S32, F32>> expected;
    };
    // With alphaOut and alphaIn at 0.2, a size of 0.3 is halfway through the band from 0.2 to 0.4,
    // so the coarse detail comes first at 0.5 and the fine one follows in full. At 0.1 the coarse
    // one is full and the fine one is at 0.1 / 0.2 = 0.5. A fade of 0.8 already set multiplies
    // both, giving 0.8 and 0.4. At 0.5, beyond 0.4, the fine detail draws alone.
    const Case cases[] = {
        {0.3f, 0.2f, 0.2f, 1.0f, {{1, 0.5f}, {0, 1.0f}}},
        {0.1f, 0.2f, 0.2f, 1.0f, {{1, 1.0f}, {0, 0.5f}}},
        {0.1f, 0.2f, 0.2f, 0.8f, {{1, 0.8f}, {0, 0.4f}}},
        {0.5f, 0.2f, 0.2f, 1.0f, {{0, 1.0f}}},
    };
    // One shape serves all the cases. Each overwrites the fade settings of detail 0 and makes a
    // new instance, so no fade or recorded draw carries over.
    TSShape* shape = load(twoMaterialCube());
    ASSERT_NE(shape, nullptr);
    for (const Case& c : cases) {
        shape->alphaOut[0] = c.alphaOut;
        shape->alphaIn[0] = c.alphaIn;
        FadeRecorder instance(shape);
        instance.setFadeAlpha(c.startFade);
        instance.selectDetail(0, c.fraction);
        instance.renderCurrent(nullptr);
        // Has to stop the test on a mismatch, because the loop below indexes draws by the expected
        // count.
        ASSERT_EQ(instance.draws.size(), c.expected.size()) << c.fraction;
        for (U32 i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(instance.draws[i].detail, c.expected[i].first) << c.fraction;
            EXPECT_NEAR(instance.draws[i].fade, c.expected[i].second, 1e-5f) << c.fraction;
        }
        // The fade the caller had set must be back after the draw, whichever details were faded on
        // the way.
        EXPECT_NEAR(instance.alphaFadeOn ? instance.fadeAlpha : 1.0f, c.startFade, 1e-5f);
    }
}

TEST_F(ShapeDrawTest, FogTextureFollowsAmountAndColourAndUploadsOnlyChanges) {
    // The limit itself, 0.015625, must leave fog off, as the comparison is strict. It is 1/64 and
    // exact in binary, so the test of equality isn't blurred by rounding; 0.016 is just past it.
    const F32 amounts[] = {0.015625f, 0.016f};
    for (F32 amount : amounts) {
        TSShapeInstance::prepareFogTexture(amount, ColorF(1, 0, 0));
        EXPECT_EQ(gTSRenderState.fogOn, amount > 0.015625f) << amount;
    }
    ASSERT_NE(gTSRenderState.fogTexture, nullptr);
    // The pointer is taken once and read again after later calls, so the check at the end relies
    // on the bitmap being rewritten in place and not replaced.
    const GBitmap* texels = gTSRenderState.fogTexture->getEntry()->bitmaps[0];
    EXPECT_EQ(texels->pixelAddress(7, 7)[0], 255);
    {
        // The first call repeats the amount and colour already in the texture and must upload
        // nothing. The second changes only the colour, which is enough for an upload.
        GLStateCalls recorder;
        TSShapeInstance::prepareFogTexture(0.016f, ColorF(1, 0, 0));
        EXPECT_TRUE(only(recorder.calls, {"upload"}).empty());
        TSShapeInstance::prepareFogTexture(0.016f, ColorF(0, 1, 0));
        EXPECT_FALSE(only(recorder.calls, {"upload"}).empty());
    }
    // The alpha follows the amount once the setting is on, even with an unchanged amount.
    EXPECT_EQ(texels->pixelAddress(0, 0)[3], 0);
    // A static switch, so it is turned off again right after the one call that needs it.
    TSShapeInstance::smFogTexture = true;
    TSShapeInstance::prepareFogTexture(0.016f, ColorF(0, 1, 0));
    TSShapeInstance::smFogTexture = false;
    // 0.016 * 255 is 4.08, which the cast cuts to 4.
    EXPECT_EQ(texels->pixelAddress(0, 0)[3], U8(0.016f * 255.0f));
}

TEST_F(ShapeDrawTest, BillboardsTurnTowardTheViewer) {
    for (bool zAxis : {false, true}) {
        RenderMemoryMesh quad({0});
        quad.mesh.meshType = TSMesh::Billboard | (zAxis ? TSMesh::BillboardZAxis : 0);
        TSMaterialList materials;
        materials.push(nullptr, 0, -1, -1, -1, 1.0f, 1.0f);
        beginFrame();
        // A rotation whose axes are at right angles and of length 1, with none of them along the
        // eye's own axis of the same name, so a billboard that wasn't turned would show. The last
        // column puts the quad 5 units down the negative z axis.
        Matrix44F turned;
        turned.setColumn(0, Point3F(0.6f, 0.8f, 0.0f));
        turned.setColumn(1, Point3F(0.0f, 0.0f, 1.0f));
        turned.setColumn(2, Point3F(0.8f, -0.6f, 0.0f));
        turned.setColumn(3, Point3F(0, 0, -5));
        ViewGL::replaceCurrentMatrix(turned);
        TSMesh::beginMeshRender();
        // The render replaces the current modelview matrix and leaves it so, which lets the test
        // read back below what the quad was drawn with.
        quad.mesh.render(0, 0, &materials);
        TSMesh::endMeshRender();
        Matrix44F drawn;
        ViewGL::readModelview(drawn);
        Point3F x, y, z, t;
        drawn.getColumn(0, x);
        drawn.getColumn(1, y);
        drawn.getColumn(2, z);
        drawn.getColumn(3, t);
        // Turning must not move the mesh: the translation is the same before and after.
        EXPECT_NEAR((t - Point3F(0, 0, -5)).length(), 0.0f, 1e-5f);
        // A z-axis billboard may spin about its own z axis only, so that column stays as it was. A
        // full billboard takes the eye's axes, and z becomes (0, 0, 1).
        const Point3F expectedZ = zAxis ? Point3F(0.8f, -0.6f, 0.0f) : Point3F(0, 0, 1);
        EXPECT_NEAR((z - expectedZ).length(), 0.0f, 1e-5f) << zAxis;
        // Lengths and right angles are checked instead of exact x and y, since for the z-axis kind
        // the test fixes no particular direction. They would catch a matrix that skews or scales
        // the quad.
        EXPECT_NEAR(x.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(mDot(x, z), 0.0f, 1e-5f);
        EXPECT_NEAR(mDot(y, z), 0.0f, 1e-5f);
        EXPECT_NEAR(mDot(x, y), 0.0f, 1e-5f);
        if (!zAxis) {
            EXPECT_NEAR((x - Point3F(1, 0, 0)).length(), 0.0f, 1e-5f);
        }
    }
}

TEST_F(ShapeDrawTest, MergeMorphMovesHalfwayAndRestores) {
    RenderMemoryMesh quad({0});
    quad.verts.push_back({3, 0, 1});
    quad.norms.push_back({0, -1, 0});
    quad.tverts.push_back({2, 1});
    // One entry means that one vertex at the end of the array is a merge vertex, and the entry
    // names its target.
    quad.merge = {2}; // the last vertex collapses onto vertex 2
    // The vectors have grown since the constructor ran, so the mesh would otherwise keep the old
    // size and perhaps freed storage.
    quad.attach();
    gTSRenderState.intraDetail = 0.5f;
    // At a detail of 0.5 the vertex goes halfway to its target: from x = 3 toward x = 1 gives 2,
    // and the texture coordinate from 2 toward 1 gives 1.5. The morph writes into the mesh's own
    // arrays, so restoreMergeVertices must follow before anything else reads them.
    quad.mesh.morphMergeVertices();
    EXPECT_NEAR((quad.verts[4] - Point3F(2, 0, 1)).length(), 0.0f, 1e-6f);
    EXPECT_NEAR(quad.tverts[4].x, 1.5f, 1e-6f);
    quad.mesh.restoreMergeVertices();
    EXPECT_NEAR((quad.verts[4] - Point3F(3, 0, 1)).length(), 0.0f, 1e-6f);
    EXPECT_NEAR(quad.tverts[4].x, 2.0f, 1e-6f);
}

namespace {

// The calls from the first of the text given on.
std::vector<std::string> from(const std::vector<std::string>& calls, const std::string& first) {
    // When the text doesn't occur, find returns the end and the result is empty, so callers check
    // the size before they take a range from it.
    auto start = std::find(calls.begin(), calls.end(), first);
    return std::vector<std::string>(start, calls.end());
}

} // namespace

TEST_F(ShapeDrawTest, VertexBufferHoldsEveryObjectAndGoesWithTheTextures) {
    writePicture("skin.png", Red);
    TSShapeInstance* instance = drawnCube(skeletonShape());
    ASSERT_NE(instance, nullptr);
    {
        FakeVertexBuffers failing;
        // A handle of 0 stands for a failed allocation. The draw must then write nothing to a
        // buffer and leave vertexBuffer at -1, so the next draw tries again, as the second block
        // shows by allocating anew.
        failing.nextHandle = 0;
        beginFrame();
        instance->renderDetail(0, 1.0f, nullptr);
        EXPECT_EQ(failing.calls, (std::vector<std::string>{"alloc 6 34563 1"}));
        EXPECT_EQ(instance->getShape()->vertexBuffer, -1);
    }
    FakeVertexBuffers buffers;
    beginFrame();
    instance->renderDetail(0, 1.0f, nullptr);
    // The two objects have 3 vertices each and share one buffer of 6, the second starting at
    // offset 3. The first draw allocates and fills it under one lock and then draws from it.
    EXPECT_EQ(buffers.calls, (std::vector<std::string>{"alloc 6 34563 1", "lock", "offset 0",
                                                       "fill 3", "offset 3", "fill 3", "unlock",
                                                       "offset 0", "set 1", "offset 3", "set 1"}));
    buffers.calls.clear();
    instance->renderDetail(0, 1.0f, nullptr);
    // The buffer is already filled, so a second draw just points at each object's part of it.
    EXPECT_EQ(buffers.calls, (std::vector<std::string>{"offset 0", "set 1", "offset 3", "set 1"}));

    // A faded draw blends, so it draws the ordinary way.
    buffers.calls.clear();
    instance->setFadeAlpha(0.5f);
    instance->renderDetail(0, 1.0f, nullptr);
    // Put back so the faded state doesn't reach what follows.
    instance->setFadeAlpha(1.0f);
    EXPECT_TRUE(buffers.calls.empty());

    buffers.calls.clear();
    // Giving up the textures also frees the buffer. The stored handle must return to -1, or a
    // later draw would use a buffer that is gone.
    TextureManager::zombify();
    TextureManager::resurrect();
    EXPECT_EQ(buffers.calls, (std::vector<std::string>{"free 1"}));
    EXPECT_EQ(instance->getShape()->vertexBuffer, -1);
}

TEST_F(ShapeDrawTest, VertexBufferRewritesTheMergeRegionEachDraw) {
    ShapeDescription shape = twoMaterialCube();
    for (Mesh& mesh : shape.meshes) {
        mesh.mergeIndices = {0, 1}; // the last two of eight vertices
    }
    TSShapeInstance* instance = drawnCube(shape);
    ASSERT_NE(instance, nullptr);
    FakeVertexBuffers buffers;
    beginFrame();
    // This first draw allocates and fills the whole buffer, so the draws in the loop show the
    // rewriting alone.
    instance->renderDetail(1, 1.0f, nullptr);
    ASSERT_TRUE(instance->getShape()->vertexBufferHasMerge);
    struct Case {
        S32 kept;
        std::vector<std::string> region;
    };
    // Two merge vertices out of eight put the start of the region at 8 - 2 = 6. A kept offset of
    // -1 or 7 doesn't lower that, so 2 vertices are written from 6. A kept offset of 3 means that
    // vertices from 3 on must be written anew, which makes 8 - 3 = 5.
    const Case cases[] = {
        {-1, {"lock", "offset 6", "fill 2", "unlock"}},
        {7, {"lock", "offset 6", "fill 2", "unlock"}},
        {3, {"lock", "offset 3", "fill 5", "unlock"}},
    };
    for (const Case& c : cases) {
        instance->getShape()->mergeVertexOffsets[0] = c.kept;
        buffers.calls.clear();
        instance->renderDetail(1, 1.0f, nullptr);
        // The list is cut at the lock, and just four calls are compared, because the calls that
        // follow belong to the draw and not to the rewrite.
        const std::vector<std::string> region = from(buffers.calls, "lock");
        ASSERT_GE(region.size(), 4u) << c.kept;
        EXPECT_EQ(std::vector<std::string>(region.begin(), region.begin() + 4), c.region) << c.kept;
        // The draw stores the start it now uses, so the wider rewrite after an offset of 3 happens
        // once and isn't repeated at the next draw.
        EXPECT_EQ(instance->getShape()->mergeVertexOffsets[0], 6);
    }
}

TEST_F(ShapeDrawTest, ToonOutlineLeavesTranslucentMaterialsAndFadedDrawsOut) {
    struct Case {
        const char* name;
        bool fadedShape;
        S32 expectedDraws; // fill pass, then outline pass
    };
    // The fill pass draws both primitives. The outline pass adds only the opaque one, which makes
    // 2 + 1 = 3. With the shape faded the outline pass adds nothing and 2 remain.
    const Case cases[] = {
        {"opaque material outlined only", false, 3},
        {"a faded shape draws no outline", true, 2},
    };
    for (const Case& c : cases) {
        TSMaterialList materials;
        materials.push(nullptr, Translucent, -1, -1, -1, 1.0f, 1.0f);
        materials.push(nullptr, 0, -1, -1, -1, 1.0f, 1.0f);
        RenderMemoryMesh quad({0, 1});
        // The mesh is rendered without an instance, so the test sets by hand the state that would
        // choose the toon mode, its unit and the outline pass.
        TSRenderState& rs = gTSRenderState;
        rs.toonMode = TSRenderState::ToonShellInk;
        rs.toonUnit = 1;
        rs.outlinePass = 1;
        rs.alphaFadeOn = c.fadedShape;
        rs.fadeAlpha = c.fadedShape ? 0.5f : 1.0f;
        beginFrame();
        TSMesh::beginMeshRender();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            quad.mesh.render(0, 0, &materials);
            calls = recorder.calls;
        }
        TSMesh::endMeshRender();
        // Done within the loop, so neither the toon mode nor the fade is still set when the next
        // case begins.
        resetShapeRenderState();
        EXPECT_EQ(S32(only(calls, {"draw"}).size()), c.expectedDraws) << c.name;
    }
}

TEST_F(ShapeDrawTest, ArraysAreLockedOnlyWhenCompiledArraysAreUsable) {
    struct Case {
        bool supported;
        bool disabled;
        size_t locks;
    };
    // A lock needs both the extension and the absence of the switch that disables it. Either one
    // missing must mean no lock at all.
    const Case cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    const GLCapabilities saved = gGLCapabilities;
    for (const Case& c : cases) {
        TSMaterialList materials;
        materials.push(nullptr, 0, -1, -1, -1, 1.0f, 1.0f);
        RenderMemoryMesh quad({0});
        gGLCapabilities.compiledVertexArraySupported = c.supported;
        gGLCapabilities.disableEXTCompiledVertexArray = c.disabled;
        beginFrame();
        TSMesh::beginMeshRender();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            quad.mesh.render(0, 0, &materials);
            calls = recorder.calls;
        }
        TSMesh::endMeshRender();
        gGLCapabilities = saved;
        // The expected list repeats "lock 4" as often as the case says and is empty for 0. The 4
        // is the quad's vertex count, so the lock must cover the whole array.
        EXPECT_EQ(only(calls, {"lock"}), std::vector<std::string>(c.locks, "lock 4"))
            << c.supported << c.disabled;
    }
}

TEST_F(ShapeDrawTest, AlphaColourIsSentOnlyWhenItMovesEnough) {
    struct Case {
        F32 visibility;
        size_t colours; // on the fade and on its end
    };
    // 0.9995 is within 0.0005 of the full alpha already in force, too little to send a colour.
    // 0.99 is 0.01 away, so one colour goes out for the fade and another when clearObjectFade
    // returns to full.
    const Case cases[] = {{0.9995f, 0}, {0.99f, 2}, {0.5f, 2}};
    for (const Case& c : cases) {
        beginFrame();
        TSMesh::beginMeshRender();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            TSMesh::setObjectFade(c.visibility);
            TSMesh::clearObjectFade();
            calls = recorder.calls;
        }
        TSMesh::endMeshRender();
        EXPECT_EQ(only(calls, {"color"}).size(), c.colours) << c.visibility;
    }
}

TEST_F(ShapeDrawTest, ObjectAlphaFadesTheWholeObject) {
    TSShapeInstance* instance = drawnCube(twoMaterialCube());
    ASSERT_NE(instance, nullptr);
    // A static shared by all instances, so it goes back to 1 before the check. The red material
    // isn't translucent, so the blue showing through proves that the object alpha alone turns
    // blending on.
    TSRenderState::objectAlpha = 0.5f;
    beginFrame(Blue);
    instance->renderDetail(0, 1.0f, nullptr);
    TSRenderState::objectAlpha = 1.0f;
    EXPECT_TRUE(nearColor(centre(), ColorI(128, 0, 127)));
}

TEST_F(ShapeDrawTest, SkeletonDrawsEveryBoneOrTheHighlightedOne) {
    writePicture("skin.png", Red);
    struct Case {
        const char* name;
        bool bones;
        S32 highlight;
        bool children;
        std::vector<std::string> expected;
    };
    // Plain bones use one line width and one point size, and both return to 1 at the end. Bone 1
    // highlighted gets width 4 and size 6, then its child the smaller 1 and 2, before the same
    // return to 1. An index past the skeleton, such as 5, or -1 with bones off must touch neither
    // setting.
    const Case cases[] = {
        {"every bone",
         true,
         -1,
         true,
         {"lineWidth 1", "pointSize 6", "pointSize 1", "lineWidth 1"}},
        {"a highlighted bone with its children",
         false,
         1,
         true,
         {"lineWidth 4", "pointSize 6", "lineWidth 1", "pointSize 2", "lineWidth 1",
          "pointSize 1"}},
        {"no such bone", false, 5, true, {}},
        {"nothing asked", false, -1, true, {}},
    };
    TSShapeInstance* instance = drawnCube(skeletonShape());
    ASSERT_NE(instance, nullptr);
    for (const Case& c : cases) {
        TSShapeInstance::smRenderBones = c.bones;
        TSShapeInstance::smHighlightBone = c.highlight;
        TSShapeInstance::smHighlightChildBones = c.children;
        beginFrame();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            instance->renderDetail(0, 1.0f, nullptr);
            calls = recorder.calls;
        }
        // These switches are static. Left on, they would add skeleton lines to the draws of later
        // tests.
        TSShapeInstance::smRenderBones = false;
        TSShapeInstance::smHighlightBone = -1;
        EXPECT_EQ(only(calls, {"lineWidth", "pointSize"}), c.expected) << c.name;
    }
}

TEST_F(ShapeDrawTest, PassFlagsPickTheOpaqueOrTranslucentObjects) {
    writePicture("skin.png", Red);
    writePicture("glass.png", ColorI(0, 255, 0, 128));
    ShapeDescription shape = skeletonShape();
    shape.materials.push_back({"glass.png", Translucent});
    for (MeshPrimitive& primitive : shape.meshes[1].primitives) {
        // Moves the second object to the glass material and keeps the primitive type bits of its
        // word.
        primitive.matIndex = (primitive.matIndex & ~MeshPrimitive::MaterialMask) | 1;
    }
    TSShapeInstance* instance = drawnCube(shape);
    ASSERT_NE(instance, nullptr);
    // The passes depend on opaque objects coming before translucent ones. Here object 0 is opaque
    // and object 1 is the first translucent one, so each pass has exactly one object to draw.
    ASSERT_EQ(instance->getShape()->subShapeFirstTranslucentObject[0], 1);
    // Real texture names vary from run to run, so the expected binds are built from the handles
    // and not written as fixed numbers.
    const U32 skin = instance->materialList->handles[0].glName();
    const U32 glass = instance->materialList->handles[1].glName();
    struct Case {
        bool opaqueOnly;
        bool translucentOnly;
        std::vector<std::string> expected;
    };
    const std::string bindSkin = "bind " + std::to_string(skin);
    const std::string bindGlass = "bind " + std::to_string(glass);
    const Case cases[] = {
        {false, false, {bindSkin, "draw", bindGlass, "draw"}},
        {true, false, {bindSkin, "draw"}},
        {false, true, {bindGlass, "draw"}},
    };
    for (const Case& c : cases) {
        TSShapeInstance::renderOpaqueOnly = c.opaqueOnly;
        TSShapeInstance::renderTranslucentOnly = c.translucentOnly;
        beginFrame();
        std::vector<std::string> calls;
        {
            GLStateCalls recorder;
            instance->renderDetail(0, 1.0f, nullptr);
            calls = recorder.calls;
        }
        // Both flags are static and are cleared before the checks, so a later draw shows both
        // kinds of object again.
        TSShapeInstance::renderOpaqueOnly = false;
        TSShapeInstance::renderTranslucentOnly = false;
        std::vector<std::string> drawn;
        for (const std::string& call : only(calls, {"bind", "draw"})) {
            // Binds of other textures are dropped, since the test is about which object draws with
            // which of these two materials.
            if (call == "draw" || call == bindSkin || call == bindGlass) {
                drawn.push_back(call);
            }
        }
        EXPECT_EQ(drawn, c.expected) << c.opaqueOnly << c.translucentOnly;
    }
    EXPECT_TRUE(instance->anyTranslucentInFirstDetail());
    EXPECT_TRUE(instance->anyOpaqueInFirstDetail());
}

TEST_F(ShapeDrawTest, ImageFileListSlotShowsItsCurrentFrame) {
    // Material 0 is the image list itself, so what the fine detail shows depends on the list's
    // current frame, red or blue.
    ShapeDescription shape = twoMaterialCube(TSMaterialList::IflMaterial, "glow.ifl");
    shape.iflMaterials.push_back({addName(shape, "glow.ifl"), 0, 0, 0, 0});
    TSShape::Sequence flicker = sequence(addName(shape, "flicker"));
    flicker.numKeyframes = 2;
    // Marks the first image list entry as one this sequence drives. Without the mark the thread's
    // position would have no bearing on it.
    flicker.iflMatters.set(0);
    shape.sequences.push_back(flicker);
    writeFile("shapes/glow.ifl", "red.png 3\nblue.png 3\n"); // off at 0.1 and 0.2
    TSShapeInstance* instance = drawnCube(shape);
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    instance->assignThreadSequence(thread, 0, 0.0f);
    struct Case {
        F32 position;
        ColorI expected;
    };
    // 0.05 falls in the red span, which ends at 0.1, and 0.15 in the blue one, which ends at 0.2.
    // The last case steps back to 0.05, so the frame has to follow the position and not just move
    // forward.
    const Case cases[] = {{0.05f, Red}, {0.15f, Blue}, {0.05f, Red}};
    for (const Case& c : cases) {
        instance->setThreadPosition(thread, c.position);
        // Moving the thread isn't enough by itself: the state is applied for the detail before the
        // draw, so that the new position decides the frame shown.
        instance->applyDetailState(0);
        beginFrame();
        instance->renderDetail(0, 1.0f, nullptr);
        EXPECT_TRUE(nearColor(centre(), c.expected)) << c.position;
    }
}
