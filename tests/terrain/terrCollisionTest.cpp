// Tests of the terrain's collision queries: ray casts against a brute-force triangle test,
// square convexes, polygon lists and splitting-plane trees, with and without holes.
#include "terrain/terrCollision.h"

#include "collision/collisionState.h"
#include "collision/concretePolyList.h"
#include "collision/contactList.h"
#include "collision/convexTestSupport.h"
#include "collision/convexFeatureSet.h"
#include "collision/splitTreeNode.h"
#include "core/chunkAllocator.h"
#include "terrain/terrData.h"
#include "terrainTestFiles.h"

#include <cmath>
#include <random>

using namespace TestTerrains;

namespace {

// Builds small terrains from height functions, loads each through a real terrain file and puts the
// block at the world origin, so square (x, y) starts at world (8x, 8y). The tests then ask the
// block for ray hits, convexes, polygons and split trees, and compare the answers with values
// worked out by hand or with bruteForceRay, a slow independent search. Raw heights are in 1/32
// units, so 320 means 10. A tile is 256 squares or 2048 units wide; the ground repeats beyond it,
// but holes do not. Holes are cut into the loaded file after useTerrain, so that call comes first.
constexpr F32 SquareSize = 8.0f;

// A block at the origin of the world over a file of the test's own (not registered).
class CollisionTest : public TerrainFolderTest {
protected:
    // Makes the heights, writes them to disk and has a new block load them. mFile stays the source
    // copy; file() returns the one the block loaded, which is the one that holes and materials
    // must be written to.
    void useTerrain(const std::function<U16(U32, U32)>& height) {
        mFile = makeTerrain(height);
        // A new name each time: the manager keeps a loaded file while it is known.
        const std::string path = "terrains/t" + std::to_string(mFiles++) + ".ter";
        writeFile(path, writtenBytes(*mFile));
        mBlock.reset(new TerrainBlock);
        mBlock->assignFieldByName("terrainFile", path.c_str());
        ASSERT_TRUE(mBlock->addToSim());
        mBlock->setPosition(Point3F(0, 0, 0));
    }
    void TearDown() override {
        // The querier goes first, because its working set points at convexes that came from the
        // block.
        mQuerier.reset();
        if (mBlock) {
            mBlock->deleteSelf();
            // deleteSelf has already destroyed the block, so the pointer is dropped without a
            // second delete.
            mBlock.release();
        }
        TerrainFolderTest::TearDown();
    }
    TerrainFile& file() { return *mBlock->getFile(); }
    void makeHole(S32 x, S32 y) {
        file().squareFlags[TerrainFile::squareIndex(x, y)] |= TerrainFile::Empty;
        // The empty flags are derived from squareFlags, so they have to be rebuilt after each
        // change for the queries to see the hole.
        file().rebuildEmptyFlags();
    }
    // The terrain convexes in the querier's working set.
    std::vector<TerrainConvex*> convexesIn(const Box3F& box) {
        // A new querier starts with an empty working set, so the result holds only what this one
        // box collects. The returned pointers are for use while this querier and the block live.
        mQuerier.reset(new Convex);
        mBlock->collectConvexes(box, mQuerier.get());
        std::vector<TerrainConvex*> found;
        WorkingSetNode& head = mQuerier->workingList();
        // The list is circular and its head is a sentinel without a convex, so the walk ends on
        // coming back to it.
        for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
            found.push_back(static_cast<TerrainConvex*>(node->convex));
        }
        return found;
    }
    // Keeps 1 unit away from the square's borders so that no neighbour is touched: square 2 spans
    // 16 to 24 and its box 17 to 23. The default heights reach from just under level 0 to above
    // the highest of the hills.
    static Box3F squareBox(S32 x, S32 y, F32 low = -1.0f, F32 high = 100.0f) {
        return Box3F(Point3F(x * SquareSize + 1, y * SquareSize + 1, low),
                     Point3F(x * SquareSize + 7, y * SquareSize + 7, high));
    }

    std::unique_ptr<TerrainFile> mFile;
    std::unique_ptr<TerrainBlock> mBlock;
    std::unique_ptr<Convex> mQuerier;
    U32 mFiles = 0;
};

// Raw values stay between 100 and 3130, about 3 to 98 units, so the cast to U16 never sees a
// negative number. The modulo term adds 0 to 30 raw steps of unevenness, which gives neighbouring
// squares different slopes.
U16 hills(U32 x, U32 y) {
    return U16(1600 + 1500 * std::sin(x * 0.21) * std::cos(y * 0.17) + 3 * ((x * 7 + y * 13) % 11));
}

// The first downward crossing of the segment through the terrain's triangles, by trying
// every triangle of the squares under it.
bool bruteForceRay(const TerrainFile& file, const Point3F& a, const Point3F& b, bool emptiesSolid,
                   F32* bestT, Point3F* bestNormal) {
    const Point3F d = b - a;
    // One square is added on each side, so rounding at a border cannot leave out a square the
    // segment touches.
    const S32 x0 = S32(std::floor(std::min(a.x, b.x) / SquareSize)) - 1;
    const S32 x1 = S32(std::floor(std::max(a.x, b.x) / SquareSize)) + 1;
    const S32 y0 = S32(std::floor(std::min(a.y, b.y) / SquareSize)) - 1;
    const S32 y1 = S32(std::floor(std::max(a.y, b.y) / SquareSize)) + 1;
    bool hit = false;
    *bestT = 2.0f;
    for (S32 y = y0; y <= y1; ++y) {
        for (S32 x = x0; x <= x1; ++x) {
            // Only squares of the first tile can be holes; the same square one tile over is solid.
            const bool inTile = x >= 0 && y >= 0 && x < 256 && y < 256;
            if (inTile && !emptiesSolid && file.isEmpty(x, y)) {
                continue;
            }
            auto corner = [&](S32 cx, S32 cy) {
                return Point3F(cx * SquareSize, cy * SquareSize, file.height(cx, cy) / 32.0f);
            };
            // Corners run around the square from (x, y): 0, then 1 at y + 1, 2 opposite, and 3 at
            // x + 1.
            const Point3F p[4] = {corner(x, y), corner(x, y + 1), corner(x + 1, y + 1),
                                  corner(x + 1, y)};
            const bool main = file.gridBlock(0, x, y).flags & GridBlock::SplitMain;
            // With the main split the triangles are 0-1-2 and 0-2-3, sharing diagonal 0-2.
            // Otherwise they are 0-1-3 and 1-2-3, sharing diagonal 1-3.
            const U32 tris[2][3] = {{0, 1, main ? 2u : 3u}, {main ? 0u : 1u, 2, 3}};
            for (const U32* t : tris) {
                Point3F n;
                mCrossProduct(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]], n);
                // The winding gives a downward normal for these triangles, so it is turned up; the
                // tests below rely on that.
                if (n.z < 0) {
                    n = -n;
                }
                const F32 denominator = mDot(n, d);
                const F32 above = mDot(n, a - p[t[0]]);
                // Only a segment that descends towards the plane and starts on or above it can
                // hit, so the ground is never struck from below.
                if (denominator >= 0.0f || above < 0.0f) {
                    continue;
                }
                // The length of n cancels out here. For flat ground at 5 and a ray from height 10
                // to 0, n.z is 64, above is 320 and denominator is -640, which gives 0.5.
                const F32 tHit = -above / denominator;
                if (tHit > 1.0f || tHit >= *bestT) {
                    continue;
                }
                const Point3F q = a + d * tHit;
                bool inside = true;
                for (U32 e = 0; e < 3; ++e) {
                    const Point3F& u = p[t[e]];
                    const Point3F& v = p[t[(e + 1) % 3]];
                    const Point3F& w = p[t[(e + 2) % 3]];
                    // Compares the hit point with the triangle's third corner, seen from above:
                    // both must lie on the same side of the edge, so the product is not negative.
                    // The view from above is enough because no terrain triangle is vertical. The
                    // small tolerance keeps a ray through a shared edge from being refused by both
                    // triangles.
                    const F32 side = (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
                    const F32 ref = (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
                    inside = inside && side * ref >= -1e-3f;
                }
                if (inside) {
                    hit = true;
                    *bestT = tHit;
                    n.normalize();
                    *bestNormal = n;
                }
            }
        }
    }
    return hit;
}

// The material of the solid leaf holding the point, or -1 in open space.
S32 classify(const SplitTreeNode* node, const Point3F& point) {
    while (node) {
        if (node->isLeaf()) {
            return node->leafValue;
        }
        node = node->plane.distanceTo(point) > 0.0f ? node->front : node->back;
    }
    return -1;
}

} // namespace

TEST_F(CollisionTest, VerticalRaysHitTheSurfaceUnlessAHoleIsOpen) {
    useTerrain([](U32, U32) { return U16(5 * 32); });
    makeHole(3, 3);
    struct Case {
        const char* name;
        F32 x, y;
        bool emptiesSolid;
        bool hit;
    };
    // The hole at square (3, 3) covers 24 to 32 on both axes, so 28 is its middle. With
    // emptiesSolid set the same ray must hit the ground inside the hole.
    const Case cases[] = {
        {"ground", 12.0f, 12.0f, false, true},
        {"hole", 28.0f, 28.0f, false, false},
        {"hole, editor", 28.0f, 28.0f, true, true},
        {"hole one tile over", 28.0f + 2048.0f, 28.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHitInfo info;
        const bool hit =
            mBlock->castRayWithEmpties({c.x, c.y, 10.0f}, {c.x, c.y, 0.0f}, &info, c.emptiesSolid);
        ASSERT_EQ(hit, c.hit);
        if (hit) {
            // The ray falls from 10 to 0 and meets the ground at 5, halfway along.
            EXPECT_FLOAT_EQ(info.t, 0.5f);
            EXPECT_EQ(info.normal, Point3F(0, 0, 1));
            EXPECT_EQ(info.object, mBlock.get());
        }
    }
    RayHitInfo info;
    EXPECT_FALSE(mBlock->testRay({12, 12, 10}, {12, 12, 6}, &info)) << "ends above the ground";
    // A segment of no length gives no hit, even when it lies exactly on the surface.
    EXPECT_FALSE(mBlock->testRay({12, 12, 5}, {12, 12, 5}, &info));
}

TEST_F(CollisionTest, SlantedRaysFindTheFirstTriangleTheyCross) {
    useTerrain(hills);
    // Cuts 40 holes in rows of seven: x from 20 to 26 and y from 30 to 35, with only five in the
    // last row.
    for (S32 i = 0; i < 40; ++i) {
        makeHole(20 + i % 7, 30 + i / 7);
    }
    // The fixed seed repeats the same rays, so a failure can be run again. Starts lie up to 40
    // squares before the tile and 44 past it, which brings the repeated ground into play.
    std::mt19937 random(1234);
    std::uniform_real_distribution<F32> start(-40.0f * SquareSize, 300.0f * SquareSize);
    std::uniform_real_distribution<F32> step(-40.0f * SquareSize, 40.0f * SquareSize);
    std::uniform_real_distribution<F32> high(60.0f, 140.0f);
    std::uniform_real_distribution<F32> low(-10.0f, 60.0f);
    U32 hits = 0;
    for (U32 n = 0; n < 400; ++n) {
        Point3F a(start(random), start(random), high(random));
        Point3F b(a.x + step(random), a.y + step(random), low(random));
        // Every fifth ray is moved near the holes, which random starts over the whole tile would
        // rarely meet. It starts within 10 squares of (20, 30) on each axis, moves at most 5 more
        // and always ends below the ground.
        if (n % 5 == 0) {
            // Around the holes.
            a.set(20 * SquareSize + step(random) / 4, 30 * SquareSize + step(random) / 4, 120.0f);
            b.set(a.x + step(random) / 8, a.y + step(random) / 8, -5.0f);
        }
        for (bool solid : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << n << " solid " << solid << " from " << a.x << "," << a.y << "," << a.z
                         << " to " << b.x << "," << b.y << "," << b.z);
            F32 t = 0.0f;
            Point3F normal;
            const bool expected = bruteForceRay(file(), a, b, solid, &t, &normal);
            RayHitInfo info;
            const bool hit = mBlock->castRayWithEmpties(a, b, &info, solid);
            ASSERT_EQ(hit, expected);
            if (hit) {
                ++hits;
                EXPECT_NEAR(info.t, t, 1e-4f);
                EXPECT_NEAR(info.normal.x, normal.x, 1e-3f);
                EXPECT_NEAR(info.normal.y, normal.y, 1e-3f);
                EXPECT_NEAR(info.normal.z, normal.z, 1e-3f);
            }
        }
    }
    // Two searches that both found nothing would agree as well, so a fair share of the 800 casts
    // has to hit.
    EXPECT_GT(hits, 100u);
}

TEST_F(CollisionTest, SquaresBecomeOneConvexOrAValleyPair) {
    // Square (2, 2) splits along its main diagonal (0-2); (3, 2) along the other (1-3).
    struct Case {
        const char* name;
        S32 x, y;
        std::vector<std::pair<Point2F, U16>> raised; // vertices and their raw heights
        U32 convexes;
    };
    // A square whose triangles fold down from the diagonal is one convex shape; one that folds up
    // is not and has to be split into two halves. For square (2, 2), raising only corner 3, vertex
    // (3, 2), leaves the diagonal low and makes a valley. Raising the other three lifts the
    // diagonal to 10 and makes a ridge.
    const Case cases[] = {
        {"flat", 2, 2, {}, 1},
        {"main split, corner 3 up: valley", 2, 2, {{{3, 2}, 320}}, 2},
        {"main split, corner 3 down: ridge",
         2,
         2,
         {{{2, 2}, 320}, {{2, 3}, 320}, {{3, 3}, 320}},
         1},
        {"other split, corner 2 up: valley", 3, 2, {{{4, 3}, 320}}, 2},
        {"other split, corner 2 down: ridge",
         3,
         2,
         {{{3, 2}, 320}, {{3, 3}, 320}, {{4, 2}, 320}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useTerrain([&](U32 x, U32 y) {
            for (const auto& r : c.raised) {
                if (U32(r.first.x) == x && U32(r.first.y) == y) {
                    return r.second;
                }
            }
            // The cast matters: both returns must have type U16 for the lambda's return type to be
            // deduced.
            return U16(0);
        });
        const std::vector<TerrainConvex*> found = convexesIn(squareBox(c.x, c.y));
        ASSERT_EQ(found.size(), c.convexes);
        if (c.convexes == 1) {
            TerrainConvex* convex = found[0];
            EXPECT_EQ(convex->pairedConvex, nullptr);
            ConvexFeatureSet feature;
            convex->collectFeatures(Matrix44F(), Point3F(0, 0, -1), &feature);
            EXPECT_EQ(feature.vertices.size(), 4u);
            // Four sides and the diagonal, which both faces share.
            EXPECT_EQ(feature.edges.size(), 5u);
            EXPECT_EQ(feature.faces.size(), 2u);
            if (c.raised.empty()) {
                EXPECT_EQ(convex->normals[0], Point3F(0, 0, 1));
                EXPECT_EQ(convex->normals[1], Point3F(0, 0, 1));
            }
        } else {
            EXPECT_EQ(found[0]->pairedConvex, found[1]);
            EXPECT_EQ(found[1]->pairedConvex, found[0]);
            // The two convexes must stand for different triangles of the square, not for the same
            // one twice.
            EXPECT_NE(found[0]->firstHalf, found[1]->firstHalf);
            ConvexFeatureSet feature;
            found[0]->collectFeatures(Matrix44F(), Point3F(0, 0, -1), &feature);
            EXPECT_EQ(feature.vertices.size(), 3u);
            EXPECT_EQ(feature.edges.size(), 3u);
            EXPECT_EQ(feature.faces.size(), 1u);
        }
        for (TerrainConvex* convex : found) {
            // The id packs x into the high 16 bits and y into the low ones: square (3, 2) gives
            // 0x30002.
            EXPECT_EQ(convex->squareId, (U32(c.x) << 16) | U32(c.y));
            EXPECT_EQ(convex->box.min.x, c.x * SquareSize);
            EXPECT_EQ(convex->box.max.y, (c.y + 1) * SquareSize);
            for (const Point3F& n : convex->normals) {
                EXPECT_GT(n.z, 0.0f);
            }
        }
        // Asking again adds nothing: the working set has the square.
        mBlock->collectConvexes(squareBox(c.x, c.y), mQuerier.get());
        U32 count = 0;
        for (WorkingSetNode* node = mQuerier->workingList().workingNext;
             node != &mQuerier->workingList(); node = node->workingNext) {
            ++count;
        }
        EXPECT_EQ(count, c.convexes);
        mQuerier.reset();
        // The block must be gone before the next case, because useTerrain resets mBlock and would
        // then delete a registered block directly.
        mBlock->deleteSelf();
        mBlock.release();
    }
}

TEST_F(CollisionTest, BoxesOffTheGroundOrOverHolesYieldNothing) {
    useTerrain([](U32 x, U32) { return U16(x == 5 ? 640 : 320); }); // heights 10 and 20
    makeHole(1, 1);
    struct Case {
        const char* name;
        Box3F box;
        U32 convexes;
    };
    // The ground is at 10 except for a ridge of 20 along x = 5. A box from 10.5 up is therefore
    // below the file's highest vertex but above square (2, 2), so the heights of the square itself
    // have to decide. The last box, 9 to 23, touches squares 1 and 2 on both axes, and the hole
    // takes one of the four.
    const Case cases[] = {
        {"below -0.5", squareBox(2, 2, -3.0f, -0.6f), 0},
        {"above the highest vertex", squareBox(2, 2, 20.1f, 30.0f), 0},
        {"above these squares", squareBox(2, 2, 10.5f, 30.0f), 0},
        {"a hole", squareBox(1, 1), 0},
        {"the hole one tile over", squareBox(1 + 256, 1), 1},
        {"the hole one tile back", squareBox(1 - 256, 1), 1},
        {"four squares", Box3F(Point3F(9, 9, 0), Point3F(23, 23, 15)), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convexesIn(c.box).size(), c.convexes);
        ConcretePolyList list;
        // The three queries must agree on each box: when there is a convex there are also two
        // triangles per square and a tree, and otherwise nothing.
        EXPECT_EQ(mBlock->emitPolygons(&list, c.box, Point3F(), 0.0f), c.convexes > 0);
        EXPECT_EQ(list.polygons().size(), 2 * c.convexes);
        ChunkAllocator allocator(16376);
        EXPECT_EQ(mBlock->buildCollisionTree(&allocator, c.box) != nullptr, c.convexes > 0);
    }
}

TEST_F(CollisionTest, PolygonListsCoverWideBoxesInStrips) {
    useTerrain(hills);
    makeHole(150, 4);
    ConcretePolyList list;
    // Half a unit inside the borders, so exactly columns 0 to 199 and rows 3 to 5 are touched. The
    // height range takes in all of the hills, so only the hole can remove a square.
    const Box3F box(Point3F(0.5f, 0.5f + 3 * SquareSize, -10.0f),
                    Point3F(200 * SquareSize - 0.5f, 6 * SquareSize - 0.5f, 200.0f));
    ASSERT_TRUE(mBlock->emitPolygons(&list, box, Point3F(), 0.0f));
    // 200 squares in each of rows 3, 4 and 5, less the hole.
    ASSERT_EQ(list.polygons().size(), 2u * (600 - 1));
    // A surface key is the square's index doubled, plus 0 or 1 for the triangle, so two slots per
    // square hold them all.
    std::vector<bool> seen(2 * TerrainFile::SquareCount, false);
    for (const PolyListPolygon& polygon : list.polygons()) {
        ASSERT_EQ(polygon.vertexCount, 3u);
        EXPECT_EQ(polygon.object, mBlock.get());
        EXPECT_GT(polygon.plane.z, 0.0f) << "faces up";
        for (U32 k = 0; k < 3; ++k) {
            const Point3F& p = list.vertices()[list.indices()[polygon.vertexStart + k]];
            EXPECT_NEAR(polygon.plane.distanceTo(p), 0.0f, 1e-3f);
        }
        // Fatal on failure, because the key is used as an index right after.
        ASSERT_LT(polygon.surfaceKey, seen.size());
        EXPECT_FALSE(seen[polygon.surfaceKey]) << "one key per triangle";
        seen[polygon.surfaceKey] = true;
    }
    EXPECT_FALSE(seen[TerrainFile::squareIndex(150, 4) << 1]);
    // The second triangle of the last square in the box, at the far end of the row.
    EXPECT_TRUE(seen[(TerrainFile::squareIndex(199, 5) << 1) + 1]);
}

TEST_F(CollisionTest, ConvexPolygonsAndTreesFollowTheSurface) {
    // Only vertex (3, 2) is raised, to 10. It is corner 3 of square (2, 2), which becomes a valley
    // pair, and corner 0 of square (3, 2).
    useTerrain([](U32 x, U32 y) { return U16(x == 3 && y == 2 ? 320 : 0); });
    // The material number sits in the high byte of the flags, so 0x0500 is read back as 5. Square
    // (3, 2) keeps material 0.
    file().squareFlags[TerrainFile::squareIndex(2, 2)] |= 0x0500; // material 5
    const std::vector<TerrainConvex*> found = convexesIn(squareBox(2, 2));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->material, 5u);
    ConcretePolyList list;
    found[0]->emitPolygons(&list);
    found[1]->emitPolygons(&list);
    ASSERT_EQ(list.polygons().size(), 2u);
    EXPECT_NE(list.polygons()[0].surfaceKey, list.polygons()[1].surfaceKey);

    // The tree's nodes come from this allocator, so it has to outlive both trees built below.
    ChunkAllocator allocator(16376);
    const Box3F deep(Point3F(2 * SquareSize, 2 * SquareSize, -5.0f),
                     Point3F(4 * SquareSize, 3 * SquareSize, 20.0f));
    const SplitTreeNode* tree = mBlock->buildCollisionTree(&allocator, deep);
    ASSERT_TRUE(tree);
    struct Probe {
        const char* name;
        Point3F point;
        S32 value;
    };
    // Square (2, 2) is flat at 0 where y - 16 exceeds x - 16, as at (18, 20). At (23.5, 16.5) its
    // raised half stands at 10 * (7.5 - 0.5) / 8 = 8.75, so 8.0 is solid and 9.9 is open. The
    // solid is closed off a little under the ground: -0.2 is still inside and -0.7 is out again.
    const Probe probes[] = {
        {"above square (2, 2)", {18, 20, 1}, -1},
        {"under its flat half", {18, 20, -0.2f}, 5},
        {"under its raised corner", {23.5f, 16.5f, 8.0f}, 5},
        {"above its raised corner", {23.5f, 16.5f, 9.9f}, -1},
        {"below the closing plane", {18, 20, -0.7f}, -1},
        {"under square (3, 2)", {26, 18, 0.1f}, 0},
        {"above square (3, 2)", {30, 20, 8.0f}, -1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(classify(tree, p.point), p.value);
    }
    // A box whose bottom stays above the squares' lowest point leaves them open below.
    const Box3F shallow(Point3F(2 * SquareSize, 2 * SquareSize, 2.0f),
                        Point3F(3 * SquareSize, 3 * SquareSize, 20.0f));
    const SplitTreeNode* open = mBlock->buildCollisionTree(&allocator, shallow);
    ASSERT_TRUE(open);
    EXPECT_EQ(classify(open, Point3F(18, 20, -3.0f)), 5);
}

TEST_F(CollisionTest, FarAndBrokenPointsAreAnsweredSafely) {
    useTerrain([](U32, U32) { return U16(5 * 32); });
    const F32 nan = std::nanf("");
    F32 height = 0.0f;
    // Neither a huge number nor NaN can be converted to an integer square number, as C++ leaves
    // such a conversion undefined. Only the fact that an answer comes back is checked, not the
    // height.
    EXPECT_TRUE(mBlock->heightAt(Point2F(3e30f, -3e30f), &height));
    EXPECT_TRUE(mBlock->heightAt(Point2F(nan, 4.0f), &height));
    struct Case {
        const char* name;
        Point3F start;
        Point3F end;
    };
    // Each ray has a point that cannot be placed on the grid and must be reported as a miss. The
    // last one is finite, but its end is 250 million squares away.
    const Case cases[] = {
        {"not a number", {nan, 1, 10}, {1, 1, 0}},
        {"infinite", {1, 1, 10}, {HUGE_VALF, 1, 0}},
        {"beyond reach", {1, 1, 10}, {2e9f, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHitInfo info;
        EXPECT_FALSE(mBlock->testRay(c.start, c.end, &info));
    }
}

TEST_F(CollisionTest, ABoxAboveTheGroundFindsItsDistanceAndContacts) {
    useTerrain([](U32, U32) { return U16(32 * 5); });
    ConvexTest::Mover mover(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    // Makes the mover known to the shared server container; it is unlinked at the end because the
    // mover is local to this test and the container is not.
    Container::serverContainer().linkObject(&mover.object);
    struct Case {
        const char* name;
        Point3F position;
        F32 distance;
    };
    // The box reaches 0.5 below its centre and the ground is at 5, so a centre at 5.55 leaves 5.55
    // - 0.5 - 5 = 0.05, and 5.6 leaves 0.1.
    const Case cases[] = {
        {"over flat ground", {20.0f, 20.0f, 5.55f}, 0.05f},
        {"a tile over", {20.0f + 2048.0f, 20.0f - 2048.0f, 5.6f}, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mover.object.place(c.position);
        Box3F around = mover.object.getWorldBox();
        // The box itself does not touch the ground. Widening it by 1 brings the squares below into
        // the working set, as its bottom drops from 5.05 to 4.05.
        around.min = around.min - Point3F(1, 1, 1);
        around.max = around.max + Point3F(1, 1, 1);
        mover.convex.refreshWorkingSet(around, TerrainObjectType);
        CollisionState* nearest =
            mover.convex.nearestState(mover.object.getTransform(), mover.object.getScale(), 1.0f);
        ASSERT_NE(nearest, nullptr);
        EXPECT_NEAR(nearest->lastDistance, c.distance, 1e-3f);
        ContactList contacts;
        // The tolerance of 0.2 is larger than both gaps, so contacts must be found although
        // nothing overlaps.
        ASSERT_TRUE(mover.convex.gatherContacts(mover.object.getTransform(),
                                                mover.object.getScale(), &contacts, 0.2f));
        for (S32 i = 0; i < contacts.count; ++i) {
            // The normal only has to be vertical; its sign is left open.
            EXPECT_NEAR(std::fabs(contacts.records[i].normal.z), 1.0f, 1e-3f) << i;
            EXPECT_NEAR(contacts.records[i].distance, c.distance, 1e-3f) << i;
        }
    }
    Container::serverContainer().unlinkObject(&mover.object);
}
