// FluidSurface: the frame's tessellation. A quad tree over the 3 x 3 tiles around the eye
// skips nodes outside the frustum or dry, emits full ones whole, and fills the shared
// buffers with blocks whose detail falls off between 75 and 150 units from the eye.
#include "terrain/fluidSurface.h"

#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"

#include <algorithm>
#include <cmath>

namespace {

// The 32 triangles over the 5 x 5 vertices of a full block (row x 5 + column).
const U8 BlockTriangles[32][3] = {
    {0, 1, 6},    {6, 5, 0},    {2, 7, 6},    {6, 1, 2},    {2, 3, 8},    {8, 7, 2},
    {4, 9, 8},    {8, 3, 4},    {6, 11, 10},  {10, 5, 6},   {6, 7, 12},   {12, 11, 6},
    {8, 13, 12},  {12, 7, 8},   {8, 9, 14},   {14, 13, 8},  {10, 11, 16}, {16, 15, 10},
    {12, 17, 16}, {16, 11, 12}, {12, 13, 18}, {18, 17, 12}, {14, 19, 18}, {18, 13, 14},
    {16, 21, 20}, {20, 15, 16}, {16, 17, 22}, {22, 21, 16}, {18, 23, 22}, {22, 17, 18},
    {18, 19, 24}, {24, 23, 18}};

constexpr F32 FullDetailDistance = 75.0f;
constexpr F32 NoDetailDistance = 150.0f;
constexpr F32 TileSize = 2048.0f;

// Gives 1 up to 75 units, 0.5 at 112.5 and 0 from 150 on. Dividing by FullDetailDistance works
// only because the fall-off range, 150 - 75, is equally long; change the two constants together.
F32 detailWeight(F32 distance) {
    if (distance > NoDetailDistance) {
        return 0.0f;
    }
    if (distance < FullDetailDistance) {
        return 1.0f;
    }
    return (NoDetailDistance - distance) / FullDetailDistance;
}

} // namespace

// The two sines add up to between -2 and 2, so the surface swings by at most twice mQuarterWave
// about its height.
F32 FluidSurface::waveAt(F32 x, F32 y) const {
    return (std::sin(x * 0.05f + mTime) + std::sin(y * 0.05f + mTime)) * mQuarterWave +
           mSettings.surfaceHeight;
}

// Measured to the flat surface rather than the wave, so the distance, and with it the detail
// weight, depends only on x and y. Neighbouring blocks therefore agree on the corners they share.
F32 FluidSurface::eyeDistance(F32 x, F32 y) const {
    return (Point3F(x, y, mSettings.surfaceHeight) - mEye).length();
}

// Each block emitter asks this before its first vertex and drops the whole block when the answer
// is no, so no triangle refers to a vertex that was not stored.
bool FluidSurface::hasRoomFor(U32 count) const {
    return smVertices.size() + count <= MaxVertices;
}

void FluidSurface::addTriangle(U32 a, U32 b, U32 c) {
    // Indices are 16 bits wide, so MaxVertices must not allow a vertex number above 65535.
    smIndices.push_back(U16(a));
    smIndices.push_back(U16(b));
    smIndices.push_back(U16(c));
}

bool FluidSurface::runQuadTree() {
    // Set before any node is processed, because computeVertex hands it to the fog callback.
    mEyeHeightDifference = mSettings.surfaceHeight - mEye.z;
    mEyeUnder = waveAt(mEye.x, mEye.y) > mEye.z && isWaterAt(mEye.x, mEye.y);
    // The buffers are shared, so the triangles of the previous run are lost here and must have
    // been drawn by now.
    smVertices.clear();
    smIndices.clear();
    // Rounding down rather than towards zero matters west of the origin: x = -100 belongs to tile
    // -1, so tiles -2 to 0 are visited.
    const S32 tileX = boundedWhole(std::floor(mEye.x / TileSize));
    const S32 tileY = boundedWhole(std::floor(mEye.y / TileSize));
    for (S32 ty = tileY - 1; ty <= tileY + 1; ++ty) {
        for (S32 tx = tileX - 1; tx <= tileX + 1; ++tx) {
            Node root;
            root.level = 0;
            // Block numbers restart at 0 in each tile, so all nine tiles read the same dry and
            // full bits and the water repeats from tile to tile.
            root.blockX = 0;
            root.blockY = 0;
            root.x0 = F32(tx) * TileSize + F32(mOriginX * 8);
            root.y0 = F32(ty) * TileSize + F32(mOriginY * 8);
            root.size = TileSize;
            const F32 h = mSettings.surfaceHeight;
            root.outcodes[0] = frustumOutcode(Point3F(root.x0, root.y0, h));
            root.outcodes[1] = frustumOutcode(Point3F(root.x0 + root.size, root.y0, h));
            root.outcodes[2] = frustumOutcode(Point3F(root.x0, root.y0 + root.size, h));
            root.outcodes[3] =
                frustumOutcode(Point3F(root.x0 + root.size, root.y0 + root.size, h));
            processNode(root);
        }
    }
    return mEyeUnder;
}

bool FluidSurface::dryAt(const Node& node) const {
    return dryBit(U32(node.level), U32(node.blockX), U32(node.blockY));
}

bool FluidSurface::fullAt(const Node& node) const {
    return fullBit(U32(node.level), U32(node.blockX), U32(node.blockY));
}

// Walks the tree depth first with its own stack instead of recursion. A node is dropped, split
// into four or emitted, and a node at level 5 is a single block that is not split further.
void FluidSurface::processNode(const Node& root) {
    const F32 blockSize = mFine ? 32.0f : 64.0f;
    std::vector<Node> stack{root};
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        // A bit left after the AND means that all four corners lie outside the same frustum plane,
        // so nothing of the node can show.
        if (node.outcodes[0] & node.outcodes[1] & node.outcodes[2] & node.outcodes[3]) {
            continue;
        }
        if (dryAt(node)) {
            continue;
        }
        const bool anyOutside =
            (node.outcodes[0] | node.outcodes[1] | node.outcodes[2] | node.outcodes[3]) != 0;
        // A node is emitted whole only when no corner is outside and its full bit is set. At level
        // 5 it is emitted even if it is partly outside or not full.
        if (node.level < 5 && (anyOutside || !fullAt(node))) {
            const F32 childSize = F32(32 >> (node.level + 1)) * blockSize;
            // Pushed in reverse so that the children are processed in their order.
            for (S32 k = 3; k >= 0; --k) {
                // Bit 0 of k picks the column and bit 1 the row: k = 2 is the child at the node's
                // own x0 and one child size further in y.
                Node child;
                child.level = node.level + 1;
                child.blockX = node.blockX * 2 + (k & 1);
                child.blockY = node.blockY * 2 + (k >> 1);
                child.x0 = node.x0 + F32(k & 1) * childSize;
                child.y0 = node.y0 + F32(k >> 1) * childSize;
                child.size = childSize;
                const F32 h = mSettings.surfaceHeight;
                child.outcodes[0] = frustumOutcode(Point3F(child.x0, child.y0, h));
                child.outcodes[1] = frustumOutcode(Point3F(child.x0 + childSize, child.y0, h));
                child.outcodes[2] = frustumOutcode(Point3F(child.x0, child.y0 + childSize, h));
                child.outcodes[3] =
                    frustumOutcode(Point3F(child.x0 + childSize, child.y0 + childSize, h));
                stack.push_back(child);
            }
            continue;
        }
        emitNode(node);
    }
}

void FluidSurface::emitNode(const Node& node) {
    const F32 b = mFine ? 32.0f : 64.0f;
    // A node of level 0 spans 32 blocks a side and one of level 5 a single block.
    const S32 count = 32 >> node.level;
    for (S32 row = 0; row < count; ++row) {
        for (S32 column = 0; column < count; ++column) {
            const F32 x0 = node.x0 + F32(column) * b;
            const F32 y0 = node.y0 + F32(row) * b;
            // Corner order used by all the emitters: bit 0 of the index steps in x, bit 1 in y.
            const F32 distances[4] = {eyeDistance(x0, y0), eyeDistance(x0 + b, y0),
                                      eyeDistance(x0, y0 + b), eyeDistance(x0 + b, y0 + b)};
            F32 weights[4];
            for (U32 i = 0; i < 4; ++i) {
                weights[i] = detailWeight(distances[i]);
            }
            emitBlock(x0, y0, distances, weights);
        }
    }
}

// Picks the block's shape from its corner weights: all four above 0 give the 25-vertex grid, one
// to three a transition fan, none a plain fan of four triangles. An edge carries inner vertices
// exactly when both its ends are above 0, and the neighbour sees the same two weights, so the
// shapes meet without cracks.
void FluidSurface::emitBlock(F32 x0, F32 y0, const F32 distances[4], const F32 weights[4]) {
    U32 positive = 0;
    U32 ones = 0;
    for (U32 i = 0; i < 4; ++i) {
        positive += weights[i] > 0.0f ? 1 : 0;
        ones += weights[i] == 1.0f ? 1 : 0;
    }
    if (positive == 4) {
        emitFullBlock(x0, y0, distances, ones != 4, weights);
    } else if (positive > 0) {
        emitTransitionBlock(x0, y0, distances, weights);
    } else {
        emitCoarseBlock(x0, y0, distances);
    }
}

U32 FluidSurface::addVertex(F32 x, F32 y, F32 distance) {
    smVertices.emplace_back();
    computeVertex(smVertices.back(), x, y, distance);
    return U32(smVertices.size() - 1);
}

void FluidSurface::emitFullBlock(F32 x0, F32 y0, const F32 distances[4], bool morph,
                                 const F32 weights[4]) {
    if (!hasRoomFor(25)) {
        return;
    }
    const U32 first = U32(smVertices.size());
    for (U32 row = 0; row < 5; ++row) {
        for (U32 column = 0; column < 5; ++column) {
            const F32 x = x0 + mBlockOffsets[column];
            const F32 y = y0 + mBlockOffsets[row];
            F32 distance;
            if ((row == 0 || row == 4) && (column == 0 || column == 4)) {
                // Corners reuse the distances already found; row 4, column 0 reads entry 2.
                distance = distances[(row == 4 ? 2 : 0) + (column == 4 ? 1 : 0)];
            } else {
                distance = eyeDistance(x, y);
            }
            addVertex(x, y, distance);
        }
    }
    if (morph) {
        auto edge = [&](U32 a, U32 i1, U32 i2, U32 i3, U32 b, F32 wa, F32 wb) {
            const U32 inner[3] = {first + i1, first + i2, first + i3};
            morphEdge(first + a, inner, first + b, wa, wb);
        };
        // The edges are morphed before the inner ring, because the ring below reads their middle
        // vertices 2, 14, 22 and 10 in their final place.
        edge(0, 1, 2, 3, 4, weights[0], weights[1]);
        edge(4, 9, 14, 19, 24, weights[1], weights[3]);
        edge(24, 23, 22, 21, 20, weights[3], weights[2]);
        edge(20, 15, 10, 5, 0, weights[2], weights[0]);
        // The ring follows the weakest corner. Its target is the midpoint between the centre and
        // the outer vertex opposite, which is where the plain fan's surface runs, so detail melts
        // into the coarse shape. With m = 0.5, a height of 4 between a centre of 1 and an outer
        // vertex of 3 becomes 3.
        const F32 m = *std::min_element(weights, weights + 4);
        const U32 ring[8] = {6, 7, 8, 13, 18, 17, 16, 11};
        const U32 outer[8] = {0, 2, 4, 14, 24, 22, 20, 10};
        const Vertex& centre = smVertices[first + 12];
        for (U32 i = 0; i < 8; ++i) {
            Vertex& v = smVertices[first + ring[i]];
            const Vertex& o = smVertices[first + outer[i]];
            v.position.z = m * v.position.z + (1.0f - m) * (centre.position.z + o.position.z) * 0.5f;
            for (U32 c = 0; c < 2; ++c) {
                v.reflection[c] =
                    m * v.reflection[c] + (1.0f - m) * (centre.reflection[c] + o.reflection[c]) * 0.5f;
            }
        }
    }
    for (const U8* triangle : BlockTriangles) {
        addTriangle(first + triangle[0], first + triangle[1], first + triangle[2]);
    }
}

// Pulls the three inner vertices of an edge towards the straight line between its ends, by a
// weight running from one end to the other: end weights 1 and 0.2 give 0.8, 0.6 and 0.4. A weight
// of 0 puts a vertex on the line, just where a neighbour's unsplit edge runs. Only height and
// reflection move.
void FluidSurface::morphEdge(U32 start, const U32 inner[3], U32 end, F32 startWeight,
                             F32 endWeight) {
    const Vertex a = smVertices[start];
    const Vertex b = smVertices[end];
    for (U32 k = 1; k <= 3; ++k) {
        const F32 w = startWeight + F32(k) * (endWeight - startWeight) / 4.0f;
        const F32 f = F32(k) / 4.0f;
        Vertex& v = smVertices[inner[k - 1]];
        v.position.z = w * v.position.z + (1.0f - w) * (a.position.z + (b.position.z - a.position.z) * f);
        for (U32 c = 0; c < 2; ++c) {
            const F32 line = a.reflection[c] + (b.reflection[c] - a.reflection[c]) * f;
            v.reflection[c] = w * v.reflection[c] + (1.0f - w) * line;
        }
    }
}

void FluidSurface::emitTransitionBlock(F32 x0, F32 y0, const F32 distances[4],
                                       const F32 weights[4]) {
    // 17 is five fan vertices plus three for each of four edges. With at most three corners above
    // 0 no more than two edges are split, so 11 is the most used.
    if (!hasRoomFor(17)) {
        return;
    }
    const F32 b = mFine ? 32.0f : 64.0f;
    const F32 x1 = x0 + b;
    const F32 y1 = y0 + b;
    const U32 first = U32(smVertices.size());
    addVertex(x0, y0, distances[0]);
    addVertex(x1, y0, distances[1]);
    addVertex(x0, y1, distances[2]);
    addVertex(x1, y1, distances[3]);
    const U32 centre = addVertex(x0 + b * 0.5f, y0 + b * 0.5f, eyeDistance(x0 + b * 0.5f, y0 + b * 0.5f));
    // Bottom, right, top, left, each from its start corner to its end corner.
    const U32 edges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& edge : edges) {
        const U32 start = first + edge[0];
        const U32 end = first + edge[1];
        if (weights[edge[0]] > 0.0f && weights[edge[1]] > 0.0f) {
            const Point3F& a = smVertices[start].position;
            const Point3F& e = smVertices[end].position;
            // The coordinates are copied because addVertex can move the vertex storage and leave
            // the references a and e dangling.
            const F32 ax = a.x, ay = a.y, ex = e.x, ey = e.y;
            U32 inner[3];
            for (U32 k = 1; k <= 3; ++k) {
                const F32 x = ax + (ex - ax) * F32(k) * 0.25f;
                const F32 y = ay + (ey - ay) * F32(k) * 0.25f;
                inner[k - 1] = addVertex(x, y, eyeDistance(x, y));
            }
            morphEdge(start, inner, end, weights[edge[0]], weights[edge[1]]);
            // Centre, start, end winds counter-clockwise seen from above, like the full and coarse
            // blocks; the face culling relies on it.
            addTriangle(centre, start, inner[0]);
            addTriangle(centre, inner[0], inner[1]);
            addTriangle(centre, inner[1], inner[2]);
            addTriangle(centre, inner[2], end);
        } else {
            addTriangle(centre, start, end);
        }
    }
}

void FluidSurface::emitCoarseBlock(F32 x0, F32 y0, const F32 distances[4]) {
    if (!hasRoomFor(5)) {
        return;
    }
    const F32 b = mFine ? 32.0f : 64.0f;
    const U32 first = U32(smVertices.size());
    addVertex(x0, y0, distances[0]);
    addVertex(x0 + b, y0, distances[1]);
    addVertex(x0, y0 + b, distances[2]);
    addVertex(x0 + b, y0 + b, distances[3]);
    addVertex(x0 + b * 0.5f, y0 + b * 0.5f, eyeDistance(x0 + b * 0.5f, y0 + b * 0.5f));
    addTriangle(first + 0, first + 1, first + 4);
    addTriangle(first + 1, first + 3, first + 4);
    addTriangle(first + 3, first + 2, first + 4);
    addTriangle(first + 2, first + 0, first + 4);
}

void FluidSurface::computeVertex(Vertex& vertex, F32 x, F32 y, F32 distance) const {
    F32 height = waveAt(x, y);
    const F32 half = mFine ? 16.0f : 32.0f;
    const F32 quarter = mFine ? 8.0f : 16.0f;
    // Near the eye the wave is kept a quarter unit above or below it, on the side where the
    // surface belongs, so that it does not cut through the view. With 64-unit blocks the push is
    // full under 16 units and fades out by 32: a distance of 24 gives t = 0.5.
    if (distance < half) {
        const bool eyeUnder = waveAt(mEye.x, mEye.y) >= mEye.z;
        const F32 r = eyeUnder ? mEye.z + 0.25f : mEye.z - 0.25f;
        if (eyeUnder ? height < r : height > r) {
            if (distance < quarter) {
                height = r;
            } else {
                const F32 t = (half - distance) / quarter;
                height = height * (1.0f - t) + r * t;
            }
        }
    }
    vertex.position.set(x, y, height);

    vertex.fog = mFogColor;
    // Without a fog callback the vertex gets no fog.
    vertex.fog.alpha = mFogCallback ? mFogCallback(distance, mEyeHeightDifference) : 0.0f;

    // A distortion time of 0 freezes the ripple instead of dividing by zero.
    const F32 c =
        mSettings.distortionTime != 0.0f ? mTime * (1.0f / mSettings.distortionTime) : 0.0f;
    const F32 waveX = std::cos(c + x * 0.0066667f);
    const F32 waveY = std::sin(c + y * 0.0066667f);
    F32 u = 0.0f;
    F32 v = 0.0f;
    // Turns the direction from the eye into a texture position: straight below, distance equals
    // height and the result is the middle, 0.5. A point 4 units off in x and 3 below has distance
    // 5, so s = 2 / 25 = 0.08, u = 0.32 and the coordinate is 0.66 before the ripple. The test
    // avoids dividing by zero.
    if (distance >= 0.001f) {
        const F32 s =
            (distance - std::max(std::fabs(height - mEye.z), 0.001f)) / (distance * distance);
        u = (x - mEye.x) * s;
        v = (mEye.y - y) * s;
    }
    vertex.reflection[0] = (u + 1.0f) * 0.5f + waveX * 0.01f;
    vertex.reflection[1] = (v + 1.0f) * 0.5f + waveY * 0.01f;
    // The two waves keep the factor between 0.2 and 0.8, so the reflection shimmers but does not
    // vanish unless its intensity is 0.
    vertex.color = ColorF(1.0f, 1.0f, 1.0f,
                          ((waveX + waveY) * 0.15f + 0.5f) * mSettings.reflectionIntensity);

    const F32 fx = (x - F32(mOriginX * 8)) * mInverseWidth;
    const F32 fy = (y - F32(mOriginY * 8)) * mInverseHeight;
    const F32 dx = std::cos(c + x * mSettings.distortionScale) * mSettings.distortionMagnitude;
    const F32 dy = std::sin(c + y * mSettings.distortionScale) * mSettings.distortionMagnitude;
    // Surface and shore share one ripple and shift together, while the depth coordinates leave it
    // out and stay fixed to the ground position.
    vertex.surface[0] = dx + fx * mSettings.surfaceRepeats;
    vertex.surface[1] = dy + fy * mSettings.surfaceRepeats;
    vertex.shore[0] = dx + fx * mSettings.shoreRepeats;
    vertex.shore[1] = dy + fy * mSettings.shoreRepeats;
    vertex.depth[0] = fx;
    vertex.depth[1] = fy;
    // Stays black unless computeSpecular fills it in later.
    vertex.specular = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
}

// Must run after runQuadTree, since it reads the finished vertex positions. The surface normal is
// taken as straight up, so the z of the half vector alone sets the strength of the highlight.
void FluidSurface::computeSpecular() {
    Point3F light(0.5f, 0.5f, -0.5f);
    LightManager* lights = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    if (lights && lights->sunLight()) {
        light = lights->sunDirection();
    }
    light.normalize();
    // Every vertex is indexed, and shared ones come out the same each time: once per vertex.
    for (Vertex& vertex : smVertices) {
        Point3F view = mEye - vertex.position;
        view.normalize();
        Point3F half = view - light;
        half.normalize();
        // The clamp keeps pow away from negative bases, which give no number for a fractional
        // power.
        const F32 f = std::pow(std::max(half.z, 0.0f), mSettings.specularPower);
        const ColorF& color = mSettings.specularColor;
        vertex.specular = ColorF(color.red * f, color.green * f, color.blue * f, color.alpha * f);
    }
}
