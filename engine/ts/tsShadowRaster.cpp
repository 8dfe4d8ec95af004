// The shadow bit-mask rasteriser: integer edge stepping and whole-word span fills.
#include "ts/tsShadowRaster.h"

#include "core/vector.h"

#include <algorithm>

namespace {

// The projected vertices of the last mesh frame, shared by all meshes (main thread only).
Vector<ShadowPoint> gProjected;

S32 toPixel(F32 value, S32 limit) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= F32(limit) ? limit : S32(value);
}

// Pixels xl..xr of one row, both inclusive.
void fillSpan(U32* row, S32 xl, S32 xr) {
    const U32 leftMask = ~0u << (xl & 31);
    const U32 rightMask = ~0u >> (31 - (xr & 31));
    const S32 first = xl >> 5;
    const S32 last = xr >> 5;
    if (first == last) {
        row[first] |= leftMask & rightMask;
        return;
    }
    row[first] |= leftMask;
    for (S32 w = first + 1; w < last; ++w) {
        row[w] = ~0u;
    }
    row[last] |= rightMask;
}

// The x of an edge row by row: x0 + trunc(k (x1 - x0) / (y1 - y0)) at row y0 + k, stepped
// with an integer quotient and a remainder.
class EdgeStep {
public:
    void start(ShadowPoint from, ShadowPoint to) {
        mX = from.x;
        mDy = to.y - from.y;
        mQuotient = mDy > 0 ? (to.x - from.x) / mDy : 0;
        mRemainder = mDy > 0 ? (to.x - from.x) % mDy : 0;
        mAccumulated = 0;
    }
    void step() {
        mX += mQuotient;
        mAccumulated += mRemainder;
        if (mAccumulated >= mDy && mDy > 0) {
            ++mX;
            mAccumulated -= mDy;
        } else if (mAccumulated <= -mDy && mDy > 0) {
            --mX;
            mAccumulated += mDy;
        }
    }
    S32 x() const { return mX; }

private:
    S32 mX = 0;
    S32 mDy = 0;
    S32 mQuotient = 0;
    S32 mRemainder = 0;
    S32 mAccumulated = 0;
};

struct RasterTarget {
    const ShadowPoint* points;
    U32 pointCount;
    S32 size;
    U32* bits;
};

// A triangle is drawn only when wound as a face towards the light is.
void rasterizeIfFacing(U32 a, U32 b, U32 c, void* user) {
    const RasterTarget& target = *static_cast<const RasterTarget*>(user);
    if (a >= target.pointCount || b >= target.pointCount || c >= target.pointCount) {
        return;
    }
    const ShadowPoint& pa = target.points[a];
    const ShadowPoint& pb = target.points[b];
    const ShadowPoint& pc = target.points[c];
    if (S64(pa.x - pb.x) * (pc.y - pb.y) > S64(pa.y - pb.y) * (pc.x - pb.x)) {
        return;
    }
    fillShadowTriangle(pa, pb, pc, target.size, target.bits);
}

void rasterizeAs(U32 type, const MeshPrimitive* primitives, U32 primitiveCount,
                 const U16* indices, U32 indexCount, const ShadowPoint* points, U32 pointCount,
                 S32 size, U32* bits) {
    RasterTarget target = {points, pointCount, size, bits};
    for (U32 p = 0; p < primitiveCount; ++p) {
        MeshPrimitive primitive = primitives[p];
        primitive.matIndex = (primitive.matIndex & ~MeshPrimitive::TypeMask) | type;
        forEachTriangle(&primitive, 1, indices, indexCount, rasterizeIfFacing, &target);
    }
}

} // namespace

const ShadowPoint* projectShadowVertices(const Matrix44F& projection, const Point3F* first,
                                         const Point3F* end, S32 limit) {
    const F32* m = projection.m;
    gProjected.setSize(U32(end - first));
    ShadowPoint* out = gProjected.data();
    for (const Point3F* v = first; v != end; ++v, ++out) {
        out->x = toPixel(m[0] * v->x + m[1] * v->y + m[2] * v->z + m[3], limit);
        out->y = toPixel(m[8] * v->x + m[9] * v->y + m[10] * v->z + m[11], limit);
    }
    return gProjected.data();
}

void rasterizeStripsToBits(const MeshPrimitive* primitives, U32 primitiveCount,
                           const U16* indices, U32 indexCount, const ShadowPoint* points,
                           U32 pointCount, S32 size, U32* bits) {
    rasterizeAs(MeshPrimitive::Strip, primitives, primitiveCount, indices, indexCount, points,
                pointCount, size, bits);
}

void rasterizeTrianglesToBits(const MeshPrimitive* primitives, U32 primitiveCount,
                              const U16* indices, U32 indexCount, const ShadowPoint* points,
                              U32 pointCount, S32 size, U32* bits) {
    rasterizeAs(MeshPrimitive::Triangles, primitives, primitiveCount, indices, indexCount,
                points, pointCount, size, bits);
}

// From the top vertex the left edge runs to c and the right edge to b; each continues
// along b-c once it reaches its lower end.
void fillShadowTriangle(ShadowPoint a, ShadowPoint b, ShadowPoint c, S32 size, U32* bits) {
    if (c.y < b.y && c.y <= a.y) {
        std::swap(a, c); // (c, a, b)
        std::swap(b, c);
    } else if (b.y < a.y) {
        std::swap(a, b); // (b, c, a)
        std::swap(b, c);
    }
    const S32 wordsPerRow = size / 32;
    if (a.y == b.y && b.y == c.y) {
        const S32 xl = std::min(a.x, std::min(b.x, c.x));
        const S32 xr = std::max(a.x, std::max(b.x, c.x));
        fillSpan(bits + a.y * wordsPerRow, xl, xr);
        return;
    }
    const S32 bottom = std::max(b.y, c.y);
    EdgeStep left;
    EdgeStep right;
    left.start(a, c);
    right.start(a, b);
    for (S32 y = a.y; y <= bottom; ++y) {
        if (y == c.y) {
            left.start(c, b);
        }
        if (y == b.y) {
            right.start(b, c);
        }
        if (left.x() <= right.x()) {
            fillSpan(bits + y * wordsPerRow, left.x(), right.x());
        }
        left.step();
        right.step();
    }
}
