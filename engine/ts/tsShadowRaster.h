// The shadow bit-mask rasteriser: a mesh frame's vertices projected into a square one-bit
// mask (see dgl/shadowBits.h for its layout) and its triangles scan-converted into it.
// Rasterising only sets bits; the caller clears the mask.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsMeshPrimitive.h"

// One projected vertex, in mask pixels.
struct ShadowPoint {
    S32 x;
    S32 y;
};

// The vertices [first, end) projected: x = row 0 . (v, 1), y = row 2 . (v, 1), truncated
// toward zero and clamped to 0..limit. The result stays valid until the next call.
const ShadowPoint* projectShadowVertices(const Matrix44F& projection, const Point3F* first,
                                         const Point3F* end, S32 limit);

// Every primitive taken as a strip, or every one as a triangle list; triangles are drawn
// only when wound as a facing one is. Indices at or past pointCount are skipped, and so are
// primitives reaching past indexCount.
void rasterizeStripsToBits(const MeshPrimitive* primitives, U32 primitiveCount,
                           const U16* indices, U32 indexCount, const ShadowPoint* points,
                           U32 pointCount, S32 size, U32* bits);
void rasterizeTrianglesToBits(const MeshPrimitive* primitives, U32 primitiveCount,
                              const U16* indices, U32 indexCount, const ShadowPoint* points,
                              U32 pointCount, S32 size, U32* bits);

// Fills one triangle of projected points, whatever its winding.
void fillShadowTriangle(ShadowPoint a, ShadowPoint b, ShadowPoint c, S32 size, U32* bits);
