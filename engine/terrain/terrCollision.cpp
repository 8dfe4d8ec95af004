// Terrain collision: square convexes, polygons and splitting-plane trees in a box, and the
// ray cast down the grid-block tree. Everything is read from the height grid on demand;
// holes count only inside the block's own tile, the repeated tiles around it are solid.
#include "terrain/terrCollision.h"

#include "collision/abstractPolyList.h"
#include "collision/convexFeatureSet.h"
#include "collision/splitTreeNode.h"
#include "core/chunkAllocator.h"
#include "math/mathBackend.h"
#include "terrain/terrData.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// rangeOfBox refuses a box whose top lies below this height, so nothing is collected or built for
// it. A top at -0.25 still passes.
constexpr F32 BelowGround = -0.5f;
// One more than StripSquares, because 100 squares in a row have 101 corners. A wider strip would
// index past the row cache in emitStrip.
constexpr U32 RowCacheSize = 101;
// Squares along x that one poly-list strip covers.
constexpr S32 StripSquares = 100;
// A fourth corner this close to the first triangle's plane leaves the square planar.
constexpr F32 PlanarTolerance = 0.0001f;

// The squares of a query box and its raw height bounds.
struct SquareRange {
    // The defaults describe an empty range: with x1 below x0, a loop over it does not run.
    S32 x0 = 0;
    S32 y0 = 0;
    S32 x1 = -1; // inclusive
    S32 y1 = -1;
    // Both bounds are in the raw units of minHeight and maxHeight, so squareUsed compares integers
    // without scaling each square.
    U32 top = 0;
    U32 bottom = 0;
};

// Clamps to the 16-bit height range and drops the fraction. The negated test also sends NaN to 0,
// and the upper limit keeps the conversion to U32 defined. Rounding the box's bottom down may
// admit a square slightly below the box but loses none that it reaches.
U32 rawHeight(F32 z) {
    const F32 raw = z * TerrainFile::HeightScale;
    if (!(raw > 0.0f)) {
        return 0;
    }
    return raw >= 65535.0f ? 65535u : U32(raw);
}

// False when the box (object space) is wholly below the ground or above the highest vertex.
bool rangeOfBox(const TerrainFile& file, F32 s, const Box3F& box, SquareRange& range) {
    if (box.max.z < BelowGround ||
        box.min.z > file.gridLevels[8][0].maxHeight / TerrainFile::HeightScale) {
        return false;
    }
    range.x0 = TerrainFile::gridCoord(box.min.x / s);
    range.y0 = TerrainFile::gridCoord(box.min.y / s);
    // Negating before and after gridCoord reverses its rounding, and the - 1 makes the end
    // inclusive. A maximum exactly on a grid line leaves out the square beyond it: 2.0 gives -(-2)
    // - 1 = 1.
    range.x1 = -TerrainFile::gridCoord(-(box.max.x / s)) - 1;
    range.y1 = -TerrainFile::gridCoord(-(box.max.y / s)) - 1;
    range.top = rawHeight(box.max.z);
    range.bottom = rawHeight(box.min.z);
    return range.x0 <= range.x1 && range.y0 <= range.y1;
}

// Coordinates are unwrapped, so x = -1 or x = BlockSize names a square of a neighbouring tile and
// gives false.
bool insideOwnTile(S32 x, S32 y) {
    return x >= 0 && y >= 0 && x < S32(TerrainFile::BlockSize) && y < S32(TerrainFile::BlockSize);
}

// Compares the height bounds of the whole square, both ends inclusive, not its triangles. A square
// can therefore pass although its surface misses the box.
bool squareUsed(const TerrainFile& file, S32 x, S32 y, const SquareRange& range) {
    const GridBlock& square = file.gridBlock(0, x, y);
    if (insideOwnTile(x, y) && file.isEmpty(x, y)) {
        return false;
    }
    return square.minHeight <= range.top && square.maxHeight >= range.bottom;
}

Point3F cornerPoint(const TerrainFile& file, F32 s, S32 x, S32 y) {
    return Point3F(F32(x) * s, F32(y) * s, file.height(x, y) / TerrainFile::HeightScale);
}

U32 squareMaterial(const TerrainFile& file, S32 x, S32 y) {
    // The material number lies above the low eight bits of the flag word, which the shift
    // discards.
    return U32(file.squareFlag(x, y) >> 8);
}

// The surface key of a square's first triangle; the second has the key + 1.
U32 surfaceKey(S32 x, S32 y) {
    // The shift frees the lowest bit for the triangle: square index 5 gives the keys 10 and 11.
    return TerrainFile::squareIndex(x, y) << 1;
}

Point3F crossOf(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

// One triangle with the plane through its corners.
void emitTriangle(AbstractPolyList* list, U32 material, U32 key, U32 a, U32 b, U32 c) {
    // The arguments a, b and c are indices returned by appendPoint, not corner numbers 0 to 3.
    // Their order decides which way the polygon's plane faces.
    list->openPolygon(material, key);
    list->appendVertex(a);
    list->appendVertex(b);
    list->appendVertex(c);
    list->usePlaneFromVertices(a, b, c);
    list->closePolygon();
}

// Each triple runs clockwise seen from above, and the two triangles of a square share the split
// diagonal: 0-2 in this table, 1-3 in the next. Reordering a triple can turn its plane over.
const U32 MainTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
const U32 OtherTriangles[2][3] = {{0, 1, 3}, {1, 2, 3}};

} // namespace

// ---- TerrainConvex ------------------------------------------------------------------------

TerrainConvex::TerrainConvex() {
    mType = TerrainConvexType;
}

TerrainConvex::~TerrainConvex() {
    // The two halves point at each other, so the partner's link is cleared here. Otherwise the
    // partner's own destructor would later write through a dangling pointer.
    if (pairedConvex) {
        pairedConvex->pairedConvex = nullptr;
    }
}

void TerrainConvex::triangle(U32 which, U32 out[3]) const {
    const U32* corners = splitMain ? MainTriangles[which] : OtherTriangles[which];
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
}

// The entries are indices into corners, so they need not be consecutive: the second half of a
// main-split valley gives 0, 2, 3. Callers read just the returned number of entries, as out[3] is
// not set for a half.
U32 TerrainConvex::usedCorners(U32 out[4]) const {
    if (!pairedConvex) {
        for (U32 i = 0; i < 4; ++i) {
            out[i] = i;
        }
        return 4;
    }
    triangle(firstFace(), out);
    return 3;
}

// Leaves firstHalf and pairedConvex alone, since they differ between the halves. collectConvexes
// sets them on the copy.
void TerrainConvex::copyInto(TerrainConvex* other) const {
    other->mOwner = mOwner;
    other->splitMain = splitMain;
    other->squareId = squareId;
    other->material = material;
    for (U32 i = 0; i < 4; ++i) {
        other->corners[i] = corners[i];
    }
    other->normals[0] = normals[0];
    other->normals[1] = normals[1];
    other->box = box;
}

bool TerrainConvex::isValley() const {
    // The corner off the first triangle, against that triangle's plane.
    const Point3F& off = corners[splitMain ? 3 : 2];
    // Any corner of the first triangle serves as the point on its plane, and normals[0] points up.
    // With a main split, corners 0 to 2 at height 0 and corner 3 at 1, the product is 1 and the
    // square is a valley; at -1 it is a ridge. Exactly flat gives 0 and stays one convex.
    const Point3F& onPlane = corners[splitMain ? 1 : 0];
    return mDot(off - onPlane, normals[0]) > 0.0f;
}

// The direction must be in object space like the corners. On a tie the corner listed first wins,
// and a half considers just the three corners of its own triangle.
Point3F TerrainConvex::supportVertex(const Point3F& direction) const {
    U32 used[4];
    const U32 count = usedCorners(used);
    U32 best = used[0];
    F32 bestDot = mDot(corners[best], direction);
    for (U32 i = 1; i < count; ++i) {
        const F32 dot = mDot(corners[used[i]], direction);
        if (dot > bestDot) {
            bestDot = dot;
            best = used[i];
        }
    }
    return corners[best];
}

void TerrainConvex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                    ConvexFeatureSet* feature) {
    feature->material = material;
    feature->object = mOwner;
    // The set may already hold vertices of other convexes, so the indices added below start from
    // its present size.
    const U32 base = feature->vertices.size();
    U32 index[4] = {0, 0, 0, 0};
    U32 used[4];
    const U32 count = usedCorners(used);
    for (U32 i = 0; i < count; ++i) {
        Point3F p;
        transform.transformPointTo(corners[used[i]], p);
        // Maps a corner number to its place in the feature set. For a half using corners 0, 2, 3
        // these become base, base + 1 and base + 2; the entry for corner 1 stays 0 and is not
        // read.
        index[used[i]] = base + i;
        feature->vertices.pushBack(p);
    }
    bool diagonalAdded = false;
    for (U32 f = firstFace(); f < firstFace() + faceCount(); ++f) {
        U32 t[3];
        triangle(f, t);
        // Corner numbers on a diagonal differ by the value 2 under exclusive or, while the sides
        // give 1 or 3. A whole square therefore lists five edges, a half three.
        for (U32 e = 0; e < 3; ++e) {
            const U32 a = t[e];
            const U32 b = t[(e + 1) % 3];
            // The two triangles share the split diagonal (0-2 or 1-3): list it once.
            const bool diagonal = (a ^ b) == 2;
            if (diagonal && diagonalAdded) {
                continue;
            }
            diagonalAdded = diagonalAdded || diagonal;
            feature->edges.pushBack({{index[a], index[b]}});
        }
        ConvexFeatureSet::Face face;
        transform.rotateVectorTo(normals[f], face.normal);
        face.vertex[0] = index[t[0]];
        face.vertex[1] = index[t[1]];
        face.vertex[2] = index[t[2]];
        feature->faces.pushBack(face);
    }
}

void TerrainConvex::emitPolygons(AbstractPolyList* list) {
    list->applyObjectTransform(mOwner->getTransform(), mOwner->getScale());
    list->setCurrentObject(mOwner);
    U32 points[4];
    // The four corners are appended even for a half, so that points can be indexed directly by
    // corner number.
    for (U32 i = 0; i < 4; ++i) {
        points[i] = list->appendPoint(corners[i]);
    }
    for (U32 f = firstFace(); f < firstFace() + faceCount(); ++f) {
        U32 t[3];
        triangle(f, t);
        // The square's coordinates are unpacked from squareId, and adding f selects the key of the
        // first or second triangle.
        emitTriangle(list, material, surfaceKey(S32(squareId >> 16), S32(squareId & 0xFFFF)) + f,
                     points[t[0]], points[t[1]], points[t[2]]);
    }
}

// ---- Convexes -----------------------------------------------------------------------------

Convex& TerrainBlock::convexRing() {
    // One ring shared by all terrain blocks. The static object is just its head and must not be
    // deleted.
    static Convex ring;
    return ring;
}

void TerrainBlock::deleteConvexes() {
    Convex& ring = convexRing();
    for (Convex* convex = ring.ringNext(); convex != &ring;) {
        // The next link is read first because the convex may be gone afterwards. Convexes of other
        // blocks on the shared ring are passed over.
        Convex* next = convex->ringNext();
        if (convex->owner() == this) {
            delete convex;
        }
        convex = next;
    }
}

namespace {

// The owner is compared as well, because two blocks can have squares with the same id. The type
// check must come before the cast, as the working set can hold other kinds of convex. Either half
// of a valley is enough to count as present.
bool workingSetHasSquare(Convex* querier, const SceneObject* owner, U32 squareId) {
    WorkingSetNode& head = querier->workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
        Convex* convex = node->convex;
        if (convex->type() == TerrainConvexType && convex->owner() == owner &&
            static_cast<TerrainConvex*>(convex)->squareId == squareId) {
            return true;
        }
    }
    return false;
}

// The convex of square (x, y): corners, normals, material and its box carried into the
// world by objectToWorld.
TerrainConvex* newSquareConvex(const TerrainFile& file, F32 s, S32 x, S32 y,
                               const Matrix44F& objectToWorld) {
    TerrainConvex* convex = new TerrainConvex;
    // Masking y keeps the sign bits of a negative coordinate out of the x half: x = 3, y = -1
    // gives 0x0003FFFF. collectConvexes builds the same value for its lookup, so the two must
    // change together.
    convex->squareId = (U32(x) << 16) | (U32(y) & 0xFFFF);
    convex->material = squareMaterial(file, x, y);
    const GridBlock& square = file.gridBlock(0, x, y);
    convex->splitMain = (square.flags & GridBlock::SplitMain) != 0;
    Point3F* p = convex->corners;
    p[0] = cornerPoint(file, s, x, y);
    p[1] = cornerPoint(file, s, x, y + 1);
    p[2] = cornerPoint(file, s, x + 1, y + 1);
    p[3] = cornerPoint(file, s, x + 1, y);
    convex->box =
        Box3F(Point3F(F32(x) * s, F32(y) * s, square.minHeight / TerrainFile::HeightScale),
              Point3F(F32(x + 1) * s, F32(y + 1) * s, square.maxHeight / TerrainFile::HeightScale));
    // Just the box is carried into world space; corners and normals stay in object space.
    MathBackend::transformBox(objectToWorld, convex->box.min, convex->box.max);
    if (convex->splitMain) {
        // Both normals are taken at the corner facing the diagonal, with the edges ordered so that
        // the result points up. isValley relies on that direction.
        convex->normals[0] = crossOf(p[0] - p[1], p[2] - p[1]);
        convex->normals[1] = crossOf(p[2] - p[3], p[0] - p[3]);
    } else {
        convex->normals[0] = crossOf(p[3] - p[0], p[1] - p[0]);
        convex->normals[1] = crossOf(p[1] - p[2], p[3] - p[2]);
    }
    convex->normals[0].normalize();
    convex->normals[1].normalize();
    return convex;
}

} // namespace

void TerrainBlock::collectConvexes(const Box3F& query, Convex* convexList) {
    // Convexes left over from earlier queries are purged before new ones are made, even when the
    // block has no file.
    convexRing().purgeOrphans();
    if (!mFile) {
        return;
    }
    Box3F box = query;
    MathBackend::transformBox(mWorldToObj, box.min, box.max);
    SquareRange range;
    const F32 s = squareWidth();
    if (!rangeOfBox(*mFile, s, box, range)) {
        return;
    }
    for (S32 y = range.y0; y <= range.y1; ++y) {
        for (S32 x = range.x0; x <= range.x1; ++x) {
            // A square already in the working set is skipped, so repeated queries over the same
            // ground do not add duplicates.
            const U32 id = (U32(x) << 16) | (U32(y) & 0xFFFF);
            if (!squareUsed(*mFile, x, y, range) || workingSetHasSquare(convexList, this, id)) {
                continue;
            }
            TerrainConvex* convex = newSquareConvex(*mFile, s, x, y, mObjToWorld);
            convex->setOwner(this);
            const bool valley = convex->isValley();
            convexRing().enlist(convex);
            convexList->pairWith(convex);
            // A valley is not convex as a whole, so its triangles go in separately. The pair is
            // linked in both directions, which makes faceCount report one triangle for each half.
            if (valley) {
                TerrainConvex* second = new TerrainConvex;
                convex->copyInto(second);
                second->firstHalf = false;
                second->pairedConvex = convex;
                convex->pairedConvex = second;
                convexRing().enlist(second);
                convexList->pairWith(second);
            }
        }
    }
}

// ---- Polygons -----------------------------------------------------------------------------

namespace {

// The used squares of columns x0..x1 (at most 100), row by row, with a two-row cache of
// vertex indices so that neighbouring squares share their corners.
bool emitStrip(AbstractPolyList* list, const TerrainFile& file, F32 s, const SquareRange& range,
               S32 x0, S32 x1) {
    U32 rows[2][RowCacheSize];
    // Filling with 0xFF bytes makes each entry ~0u, the mark for a corner not yet appended.
    std::memset(rows, 0xFF, sizeof(rows));
    bool emitted = false;
    for (S32 y = range.y0; y <= range.y1; ++y) {
        // The two rows swap roles at each step, so the upper corners of one row of squares are
        // reused as the lower corners of the next. Row y0 uses rows[0] below and rows[1] above;
        // row y0 + 1 uses rows[1] below and clears rows[0] for its upper side.
        U32* lower = rows[(y - range.y0) & 1];
        U32* upper = rows[(y - range.y0 + 1) & 1];
        if (y > range.y0) {
            // The old lower row becomes free for the row above this one.
            std::memset(upper, 0xFF, sizeof(U32) * RowCacheSize);
        }
        // Appends a corner on first use, so corners touched by no used square do not reach the
        // list. vy must be y or y + 1, as there are just two cached rows.
        auto vertex = [&](S32 x, S32 vy) {
            U32& slot = (vy == y ? lower : upper)[x - x0];
            if (slot == ~0u) {
                slot = list->appendPoint(cornerPoint(file, s, x, vy));
            }
            return slot;
        };
        for (S32 x = x0; x <= x1; ++x) {
            if (!squareUsed(file, x, y, range)) {
                continue;
            }
            const U32 c[4] = {vertex(x, y), vertex(x, y + 1), vertex(x + 1, y + 1),
                              vertex(x + 1, y)};
            const U32 first = (file.gridBlock(0, x, y).flags & GridBlock::SplitMain) ? 0 : 1;
            // Starts the corner order at one end of the split diagonal, so that l[0]-l[2] is the
            // diagonal in both cases: 0-2 for the main split, 1-3 for the other.
            const U32 l[4] = {c[first], c[(first + 1) & 3], c[(first + 2) & 3], c[(first + 3) & 3]};
            const U32 material = squareMaterial(file, x, y);
            emitTriangle(list, material, surfaceKey(x, y), l[0], l[1], l[2]);
            emitTriangle(list, material, surfaceKey(x, y) + 1, l[0], l[2], l[3]);
            emitted = true;
        }
    }
    return emitted;
}

} // namespace

bool TerrainBlock::emitPolygons(AbstractPolyList* list, const Box3F& query,
                                const Point3F& sphereCenter, F32 sphereRadius) {
    if (!mFile) {
        return false;
    }
    Box3F box = query;
    // The query arrives in world space, while the grid is searched in object space.
    MathBackend::transformBox(mWorldToObj, box.min, box.max);
    SquareRange range;
    const F32 s = squareWidth();
    if (!rangeOfBox(*mFile, s, box, range)) {
        return false;
    }
    list->applyObjectTransform(mObjToWorld, mObjScale);
    list->setCurrentObject(this);
    // Wide boxes are taken in strips of 100 squares.
    bool emitted = false;
    for (S32 x = range.x0; x <= range.x1; x += StripSquares) {
        // Columns 0 to 249 become the strips 0-99, 100-199 and 200-249. Each strip has its own
        // cache, so corners on a seam may be appended once on either side.
        const S32 last = x + StripSquares - 1 < range.x1 ? x + StripSquares - 1 : range.x1;
        // The call stands before the ||, so a strip is still emitted after an earlier one has
        // succeeded.
        emitted = emitStrip(list, *mFile, s, range, x, last) || emitted;
    }
    return emitted;
}

// ---- Splitting-plane tree -----------------------------------------------------------------

namespace {

// Nodes are constructed in the allocator's memory, so they must not be deleted one by one and the
// tree must not outlive that memory.
SplitTreeNode* newNode(ChunkAllocator* allocator) {
    return new (allocator->allocate(sizeof(SplitTreeNode))) SplitTreeNode;
}

SplitTreeNode* solidLeaf(ChunkAllocator* allocator, U32 material, const SquareRange& range,
                         U16 minHeight) {
    SplitTreeNode* leaf = newNode(allocator);
    leaf->leafValue = S32(material);
    // Closed from below half a unit under the square when the box reaches down that far.
    if (F32(range.bottom) - 0.5f > F32(minHeight)) {
        return leaf;
    }
    SplitTreeNode* bottom = newNode(allocator);
    // The plane faces down. For a lowest height of 10 its constant is 9.5, so z = 9 gives +0.5, in
    // front and open, while z = 10 gives -0.5, behind and solid.
    bottom->plane.set(0.0f, 0.0f, -1.0f, minHeight / TerrainFile::HeightScale - 0.5f);
    bottom->back = leaf;
    return bottom;
}

// The surface plane of a triangle: open above, solid below.
SplitTreeNode* surfaceNode(ChunkAllocator* allocator, const Point3F* p, const U32* t, U32 material,
                           const SquareRange& range, U16 minHeight) {
    SplitTreeNode* node = newNode(allocator);
    // The order of the three corners makes the upper side the front; reversing it would put the
    // solid part above the ground.
    node->plane.setFromThreePoints(p[t[0]], p[t[1]], p[t[2]]);
    node->back = solidLeaf(allocator, material, range, minHeight);
    return node;
}

// Joins the earlier part and the next piece across a plane; nothing to join is either.
SplitTreeNode* joinAcross(ChunkAllocator* allocator, SplitTreeNode* earlier, SplitTreeNode* next,
                          const Plane3F& plane) {
    // Separate pieces have separate nodes, so equality here means that both are null. If just one
    // is null a node is still needed, since the plane keeps the other piece from extending over
    // the empty side.
    if (earlier == next) {
        return earlier;
    }
    SplitTreeNode* node = newNode(allocator);
    node->plane = plane;
    node->back = earlier;
    node->front = next;
    return node;
}

// A used square: its first triangle's plane over a solid leaf, and when the square is not
// planar a vertical plane through the split diagonal with the second triangle beyond it.
SplitTreeNode* squareTree(ChunkAllocator* allocator, const TerrainFile& file, F32 s, S32 x, S32 y,
                          const SquareRange& range) {
    const Point3F p[4] = {cornerPoint(file, s, x, y), cornerPoint(file, s, x, y + 1),
                          cornerPoint(file, s, x + 1, y + 1), cornerPoint(file, s, x + 1, y)};
    const bool splitMain = (file.gridBlock(0, x, y).flags & GridBlock::SplitMain) != 0;
    const U32(*triangles)[3] = splitMain ? MainTriangles : OtherTriangles;
    const U32 material = squareMaterial(file, x, y);
    const U16 minHeight = file.gridBlock(0, x, y).minHeight;
    SplitTreeNode* square = surfaceNode(allocator, p, triangles[0], material, range, minHeight);
    // The corner off the first triangle: 3 for the main split, 2 for the other.
    if (std::fabs(square->plane.distanceTo(p[splitMain ? 3 : 2])) <= PlanarTolerance) {
        return square;
    }
    // The first triangle lies behind the diagonal's plane.
    Point3F normal = splitMain ? Point3F(1.0f, -1.0f, 0.0f) : Point3F(1.0f, 1.0f, 0.0f);
    // For the main split the plane through corner 0 has corner 1 on its negative side and corner 3
    // on its positive side. For the other split, through corner 1, these are corners 0 and 2.
    normal.normalize();
    SplitTreeNode* diagonal = newNode(allocator);
    diagonal->plane.setFromPointNormal(p[splitMain ? 0 : 1], normal);
    diagonal->back = square;
    diagonal->front = surfaceNode(allocator, p, triangles[1], material, range, minHeight);
    return diagonal;
}

} // namespace

// Unlike collectConvexes and emitPolygons, this takes the box in object space already. The result
// is null when no square is used. The outer sides get no planes, so the border squares extend past
// the range and the tree describes the terrain just within the box.
SplitTreeNode* TerrainBlock::buildCollisionTree(ChunkAllocator* allocator, const Box3F& box) {
    SquareRange range;
    const F32 s = squareWidth();
    if (!mFile || !allocator || !rangeOfBox(*mFile, s, box, range)) {
        return nullptr;
    }
    SplitTreeNode* tree = nullptr;
    for (S32 y = range.y0; y <= range.y1; ++y) {
        SplitTreeNode* row = nullptr;
        for (S32 x = range.x0; x <= range.x1; ++x) {
            SplitTreeNode* square = squareUsed(*mFile, x, y, range)
                                        ? squareTree(allocator, *mFile, s, x, y, range)
                                        : nullptr;
            // The plane stands on the line between square x - 1 and square x, with the squares so
            // far behind it. Three squares nest as ((0, 1), 2), so the root of a row splits off
            // its last square; rows are joined the same way along y.
            row = x == range.x0
                      ? square
                      : joinAcross(allocator, row, square, Plane3F(1.0f, 0.0f, 0.0f, -F32(x) * s));
        }
        tree = y == range.y0
                   ? row
                   : joinAcross(allocator, tree, row, Plane3F(0.0f, 1.0f, 0.0f, -F32(y) * s));
    }
    return tree;
}
