// The shared pieces of the static light-map builders: grid placement, the quality profile's
// copies, writing into pictures, the terrain filter, packing and sampling, and the list of
// static shadow casters.
#include "lighting/staticLightMaps.h"

#include "dgl/gBitmap.h"
#include "lighting/lightingPreferences.h"
#include "sceneGraph/lightManager.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Supplies the steps that static light-map builders share. lightMapGridPlacement turns a surface's
// texture mapping into a world origin and two texel steps, the same form kvLightMap::pointAt
// walks. Finished light is added to 8-bit pictures or, for terrain, filtered, packed into 16-bit
// texels and sampled back from them. The caster list is a snapshot that changes only when
// rebuildStaticShadowCasters runs.
std::vector<SimObjectPtr<SceneObject>> gStaticShadowCasters;

F32 componentOf(const Plane3F& plane, U32 axis) {
    return axis == 0 ? plane.x : axis == 1 ? plane.y : plane.z;
}

F32 clamp01(F32 value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

bool isStaticLight(const LightDescription& light) {
    return light.type == LightDescription::KVStaticPoint ||
           light.type == LightDescription::KVStaticSpot;
}

// Each restriction matters only outside the zone, and the two shares are decided independently.
void lightZoneShares(const LightDescription& light, bool inZone, bool& diffuse, bool& ambient) {
    diffuse = !light.kvDiffuseRestrictZone || inZone;
    ambient = !light.kvAmbientRestrictZone || inZone;
}

U32 lightingQualityStep() {
    // The step is the spacing of computed texels: 2 means every second one each way. Unknown
    // settings fall back to 1, the finest.
    switch (gLightingPreferences.kvLightingProfileQuality) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

bool lightingShadowsAllowed() {
    return gLightingPreferences.kvLightingProfileAllowShadows != 0;
}

bool lightMapGridPlacement(const Plane3F& s, const Plane3F& t, const Plane3F& plane,
                           U32 pictureWidth, S32 x0, S32 y0, const Matrix44F& transform,
                           const Point3F& scale, Point3F& point, Point3F& stepS, Point3F& stepT) {
    // a: the lowest axis s uses; b: the axis t uses besides it; c: the remaining one.
    U32 a = 3;
    for (U32 axis = 0; axis < 3 && a == 3; ++axis) {
        if (componentOf(s, axis) != 0.0f) {
            a = axis;
        }
    }
    U32 b = 3;
    for (U32 axis = 0; axis < 3 && b == 3; ++axis) {
        // Skipping a guarantees two different axes, which the sum below relies on.
        if (axis != a && componentOf(t, axis) != 0.0f) {
            b = axis;
        }
    }
    if (a == 3 || b == 3) {
        return false;
    }
    // The axis numbers add up to 3, so a = 0 and b = 2 leave c = 1.
    const U32 c = 3 - a - b;
    const Point3F n = plane.normal();
    // A plane parallel to axis c gives no height along it to solve for. The outputs stay untouched
    // on failure.
    if (n[c] == 0.0f) {
        return false;
    }
    const F32 w = pictureWidth ? F32(pictureWidth) : 1.0f;
    const F32 sa = componentOf(s, a);
    const F32 tb = componentOf(t, b);
    // Object units per texel: s.x = 1/64 on a picture 256 wide gives 0.25.
    const F32 k = 1.0f / (sa * w);
    Point3F objectPoint;
    objectPoint[a] = (F32(x0) / w - s.d) / sa;
    // Rows use the same k as columns, so texels are square in object space and the picture's
    // height is not needed.
    objectPoint[b] = (F32(y0) * k * tb - t.d) / tb;
    // Solves the plane equation for the remaining coordinate, which puts the point on the surface.
    objectPoint[c] = -(n[a] * objectPoint[a] + n[b] * objectPoint[b] + plane.d) / n[c];
    Point3F objectS;
    objectS[a] = k;
    // A step of k along a needs this shift along c to stay on the plane.
    objectS[c] = -k * n[a] / n[c];
    Point3F objectT;
    objectT[b] = k;
    objectT[c] = -k * n[b] / n[c];

    const Point3F scaled(objectPoint.x * scale.x, objectPoint.y * scale.y, objectPoint.z * scale.z);
    transform.transformPointTo(scaled, point);
    transform.rotateVectorTo(objectS, stepS);
    transform.rotateVectorTo(objectT, stepT);
    stepS.set(stepS.x * scale.x, stepS.y * scale.y, stepS.z * scale.z);
    stepT.set(stepT.x * scale.x, stepT.y * scale.y, stepT.z * scale.z);
    return true;
}

// Fills each block from its top-left texel, so only those need computing: with step 4, texel (6,
// 5) copies (4, 4). Working in place is fine because the source texels are never overwritten.
void copyQualityBlocks(ColorF* grid, U32 width, U32 height, U32 step) {
    if (step <= 1) {
        return;
    }
    for (U32 t = 0; t < height; ++t) {
        for (U32 s = 0; s < width; ++s) {
            const U32 cs = s - s % step;
            const U32 ct = t - t % step;
            if (cs != s || ct != t) {
                grid[t * width + s] = grid[ct * width + cs];
            }
        }
    }
}

namespace {

void addToPixel(GBitmap& picture, S32 x, S32 y, const ColorF& colour) {
    // Texels outside the picture are dropped, so a grid may overlap its edge.
    if (x < 0 || y < 0 || U32(x) >= picture.width || U32(y) >= picture.height) {
        return;
    }
    U8* pixel = picture.pixelAddress(U32(x), U32(y));
    const F32 channels[3] = {colour.red, colour.green, colour.blue};
    for (U32 i = 0; i < 3; ++i) {
        const F32 sum = F32(pixel[i]) + channels[i] * 255.0f;
        // Light accumulates and saturates: 100 plus 0.25 becomes 164, and 200 plus 0.5 stops at
        // 255.
        pixel[i] = U8(std::clamp(std::lround(sum), 0L, 255L));
    }
}

// addToPixel writes three bytes per pixel, so formats with fewer channels must be turned away
// first.
bool isRGB(const GBitmap& picture) {
    return picture.internalFormat == GBitmap::RGB || picture.internalFormat == GBitmap::RGBA;
}

} // namespace

void addTexelsToPicture(const ColorF* texels, U32 width, U32 height, GBitmap& picture, S32 x,
                        S32 y) {
    if (!isRGB(picture)) {
        return;
    }
    for (U32 t = 0; t < height; ++t) {
        for (U32 s = 0; s < width; ++s) {
            addToPixel(picture, x + S32(s), y + S32(t), texels[t * width + s]);
        }
    }
}

void addCornerGridToPicture(const ColorF* grid, U32 width, U32 height, GBitmap& picture, S32 x,
                            S32 y) {
    if (!isRGB(picture) || width < 2 || height < 2) {
        return;
    }
    // Samples sit on texel corners, so a 5 x 5 grid yields 4 x 4 texels, each the mean of its four
    // corners.
    for (U32 t = 0; t + 1 < height; ++t) {
        for (U32 s = 0; s + 1 < width; ++s) {
            const ColorF& c00 = grid[t * width + s];
            const ColorF& c10 = grid[t * width + s + 1];
            const ColorF& c01 = grid[(t + 1) * width + s];
            const ColorF& c11 = grid[(t + 1) * width + s + 1];
            const ColorF mean((c00.red + c10.red + c01.red + c11.red) * 0.25f,
                              (c00.green + c10.green + c01.green + c11.green) * 0.25f,
                              (c00.blue + c10.blue + c01.blue + c11.blue) * 0.25f, 1.0f);
            addToPixel(picture, x + S32(s), y + S32(t), mean);
        }
    }
}

// Averages each texel with its right, lower and diagonal neighbours and adds the result to what
// out already holds. The last row and column wrap to the first, and the mask needs a power-of-two
// side. Grid and out must be separate arrays, since wrapping reads cells whose outputs were
// written earlier.
void addFilteredTerrainGrid(const ColorF* grid, ColorF* out) {
    const U32 side = TerrainLightMapSide;
    const U32 mask = side - 1;
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            const ColorF& a = grid[y * side + x];
            const ColorF& b = grid[y * side + ((x + 1) & mask)];
            const ColorF& c = grid[((y + 1) & mask) * side + x];
            const ColorF& d = grid[((y + 1) & mask) * side + ((x + 1) & mask)];
            ColorF& o = out[y * side + x];
            o.red += (a.red + b.red + c.red + d.red) * 0.25f;
            o.green += (a.green + b.green + c.green + d.green) * 0.25f;
            o.blue += (a.blue + b.blue + c.blue + d.blue) * 0.25f;
            o.alpha += (a.alpha + b.alpha + c.alpha + d.alpha) * 0.25f;
        }
    }
}

void packTerrainLightMap(const ColorF* base, const ColorF* addOn, U16* out) {
    const U32 count = TerrainLightMapSide * TerrainLightMapSide;
    // Rounds to the nearest of 32 steps: 0.5 gives 16.
    const auto bits = [](F32 value) { return U16(clamp01(value) * 31.0f + 0.5f); };
    for (U32 i = 0; i < count; ++i) {
        ColorF c(0.0f, 0.0f, 0.0f, 0.0f);
        // Either list may be null. The sum is clamped only when packed, so 0.75 plus 0.5 becomes
        // full brightness.
        for (const ColorF* list : {base, addOn}) {
            if (list) {
                c.red += list[i].red;
                c.green += list[i].green;
                c.blue += list[i].blue;
            }
        }
        // Bit 0 is set in every texel; red takes bits 1 to 5, green 6 to 10 and blue 11 to 15,
        // where sampleTerrainLightMap reads them.
        out[i] = U16(1 | (bits(c.red) << 1) | (bits(c.green) << 6) | (bits(c.blue) << 11));
    }
}

ColorF sampleTerrainLightMap(const U16* lightMap, const Point3F& point, const Point3F& origin,
                             F32 texelSize) {
    // Written as a negation so that a NaN size is turned away as well as zero and negative ones.
    if (!(texelSize > 0.0f)) {
        return ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const F32 u = (point.x - origin.x) / texelSize;
    const F32 v = (point.y - origin.y) / texelSize;
    if (!std::isfinite(u) || !std::isfinite(v)) {
        return ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const F32 fu = std::floor(u);
    const F32 fv = std::floor(v);
    // Indices wrap; doubles keep huge coordinates from overflowing the integer.
    const U32 mask = TerrainLightMapSide - 1;
    // The remainder keeps its sign, and masking a negative integer wraps it: -1 becomes the last
    // texel.
    const auto wrap = [mask](F32 value) {
        return U32(S64(std::fmod(F64(value), 1048576.0)) & S64(mask));
    };
    const U32 x0 = wrap(fu);
    const U32 x1 = wrap(fu + 1.0f);
    const U32 y0 = wrap(fv);
    const U32 y1 = wrap(fv + 1.0f);
    const auto colourAt = [&](U32 x, U32 y) {
        const U16 value = lightMap[y * TerrainLightMapSide + x];
        // About 1/31, the reverse of the packing, so 31 reads back as full brightness.
        const F32 scale = 0.032258064f;
        return ColorF(clamp01(F32((value >> 1) & 31) * scale),
                      clamp01(F32((value >> 6) & 31) * scale),
                      clamp01(F32((value >> 11) & 31) * scale), 1.0f);
    };
    // Fractions between neighbouring texels: u = 2.25 takes three quarters of column 2 and one
    // quarter of column 3.
    const F32 du = u - fu;
    const F32 dv = v - fv;
    const ColorF c00 = colourAt(x0, y0);
    const ColorF c10 = colourAt(x1, y0);
    const ColorF c01 = colourAt(x0, y1);
    const ColorF c11 = colourAt(x1, y1);
    const auto blend = [&](F32 a, F32 b, F32 c, F32 d) {
        return (a * (1.0f - du) + b * du) * (1.0f - dv) + (c * (1.0f - du) + d * du) * dv;
    };
    return ColorF(blend(c00.red, c10.red, c01.red, c11.red),
                  blend(c00.green, c10.green, c01.green, c11.green),
                  blend(c00.blue, c10.blue, c01.blue, c11.blue), 1.0f);
}

void rebuildStaticShadowCasters() {
    // Cleared first so that a repeated rebuild does not list casters twice.
    gStaticShadowCasters.clear();
    Container::clientContainer().visitObjectsOfType(
        StaticShadowCasterObjectType,
        [](SceneObject* object, void*) { gStaticShadowCasters.emplace_back(object); }, nullptr);
}

// Returns the live list, not a copy; a rebuild during a loop over it would invalidate the loop.
const std::vector<SimObjectPtr<SceneObject>>& staticShadowCasters() {
    return gStaticShadowCasters;
}

// Texels start at zero so that light can be added to them. The count is widened before
// multiplying, which avoids 32-bit overflow where size_t is 64 bits.
kvLightMap::kvLightMap(U32 gridWidth, U32 gridHeight)
    : width(gridWidth), height(gridHeight),
      texels(size_t(gridWidth) * gridHeight, ColorF(0.0f, 0.0f, 0.0f, 0.0f)) {}

// Fractional s and t give points between texels. The sums run in double precision and are narrowed
// only at the end.
Point3F kvLightMap::pointAt(F64 s, F64 t) const {
    return Point3F(F32(origin.x + s * stepS.x + t * stepT.x),
                   F32(origin.y + s * stepS.y + t * stepT.y),
                   F32(origin.z + s * stepS.z + t * stepT.z));
}
