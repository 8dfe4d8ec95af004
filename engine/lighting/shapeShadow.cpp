// ShapeShadow: the global shadow detail, the detail and distance tables and the generic
// blob.
#include "lighting/shapeShadow.h"

#include "dgl/gBitmap.h"

// Turns one detail level into the global shadow limits and answers two table lookups: the drawing
// detail for a projected size, and the steepening and shortening for a camera distance.
// setShadowDetail overwrites gShadowDetail, which the rest of the shadow code reads; the two
// lookups do not depend on it.
ShadowDetail gShadowDetail;

namespace {

const ShadowDetailRow Generic = {0.0f, 0, 0, false, true};

// Rows by projected size: at least 130, at least 25, at least the third minimum, any.
const ShadowDetailRow DetailTables[ShapeShadow::DetailTableCount][ShapeShadow::DetailRowCount] = {
    {{130, 5, 256, true, false}, {25, 10, 128, true, false}, {5, 20, 64, true, false}, Generic},
    {{130, 10, 256, true, false}, {25, 20, 128, true, false}, {7, 50, 64, false, false}, Generic},
    {{130, 10, 128, true, false}, {25, 20, 128, true, false}, {7, 50, 64, false, false}, Generic},
    {{130, 20, 64, true, false}, {25, 40, 64, true, false}, {7, 100, 32, true, false}, Generic},
    {{130, 25, 64, true, false}, {25, 50, 64, true, false}, {10, 100, 32, true, false}, Generic},
    {{130, 25, 64, true, false}, {25, 75, 32, true, false}, {10, 0, 0, false, true}, Generic},
    {{130, 0, 0, false, true}, {25, 0, 0, false, true}, {10, 0, 0, false, true}, Generic},
};

struct DistanceRow {
    F32 distance, pull, lengthCut;
};
const DistanceRow DistanceTable[] = {
    {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {500.0f, 1.0f, 0.5f}, {1000.0f, 1.0f, 0.7f}};

F32 minProjectedSizeAt(F32 level) {
    if (level > 0.7f) {
        return 6.0f;
    }
    if (level > 0.4f) {
        return 7.0f;
    }
    if (level > 0.3f) {
        return 8.0f;
    }
    return level > 0.2f ? 9.0f : 10.0f;
}

} // namespace

void setShadowDetail(F32 level) {
    ShadowDetail& d = gShadowDetail;
    d.shadowLevel = level;
    d.shadowSizeFactor = (level + 1.0f) / 2.0f;
    // Higher numbers are coarser shape details, so low levels allow nothing finer than detail 3.
    d.shadowMaxDetail = level <= 0.49f ? 3 : 2;
    d.shadowMinProjectedSize = minProjectedSizeAt(level);
    // Lower levels give steeper, shorter shadows: level 0.5 gives a pull of 0.425 and a length cut
    // of 0.25.
    d.shadowDirectionPull = (1.0f - level) * 0.85f;
    d.shadowLengthCut = (1.0f - level) * 0.5f;
}

const ShadowDetailRow& ShapeShadow::detailRow(S32 table, F32 projectedSize) {
    // The sign is tested before the value becomes unsigned, so a table of -1 selects table 0, not
    // the last.
    const U32 t = table < 0 ? 0 : (table >= S32(DetailTableCount) ? DetailTableCount - 1 : table);
    // Rows run from the largest minimum down, so the first match is the finest allowed: size 60 in
    // table 0 misses 130 and takes the 128-texel row.
    for (const ShadowDetailRow& row : DetailTables[t]) {
        if (projectedSize >= row.minProjectedSize) {
            return row;
        }
    }
    return DetailTables[t][DetailRowCount - 1];
}

void ShapeShadow::distanceFactors(F32 distance, F32& pull, F32& lengthCut) {
    const U32 count = sizeof(DistanceTable) / sizeof(DistanceTable[0]);
    const DistanceRow* row = DistanceTable;
    if (distance <= row[0].distance) {
        pull = row[0].pull;
        lengthCut = row[0].lengthCut;
        return;
    }
    for (U32 i = 1; i < count; ++i) {
        if (distance <= row[i].distance) {
            // Distance 300 lies halfway between 100 and 500, so t is 0.5, the pull 0.5 and the cut
            // 0.25.
            const F32 t =
                (distance - row[i - 1].distance) / (row[i].distance - row[i - 1].distance);
            pull = row[i - 1].pull + (row[i].pull - row[i - 1].pull) * t;
            lengthCut = row[i - 1].lengthCut + (row[i].lengthCut - row[i - 1].lengthCut) * t;
            return;
        }
    }
    pull = row[count - 1].pull;
    lengthCut = row[count - 1].lengthCut;
}

GBitmap* ShapeShadow::buildGenericBitmap() {
    const S32 size = S32(GenericTextureSize);
    const S32 half = size / 2;
    GBitmap* bitmap = new GBitmap(size, size, false, GBitmap::Luminance);
    for (S32 y = 0; y < size; ++y) {
        for (S32 x = 0; x < size; ++x) {
            const S32 dx = x - half;
            const S32 dy = y - half;
            // The squared distance needs no root: 8 texels from the centre gives 64/256 = 0.25 and
            // a value of 135. Corners reach 2, so the cutoff also keeps negative values out of the
            // U8 conversion.
            const F32 d = F32(dx * dx + dy * dy) / F32(half * half);
            *bitmap->pixelAddress(U32(x), U32(y)) = d > 0.99f ? 0 : U8(180.0f - 180.0f * d);
        }
    }
    return bitmap;
}
