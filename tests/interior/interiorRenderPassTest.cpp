// The interior passes on recorded GL: batches split where the 512-vertex room runs out,
// surfaces too short for a triangle, the pass chosen by the card and the preference, and a
// dynamic light skipping surfaces as far as its radius or facing away, and its projection.
#include "interiorPassFixture.h"

#include "interior/interior.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRenderBatch.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneRenderPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST_F(InteriorRenderPassTest, SurfacesShareABatchWhileFewerThan512VerticesAreBuffered) {
    struct Case {
        const char* what;
        std::vector<U32> counts;
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {"256 buffered and 255 more: 511", {128, 128, 255}, {"draw 1515"}},
        {"257 buffered and 255 more: 512", {129, 128, 255}, {"draw 759", "draw 759"}},
        {"too short for a triangle", {1, 2}, {}},
        {"short ones between", {4, 1, 3}, {"draw 9"}},
    };
    gGLCapabilities.multitextureSupported = false;
    for (const Case& c : cases) {
        gCalls.clear();
        draw(level(c.counts));
        EXPECT_EQ(draws(), c.draws) << c.what;
    }
}

TEST_F(InteriorRenderPassTest, ThePassFollowsTheCardAndTheVertexLightingPreference) {
    struct Case {
        bool multitexture;
        bool vertexLighting;
        bool lightMapped; // the light-mapped pass switches texture units
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        gCalls.clear();
        gGLCapabilities.multitextureSupported = c.multitexture;
        gGLCapabilities.disableARBMultitexture = false;
        InteriorInstance::smPreferences.vertexLighting = c.vertexLighting;
        draw(level({4}));
        const bool switchedUnits =
            std::find(gCalls.begin(), gCalls.end(), "unit 1") != gCalls.end();
        EXPECT_EQ(switchedUnits, c.lightMapped) << c.multitexture << c.vertexLighting;
    }
}

TEST_F(InteriorRenderPassTest, ALightSkipsSurfacesAsFarAsItsRadiusOrFacingAway) {
    struct Case {
        F32 height;       // of the light above the floor
        bool flipped;     // the surface faces down
        bool doubleSided; // kvDoubleSidedAmbient
        bool drawn;
    };
    const Case cases[] = {
        {1.0f, false, false, true},  {-2.9f, false, false, false}, {-2.9f, false, true, true},
        {3.0f, false, false, false}, {-3.0f, false, true, false},  {1.0f, true, false, false},
        {-1.0f, true, false, true},  {1.0f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.height << " flipped " << c.flipped << " two-sided " << c.doubleSided);
        gCalls.clear();
        Interior& strips = level({4});
        strips.surfaces[0].planeRef = c.flipped ? Interior::PlaneFlipped : 0;
        LightDescription light;
        light.position = Point3F(1, 0.5f, c.height);
        light.radius = 3.0f;
        light.kvDoubleSidedAmbient = c.doubleSided;
        const U32 surface = 0;
        EXPECT_TRUE(strips.renderDynamicLight(light, Matrix44F(), Point3F(1, 1, 1), &surface, 1));
        EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "begin"), c.drawn ? 1 : 0);
    }
}

namespace {

// The falloff coordinates (unit 0), base coordinates (unit 1) and colour of each corner.
struct LitCorner {
    F32 s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    ColorF colour;
};
std::vector<LitCorner> gLitCorners;
LitCorner gLitPending;

void recordMultiTexCoord(GLenum unit, GLfloat s, GLfloat t) {
    if (unit == GL_TEXTURE0_ARB) {
        gLitPending.s0 = s;
        gLitPending.t0 = t;
    } else {
        gLitPending.s1 = s;
        gLitPending.t1 = t;
    }
}
void recordLitColour(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gLitPending.colour = ColorF(r, g, b, a);
}
void recordLitVertex(GLfloat, GLfloat, GLfloat) {
    gLitCorners.push_back(gLitPending);
}

} // namespace

// The light projected onto the floor is the falloff's centre; the falloff spans the circle
// where the light's sphere cuts the plane, and fades with the light's height over it. The
// second unit takes the surface's base texture coordinates.
TEST_F(InteriorRenderPassTest, ALightProjectsItsFalloffAroundItsFootOnThePlane) {
    gGLCapabilities.multitextureSupported = true;
    gGLCapabilities.disableARBMultitexture = false;
    gGLEntries.glMultiTexCoord2fARB.activePointer = recordMultiTexCoord;
    gGLEntries.glColor4f.activePointer = recordLitColour;
    gGLEntries.glVertex3f.activePointer = recordLitVertex;
    gLitCorners.clear();
    Interior& strips = level({4});
    Interior::TexGenPlanes base;
    base.planeX = Plane3F(0.5f, 0, 0, 0.25f);
    base.planeY = Plane3F(0, 2, 0, 0);
    strips.texGenEquations[0] = base;
    LightDescription light;
    light.position = Point3F(0, 0, 1);
    light.radius = 2.0f;
    light.color = ColorF(1.0f, 0.5f, 0.25f, 1.0f);
    const U32 surface = 0;
    strips.renderDynamicLight(light, Matrix44F(), Point3F(1, 1, 1), &surface, 1);
    ASSERT_EQ(gLitCorners.size(), 4u);
    // Corners (0,0) (0,1) (1,0) (1,1); the falloff radius on the plane is sqrt(3).
    const F32 k = 0.5f / std::sqrt(3.0f);
    const F32 want[4][4] = {{0.5f, 0.5f, 0.25f, 0.0f},
                            {0.5f + k, 0.5f, 0.25f, 2.0f},
                            {0.5f, 0.5f - k, 0.75f, 0.0f},
                            {0.5f + k, 0.5f - k, 0.75f, 2.0f}};
    for (U32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(gLitCorners[i].s0, want[i][0], 1e-5f);
        EXPECT_NEAR(gLitCorners[i].t0, want[i][1], 1e-5f);
        EXPECT_NEAR(gLitCorners[i].s1, want[i][2], 1e-5f);
        EXPECT_NEAR(gLitCorners[i].t1, want[i][3], 1e-5f);
        EXPECT_EQ(gLitCorners[i].colour.red, 1.0f);
        EXPECT_EQ(gLitCorners[i].colour.blue, 0.25f);
        EXPECT_NEAR(gLitCorners[i].colour.alpha, 0.5f, 1e-6f);
    }
}

namespace {

U8 gWrapperMemory[512 * 36];
std::vector<std::string> gWrapperCalls;

GLint fakeAllocateBuffer(GLsizei, GLint format, GLint) {
    return format; // the format as the buffer's id
}
void* fakeLockBuffer(GLint handle, GLsizei size) {
    gWrapperCalls.push_back("lock " + std::to_string(handle) + " " + std::to_string(size));
    return gWrapperMemory;
}
void fakeUnlockBuffer(GLint handle) {
    gWrapperCalls.push_back("unlock " + std::to_string(handle));
}
void fakeSetBuffer(GLint handle) {
    gWrapperCalls.push_back("set " + std::to_string(handle));
}
void fakeFreeBuffer(GLint) {}

template <class T> T wrapperValue(U32 offset) {
    T value;
    std::memcpy(&value, gWrapperMemory + offset, sizeof(T));
    return value;
}

} // namespace

// On the Direct3D wrapper the fogged passes write their vertices into its shared buffers.
TEST_F(InteriorRenderPassTest, FoggedPassesDrawThroughTheWrapperBuffersInTheirLayouts) {
    gGLCapabilities.vertexBufferSupported = true;
    gGLCapabilities.fogCoordSupported = true;
    gGLEntries.glAllocateVertexBufferEXT.activePointer = fakeAllocateBuffer;
    gGLEntries.glLockVertexBufferEXT.activePointer = fakeLockBuffer;
    gGLEntries.glUnlockVertexBufferEXT.activePointer = fakeUnlockBuffer;
    gGLEntries.glSetVertexBufferEXT.activePointer = fakeSetBuffer;
    gGLEntries.glFreeVertexBufferEXT.activePointer = fakeFreeBuffer;
    struct Case {
        bool multitexture;
        S32 format;
        U32 stride;
    };
    const Case cases[] = {{false, 0x8704, 28}, {true, 0x8705, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        gGLCapabilities.multitextureSupported = c.multitexture;
        gCalls.clear();
        gWrapperCalls.clear();
        std::memset(gWrapperMemory, 0xAB, sizeof(gWrapperMemory));
        Interior& strips = level({4});
        // Point 1 with its fog value, its base coordinates s = x + 2, t = 3.
        strips.points[1].fogCoord = 0.25f;
        strips.texGenEquations[0].planeX = Plane3F(1, 0, 0, 2);
        strips.texGenEquations[0].planeY = Plane3F(0, 0, 0, 3);
        strips.lightMapTexGens[0].planeX = Plane3F(0, 0, 0, 0.5f);
        strips.lightMapTexGens[0].planeY = Plane3F(0, 0, 0, 0.75f);
        Vector<ColorI> colors;
        colors.setSize(4);
        for (ColorI& color : colors) {
            color = ColorI(255, 255, 255, 255);
        }
        colors[1] = ColorI(10, 20, 30, 40);
        draw(strips, colors);
        const std::vector<std::string> sequence = {"lock " + std::to_string(c.format) + " 512",
                                                   "unlock " + std::to_string(c.format),
                                                   "set " + std::to_string(c.format)};
        EXPECT_EQ(gWrapperCalls, sequence);
        EXPECT_EQ(draws(), std::vector<std::string>{"draw 6"});
        // Vertex 1: position (0, 1, 0).
        const U32 v = c.stride;
        EXPECT_EQ(wrapperValue<F32>(v + 4), 1.0f);
        // The vertex-lit colour with red and blue swapped; the light-mapped pass's white and
        // the point's fog value.
        const U8 swapped[4] = {30, 20, 10, 40};
        U32 swappedWord = 0;
        std::memcpy(&swappedWord, swapped, 4);
        EXPECT_EQ(wrapperValue<U32>(v + 12), c.format == 0x8704 ? swappedWord : 0xFFFFFFFFu);
        if (c.format == 0x8705) {
            EXPECT_EQ(wrapperValue<U32>(v + 16), 191u << 24);
        }
        EXPECT_EQ(wrapperValue<F32>(c.stride - 8), 2.0f); // vertex 0's base s (x = 0)
        EXPECT_EQ(wrapperValue<F32>(c.stride - 4), 3.0f);
        if (c.format == 0x8705) {
            EXPECT_EQ(wrapperValue<F32>(20), 0.5f); // light-map s, t before the base pair
            EXPECT_EQ(wrapperValue<F32>(24), 0.75f);
        }
    }
    // The fog word: 255 - fog x 255 rounded, kept in 0..255, in the top byte.
    struct FogCase {
        F32 fog;
        U32 word;
    };
    const FogCase fogCases[] = {
        {0.0f, 0xFF000000u}, {0.25f, 191u << 24}, {1.0f, 0u}, {1.5f, 0u}, {-0.5f, 0xFF000000u}};
    for (const FogCase& c : fogCases) {
        EXPECT_EQ(InteriorRenderBatch::fogWord(c.fog), c.word) << c.fog;
    }
}

namespace {

void recordNormal(GLfloat x, GLfloat y, GLfloat z) {
    gCalls.push_back("normal " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                     std::to_string(int(z)));
}

} // namespace

// Moving parts draw every surface, translucent ones too, each with its oriented normal.
TEST_F(InteriorRenderPassTest, TheLitPassDrawsEverySurfaceOnceWithItsOrientedNormal) {
    gGLEntries.glNormal3f.activePointer = recordNormal;
    Interior& strips = level({4, 3, 2, 5});
    strips.surfaces[1].surfaceFlags |= Interior::FlagTranslucent;
    strips.surfaces[3].planeRef = Interior::PlaneFlipped | 0;
    strips.renderLit();
    const std::vector<std::string> expected = {"normal 0 0 1", "draw 6",        "normal 0 0 1",
                                               "draw 3",       "normal 0 0 -1", "draw 9"};
    std::vector<std::string> seen;
    for (const std::string& call : gCalls) {
        if (call.rfind("normal", 0) == 0 || call.rfind("draw", 0) == 0) {
            seen.push_back(call);
        }
    }
    EXPECT_EQ(seen, expected);
}

namespace {

std::vector<U32> gBinds;

void recordBind(GLenum, GLuint name) {
    gBinds.push_back(name);
}

} // namespace

// A texture is bound once for each run of surfaces that share it.
TEST_F(InteriorRenderPassTest, EachRunOfOneTextureBindsItOnce) {
    gGLCapabilities.multitextureSupported = false;
    MaterialList materials;
    materials.push("a");
    materials.push("b");
    materials.handles.setSize(2);
    materials.handles[0] = TextureHandle("a", new GBitmap(4, 4), KindBitmap);
    materials.handles[1] = TextureHandle("b", new GBitmap(4, 4), KindBitmap);
    const U32 a = materials.handles[0].glName();
    const U32 b = materials.handles[1].glName();
    ASSERT_NE(a, b);
    Interior& strips = level({4, 4, 4, 4, 4});
    const U32 textures[5] = {0, 0, 1, 1, 0};
    for (U32 s = 0; s < 5; ++s) {
        strips.surfaces[s].textureIndex = U16(textures[s]);
    }
    gBinds.clear();
    gGLEntries.glBindTexture.activePointer = recordBind;
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    SceneRenderPass pass(nullptr, setup);
    pass.zoneState(0).render = true;
    ZoneQuery query;
    query.pass = &pass;
    query.outsideZoneState = 0;
    strips.prepareVisibleSurfaces(query, &pass, Point3F(0, 0, 5), Point3F(1, 0, 0),
                                  Point3F(0, 0, 1), 0.0f, Point3F(1, 1, 1));
    Vector<ColorI> none;
    strips.render(false, &materials, 0, none, none);
    gGLEntries.glBindTexture.activePointer = mSavedEntries.glBindTexture.activePointer;
    EXPECT_EQ(gBinds, (std::vector<U32>{a, b, a}));
    // Each change of texture also ends the batch: three draws of two, two and one surface.
    EXPECT_EQ(draws(), (std::vector<std::string>{"draw 12", "draw 12", "draw 6"}));
}

namespace {

void recordColor(GLfloat red, GLfloat green, GLfloat blue) {
    gCalls.push_back("colour " + std::to_string(int(red)) + std::to_string(int(green)) +
                     std::to_string(int(blue)));
}

} // namespace

// The flag-highlight views: the flagged surface in its colour, the others white and every
// outline black, or only the flagged one when focused; mode 15 draws nothing.
TEST_F(InteriorRenderPassTest, DebugModesHighlightTheSurfacesOfTheirFlag) {
    gGLEntries.glColor3f.activePointer = recordColor;
    Interior& strips = level({4, 3});
    strips.surfaces[1].surfaceFlags = 0x02 | Interior::FlagOutsideVisible;
    struct Case {
        S32 mode;
        bool focused;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> unfocusedGreen = {"colour 111", "draw 4", "colour 010", "draw 3",
                                                     "colour 000", "begin",  "begin"};
    const Case cases[] = {
        {3, false, unfocusedGreen},
        {3, true, {"colour 010", "draw 3"}},
        {8, true, {"colour 100", "draw 3"}},
        {2, true, {}},
        {4,
         false,
         {"colour 111", "draw 4", "colour 111", "draw 3", "colour 000", "begin", "begin"}},
        {15, false, {}},
    };
    for (const Case& c : cases) {
        Interior::smRenderMode = c.mode;
        Interior::smFocusedDebug = c.focused;
        gCalls.clear();
        draw(strips);
        EXPECT_EQ(gCalls, c.calls) << c.mode << c.focused;
    }
    Interior::smRenderMode = 0;
    Interior::smFocusedDebug = false;
}

// An outline runs along one side of the strip and back along the other.
TEST_F(InteriorRenderPassTest, AnOutlineRunsOddPositionsUpAndEvenOnesDown) {
    static std::vector<U32> positions;
    gGLEntries.glVertex3fv.activePointer = [](const GLfloat* v) {
        positions.push_back(U32(v[0]) * 2 + U32(v[1])); // the strip position of the point
    };
    Interior& strips = level({4, 5, 1});
    const std::vector<std::vector<U32>> expected = {{0, 1, 3, 2}, {0, 1, 3, 4, 2}, {0}};
    for (U32 s = 0; s < 3; ++s) {
        positions.clear();
        strips.debugDrawSurfaceOutline(strips.surfaces[s].windingStart,
                                       strips.surfaces[s].windingCount);
        EXPECT_EQ(positions, expected[s]) << s;
    }
    positions.clear();
    strips.debugDrawSurfaceOutline(0, 0);
    strips.debugDrawSurfaceOutline(strips.windings.size() - 1, 2); // past the table
    EXPECT_TRUE(positions.empty());
}

// Mode 1 outlines the surfaces in magenta and adds the portals; mode 19 draws normally and
// lays black outlines and the portals over the pass.
TEST_F(InteriorRenderPassTest, PortalsAreFilledAndOutlinedOverTheSurfaces) {
    gGLEntries.glColor3f.activePointer = recordColor;
    gGLEntries.glColor4f.activePointer = [](GLfloat, GLfloat, GLfloat, GLfloat alpha) {
        gCalls.push_back("colour4 " + std::to_string(int(alpha * 10.0f + 0.5f)));
    };
    Interior& strips = level({4});
    strips.windingSpans.pushBack({0, 4});
    Interior::Portal portal;
    portal.spanCount = 1;
    strips.portals.pushBack(portal);
    const std::vector<std::string> portals = {"colour4 4", "begin", "colour4 10", "begin"};
    std::vector<std::string> modeOne = {"colour 101", "begin"};
    modeOne.insert(modeOne.end(), portals.begin(), portals.end());
    std::vector<std::string> overlays = {"colour 000", "begin"};
    overlays.insert(overlays.end(), portals.begin(), portals.end());

    Interior::smRenderMode = 1;
    gCalls.clear();
    draw(strips);
    EXPECT_EQ(gCalls, modeOne);
    Interior::smRenderMode = 19;
    gCalls.clear();
    draw(strips);
    ASSERT_GT(gCalls.size(), overlays.size());
    EXPECT_EQ(draws(), std::vector<std::string>{"draw 6"}); // the normal pass first
    EXPECT_EQ(std::vector<std::string>(gCalls.end() - overlays.size(), gCalls.end()), overlays);
    Interior::smRenderMode = 0;
}

// Mode 10 colours surfaces by index and shows their strip triangles; mode 16 colours them
// by detail level.
TEST_F(InteriorRenderPassTest, ColouredViewsTakeTheDebugTableEntries) {
    gGLEntries.glColor3f.activePointer = recordColor;
    static std::vector<U32> positions;
    gGLEntries.glVertex3fv.activePointer = [](const GLfloat* v) {
        positions.push_back(U32(v[0]) * 2 + U32(v[1]));
    };
    Interior& strips = level({4, 3});
    strips.detailLevel = 2;
    struct Case {
        S32 mode;
        bool focused;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {10,
         false,
         {"colour 111", "draw 4", "colour 001", "draw 3", "colour 000", "begin", "begin", "begin"}},
        {16,
         false,
         {"colour 010", "draw 4", "colour 010", "draw 3", "colour 000", "begin", "begin"}},
        {16, true, {"colour 010", "draw 4", "colour 010", "draw 3"}},
    };
    for (const Case& c : cases) {
        Interior::smRenderMode = c.mode;
        Interior::smFocusedDebug = c.focused;
        gCalls.clear();
        draw(strips);
        EXPECT_EQ(gCalls, c.calls) << c.mode << c.focused;
    }
    Interior::smRenderMode = 0;
    Interior::smFocusedDebug = false;
    // The second triangle of a strip turns back to keep one winding.
    positions.clear();
    strips.debugDrawStripTriangles(strips.surfaces[0].windingStart, 4);
    EXPECT_EQ(positions, (std::vector<U32>{0, 1, 2, 2, 1, 3}));
}
