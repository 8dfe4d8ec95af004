// TerrainBlock: the ray cast. The segment walks the tiles it crosses; in each tile it descends
// the grid-block tree, passing over blocks it stays above or below and visiting the children
// it crosses in order, down to the squares' two triangles.
#include "terrain/terrData.h"

#include <cmath>

namespace {

// 1 + 2 per level: each visited block leaves at most three children in place of itself.
constexpr U32 DescentStackSize = 25;
// A guard against segments too long to walk.
constexpr U32 MaxTilesWalked = 65536;
constexpr F32 Far = 1e20f;
constexpr F32 BandMargin = 1.0f;

// The segment with x and y in square units: P(t) = a + t d.
struct SquareRay {
    Point3F a;
    Point3F d;
    F32 xAt(F32 t) const { return a.x + t * d.x; }
    F32 yAt(F32 t) const { return a.y + t * d.y; }
    F32 zAt(F32 t) const { return a.z + t * d.z; }
};

struct DescentEntry {
    F32 t0;
    F32 t1;
    S32 x; // the block's first square, unwrapped
    S32 y;
    U32 level;
};

// A triangle's plane over its square: z = base + ax fx + ay fy (world units).
struct SquarePlane {
    F32 base;
    F32 ax;
    F32 ay;
};

// Where the segment, coming from the plane's upper side, first reaches its lower side
// within t0..t1.
bool crossDown(const SquareRay& ray, const SquarePlane& plane, S32 x, S32 y, F32 t0, F32 t1,
               F32* t) {
    auto above = [&](F32 at) {
        const F32 fx = ray.xAt(at) - F32(x);
        const F32 fy = ray.yAt(at) - F32(y);
        return ray.zAt(at) - (plane.base + plane.ax * fx + plane.ay * fy);
    };
    const F32 f0 = above(t0);
    const F32 f1 = above(t1);
    if (!(f0 >= 0.0f && f1 < 0.0f)) {
        return false;
    }
    *t = t0 + (t1 - t0) * (f0 / (f0 - f1));
    return true;
}

// The fraction at which a linear function with values g0 at t0 and g1 at t1 is zero;
// Far when it never is.
F32 zeroAt(F32 g0, F32 g1, F32 t0, F32 t1) {
    return g0 == g1 ? Far : t0 + (t1 - t0) * (g0 / (g0 - g1));
}

// Segments are cast only between finite points within a billion units of the block.
bool withinReach(const Point3F& p) {
    const F32 reach = 1e9f;
    return std::fabs(p.x) < reach && std::fabs(p.y) < reach && std::fabs(p.z) < reach;
}

} // namespace

bool TerrainBlock::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    return castRayWithEmpties(start, end, info, false);
}

namespace {

struct RayWalk {
    RayWalk(const TerrainFile& terrain, F32 size, bool solidEmpties)
        : file(terrain), squareSize(size), emptiesSolid(solidEmpties) {}

    const TerrainFile& file;
    SquareRay ray;
    F32 squareSize;
    bool emptiesSolid;
    F32 hitT = 0.0f;
    Point3F hitNormal;

    // The two triangles of square (x, y) in the order the part t0..t1 crosses them.
    bool hitSquare(S32 x, S32 y, F32 t0, F32 t1) {
        const F32 scale = 1.0f / TerrainFile::HeightScale;
        const F32 h00 = file.height(x, y) * scale;
        const F32 h01 = file.height(x, y + 1) * scale;
        const F32 h11 = file.height(x + 1, y + 1) * scale;
        const F32 h10 = file.height(x + 1, y) * scale;
        const bool splitMain = (file.gridBlock(0, x, y).flags & GridBlock::SplitMain) != 0;
        SquarePlane planes[2];
        if (splitMain) {
            planes[0] = {h00, h11 - h01, h01 - h00};
            planes[1] = {h00, h10 - h00, h11 - h10};
        } else {
            planes[0] = {h00, h10 - h00, h01 - h00};
            planes[1] = {h10 + h01 - h11, h11 - h01, h11 - h10};
        }
        // g >= 0 on the first triangle's side of the split diagonal.
        auto side = [&](F32 at) {
            const F32 fx = ray.xAt(at) - F32(x);
            const F32 fy = ray.yAt(at) - F32(y);
            return splitMain ? fy - fx : 1.0f - fx - fy;
        };
        const F32 g0 = side(t0);
        const F32 g1 = side(t1);
        const F32 cut = zeroAt(g0, g1, t0, t1);
        F32 bounds[3] = {t0, t1, t1};
        U32 parts = 1;
        if (cut > t0 && cut < t1) {
            bounds[1] = cut;
            parts = 2;
        }
        for (U32 p = 0; p < parts; ++p) {
            const F32 a = bounds[p];
            const F32 b = bounds[p + 1];
            const U32 which = side(0.5f * (a + b)) >= 0.0f ? 0 : 1;
            F32 t = 0.0f;
            if (crossDown(ray, planes[which], x, y, a, b, &t)) {
                hitT = t;
                hitNormal.set(-planes[which].ax, -planes[which].ay, squareSize);
                hitNormal.normalize();
                return true;
            }
        }
        return false;
    }

    bool descendTile(S32 tileX, S32 tileY, F32 t0, F32 t1) {
        const bool ownTile = tileX == 0 && tileY == 0;
        DescentEntry stack[DescentStackSize];
        U32 count = 0;
        stack[count++] = {t0, t1, tileX * S32(TerrainFile::BlockSize),
                          tileY * S32(TerrainFile::BlockSize), TerrainFile::TreeLevels - 1};
        while (count > 0) {
            const DescentEntry e = stack[--count];
            const GridBlock& block = file.gridBlock(e.level, e.x, e.y);
            const F32 z0 = ray.zAt(e.t0);
            const F32 z1 = ray.zAt(e.t1);
            const F32 low = block.minHeight / TerrainFile::HeightScale;
            const F32 high = block.maxHeight / TerrainFile::HeightScale;
            if ((z0 <= low && z1 <= low) || (z0 >= high && z1 >= high)) {
                continue;
            }
            if (ownTile && !emptiesSolid && (block.flags & GridBlock::AllEmpty)) {
                continue;
            }
            if (e.level == 0) {
                if (hitSquare(e.x, e.y, e.t0, e.t1)) {
                    return true;
                }
                continue;
            }
            const S32 half = S32(1u << (e.level - 1));
            const F32 midX = F32(e.x + half);
            const F32 midY = F32(e.y + half);
            F32 cuts[4] = {e.t0, e.t1, e.t1, e.t1};
            U32 n = 1;
            const F32 tx = ray.d.x != 0.0f ? (midX - ray.a.x) / ray.d.x : Far;
            const F32 ty = ray.d.y != 0.0f ? (midY - ray.a.y) / ray.d.y : Far;
            for (F32 cut : {tx < ty ? tx : ty, tx < ty ? ty : tx}) {
                if (cut > cuts[n - 1] && cut < e.t1) {
                    cuts[n++] = cut;
                }
            }
            cuts[n] = e.t1;
            // Pushed last to first, so that the first crossed is visited first.
            for (S32 k = S32(n) - 1; k >= 0 && count < DescentStackSize; --k) {
                const F32 mid = 0.5f * (cuts[k] + cuts[k + 1]);
                const S32 qx = ray.xAt(mid) >= midX ? half : 0;
                const S32 qy = ray.yAt(mid) >= midY ? half : 0;
                stack[count++] = {cuts[k], cuts[k + 1], e.x + qx, e.y + qy, e.level - 1};
            }
        }
        return false;
    }

    // The tiles from tStart to tEnd in the order the segment crosses them.
    bool walkTiles(F32 tStart, F32 tEnd) {
        const F32 tile = F32(TerrainFile::BlockSize);
        S32 cx = TerrainFile::gridCoord(ray.xAt(tStart) / tile);
        S32 cy = TerrainFile::gridCoord(ray.yAt(tStart) / tile);
        const S32 stepX = ray.d.x > 0.0f ? 1 : -1;
        const S32 stepY = ray.d.y > 0.0f ? 1 : -1;
        const F32 spanX = ray.d.x != 0.0f ? tile / std::fabs(ray.d.x) : Far;
        const F32 spanY = ray.d.y != 0.0f ? tile / std::fabs(ray.d.y) : Far;
        F32 nextX =
            ray.d.x == 0.0f ? Far : ((F32(cx + (stepX > 0 ? 1 : 0)) * tile) - ray.a.x) / ray.d.x;
        F32 nextY =
            ray.d.y == 0.0f ? Far : ((F32(cy + (stepY > 0 ? 1 : 0)) * tile) - ray.a.y) / ray.d.y;
        F32 t = tStart;
        for (U32 walked = 0; walked < MaxTilesWalked; ++walked) {
            const F32 leave = nextX < nextY ? nextX : nextY;
            const F32 partEnd = leave < tEnd ? leave : tEnd;
            if (descendTile(cx, cy, t, partEnd)) {
                return true;
            }
            if (partEnd >= tEnd) {
                return false;
            }
            t = partEnd;
            if (nextX <= nextY) {
                cx += stepX;
                nextX += spanX;
            }
            if (nextY <= leave) {
                cy += stepY;
                nextY += spanY;
            }
        }
        return false;
    }
};

} // namespace

bool TerrainBlock::castRayWithEmpties(const Point3F& start, const Point3F& end, RayHitInfo* info,
                                      bool emptiesSolid) {
    if (!mFile || !withinReach(start) || !withinReach(end)) {
        return false;
    }
    const F32 s = squareWidth();
    if (start.x == end.x && start.y == end.y) {
        if (start.z == end.z) {
            return false;
        }
        const Point2F point(start.x, start.y);
        const S32 x = TerrainFile::gridCoord(start.x / s);
        const S32 y = TerrainFile::gridCoord(start.y / s);
        if (!emptiesSolid && isEmptySquareInTile(x, y)) {
            return false;
        }
        Point3F normal;
        F32 height = 0.0f;
        surfaceAt(point, &normal, &height, true);
        const F32 t = (height - start.z) / (end.z - start.z);
        if (t < 0.0f || t > 1.0f) {
            return false;
        }
        info->t = t;
        mObjToWorld.rotateVectorTo(normal, info->normal);
        info->object = this;
        info->material = 0;
        return true;
    }
    RayWalk walk(*mFile, s, emptiesSolid);
    walk.ray.a.set(start.x / s, start.y / s, start.z);
    walk.ray.d.set((end.x - start.x) / s, (end.y - start.y) / s, end.z - start.z);
    // Only the part of the segment within the terrain's height band (and a margin, so that
    // a flat terrain's band has a thickness) can hit.
    const F32 low = mFile->gridLevels[8][0].minHeight / TerrainFile::HeightScale - BandMargin;
    const F32 high = mFile->gridLevels[8][0].maxHeight / TerrainFile::HeightScale + BandMargin;
    F32 t0 = 0.0f;
    F32 t1 = 1.0f;
    if (walk.ray.d.z == 0.0f) {
        if (start.z <= low || start.z >= high) {
            return false;
        }
    } else {
        const F32 ta = (low - start.z) / walk.ray.d.z;
        const F32 tb = (high - start.z) / walk.ray.d.z;
        t0 = std::fmax(t0, std::fmin(ta, tb));
        t1 = std::fmin(t1, std::fmax(ta, tb));
        if (t0 > t1) {
            return false;
        }
    }
    if (!walk.walkTiles(t0, t1)) {
        return false;
    }
    info->t = walk.hitT;
    mObjToWorld.rotateVectorTo(walk.hitNormal, info->normal);
    info->object = this;
    info->material = 0;
    return true;
}
