// The debug views on recorded GL: light-map and base-texture views bind on change and take
// their coordinates from the surface's planes, texture sizes tint, zones colour by number,
// normals and hull normals point the right way, hidden surfaces of both collision sets fill
// red, and the translucency view draws in its order.
#include "interiorPassFixture.h"

#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string number(F32 value) {
    const F32 rounded = std::round(value * 100.0f) / 100.0f;
    std::string text = std::to_string(rounded);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string colourText(F32 r, F32 g, F32 b) {
    return "colour " + std::to_string(std::lround(r * 255)) + " " +
           std::to_string(std::lround(g * 255)) + " " + std::to_string(std::lround(b * 255));
}

const char* modeName(GLenum mode) {
    switch (mode) {
    case GL_TRIANGLE_STRIP:
        return "strip";
    case GL_TRIANGLE_FAN:
        return "fan";
    case GL_LINE_LOOP:
        return "loop";
    case GL_LINES:
        return "lines";
    default:
        return "other";
    }
}

// Every call the views make, as short words.
void installRecorders() {
    gGLEntries.glColor3f.activePointer = [](GLfloat r, GLfloat g, GLfloat b) {
        gCalls.push_back(colourText(r, g, b));
    };
    gGLEntries.glColor4f.activePointer = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        gCalls.push_back("colour4 " + number(r) + " " + number(g) + " " + number(b) + " " +
                         number(a));
    };
    gGLEntries.glBegin.activePointer = [](GLenum mode) {
        gCalls.push_back(std::string("begin ") + modeName(mode));
    };
    gGLEntries.glDrawElements.activePointer = [](GLenum mode, GLsizei count, GLenum,
                                                 const GLvoid*) {
        gCalls.push_back(std::string("elements ") + modeName(mode) + " " + std::to_string(count));
    };
    gGLEntries.glVertex3fv.activePointer = [](const GLfloat* v) {
        gCalls.push_back("v " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]));
    };
    gGLEntries.glTexCoord2f.activePointer = [](GLfloat s, GLfloat t) {
        gCalls.push_back("st " + number(s) + " " + number(t));
    };
    gGLEntries.glBindTexture.activePointer = [](GLenum, GLuint name) {
        gCalls.push_back("bind " + std::to_string(name));
    };
    gGLEntries.glTexEnvi.activePointer = [](GLenum, GLenum, GLint mode) {
        gCalls.push_back(mode == GL_REPLACE ? "replace" : mode == GL_MODULATE ? "modulate" : "env");
    };
    gGLEntries.glLineWidth.activePointer = [](GLfloat width) {
        gCalls.push_back("width " + number(width));
    };
    gGLEntries.glBlendFunc.activePointer = [](GLenum source, GLenum) {
        gCalls.push_back(source == GL_SRC_ALPHA ? "blend alpha" : "blend one");
    };
}

// The calls whose words start with one of the prefixes.
std::vector<std::string> only(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& call : gCalls) {
        for (const std::string& prefix : prefixes) {
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                break;
            }
        }
    }
    return out;
}

// A 4 x 4 picture of a texture of the given sides (uploaded as that size).
TextureHandle texture(const char* name, U32 width, U32 height) {
    return TextureHandle(name, new GBitmap(width, height), KindBitmap);
}

class InteriorDebugViewTest : public InteriorRenderPassTest {
protected:
    void SetUp() override {
        InteriorRenderPassTest::SetUp();
        installRecorders();
    }
    void TearDown() override {
        Interior::smRenderMode = 0;
        InteriorRenderPassTest::TearDown();
    }
    // Draws the level in one mode and keeps only the recorded calls of the prefixes.
    std::vector<std::string> view(S32 mode, Interior& level,
                                  const std::vector<std::string>& prefixes,
                                  MaterialList* materials = nullptr) {
        Interior::smRenderMode = mode;
        gCalls.clear();
        draw(level, Vector<ColorI>(), materials, 0);
        return only(prefixes);
    }
};

} // namespace

// Mode 5: each surface under its own light map, bound only when the index changes, with
// light-map coordinates; then black strip triangles at width 1 and outlines at width 3.
TEST_F(InteriorDebugViewTest, LightMapViewBindsEachLightMapOnceAndOutlinesInThreeWidths) {
    mLevels.push_back(floorStrips({3, 3, 3}));
    Interior& strips = *mLevels.back();
    for (U32 i = 0; i < 2; ++i) {
        strips.lightMaps.pushBack(Interior::LightMap());
        strips.lightMaps.last().bitmap = std::make_unique<GBitmap>(8, 8);
    }
    strips.normalLightMapIndex[2] = 1;
    strips.lightMapTexGens[0].planeX = Plane3F(0.5f, 0, 0, 0.25f); // s = x / 2 + 1/4
    strips.lightMapTexGens[0].planeY = Plane3F(0, 1, 0, 0);
    ASSERT_TRUE(strips.prepForRendering(""));
    const U32 first = strips.lightMapName(0, 0);
    const U32 second = strips.lightMapName(0, 1);
    ASSERT_NE(first, 0u);
    ASSERT_NE(first, second);

    EXPECT_EQ(view(5, strips, {"bind", "replace", "width", "colour"}),
              (std::vector<std::string>{"replace", "bind " + std::to_string(first),
                                        "bind " + std::to_string(second), "colour 0 0 0", "width 1",
                                        "width 3", "width 1"}));
    const std::vector<std::string> coordinates = view(5, strips, {"st"});
    ASSERT_EQ(coordinates.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(coordinates.begin(), coordinates.begin() + 3),
              (std::vector<std::string>{"st 0.25 0", "st 0.25 1", "st 0.75 0"}));
    // Three strip triangles of one line loop each, then three outlines.
    EXPECT_EQ(view(5, strips, {"begin loop"}).size(), 6u);
}

// Modes 6 and 12: base textures bound once per run; mode 12 tints each by its size.
TEST_F(InteriorDebugViewTest, BaseTextureViewsBindPerRunAndTintBySize) {
    struct Sides {
        U32 width;
        U32 height;
        const char* tint;
    };
    const Sides sides[] = {
        {64, 64, "colour 89 89 89"},    {256, 256, "colour 64 64 255"},
        {512, 512, "colour 255 64 64"}, {256, 512, "colour 64 255 64"},
        {512, 128, "colour 64 255 64"},
    };
    MaterialList materials;
    std::vector<std::string> binds;
    for (U32 i = 0; i < 5; ++i) {
        const std::string name = "t" + std::to_string(i);
        materials.push(name.c_str());
    }
    materials.handles.setSize(5);
    for (U32 i = 0; i < 5; ++i) {
        materials.handles[i] =
            texture(("t" + std::to_string(i)).c_str(), sides[i].width, sides[i].height);
        binds.push_back("bind " + std::to_string(materials.handles[i].glName()));
    }
    Interior& strips = level({3, 3, 3, 3, 3, 3});
    const U32 textures[6] = {0, 0, 1, 2, 3, 4};
    for (U32 s = 0; s < 6; ++s) {
        strips.surfaces[s].textureIndex = U16(textures[s]);
    }
    std::vector<std::string> expected = {"replace"};
    expected.insert(expected.end(), binds.begin(), binds.end());
    EXPECT_EQ(view(6, strips, {"bind", "replace", "modulate", "colour"}, &materials), expected);

    std::vector<std::string> tinted = {"modulate"};
    for (U32 s = 0; s < 6; ++s) {
        if (s == 0 || textures[s] != textures[s - 1]) {
            tinted.push_back(binds[textures[s]]);
        }
        tinted.push_back(sides[textures[s]].tint);
    }
    EXPECT_EQ(view(12, strips, {"bind", "replace", "modulate", "colour"}, &materials), tinted);
}

// Modes 7, 17 and 18: every zone in its table colour whether seen or not, outlined in black;
// mode 18 starts with the flagged surfaces and its zone 2 is dark grey.
TEST_F(InteriorDebugViewTest, ZoneViewsColourEveryZoneByNumber) {
    Interior& strips = level({3, 3, 3});
    strips.zones[0].surfaceCount = 1;
    for (U32 z = 1; z < 3; ++z) {
        Interior::Zone zone;
        zone.planeStart = 0;
        zone.planeCount = 1;
        zone.surfaceStart = z;
        zone.surfaceCount = 1;
        strips.zones.pushBack(zone);
    }
    strips.surfaces[0].surfaceFlags = 0x01;
    const std::vector<std::string> kinds = {"colour", "elements"};
    const std::string fill = "elements strip 3";
    struct Case {
        S32 mode;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {7,
         {"colour 255 255 255", fill, "colour 0 0 0", "colour 0 255 0", fill, "colour 0 0 0",
          "colour 255 0 0", fill, "colour 0 0 0"}},
        {17, {"colour 0 255 0", fill, "colour 0 0 0", "colour 255 0 0", fill, "colour 0 0 0"}},
        {18,
         {"colour 255 0 0", fill, "colour 0 0 0", "colour 0 255 0", fill, "colour 0 0 0",
          "colour 15 15 15", fill, "colour 0 0 0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view(c.mode, strips, kinds), c.calls) << c.mode;
    }
}

// Mode 9: the fan-mask outline filled white and outlined black, and a 0.4 red line along
// the oriented normal from each outline point.
TEST_F(InteriorDebugViewTest, NormalViewDrawsTheOutlineAndItsOrientedNormals) {
    Interior& strips = level({4, 4});
    strips.surfaces[0].fanMask = 0xB; // outline positions 0, 1 and 3: strip entries 0, 1, 2
    strips.surfaces[1].fanMask = 0x1;
    // Stored facing down and named flipped: the oriented normal still points up.
    strips.planes.pushBack(Plane3F(0, 0, -1, 0));
    strips.surfaces[1].planeRef = Interior::PlaneFlipped | 1;
    const std::vector<std::string> calls = view(9, strips, {"colour", "begin", "v"});
    const std::vector<std::string> expected = {"colour 255 255 255",
                                               "begin fan",
                                               "v 0 0 0",
                                               "v 0 1 0",
                                               "v 1 0 0",
                                               "colour 0 0 0",
                                               "begin loop",
                                               "v 0 0 0",
                                               "v 0 1 0",
                                               "v 1 0 0",
                                               "colour 255 0 0",
                                               "begin lines",
                                               "v 0 0 0",
                                               "v 0 0 0.4",
                                               "begin lines",
                                               "v 0 1 0",
                                               "v 0 1 0.4",
                                               "begin lines",
                                               "v 1 0 0",
                                               "v 1 0 0.4",
                                               "colour 255 255 255",
                                               "begin fan",
                                               "v 0 0 0",
                                               "colour 0 0 0",
                                               "begin loop",
                                               "v 0 0 0",
                                               "colour 255 0 0",
                                               "begin lines",
                                               "v 0 0 0",
                                               "v 0 0 0.4"};
    EXPECT_EQ(calls, expected);
}

// Mode 13: each hull's drawn surfaces in the hull's colour with a 0.25 normal from the
// outline's centre; hidden surfaces of the hull are left out.
TEST_F(InteriorDebugViewTest, HullViewColoursByHullAndSkipsHiddenSurfaces) {
    Interior& strips = level({4, 4});
    strips.surfaces[0].fanMask = 0xF;
    strips.surfaces[1].fanMask = 0xF;
    strips.hullSurfaceIndices.pushBack(0);
    strips.hullSurfaceIndices.pushBack(Interior::HiddenSurfaceReference | 0);
    strips.hullSurfaceIndices.pushBack(1);
    Interior::ConvexHull hull;
    hull.surfaceStart = 0;
    hull.surfaceCount = 2;
    strips.convexHulls.pushBack(hull);
    hull.surfaceStart = 2;
    hull.surfaceCount = 1;
    strips.convexHulls.pushBack(hull);
    const std::vector<std::string> one = {"begin fan",   "colour 0 0 0", "begin loop",
                                          "begin lines", "v 0.5 0.5 0",  "v 0.5 0.5 0.25"};
    std::vector<std::string> expected = {"colour 0 0 255"};
    expected.insert(expected.end(), one.begin(), one.end());
    expected.push_back("colour 0 255 0");
    expected.insert(expected.end(), one.begin(), one.end());
    std::vector<std::string> seen;
    bool inLines = false;
    for (const std::string& call : view(13, strips, {"colour", "begin", "v"})) {
        if (call.rfind("begin", 0) == 0) {
            inLines = call == "begin lines";
        }
        if (call.rfind("v ", 0) != 0 || inLines) {
            seen.push_back(call);
        }
    }
    EXPECT_EQ(seen, expected);
}

// Modes 11 and 14: base textures, then the hidden surfaces of the regular set or of the
// vehicle set as red fans; without a vehicle set mode 14 draws only the textures.
TEST_F(InteriorDebugViewTest, HiddenSurfaceViewsFillBothCollisionSetsInRed) {
    Interior& strips = level({3, 4});
    Interior::HiddenSurface hidden;
    hidden.windingStart = 3;
    hidden.windingCount = 4;
    strips.hiddenSurfaces.pushBack(hidden);
    hidden.windingCount = 2; // too short for a fan
    strips.hiddenSurfaces.pushBack(hidden);
    const std::vector<std::string> kinds = {"colour", "elements", "begin", "v"};
    const std::vector<std::string> textures = {"begin strip", "begin strip"};
    std::vector<std::string> regular = textures;
    regular.insert(regular.end(), {"colour 255 0 0", "elements fan 4"});
    std::vector<std::string> seen;
    for (const std::string& call : view(11, strips, kinds)) {
        if (call.rfind("v ", 0) != 0) {
            seen.push_back(call);
        }
    }
    EXPECT_EQ(seen, regular);

    std::vector<std::string> textured;
    for (const std::string& call : view(14, strips, kinds)) {
        if (call.rfind("v ", 0) != 0) {
            textured.push_back(call);
        }
    }
    EXPECT_EQ(textured, textures);

    strips.vehiclePoints.pushBack(Point3F(0, 0, 7));
    strips.vehiclePoints.pushBack(Point3F(1, 0, 7));
    strips.vehiclePoints.pushBack(Point3F(1, 1, 7));
    strips.vehicleWindings.pushBack(2);
    strips.vehicleWindings.pushBack(1);
    strips.vehicleWindings.pushBack(0);
    Interior::HiddenSurface vehicle;
    vehicle.windingCount = 3;
    strips.vehicleHiddenSurfaces.pushBack(vehicle);
    const std::vector<std::string> calls = view(14, strips, kinds);
    const std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"colour 255 0 0", "begin fan", "v 1 1 7", "v 1 0 7",
                                              "v 0 0 7"}));
}

// Mode 20: hidden outlines in magenta and translucent outlines in white at width 2, then
// the opaque surfaces dimmed and the translucent ones brightened under alpha blending.
TEST_F(InteriorDebugViewTest, TranslucencyViewOutlinesThenBlendsBothKinds) {
    Interior& strips = level({3, 3, 3});
    strips.surfaces[1].surfaceFlags = Interior::FlagTranslucent;
    Interior::HiddenSurface hidden;
    hidden.windingStart = 0;
    hidden.windingCount = 3;
    strips.hiddenSurfaces.pushBack(hidden);
    const std::vector<std::string> expected = {
        "width 2",    "colour 255 0 255", "elements loop 3", "colour 255 255 255",
        "begin loop", "width 1",          "blend alpha",     "colour4 0.3 0.3 0.3 0.8",
        "modulate",   "begin strip",      "begin strip",     "colour4 4 4 4 1",
        "modulate",   "begin strip"};
    EXPECT_EQ(view(20, strips, {"width", "colour", "elements", "begin", "blend alpha", "modulate"}),
              expected);
}
