// The zodiac lists: which list a zodiac joins and the 256 limit, the terrain squares a zodiac
// reaches, texture coordinates of terrain triangles, the reservation's bounds, and drawing
// on Mesa (terrain triangles and interior surfaces through the surface filters), read back.
#include "spk/spkZodiacList.h"

#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "interior/interior.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/zodiacHooks.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace spkZodiacFlags;

// The tests drive the static lists of spkZodiacList in the order a frame needs: add zodiacs,
// updateAngles to bring them into block space and empty the chain, reservePolys, addTriangle, then
// read the chain or draw it. List state outlives a test, so the base fixture clears it and winds
// the scratch block back to a saved mark. The drawing fixture adds an offscreen GL context and a
// white texture and checks single pixels. The interior tests skip the lists and hand an entry
// straight to renderInteriorZodiac.
class GLEnvironment : public testing::Environment {
public:
    void TearDown() override { closeOffscreenGL(); }
};
// The static initializer registers the environment before the tests run, and googletest owns and
// deletes it. Its TearDown runs after the last suite, so the GL context stays open for all drawing
// tests and closes once.
testing::Environment* const gGLEnvironment = testing::AddGlobalTestEnvironment(new GLEnvironment);

// The texture spans twice this, 8 units, so a corner 4 units from the centre lies on the texture's
// edge.
constexpr F32 Radius = 4.0f;

// State queries the shared GL names leave out.
constexpr GLenum BlendSource = 0x0BE1;
constexpr GLenum BlendDestination = 0x0BE0;
constexpr GLenum DepthWriteMask = 0x0B72;

class spkZodiacListTest : public testing::Test {
protected:
    // The block is created only if nobody has done so yet, and sOwnScratch remembers that, so that
    // teardown never destroys a block this suite didn't create.
    static void SetUpTestSuite() {
        if (!ScratchBlock::base()) {
            ScratchBlock::create();
            sOwnScratch = true;
        }
    }
    static void TearDownTestSuite() {
        if (sOwnScratch) {
            ScratchBlock::destroy();
            sOwnScratch = false;
        }
    }
    void SetUp() override {
        spkZodiacList::clear();
        // The mark is taken before the test reserves any polygons; restoring it in TearDown gives
        // back what the test took from the block.
        mSavedTop = ScratchBlock::top();
    }
    void TearDown() override {
        spkZodiacList::updateAngles(Matrix44F()); // forgets the chain before its memory goes
        spkZodiacList::clear();
        ScratchBlock::restoreTop(mSavedTop);
    }

    // The angle is in degrees and the vertical range is fixed at 1 to 2, which the entry test
    // relies on.
    static void addZodiac(const Point3F& centre, F32 angleDegrees, U32 flags,
                          const TextureHandle* texture = nullptr,
                          const ColorF& colour = ColorF(1, 1, 1, 1)) {
        spkZodiacList::add(centre, Radius, Point2F{1.0f, 2.0f}, colour, angleDegrees, texture,
                           flags);
    }
    // Follows the next links from the first polygon. The result holds pointers to the list's own
    // nodes, so they must be read before the next updateAngles or the end of the test.
    static std::vector<const spkZodiacPoly*> chain() {
        std::vector<const spkZodiacPoly*> polys;
        for (const spkZodiacPoly* p = spkZodiacList::firstPoly(); p; p = p->next) {
            polys.push_back(p);
        }
        return polys;
    }

    static bool sOwnScratch;
    U32 mSavedTop = 0;
};
bool spkZodiacListTest::sOwnScratch = false;

Matrix44F turnedAbout(F32 degrees, const Point3F& offset) {
    // World to object of a block turned by `degrees` about z and placed at -offset.
    const F32 a = degrees * 3.14159265f / 180.0f;
    Matrix44F m;
    // Only the turn about z and the translation are written; the rest relies on a new Matrix44F
    // being the identity, as the tests that pass Matrix44F() to updateAngles do too.
    m.m[0] = std::cos(a);
    m.m[1] = std::sin(a);
    m.m[4] = -std::sin(a);
    m.m[5] = std::cos(a);
    m.setColumn(3, offset);
    return m;
}

} // namespace

TEST_F(spkZodiacListTest, FlagsChooseTheListsEachHoldingAtMost256) {
    struct Case {
        U32 flags;
        U32 terrain, interior;
    };
    // A filter flag such as interiorHorizontalOnly puts a zodiac in neither list by itself; only
    // the two show flags do, and a blend flag beside them changes nothing.
    const Case cases[] = {{showOnTerrain, 1, 0},
                          {showOnInteriors, 0, 1},
                          {showOnTerrain | showOnInteriors | BlendAdditive, 1, 1},
                          {interiorHorizontalOnly, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        spkZodiacList::clear();
        addZodiac(Point3F(0, 0, 0), 0, c.flags);
        EXPECT_EQ(spkZodiacList::terrainCount(), c.terrain);
        EXPECT_EQ(spkZodiacList::interiorCount(), c.interior);
    }
    spkZodiacList::clear();
    // One more than the limit. The centre's x carries the loop index, so the last entry tells
    // which zodiac was refused: x = 255 at index 255 means the first 256 were kept in order.
    for (U32 i = 0; i < 257; ++i) {
        addZodiac(Point3F(F32(i), 0, 0), 0, showOnTerrain | showOnInteriors);
    }
    EXPECT_EQ(spkZodiacList::terrainCount(), 256u);
    EXPECT_EQ(spkZodiacList::interiorCount(), 256u);
    EXPECT_EQ(spkZodiacList::terrainEntry(255).centre.x, 255.0f); // the 257th is the one lost
    spkZodiacList::clear();
    EXPECT_EQ(spkZodiacList::terrainCount(), 0u);
    EXPECT_EQ(spkZodiacList::interiorCount(), 0u);
}

TEST_F(spkZodiacListTest, EntryKeepsColourAsBytesAndAngleInRadians) {
    addZodiac(Point3F(1, 2, 3), 90, showOnTerrain, nullptr, ColorF(1.0f, 0.5f, 0.0f, 0.25f));
    const spkZodiacEntry& entry = spkZodiacList::terrainEntry(0);
    // The channels round to nearest: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64,
    // where truncation would give 127 and 63.
    EXPECT_EQ(entry.colour, ColorI(255, 128, 0, 64));
    EXPECT_NEAR(entry.angle, 1.5707963f, 1e-6f);
    EXPECT_EQ(entry.verticalRange.x, 1.0f);
    EXPECT_EQ(entry.verticalRange.y, 2.0f);
}

TEST_F(spkZodiacListTest, TriangleTextureCoordinatesFollowCentreRadiusAndTotalAngle) {
    // Block space puts the world point (10, 20) at (0, 0) once the offset is applied.
    struct Case {
        F32 angle, heading; // degrees
        Point3F corner;     // block space, relative to the zodiac centre
        F32 u, v;
    };
    // The expected values follow from turning the corner counterclockwise by angle plus heading,
    // then u = 0.5 + x / 8 and v = 0.5 - y / 8. For 45 and 45 degrees, (0, 4) turns to (-4, 0),
    // giving (0, 0.5); for -90 degrees, (4, 0) turns to (0, -4), giving (0.5, 1).
    const Case cases[] = {
        {0, 0, {0, 0, 0}, 0.5f, 0.5f},     {0, 0, {Radius, 0, 0}, 1.0f, 0.5f},
        {0, 0, {0, Radius, 0}, 0.5f, 0.0f}, {90, 0, {Radius, 0, 0}, 0.5f, 0.0f},
        {0, 90, {Radius, 0, 0}, 0.5f, 0.0f}, {45, 45, {0, Radius, 0}, 0.0f, 0.5f},
        {-90, 0, {Radius, 0, 0}, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.heading << " " << c.corner.x
                                        << "," << c.corner.y);
        // Without this the earlier cases' zodiacs would stay in front and entry 0 would not be the
        // one just added.
        spkZodiacList::clear();
        const Matrix44F toBlock = turnedAbout(c.heading, Point3F(0, 0, 0));
        Point3F world(10, 20, 5);
        addZodiac(world, c.angle, showOnTerrain);
        // Must come before localCentre is read and before any triangle is added, since it works
        // out the block space centre and the total angle that the texture coordinates use.
        spkZodiacList::updateAngles(toBlock);
        const Point3F local = spkZodiacList::terrainEntry(0).localCentre;
        Point3F expectLocal;
        toBlock.transformPointTo(world, expectLocal);
        EXPECT_NEAR(local.x, expectLocal.x, 1e-4f);
        EXPECT_NEAR(local.y, expectLocal.y, 1e-4f);
        spkZodiacList::reservePolys(1);
        // Building the corner from the transformed centre keeps the offset the same whatever the
        // heading, so only the angle affects u and v. The other two vertices sit on the centre and
        // must map to (0.5, 0.5).
        const Point3F corner = local + c.corner;
        spkZodiacList::addTriangle(corner, local, local, 0);
        const std::vector<const spkZodiacPoly*> polys = chain();
        ASSERT_EQ(polys.size(), 1u);
        EXPECT_NEAR(polys[0]->vertices[0].texCoord.x, c.u, 1e-5f);
        EXPECT_NEAR(polys[0]->vertices[0].texCoord.y, c.v, 1e-5f);
        EXPECT_NEAR(polys[0]->vertices[1].texCoord.x, 0.5f, 1e-5f);
        // Compared exactly, because the position goes through unchanged while only the texture
        // coordinates are computed.
        EXPECT_EQ(polys[0]->vertices[0].position, corner);
    }
}

TEST_F(spkZodiacListTest, TrianglesStayWithinTheirReservationAndChainAcrossBatches) {
    addZodiac(Point3F(0, 0, 0), 0, showOnTerrain | BlendAdditive, nullptr,
              ColorF(0, 1, 0, 1));
    spkZodiacList::updateAngles(Matrix44F());
    const Point3F p(1, 1, 0);
    spkZodiacList::addTriangle(p, p, p, 0); // nothing reserved yet
    EXPECT_TRUE(chain().empty());
    // A reservation of zero is accepted but leaves no room, so the triangle after it is dropped as
    // well.
    spkZodiacList::reservePolys(0);
    spkZodiacList::addTriangle(p, p, p, 0);
    EXPECT_TRUE(chain().empty());

    spkZodiacList::reservePolys(2);
    for (U32 i = 0; i < 3; ++i) { // the third is beyond the reservation
        spkZodiacList::addTriangle(p, p, p, 0);
    }
    spkZodiacList::addTriangle(p, p, p, 1); // no such zodiac
    // A second batch extends the chain instead of replacing it: two triangles from the first and
    // one from this make the three expected below.
    spkZodiacList::reservePolys(1);
    spkZodiacList::addTriangle(p, p, p, 0);
    const std::vector<const spkZodiacPoly*> polys = chain();
    ASSERT_EQ(polys.size(), 3u);
    for (const spkZodiacPoly* poly : polys) {
        // Each polygon carries its zodiac's colour and flags, including those of the second batch.
        EXPECT_EQ(poly->colour, ColorI(0, 255, 0, 255));
        EXPECT_EQ(poly->flags, showOnTerrain | BlendAdditive);
    }
    // Another updateAngles empties the chain, so triangles have to be added again after every
    // call.
    spkZodiacList::updateAngles(Matrix44F());
    EXPECT_TRUE(chain().empty());
}

TEST_F(spkZodiacListTest, FullScratchBlockDropsTheBatch) {
    addZodiac(Point3F(0, 0, 0), 0, showOnTerrain);
    spkZodiacList::updateAngles(Matrix44F());
    spkZodiacList::reservePolys(ScratchBlock::SizeBytes); // far more than the block holds
    const Point3F p(1, 1, 0);
    spkZodiacList::addTriangle(p, p, p, 0);
    EXPECT_TRUE(chain().empty());
    // A failed reservation leaves nothing to write into but does no lasting harm: a later one that
    // fits works as usual.
    spkZodiacList::reservePolys(1);
    spkZodiacList::addTriangle(p, p, p, 0);
    EXPECT_EQ(chain().size(), 1u);
}

TEST_F(spkZodiacListTest, TerrainSquaresOutOfReachLoseTheZodiacBit) {
    // Squares of 8, the tile's origin at (-64, 0).
    const F32 squareSize = 8.0f;
    // Square x = 12 starts at 12 * 8 - 64 = 32, so the origin shifts the squares under the
    // zodiacs' block coordinates.
    const F32 originX = -64.0f;
    const F32 originY = 0.0f;
    // Zodiac 0 at block (36, 36) radius 4; zodiac 1 at (100, 0).
    addZodiac(Point3F(36, 36, 0), 0, showOnTerrain);
    addZodiac(Point3F(100, 0, 0), 0, showOnTerrain);
    spkZodiacList::updateAngles(Matrix44F());
    struct Case {
        S32 level, x, y;
        bool keeps0, keeps1;
    };
    // Square (x, y) of level l spans x * 8 - 64 .. + 8 * 2^l.
    const Case cases[] = {
        {0, 12, 4, true, false},  // 32..40 by 32..40: holds the centre
        {0, 13, 4, true, false},  // 40..48: 4 from the centre, exactly the radius
        {0, 14, 4, false, false}, // 48..56: 12 away
        {0, 13, 5, false, false}, // corner (40, 40): sqrt(32) away
        {3, 8, 0, true, false},   // 0..64 by 0..64
        {4, 16, 0, false, true},  // 64..192 by 0..128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.x << " " << c.y);
        ZodiacMask mask;
        // Both bits start set, because the clip is checked by which bits it takes away.
        mask.setFirst(2);
        // Positions count in level 0 squares at every level and only the width grows: at level 4,
        // x = 16 starts at 64 and the block is 8 * 16 = 128 wide.
        spkZodiacList::clipToTerrainBlock(F32(c.x) * squareSize + originX,
                                          F32(c.y) * squareSize + originY,
                                          squareSize * F32(1u << U32(c.level)), mask);
        EXPECT_EQ(mask.test(0), c.keeps0);
        EXPECT_EQ(mask.test(1), c.keeps1);
    }
}

TEST_F(spkZodiacListTest, HooksReachTheListsWhileInstalled) {
    spkZodiacList::installHooks();
    ASSERT_NE(zodiacHooks(), nullptr);
    addZodiac(Point3F(0, 0, 0), 0, showOnTerrain);
    // The count is read through the installed hooks instead of the class, which shows that they
    // see the same list that add fills.
    EXPECT_EQ(zodiacHooks()->terrainZodiacCount(), 1u);
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

// The view covers x and y 0..20 at four pixels a unit, looking down -z.
constexpr S32 PixelsPerUnit = 4;
// With four pixels a unit the view is 80 by 80 pixels.
constexpr S32 ViewUnits = 20;

class spkZodiacDrawTest : public spkZodiacListTest {
protected:
    // This hides the base version, so it has to call it, or no scratch block would be set up. The
    // matching teardown is inherited.
    static void SetUpTestSuite() {
        spkZodiacListTest::SetUpTestSuite();
        ASSERT_TRUE(openOffscreenGL(ViewUnits * PixelsPerUnit, ViewUnits * PixelsPerUnit));
    }
    void SetUp() override {
        spkZodiacListTest::SetUp();
        TextureManager::init();
        // With an all-white texture the drawn colour is the zodiac's own, whatever the texture
        // coordinates.
        GBitmap* white = new GBitmap(4, 4);
        for (U32 y = 0; y < 4; ++y) {
            for (U32 x = 0; x < 4; ++x) {
                white->writePixel(x, y, ColorI(255, 255, 255, 255));
            }
        }
        mWhite = TextureHandle("zodiacWhite", white, KindBitmap);
        clearView(ColorF(0, 0, 0, 1));
    }
    void TearDown() override {
        // The handle lets go of its texture before the manager shuts down.
        mWhite = TextureHandle();
        TextureManager::shutdown();
        spkZodiacListTest::TearDown();
    }
    static void clearView(const ColorF& background) {
        glViewport(0, 0, ViewUnits * PixelsPerUnit, ViewUnits * PixelsPerUnit);
        glClearColor(background.red, background.green, background.blue, background.alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        // Depth testing and culling are off, so neither a surface's height nor its winding can
        // hide it; what is missing from the picture was left out by the code under test.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Heights from -10 to 10 are visible, which takes in the interior's slope with its highest
        // edge at z = 6.
        glOrtho(0, ViewUnits, 0, ViewUnits, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static ColorI pixelAt(F32 x, F32 y) {
        U8 pixel[4] = {};
        // Window coordinates start at the bottom left, as the view's do, so (3, 3) reads pixel
        // (12, 12) without flipping y.
        glReadPixels(S32(x * PixelsPerUnit), S32(y * PixelsPerUnit), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixel);
        return ColorI(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    // Blending off with the function (one, zero); the interior pass leaves texturing on
    // for the interior's own passes after it.
    static void expectBlendRestored() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(BlendSource, &source);
        glGetIntegerv(BlendDestination, &destination);
        EXPECT_EQ(source, GLint(GL_ONE));
        EXPECT_EQ(destination, GLint(GL_ZERO));
    }

    TextureHandle mWhite;
};

// Alpha is left out of the comparison, so the alpha in the expected colours has no meaning; the
// tolerance of 3 takes up rounding in the blend.
bool near(const ColorI& a, const ColorI& b) {
    return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3 &&
           std::abs(a.blue - b.blue) <= 3;
}

} // namespace

TEST_F(spkZodiacDrawTest, TerrainTrianglesDrawInTheirColourAndBlend) {
    struct Case {
        U32 blend;
        ColorF background, zodiac;
        ColorI expected;
    };
    // Half red over blue gives (128, 0, 128), red added to half green gives (255, 128, 0), and
    // white less red leaves (0, 255, 255).
    const Case cases[] = {
        {BlendNormal, {0, 0, 1, 1}, {1, 0, 0, 0.5f}, {128, 0, 128, 0}},
        {BlendAdditive, {0, 0.5f, 0, 1}, {1, 0, 0, 1}, {255, 128, 0, 0}},
        {BlendSubtractive, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        spkZodiacList::clear();
        clearView(c.background);
        addZodiac(Point3F(5, 5, 0), 0, showOnTerrain | c.blend, &mWhite, c.zodiac);
        spkZodiacList::updateAngles(Matrix44F());
        spkZodiacList::reservePolys(1);
        // The long side runs along x + y = 10, so the pixel at (3, 3) is inside the triangle and
        // the one at (15, 15) keeps the background.
        spkZodiacList::addTriangle(Point3F(1, 1, 0), Point3F(9, 1, 0), Point3F(1, 9, 0), 0);
        spkZodiacList::renderPolys();
        EXPECT_TRUE(near(pixelAt(3, 3), c.expected));
        ColorI outside = pixelAt(15, 15);
        EXPECT_TRUE(near(outside, c.background.toColorI()));
        expectBlendRestored();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(spkZodiacDrawTest, EmptyChainDrawsNothingAndLeavesStateAlone) {
    // Drawing would end with blending off, as expectBlendRestored checks, so blending still on
    // afterwards shows that an empty chain returns before touching any state. It is switched off
    // again because the tests share one context.
    glEnable(GL_BLEND);
    spkZodiacList::updateAngles(Matrix44F());
    spkZodiacList::renderPolys();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
}

namespace {

// An interior of three quads seen from above: a floor (x 0..6), a floor marked translucent
// (x 7..13) and a slope rising along x (x 14..20), each covering y 0..6.
void buildLevel(Interior& level) {
    const F32 slope = 0.3f;
    level.planes.pushBack(Plane3F(0, 0, 1, 0));
    const F32 len = std::sqrt(slope * slope + 1.0f);
    // The plane z = 0.3 * x through the origin, with its normal scaled to unit length and pointing
    // up.
    level.planes.pushBack(Plane3F(-slope / len, 0, 1 / len, 0));
    const F32 starts[3] = {0, 7, 14};
    for (U32 q = 0; q < 3; ++q) {
        const F32 x0 = starts[q];
        const F32 x1 = x0 + 6;
        const bool sloped = q == 2;
        // The heights come from the same slope as the plane, 4.2 at x = 14 and 6 at x = 20, so the
        // corners lie on it.
        const F32 z0 = sloped ? slope * x0 : 0.0f;
        const F32 z1 = sloped ? slope * x1 : 0.0f;
        // The corners are in triangle strip order, crossing from (x1, 0) to (x0, 6), not in a loop
        // around the quad.
        const Point3F corners[4] = {{x0, 0, z0}, {x1, 0, z1}, {x0, 6, z0}, {x1, 6, z1}};
        Interior::Surface surface;
        // Taken before the corners are pushed, so it is the index of this quad's first winding.
        surface.windingStart = U32(level.windings.size());
        surface.windingCount = 4;
        surface.planeRef = sloped ? 1 : 0;
        surface.surfaceFlags = q == 1 ? Interior::FlagTranslucent : 0;
        for (const Point3F& corner : corners) {
            Interior::PaddedPoint point;
            point.point = corner;
            // The index goes in before the point, while the size still equals the place the point
            // is about to take.
            level.windings.pushBack(U32(level.points.size()));
            level.points.pushBack(point);
        }
        level.surfaces.pushBack(surface);
    }
}

} // namespace

TEST_F(spkZodiacDrawTest, InteriorSurfacesPassThroughTheZodiacFilters) {
    Interior level;
    buildLevel(level);
    const U32 surfaces[3] = {0, 1, 2};
    // Red at the centre of floor, translucent floor and slope over black.
    struct Case {
        U32 flags;
        U8 floor, translucent, slope;
    };
    // The translucent floor takes the zodiac more faintly, 77 of 255. The centre (10, 3, 1) is
    // above the floors at z = 0, but the slope's plane is at z = 3 there, so the backface filter
    // drops only the slope.
    const Case cases[] = {
        {0, 255, 77, 255},
        {interiorHorizontalOnly, 255, 77, 0},
        {interiorIgnoreVertical, 255, 77, 255}, // the slope is not vertical
        {interiorIgnoreTransparent, 255, 0, 255},
        {interiorIgnoreOpaque, 0, 77, 0},
        {interiorIgnoreBackfaces, 255, 77, 0}, // the centre is under the slope's plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        clearView(ColorF(0, 0, 0, 1));
        spkZodiacEntry zodiac;
        // Large enough to reach all three quads from the centre, so a black sample means that a
        // filter skipped the surface.
        zodiac.radius = 100.0f;
        zodiac.colour = ColorI(255, 0, 0, 255);
        zodiac.flags = showOnInteriors | c.flags;
        zodiac.texture = &mWhite;
        spkZodiacList::renderInteriorZodiac(level, surfaces, 3, zodiac, Point3F(10, 3, 1), 0.0f,
                                            1.0f);
        // The samples lie in the middle of the quads: x = 3 in 0..6, 10 in 7..13 and 17 in 14..20.
        EXPECT_NEAR(pixelAt(3, 3).red, c.floor, 2);
        EXPECT_NEAR(pixelAt(10, 3).red, c.translucent, 2);
        EXPECT_NEAR(pixelAt(17, 3).red, c.slope, 2);
        expectBlendRestored();
        // Starts false so that the check passes only if GL reports depth writes on; left off, they
        // would be missing for whatever draws next.
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(DepthWriteMask, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);
    }
}

TEST_F(spkZodiacDrawTest, BackfaceFilterSkipsSurfacesFacingAwayFromTheCentre) {
    Interior level;
    buildLevel(level);
    const U32 surfaces[3] = {0, 1, 2};
    spkZodiacEntry zodiac;
    zodiac.radius = 100.0f;
    zodiac.colour = ColorI(255, 0, 0, 255);
    zodiac.flags = showOnInteriors | interiorIgnoreBackfaces;
    zodiac.texture = &mWhite;
    // Below the floors, above the slope's plane only where it is low: (10, 3, -1) lies
    // behind both floor planes and behind the slope's plane.
    spkZodiacList::renderInteriorZodiac(level, surfaces, 3, zodiac, Point3F(10, 3, -1), 0.0f,
                                        1.0f);
    // SetUp cleared the view to black, so zero red means nothing was drawn. Lowering the centre
    // from z = 1 to z = -1 is what loses the two floors as well.
    EXPECT_EQ(pixelAt(3, 3).red, 0);
    EXPECT_EQ(pixelAt(10, 3).red, 0);
    EXPECT_EQ(pixelAt(17, 3).red, 0);
}
