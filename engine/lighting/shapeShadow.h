// ShapeShadow: one shape's dynamic shadow for one light, and the global shadow detail that
// decides how far shadows reach, how finely they are drawn and how steeply they fall.
#pragma once

#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class AbstractPolyList;
class Container;
class GBitmap;
class TSShapeInstance;

// The shadow values derived from the shadow detail level (0..1).
struct ShadowDetail {
    F32 shadowLevel = 1.0f;
    F32 shadowSizeFactor = 1.0f;
    S32 shadowMaxDetail = 2;
    F32 shadowMinProjectedSize = 6.0f;
    F32 shadowDirectionPull = 0.0f;
    F32 shadowLengthCut = 0.0f;
};

extern ShadowDetail gShadowDetail;

// Derives every shadow detail value from the level, taken as given (callers clamp it).
void setShadowDetail(F32 level);

// One row of a shadow detail table; a generic row draws the shared blob instead.
struct ShadowDetailRow {
    F32 minProjectedSize;
    U32 updateIntervalMs;
    U32 textureSize;
    bool blur;
    bool generic;
};

// The shape renderer's part of a shadow. Shapes stand above the lighting add-on, so their
// library's renderer is installed at start-up (ts/tsShadowMaskRenderer.h); without it no
// shape is drawn into a mask.
struct ShapeShadowRenderer {
    // The detail the instance picks for a projected size; the detail it draws at is kept.
    S32 (*detailForSize)(TSShapeInstance* instance, F32 projectedSize);
    S32 (*detailCount)(const TSShapeInstance* instance);
    // Rasterises the instance at the detail through the projection into size x size bits.
    void (*renderIntoMask)(TSShapeInstance* instance, S32 detail, const Matrix44F& projection,
                           S32 size, U32* bits);
};

class ShapeShadow {
public:
    static constexpr U32 DetailTableCount = 7;
    static constexpr U32 DetailRowCount = 4;
    static constexpr F32 genericShadowScale = 0.4f;
    static constexpr U32 GenericTextureSize = 32;

    // The first row of the table (clamped into 0..6) whose minimum the projected size
    // reaches; the last row for anything smaller.
    static const ShadowDetailRow& detailRow(S32 table, F32 projectedSize);
    // The pull towards a steep shadow and the cut of its length at a camera distance,
    // interpolated in the distance table and held past its ends.
    static void distanceFactors(F32 distance, F32& pull, F32& lengthCut);
    // The shared blob: a 32 x 32 luminance bitmap, brightest at the centre, 0 outside a
    // circle of radius 16; the caller owns it.
    static GBitmap* buildGenericBitmap();

    // One receiving polygon: a run of the point, texture-coordinate and colour tables.
    struct Polygon {
        U32 firstVertex;
        U32 vertexCount;
    };

    ShapeShadow();
    ~ShapeShadow();
    ShapeShadow(const ShapeShadow&) = delete;
    ShapeShadow& operator=(const ShapeShadow&) = delete;

    // Decides whether the shadow is drawn this frame and refreshes its polygons and the
    // size of its texture; sets renderedThisFrame when the mask must be drawn again. The
    // projected size is the shape radius's size on screen (pixels, detail adjust applied),
    // minSize the shape's minimum visible size, fade 0 (full) .. 1 (gone); the distance is
    // the camera's, nowMs the simulation time.
    bool prepare(const Point3F& position, Point3F direction, F32 length, const Point3F& scale,
                 F32 distance, F32 fade, F32 projectedSize, F32 minSize, U32 nowMs);
    // Gathers the receivers (terrain and interiors) of the container inside the volume of
    // radius r and length along the direction from the position, clipped to the shadow
    // square, in light space.
    void buildPolygons(Container& container, const Point3F& position, const Point3F& direction,
                       F32 r, F32 length);
    void setVertexColours(F32 fade);
    void clearMask();
    // The shape's mesh space into mask space: light-space x and z scaled to texels about
    // the mask centre, light-space depth kept in y.
    Matrix44F maskProjection(const Matrix44F& transform, const Point3F& scale) const;
    // Rasterises the shape, at the detail selectShapeDetail picks for the projected size,
    // into the mask, through the installed shape renderer.
    void renderShapeIntoMask(TSShapeInstance* instance, const Matrix44F& transform,
                             const Point3F& scale, F32 projectedSize);
    // The instance's detail at the projected size scaled by the shadow size factor, made
    // no finer than maximum.
    static S32 selectShapeDetail(TSShapeInstance* instance, F32 projectedSize, S32 maximum);
    // Null removes the renderer.
    static void setShapeRenderer(const ShapeShadowRenderer* renderer);
    // The mask bits as bytes (0 or 255), blurred when the row asks for it, into the texture.
    void uploadMask();
    // Darkens the receivers on screen; rendererFade below 1 draws one uniform grey.
    void draw(F32 rendererFade) const;

    // The module-wide one-bit mask (size x size bits, row by row).
    static U32* maskBits();
    static void setMaskBit(U32 x, U32 y);

    std::unique_ptr<GBitmap> bitmap;
    TextureHandle texture;
    F32 radius = 0.0f;
    F32 invLength = 1.0f;
    F32 strength = 1.0f;
    Matrix44F lightMatrix;
    Matrix44F invLightMatrix;
    std::vector<Polygon> polygons;
    std::vector<Point3F> points;
    std::vector<Point2F> texCoords;
    std::vector<ColorF> colours;
    U32 size = 0;
    bool blur = false;
    U32 lastUpdate = 0;
    bool renderedThisFrame = false;
    S32 tableLevel = -1;

    // Refresh flags, set by the owning shape: a shadow whose shape does not move keeps its
    // polygons, one whose shape does not animate keeps its texture.
    bool movementFrozen = false;
    bool animationFrozen = false;
    // The shape's datablock draws a generic blob at the current shadow level.
    bool beyondLevel = false;
};
