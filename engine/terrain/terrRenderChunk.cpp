// TerrainRenderer: chunk geometry: new points, the level of detail of a chunk, its seams and
// the fans and triangles it puts into the batch, clipped to the far distance.
#include "terrain/terrRender.h"

#include "terrain/terrData.h"
#include "terrain/terrTexCache.h"

#include <cmath>

namespace {

// A primitive is stored in mPrimitives as its GL mode, its index count and then the indices; the
// modes are OpenGL's own values for triangles and triangle fans.
constexpr U16 GLTriangles = 4;
constexpr U16 GLTriangleFan = 6;
// Marks that no triangle list is open. It cannot clash with a real start, since word indices stay
// below PrimitiveWords (16384).
constexpr U16 NoList = 0xFFFF;
// Starting cap for the switch distances in chunkDetail, so even the coarsest level's switch
// distance lies at or below it.
constexpr F32 FarthestLevel = 1000000.0f;

F32 lerp(F32 from, F32 to, F32 t) {
    return from + (to - from) * t;
}

// Grid position (column, row) of each place of a full-detail chunk's boundary ring,
// clockwise from the top-left corner.
constexpr S32 RingGrid[16][2] = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {4, 3}, {4, 2}, {4, 1},
                                 {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}};

} // namespace

// ---- Points ------------------------------------------------------------------------------------

F32 TerrainRenderer::gridHeight(S32 squareX, S32 squareY) const {
    return mBlock->getFile()->height(squareX, squareY) / TerrainFile::HeightScale;
}

// fogS is 0 at the fog's visible distance, grows toward the camera and turns negative beyond it;
// neither coordinate is clamped here.
void TerrainRenderer::pointFog(const Point3F& point, F32* distance, F32* fogS, F32* fogT) const {
    *distance = (point - mCamera).length();
    *fogS = (mFogVisibleDistance - *distance) * mInvFogRange;
    *fogT = (point.z - mFogHeightOffset) * mInvFogHeightRange;
}

// Returns null when the scratch block is exhausted, so callers must pass the null on or check it.
// Stamp 0 means not yet placed, which works only while the batch stamp in use is not 0.
CornerVertex* TerrainRenderer::newCorner(const Point3F& point) {
    auto* corner = static_cast<CornerVertex*>(takeScratch(sizeof(CornerVertex)));
    if (!corner) {
        return nullptr;
    }
    corner->point = point;
    pointFog(point, &corner->distance, &corner->fogS, &corner->fogT);
    corner->stamp = 0;
    corner->vertexIndex = 0;
    return corner;
}

// Takes squares counted within the current tile and adds the tile's origin, unlike addGridVertex,
// which takes absolute squares.
CornerVertex* TerrainRenderer::newGridCorner(S32 squareX, S32 squareY) {
    return newCorner(Point3F(squareX * mSquareSize + mTileOriginX,
                             squareY * mSquareSize + mTileOriginY, gridHeight(squareX, squareY)));
}

namespace {

void writeVertex(TerrainVertex& v, const Point3F& point, F32 distance, F32 fogS, F32 fogT) {
    v.point = point;
    v.color[0] = v.color[1] = v.color[2] = v.color[3] = 0;
    v.s = 0.0f;
    // The far clip reads the camera distance back from t, so chunks must be clipped before a pass
    // overwrites t with texture coordinates.
    v.t = distance;
    v.fogS = fogS;
    v.fogT = fogT;
}

// The batch's vertex array and count, held apart from the renderer while a run of vertices
// is written: a byte store to a colour may alias any field, so the renderer's would be read
// again after every vertex.
struct VertexCursor {
    // The count is copied here and written back only by storeInto. Until then nothing may append
    // through the renderer, or both would hand out the same indices.
    explicit VertexCursor(TerrainRenderer& r) : vertices(r.mVertices), count(r.mVertexCount) {}
    void storeInto(TerrainRenderer& r) const { r.mVertexCount = count; }
    // The caller must have room for the vertex. The index fits 16 bits because VertexCapacity is
    // 5225.
    U16 append(const Point3F& point, F32 distance, F32 fogS, F32 fogT) {
        writeVertex(vertices[count], point, distance, fogS, fogT);
        return U16(count++);
    }

    TerrainVertex* const vertices;
    U32 count;
};

U16 appendVertex(TerrainRenderer& r, const Point3F& point, F32 distance, F32 fogS, F32 fogT) {
    VertexCursor cursor(r);
    const U16 index = cursor.append(point, distance, fogS, fogT);
    cursor.storeInto(r);
    return index;
}

// Gives a corner one vertex per batch: the first chunk to reach it appends it, and later chunks
// with the same stamp reuse the index. Chunks that meet at a corner therefore share the very same
// vertex.
U16 placeCorner(VertexCursor& cursor, U32 batchStamp, CornerVertex* corner) {
    if (corner->stamp != batchStamp) {
        corner->vertexIndex =
            cursor.append(corner->point, corner->distance, corner->fogS, corner->fogT);
        corner->stamp = batchStamp;
    }
    return corner->vertexIndex;
}

// Absolute square positions of a chunk place to object space.
Point3F squarePoint(const TerrainRenderer& r, S32 squareX, S32 squareY) {
    return Point3F(squareX * r.mSquareSize, squareY * r.mSquareSize,
                   r.gridHeight(squareX, squareY));
}

} // namespace

U16 TerrainRenderer::addGridVertex(S32 squareX, S32 squareY) {
    const Point3F point = squarePoint(*this, squareX, squareY);
    F32 distance, fogS, fogT;
    pointFog(point, &distance, &fogS, &fogT);
    return appendVertex(*this, point, distance, fogS, fogT);
}

// Only the height moves toward the given point; x and y stay on the grid. Morph 0 leaves the true
// height and 1 gives the height of toward, and the distance and fog are worked out after the move.
U16 TerrainRenderer::addMorphedVertex(S32 squareX, S32 squareY, const Point3F& toward, F32 morph) {
    Point3F point = squarePoint(*this, squareX, squareY);
    point.z = lerp(point.z, toward.z, morph);
    F32 distance, fogS, fogT;
    pointFog(point, &distance, &fogS, &fogT);
    return appendVertex(*this, point, distance, fogS, fogT);
}

// Appends the point where edge a-b meets the given distance, taking distance as linear along the
// edge. With ends at 90 and 110 and a distance of 100, t is 0.5 and the point is the middle of the
// edge.
U16 TerrainRenderer::vertexAtDistance(U16 a, U16 b, F32 distance) {
    // Always from the lower index, so both fans sharing an edge make the same point.
    if (b < a) {
        const U16 swap = a;
        a = b;
        b = swap;
    }
    const TerrainVertex& va = mVertices[a];
    const TerrainVertex& vb = mVertices[b];
    const F32 span = vb.t - va.t;
    // Ends at equal distance would divide by zero, so the first end is used.
    const F32 t = span != 0.0f ? (distance - va.t) / span : 0.0f;
    Point3F point;
    point.interpolate(va.point, vb.point, t);
    // Stores the requested distance itself rather than measuring the new point, so the vertex
    // counts as lying exactly on the limit.
    return appendVertex(*this, point, distance, lerp(va.fogS, vb.fogS, t),
                        lerp(va.fogT, vb.fogT, t));
}

// ---- Primitives --------------------------------------------------------------------------------

namespace {

bool roomFor(const TerrainRenderer& r, U32 words) {
    return r.mPrimitiveLength + words <= TerrainRenderer::PrimitiveWords;
}

void emitFanPrimitive(TerrainRenderer& r, const U16* fan, U32 count) {
    // A fan written after an open triangle list ends that list, because the list can grow only at
    // the end of the array. The next addTriangle must start a new one.
    r.mTriangleListStart = NoList;
    // The two extra words are the mode and the count. A fan that does not fit is left out whole,
    // so the array holds no half-written primitive.
    if (!roomFor(r, count + 2)) {
        return;
    }
    U16* out = r.mPrimitives + r.mPrimitiveLength;
    out[0] = GLTriangleFan;
    out[1] = U16(count);
    for (U32 i = 0; i < count; ++i) {
        out[2 + i] = fan[i];
    }
    r.mPrimitiveLength += count + 2;
}

} // namespace

// Adds to the open triangle list, or opens one first. A list opened at word 100 has its mode at
// 100, its count at 101 and its indices from 102; after two triangles the count is 6 and the next
// free word is 108.
void TerrainRenderer::addTriangle(U16 a, U16 b, U16 c) {
    if (mTriangleListStart == NoList) {
        // Five words are the header and one triangle, so a list is not opened without room for its
        // first triangle.
        if (!roomFor(*this, 5)) {
            return;
        }
        mTriangleListStart = U16(mPrimitiveLength);
        mPrimitives[mPrimitiveLength++] = GLTriangles;
        mPrimitives[mPrimitiveLength++] = 0;
    }
    if (!roomFor(*this, 3)) {
        return;
    }
    mPrimitives[mPrimitiveLength++] = a;
    mPrimitives[mPrimitiveLength++] = b;
    mPrimitives[mPrimitiveLength++] = c;
    // The count is kept up to date with each triangle, so the list can be drawn whenever adding
    // stops.
    mPrimitives[mTriangleListStart + 1] += 3;
}

// Cuts each triangle of the fan on its own, walking its three edges and keeping inside corners and
// crossing points in order. With the limit at 100 and corners at 90, 110 and 110, it keeps the
// first corner and two crossings: one triangle.
void TerrainRenderer::clipFanToFarDistance(const U16* fan, U32 count) {
    for (U32 i = 1; i + 1 < count; ++i) {
        const U16 corners[3] = {fan[0], fan[i], fan[i + 1]};
        // A triangle's outline crosses the limit either not at all or twice, so at most two inside
        // corners and two crossings are kept.
        U16 kept[4];
        U32 keptCount = 0;
        for (U32 k = 0; k < 3; ++k) {
            const U16 a = corners[k];
            const U16 b = corners[(k + 1) % 3];
            const bool aInside = mVertices[a].t <= mFarDistance;
            const bool bInside = mVertices[b].t <= mFarDistance;
            if (aInside) {
                kept[keptCount++] = a;
            }
            if (aInside != bInside) {
                kept[keptCount++] = vertexAtDistance(a, b, mFarDistance);
            }
        }
        // Nothing kept adds no triangle, three points add one, and four add two that share
        // kept[0].
        for (U32 k = 1; k + 1 < keptCount; ++k) {
            addTriangle(kept[0], kept[k], kept[k + 1]);
        }
    }
}

namespace {

// A fan of the chunk: drawn whole when every point lies within the far distance.
void emitFan(TerrainRenderer& r, const U16* fan, U32 count, bool farClip) {
    bool inside = true;
    // Without farClip the loop does not run and the fan counts as inside, which saves reading the
    // distances of chunks known to lie within range.
    for (U32 i = 0; i < count && farClip; ++i) {
        inside = inside && r.mVertices[fan[i]].t <= r.mFarDistance;
    }
    if (inside) {
        emitFanPrimitive(r, fan, count);
    } else {
        r.clipFanToFarDistance(fan, count);
    }
}

} // namespace

// ---- Level of detail ---------------------------------------------------------------------------

void TerrainRenderer::chunkDetail(const U16 errors[3], F32 distance, F32 errorScale, S32* level,
                                  F32* morph) {
    *morph = 0.0f;
    // Close to the camera full detail is forced, since a chunk with zero errors would otherwise
    // pass the level 2 test at any distance.
    if (distance < 1.0f) {
        *level = -1;
        return;
    }
    // Tries the coarsest level first. w is the distance from which level i's error is acceptable;
    // over the last quarter before w the next finer level is used and morphs toward level i. If
    // level 2 has w = 400, a distance of 350 gives limit 300, level 1 and morph (350 - 300) / 100
    // = 0.5.
    S32 i = 2;
    F32 limit = FarthestLevel;
    while (i >= 0) {
        F32 w = errors[i] / TerrainFile::HeightScale / errorScale;
        // Keeps a finer level's switch distance from reaching into the morph range of the level
        // above it. With the limit at 300, a w of 500 becomes 300, so level 1 holds unmorphed at
        // 300 and level 0 takes over just below with a morph near 1.
        if (w > limit) {
            w = limit;
        }
        if (w <= distance) {
            *level = i;
            return;
        }
        limit = 0.75f * w;
        --i;
        if (limit < distance) {
            *level = i;
            *morph = (distance - limit) / (0.25f * w);
            return;
        }
    }
    *level = -1;
}

// Queues the chunk under the current texture entry and registers it with its four seams. Nothing
// is put into the batch yet, because a seam's shape depends on the levels of both chunks beside
// it.
void TerrainRenderer::addChunk(const BlockVisit& visit, F32 distance, U32 lightMask, bool farClip,
                               bool detail, bool bump) {
    TerrainTexEntry* entry = TerrainTextureCache::current();
    for (SeamEdge* seam : visit.seams) {
        // A seam may be missing when scratch ran out; the chunk is then dropped before it is
        // linked anywhere.
        if (!seam) {
            return;
        }
    }
    auto* chunk = static_cast<DrawChunk*>(takeScratch(sizeof(DrawChunk)));
    if (!chunk || !entry) {
        return;
    }
    for (U32 i = 0; i < 4; ++i) {
        chunk->edges[i] = visit.seams[i];
    }
    chunk->localX = visit.x;
    chunk->localY = visit.y;
    chunk->x = visit.x + mTileOffsetX;
    chunk->y = visit.y + mTileOffsetY;
    const TerrainFile* file = mBlock->getFile();
    // One record covers 4 x 4 squares, so square (20, 8) reads column 5 of row 2.
    const DetailChunk& record =
        file->detailChunks[(U32(visit.y) >> 2) * TerrainFile::ChunkSide + (U32(visit.x) >> 2)];
    const U16 errors[3] = {record.error1, record.error2, record.error3};
    chunkDetail(errors, distance, mErrorScale, &chunk->level, &chunk->morph);
    // Holes belong only to the tile at offset zero; the repeated tiles are drawn without them.
    chunk->emptyMask = mTileOffsetX == 0 && mTileOffsetY == 0 ? record.emptyMask : 0;
    chunk->farClip = farClip;
    chunk->detail = detail;
    chunk->bump = bump;
    chunk->lightMask = lightMask;
    chunk->zodiacMask = visit.zodiacMask;
    chunk->next = entry->chunks;
    entry->chunks = chunk;
    for (SeamEdge* seam : chunk->edges) {
        // The first chunk to arrive takes slot 0 and its neighbour slot 1. An edge at the border
        // of what is drawn keeps slot 1 empty.
        seam->chunks[seam->chunks[0] ? 1 : 0] = chunk;
    }
    ++mStats.chunks;
}

// ---- Seams -------------------------------------------------------------------------------------

void TerrainRenderer::resolveSeamEdge(SeamEdge* edge) {
    edge->resolved = true;
    const DrawChunk* a = edge->chunks[0];
    // An edge with a single chunk is treated as if its neighbour had the same level and morph.
    const DrawChunk* b = edge->chunks[1] ? edge->chunks[1] : a;
    const S32 fine = a->level < b->level ? a->level : b->level;
    const S32 coarse = a->level < b->level ? b->level : a->level;
    // At equal levels the larger morph wins, so both sides agree on one value; at different levels
    // the coarser chunk's morph counts.
    F32 h = a->morph > b->morph ? a->morph : b->morph;
    if (a->level != b->level) {
        h = a->level > b->level ? a->morph : b->morph;
    }
    edge->mode = 0;
    if (fine == 2) {
        return;
    }
    const CornerVertex* p1 = edge->first;
    const CornerVertex* p2 = edge->second;
    SeamPoint& m = edge->points[1];
    // This sets x and y halfway along the edge; the height is set again below.
    m.point.interpolate(p1->point, p2->point, 0.5f);
    const F32 averageZ = (p1->point.z + p2->point.z) * 0.5f;
    const F32 averageFogS = (p1->fogS + p2->fogS) * 0.5f;
    const F32 averageFogT = (p1->fogT + p2->fogT) * 0.5f;
    // A level 2 chunk has a straight edge here, so the midpoint lies on the line between the
    // corners. Its fog is averaged too, to match what interpolation along the unsplit edge gives.
    if (coarse == 2) {
        m.point.z = averageZ;
        m.distance = (m.point - mCamera).length();
        m.fogS = averageFogS;
        m.fogT = averageFogT;
    } else {
        m.point.z = gridHeight(edge->squareX + 2 * edge->stepX, edge->squareY + 2 * edge->stepY);
        // Level 1 morphs toward level 2, where the midpoint has no height of its own, so h slides
        // it from the grid height onto the straight line. At h = 1 it meets the level 2 edge
        // without a jump.
        if (coarse == 1) {
            m.point.z = lerp(m.point.z, averageZ, h);
        }
        pointFog(m.point, &m.distance, &m.fogS, &m.fogT);
        if (coarse == 1) {
            m.fogS = lerp(m.fogS, averageFogS, h);
            m.fogT = lerp(m.fogT, averageFogT, h);
        }
    }
    if (fine >= 0) {
        edge->mode = 1;
        return;
    }
    edge->mode = 3;
    const Point3F ends[2] = {p1->point, p2->point};
    const F32 endFogS[2] = {p1->fogS, p2->fogS};
    const F32 endFogT[2] = {p1->fogT, p2->fogT};
    // The quarter points are built from the finished midpoint, so they follow any flattening or
    // morph it received. k = 0 fills points[0], one square from the first corner, and k = 1 fills
    // points[2], three squares from it.
    for (U32 k = 0; k < 2; ++k) {
        SeamPoint& q = edge->points[k * 2];
        const S32 steps = k == 0 ? 1 : 3;
        q.point.interpolate(ends[k], m.point, 0.5f);
        const F32 neighbourZ = (ends[k].z + m.point.z) * 0.5f;
        const F32 neighbourFogS = (endFogS[k] + m.fogS) * 0.5f;
        const F32 neighbourFogT = (endFogT[k] + m.fogT) * 0.5f;
        // The coarser chunk has no quarter points of its own, so they are laid on the line between
        // corner and midpoint and leave its edge straight.
        if (coarse >= 0) {
            q.point.z = neighbourZ;
            q.distance = (q.point - mCamera).length();
            q.fogS = neighbourFogS;
            q.fogT = neighbourFogT;
            continue;
        }
        q.point.z = gridHeight(edge->squareX + steps * edge->stepX,
                               edge->squareY + steps * edge->stepY);
        // Both chunks are at full detail here, so the point morphs from its grid height toward the
        // line that level 0 would show.
        if (h != 0.0f) {
            q.point.z = lerp(q.point.z, neighbourZ, h);
        }
        pointFog(q.point, &q.distance, &q.fogS, &q.fogT);
        if (h != 0.0f) {
            q.fogS = lerp(q.fogS, neighbourFogS, h);
            q.fogT = lerp(q.fogT, neighbourFogT, h);
        }
    }
}

// Resolving happens once, but the points are appended again for each batch that uses the edge,
// since vertex indices hold only within one batch.
void TerrainRenderer::placeSeamPoints(SeamEdge* edge) {
    if (!edge->resolved) {
        resolveSeamEdge(edge);
    }
    edge->stamp = mBatchStamp;
    VertexCursor cursor(*this);
    // The points get consecutive indices from here, which appendEdge relies on. In mode 1 this is
    // the index of points[1], the only point placed.
    edge->firstIndex = U16(cursor.count);
    // Mode 1 carries only the midpoint (points[1]); mode 3 all three, in edge order.
    const U32 first = edge->mode == 3 ? 0 : 1;
    // Mode 0 gives the range 1 to 0, so nothing is appended.
    const U32 last = edge->mode == 0 ? 0 : (edge->mode == 3 ? 3 : 2);
    for (U32 i = first; i < last; ++i) {
        const SeamPoint& p = edge->points[i];
        cursor.append(p.point, p.distance, p.fogS, p.fogT);
    }
    cursor.storeInto(*this);
}

// ---- Emission ----------------------------------------------------------------------------------

namespace {

// The chunk's boundary, clockwise from the top-left corner, and where each edge's midpoint
// lies in it (-1 for an edge without one).
struct Ring {
    // Sixteen is the most a ring needs: four corners and three interior points on each of four
    // edges.
    U16 index[16];
    U32 count = 0;
    S32 midpoint[4] = {-1, -1, -1, -1};
    U32 corner[4] = {}; // top-left, top-right, bottom-right, bottom-left
};

// The mode doubles as the number of interior points. The middle one is n / 2 in either direction:
// 0 of one point, 1 of three.
void appendEdge(Ring& ring, const SeamEdge* edge, U32 side, bool reversed) {
    const U32 n = edge->mode;
    for (U32 k = 0; k < n; ++k) {
        const U32 i = reversed ? n - 1 - k : k;
        if (i == n / 2) {
            ring.midpoint[side] = S32(ring.count);
        }
        ring.index[ring.count++] = U16(edge->firstIndex + i);
    }
}

// Needs the four edges' seam points to be in the current batch already, because it reads their
// firstIndex. Top and right edges already run clockwise; bottom and left run against it and are
// read in reverse.
Ring buildRing(TerrainRenderer& r, DrawChunk* chunk) {
    Ring ring;
    SeamEdge* const* e = chunk->edges;
    VertexCursor cursor(r);
    const U32 stamp = r.mBatchStamp;
    ring.corner[0] = ring.count;
    ring.index[ring.count++] = placeCorner(cursor, stamp, e[DrawChunk::Top]->first);
    appendEdge(ring, e[DrawChunk::Top], DrawChunk::Top, false);
    ring.corner[1] = ring.count;
    ring.index[ring.count++] = placeCorner(cursor, stamp, e[DrawChunk::Top]->second);
    appendEdge(ring, e[DrawChunk::Right], DrawChunk::Right, false);
    ring.corner[2] = ring.count;
    ring.index[ring.count++] = placeCorner(cursor, stamp, e[DrawChunk::Bottom]->second);
    appendEdge(ring, e[DrawChunk::Bottom], DrawChunk::Bottom, true);
    ring.corner[3] = ring.count;
    ring.index[ring.count++] = placeCorner(cursor, stamp, e[DrawChunk::Bottom]->first);
    appendEdge(ring, e[DrawChunk::Left], DrawChunk::Left, true);
    cursor.storeInto(r);
    return ring;
}

// The mask bits of the 2 x 2 squares of a quadrant whose lower-left square is (column, row).
U16 quadrantMask(S32 column, S32 row) {
    const U16 bit = U16(1u << (row * 4 + column));
    return U16(bit | (bit << 1) | (bit << 4) | (bit << 5));
}

// Quadrants clockwise from the top-left: the lower-left square of each and its ring span
// (from one edge midpoint to the next).
struct QuadrantPlace {
    S32 column;
    S32 row;
    U32 fromSide;
    U32 toSide;
};
// The order matches Ring::corner, so a quadrant's number also picks its outer corner.
constexpr QuadrantPlace Quadrants[4] = {{0, 2, DrawChunk::Left, DrawChunk::Top},
                                        {2, 2, DrawChunk::Top, DrawChunk::Right},
                                        {2, 0, DrawChunk::Right, DrawChunk::Bottom},
                                        {0, 0, DrawChunk::Bottom, DrawChunk::Left}};

} // namespace

namespace {

// Levels 1 and 2: one fan around the centre through the whole boundary.
void emitWholeFan(TerrainRenderer& r, const DrawChunk* chunk, const Ring& ring, U16 centre) {
    U16 fan[20];
    fan[0] = centre;
    for (U32 i = 0; i < ring.count; ++i) {
        fan[1 + i] = ring.index[i];
    }
    // Repeating the first boundary point closes the fan. A full ring makes 18 entries, which fits
    // the array.
    fan[1 + ring.count] = ring.index[0];
    emitFan(r, fan, ring.count + 2, chunk->farClip);
}

// Level 0: a fan per quadrant around its morphed centre, through the quadrant's stretch of
// the boundary (edge midpoint, corner, edge midpoint) and the chunk's centre.
void emitQuadrantFans(TerrainRenderer& r, const DrawChunk* chunk, const Ring& ring, U16 centre) {
    const Point3F c = r.mVertices[centre].point;
    for (U32 quadrant = 0; quadrant < 4; ++quadrant) {
        const QuadrantPlace& q = Quadrants[quadrant];
        const U16 mask = quadrantMask(q.column, q.row);
        if ((chunk->emptyMask & mask) == mask) {
            continue;
        }
        // A level 0 chunk makes each of its edges resolve to mode 1 or 3, so the midpoints looked
        // up here exist.
        const S32 from = ring.midpoint[q.fromSide];
        const S32 to = ring.midpoint[q.toSide];
        // The span wraps for the top-left quadrant. In a ring of 8 its stretch runs from 7 to 1,
        // so the span is (1 - 7 + 8) % 8 = 2 and places 7, 0 and 1 are used.
        const S32 span = (to - from + S32(ring.count)) % S32(ring.count);
        Point3F toward;
        // In the level 1 fan a straight edge joins the chunk's centre to this corner and passes
        // over the quadrant's centre. Morphing to its middle makes the two levels meet.
        toward.interpolate(r.mVertices[ring.index[ring.corner[quadrant]]].point, c, 0.5f);
        U16 fan[20];
        U32 n = 0;
        fan[n++] =
            r.addMorphedVertex(chunk->x + q.column + 1, chunk->y + q.row + 1, toward, chunk->morph);
        for (S32 k = 0; k <= span; ++k) {
            fan[n++] = ring.index[(from + k) % ring.count];
        }
        fan[n++] = centre;
        fan[n++] = fan[1];
        emitFan(r, fan, n, chunk->farClip);
    }
}

// Around a quadrant centre, clockwise from its top-left.
constexpr S32 Around[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};

// A partly empty quadrant: the two fan triangles over each square that is not a hole.
void emitQuadrantSquares(TerrainRenderer& r, const DrawChunk* chunk, const U16 fan[10], S32 cx,
                         S32 cy) {
    for (U32 k = 0; k < 8; ++k) {
        // The sum of two neighbouring offsets tells on which side of the quadrant centre the
        // triangle lies. With the centre at (3, 1) and k = 2 the sums are 2 and 1, so the square
        // is (3, 1), bit 7. The sums are nonzero for each k.
        const S32 sx = cx + ((Around[k][0] + Around[(k + 1) % 8][0]) > 0 ? 0 : -1);
        const S32 sy = cy + ((Around[k][1] + Around[(k + 1) % 8][1]) > 0 ? 0 : -1);
        if (chunk->emptyMask & (1u << (sy * 4 + sx))) {
            continue;
        }
        const U16 triangle[3] = {fan[0], fan[1 + k], fan[2 + k]};
        if (chunk->farClip) {
            r.clipFanToFarDistance(triangle, 3);
        } else {
            r.addTriangle(triangle[0], triangle[1], triangle[2]);
        }
    }
}

// Full detail: the 5 x 5 corners of the squares, a fan of eight triangles per quadrant.
void emitFullDetail(TerrainRenderer& r, const DrawChunk* chunk, const Ring& ring, U16 centre) {
    U16 grid[5][5];
    // A full-detail chunk makes its four edges resolve to mode 3, so the ring has all 16 places
    // and matches RingGrid one to one.
    for (U32 i = 0; i < 16; ++i) {
        grid[RingGrid[i][0]][RingGrid[i][1]] = ring.index[i];
    }
    grid[2][2] = centre;
    const Point3F c = r.mVertices[centre].point;
    // Inner midpoints, morphed toward the average of the centre and the edge midpoint.
    const S32 inner[4][4] = {{2, 3, 2, 4}, {3, 2, 4, 2}, {2, 1, 2, 0}, {1, 2, 0, 2}};
    for (const auto& p : inner) {
        Point3F toward;
        toward.interpolate(c, r.mVertices[grid[p[2]][p[3]]].point, 0.5f);
        grid[p[0]][p[1]] =
            r.addMorphedVertex(chunk->x + p[0], chunk->y + p[1], toward, chunk->morph);
    }
    for (const QuadrantPlace& q : Quadrants) {
        const U16 mask = quadrantMask(q.column, q.row);
        const U16 empty = U16(chunk->emptyMask & mask);
        if (empty == mask) {
            continue;
        }
        const S32 cx = q.column + 1;
        const S32 cy = q.row + 1;
        U16 fan[10];
        // The quadrant centre is not morphed, because level 0 starts with it at its true height.
        fan[0] = r.addGridVertex(chunk->x + cx, chunk->y + cy);
        for (U32 k = 0; k < 8; ++k) {
            fan[1 + k] = grid[cx + Around[k][0]][cy + Around[k][1]];
        }
        fan[9] = fan[1];
        if (empty) {
            emitQuadrantSquares(r, chunk, fan, cx, cy);
        } else {
            emitFan(r, fan, 10, chunk->farClip);
        }
    }
}

} // namespace

// Puts one queued chunk into the current batch. Seam points go first because the ring refers to
// their indices, and the ring goes before the interior, which is built from its vertices.
void TerrainRenderer::emitChunk(DrawChunk* chunk) {
    // Starts the chunk with no open list, so its triangles are not added to one begun for an
    // earlier chunk.
    mTriangleListStart = NoList;
    for (SeamEdge* edge : chunk->edges) {
        emitSeamPoints(edge);
    }
    const Ring ring = buildRing(*this, chunk);
    // The centre is a vertex at every level, so it needs no morph.
    const U16 centre = addGridVertex(chunk->x + 2, chunk->y + 2);
    if (chunk->level >= 1) {
        emitWholeFan(*this, chunk, ring, centre);
    } else if (chunk->level == 0) {
        emitQuadrantFans(*this, chunk, ring, centre);
    } else {
        emitFullDetail(*this, chunk, ring, centre);
    }
}
