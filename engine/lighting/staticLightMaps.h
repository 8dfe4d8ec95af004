// Static light maps of the lighting add-on: what the interior and terrain builders share.
// A builder samples a light over a grid of points on a surface (or the terrain), casts
// shadow rays against the static shadow casters, accumulates colour per point and adds the
// result into the object's light-map picture. The pieces here work on plain grids and
// pictures; the builders of interiors and terrain stand with those objects.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <vector>

class GBitmap;
class SceneObject;
struct LightDescription;

// Below this a colour channel adds nothing visible (1 / 255).
constexpr F32 VisibleLightLevel = 0.0039215f;
// The terrain light map's side in texels.
constexpr U32 TerrainLightMapSide = 512;

// The add-on's static lights: "KVStaticPoint" and "KVStaticSpot".
bool isStaticLight(const LightDescription& light);
// Whether diffuse and ambient light apply to something that is (inZone) or is not in the
// light's zones.
void lightZoneShares(const LightDescription& light, bool inZone, bool& diffuse, bool& ambient);

// The sampling step of the quality profile "$pref::kvLightManager::kvLightingProfileQuality":
// 2 for 1, 4 for 2, else 1.
U32 lightingQualityStep();
// Whether static lighting casts shadows ("$pref::kvLightManager::kvLightingProfileAllowShadows").
bool lightingShadowsAllowed();

// The world placement of a surface's light-map texel grid. s and t are the light-map
// coordinate planes (object space, in picture units 0..1), plane the surface plane in
// object space, pictureWidth the light map's width, (x0, y0) the grid's first texel in the
// picture. Texel (x0 + i, y0 + j) lies at point + i stepS + j stepT. False when the planes
// do not span the surface (no grid can be laid).
bool lightMapGridPlacement(const Plane3F& s, const Plane3F& t, const Plane3F& plane,
                           U32 pictureWidth, S32 x0, S32 y0, const Matrix44F& transform,
                           const Point3F& scale, Point3F& point, Point3F& stepS, Point3F& stepT);

// After a sampled pass with step > 1: every point takes the colour of the computed point at
// (s, t) rounded down to the step.
void copyQualityBlocks(ColorF* grid, U32 width, U32 height, U32 step);

// Adds texels (width x height, row by row, 0..1 per channel) into the RGB picture at
// (x, y), each byte rounded and saturated at 255; only what lies inside the picture.
void addTexelsToPicture(const ColorF* texels, U32 width, U32 height, GBitmap& picture, S32 x,
                        S32 y);
// The same for a grid of texel corners: each cell (s < width - 1, t < height - 1) gets the
// mean of its four corners.
void addCornerGridToPicture(const ColorF* grid, U32 width, U32 height, GBitmap& picture, S32 x,
                            S32 y);

// Adds 0.25 x (texel + right + lower + lower-right neighbour), wrapping at the edges, of a
// terrain grid into out (both TerrainLightMapSide squared).
void addFilteredTerrainGrid(const ColorF* grid, ColorF* out);
// Packs clamp01(base + addOn) of every terrain texel as 1 | R << 1 | G << 6 | B << 11, each
// channel 31 x value + 0.5 truncated. Either colour list may be null.
void packTerrainLightMap(const ColorF* base, const ColorF* addOn, U16* out);
// The bilinear colour of a packed terrain light map at a world point (x and y wrap).
ColorF sampleTerrainLightMap(const U16* lightMap, const Point3F& point, const Point3F& origin,
                             F32 texelSize);

// The mission's static shadow casters (type bit 0x2000000) in the client container,
// gathered again on request.
void rebuildStaticShadowCasters();
const std::vector<SimObjectPtr<SceneObject>>& staticShadowCasters();

// The base of the light-map builders: a grid of width x height accumulators; point (s, t)
// lies at origin + s stepS + t stepT.
class kvLightMap {
public:
    kvLightMap(U32 width, U32 height);
    virtual ~kvLightMap() = default;
    kvLightMap(const kvLightMap&) = delete;
    kvLightMap& operator=(const kvLightMap&) = delete;

    virtual void processLight(LightDescription* light) = 0;

    ColorF& texel(U32 s, U32 t) { return texels[t * width + s]; }
    Point3F pointAt(F64 s, F64 t) const;

    U32 width;
    U32 height;
    std::vector<ColorF> texels;
    // The lit object is also tested as an occluder.
    bool selfShadow = true;
    Point3F origin;
    Point3F stepS;
    Point3F stepT;
    SceneObject* owner = nullptr;
    // The static shadow casters that can shade the grid for the current light.
    ::Vector<SceneObject*> occluders;
};
