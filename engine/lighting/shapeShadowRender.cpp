// ShapeShadow: choosing when and how finely a shadow is drawn, gathering the receiving
// polygons inside its volume, the mask and its texture, and darkening the receivers.
#include "lighting/shapeShadow.h"

#include "collision/clippedPolyList.h"
#include "dgl/gBitmap.h"
#include "dgl/shadowBits.h"
#include "lighting/lightingPreferences.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes a shadow from the size test to the screen. prepare rejects shadows that are too small,
// picks the detail row, gathers receivers in light space and sets renderedThisFrame when the mask
// is due. The mask is then cleared, filled and uploaded, and draw darkens the receivers with the
// texture or the shared blob. All shadows use one bit buffer, so clearing, filling and uploading
// must finish for one shadow before the next one starts.
constexpr U32 ReceiverMask = TerrainObjectType | InteriorObjectType;
constexpr U32 MaxMaskSize = 256;
// Missing from the GL 1.1 header set the entry table uses.
constexpr GLenum PolygonOffsetFill = 0x8037;

// The generic blob, shared by every shadow while one exists.
U32 gShadowCount = 0;
std::unique_ptr<GBitmap> gGenericBitmap;
TextureHandle gGenericTexture;

// One bit per texel of the largest mask, serving every shadow in turn.
U32 gMaskBits[MaxMaskSize * MaxMaskSize / 32];
// Row width of the mask in use; clearMask sets it and setMaskBit addresses with it.
U32 gMaskSize = 0;

F32 largestComponent(const Point3F& p) {
    return std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
}

Point3F cross(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

// A zero vector comes back unchanged instead of dividing by zero.
Point3F normalised(const Point3F& p) {
    const F32 length = p.length();
    return length > 0.0f ? p * (1.0f / length) : p;
}

} // namespace

ShapeShadow::ShapeShadow() {
    // The first shadow creates the shared blob and the last one destroyed releases it, which is
    // why shadows cannot be copied without upsetting the count.
    if (gShadowCount++ == 0) {
        gGenericBitmap.reset(buildGenericBitmap());
        gGenericTexture = TextureHandle(
            TextureManager::uploadBitmap(nullptr, gGenericBitmap.get(), KindTransient, true));
    }
}

ShapeShadow::~ShapeShadow() {
    texture = TextureHandle();
    if (--gShadowCount == 0) {
        gGenericTexture = TextureHandle();
        gGenericBitmap.reset();
    }
}

bool ShapeShadow::prepare(const Point3F& position, Point3F direction, F32 length,
                          const Point3F& scale, F32 distance, F32 fade, F32 projectedSize,
                          F32 minSize, U32 nowMs) {
    if (tableLevel != gLightingPreferences.kvShadowDetailSize) {
        tableLevel = gLightingPreferences.kvShadowDetailSize;
    }
    const F32 largest = largestComponent(scale);
    // Takes the shape's own scale out again: size 60 at scale 2 is judged as 30.
    const F32 p = largest > 0.0f ? projectedSize / largest : projectedSize;

    // Too small on screen: no shadow; close to too small: a fainter one.
    const F32 m = std::max(minSize, gShadowDetail.shadowMinProjectedSize);
    const F32 visible = gShadowDetail.shadowSizeFactor * p;
    if (m > visible) {
        return false;
    }
    const F32 ratio = m / visible;
    // The fade starts once the minimum exceeds half the visible size: minimum 6 against visible 8
    // gives 0.75 and a fade of 0.5. The stronger of this and the caller's fade wins; they are not
    // added.
    const F32 sizeFade = ratio <= 0.5f ? 0.0f : (ratio - 0.5f) * 2.0f;
    if (sizeFade > fade) {
        if (sizeFade >= 0.99f) {
            return false;
        }
        fade = sizeFade;
    }

    F32 pull, cut;
    // A frozen shape keeps its polygons while the camera moves, so they are built as if at
    // distance 0 and do not depend on where the camera was at the time.
    distanceFactors(movementFrozen ? 0.0f : distance, pull, cut);
    const ShadowDetailRow& row = detailRow(tableLevel, p);
    const bool generic = row.generic || beyondLevel;

    if (!movementFrozen || polygons.empty()) {
        direction = normalised(direction);
        // Both pulls combine into the share of the original slope that is kept. With w at 0.5, a
        // horizontal direction gets z = -0.5 before it is normalised again.
        const F32 w = (1.0f - gShadowDetail.shadowDirectionPull) * (1.0f - pull);
        if (w < 0.99f) {
            // Far shadows fall more steeply, so they stay short.
            direction.z = w * direction.z - (1.0f - w);
            direction = normalised(direction);
        }
        const F32 cutLength =
            (1.0f - gShadowDetail.shadowLengthCut) * (1.0f - cut) * length;
        const F32 r = generic ? radius * genericShadowScale : radius;
        buildPolygons(Container::clientContainer(), position, direction, r, cutLength);
    }

    // Runs even when the polygons are kept, because the fade can change from frame to frame.
    setVertexColours(fade);
    if (polygons.empty()) {
        return false;
    }
    // Dropping the bitmap makes draw fall back to the shared blob, and size 0 makes
    // renderShapeIntoMask and uploadMask return early.
    if (generic) {
        texture = TextureHandle();
        bitmap.reset();
        size = 0;
        renderedThisFrame = false;
        return true;
    }

    // Must be worked out before blur and size take the row's values, or a change of row would go
    // unnoticed. The unsigned time difference stays right when the clock wraps.
    renderedThisFrame = row.textureSize != size || row.blur != blur || !bitmap ||
                        (!animationFrozen && nowMs - lastUpdate > row.updateIntervalMs);
    blur = row.blur;
    if (row.textureSize != size || !bitmap) {
        // The limit matches the fixed bit buffer. No table row exceeds it; a larger one would
        // never equal the clamped size and would rebuild the texture every frame.
        size = std::min(row.textureSize, MaxMaskSize);
        bitmap.reset(new GBitmap(size, size, false, GBitmap::Luminance));
        std::fill_n(bitmap->pixelAddress(0, 0), size * size, U8(0));
        texture = TextureHandle(
            TextureManager::uploadBitmap(nullptr, bitmap.get(), KindTransient, true));
    }
    if (renderedThisFrame) {
        lastUpdate = nowMs;
    }
    return true;
}

void ShapeShadow::buildPolygons(Container& container, const Point3F& position,
                                const Point3F& direction, F32 r, F32 length) {
    const Point3F& d = direction;
    Point3F v;
    // The helper axis must not be parallel to the direction. With some z in it the direction
    // cannot lie along x, so x serves; a nearly horizontal one uses z, which leaves v pointing up.
    if (std::fabs(d.z) > 0.001f) {
        v = normalised(cross(d, Point3F(1.0f, 0.0f, 0.0f)));
    } else {
        const Point3F u = normalised(cross(d, Point3F(0.0f, 0.0f, 1.0f)));
        v = cross(u, d);
    }
    // Together x, d and v form the light space axes: depth along the light is y, and the shadow
    // square lies in x and z.
    const Point3F x = cross(d, v);
    lightMatrix = Matrix44F();
    lightMatrix.setColumn(0, x);
    lightMatrix.setColumn(1, d);
    lightMatrix.setColumn(2, v);
    lightMatrix.setColumn(3, position);
    invLightMatrix = lightMatrix;
    invLightMatrix.fullInverse();
    invLength = 1.0f / std::max(length, 1.0f);

    // The volume in light space: the square |x|, |z| <= r, from the shape along the light.
    static ClippedPolyList list;
    // The list is reused between calls, so planes and polygons left from the previous shadow have
    // to go before new ones are added.
    list.clearClipPlanes();
    list.reset();
    list.resetTransforms();
    list.setBaseTransform(invLightMatrix);
    // The planes face outwards: with r = 2, a point at x = 3 gives 3 - 2 = 1 and lies outside.
    list.addClipPlane(Plane3F(1.0f, 0.0f, 0.0f, -r));
    list.addClipPlane(Plane3F(-1.0f, 0.0f, 0.0f, -r));
    list.addClipPlane(Plane3F(0.0f, 0.0f, 1.0f, -r));
    list.addClipPlane(Plane3F(0.0f, 0.0f, -1.0f, -r));
    list.addClipPlane(Plane3F(0.0f, -1.0f, 0.0f, 0.0f));
    list.addClipPlane(Plane3F(0.0f, 1.0f, 0.0f, -length));
    // Only surfaces facing the light receive the shadow.
    list.setCullNormal(Point3F(0.0f, 1.0f, 0.0f));

    {
        // This world box only preselects receivers; the clip planes do the exact cutting. It is
        // generous along the light, reaching the full length to both sides of the midpoint.
        const Point3F centre = position + d * (length * 0.5f);
        const Point3F extent(std::fabs(length * d.x) + r * (std::fabs(x.x) + std::fabs(v.x)),
                             std::fabs(length * d.y) + r * (std::fabs(x.y) + std::fabs(v.y)),
                             std::fabs(length * d.z) + r * (std::fabs(x.z) + std::fabs(v.z)));
        container.gatherPolygons(Box3F(centre - extent, centre + extent), ReceiverMask, &list,
                                  nullptr, nullptr);
    }

    polygons.clear();
    points.clear();
    texCoords.clear();
    const F32 inv = r > 0.0f ? 1.0f / r : 0.0f;
    for (const PolyListPolygon& poly : list.polygons()) {
        if (poly.vertexCount < 3) {
            continue;
        }
        // The run's start is recorded before its points are appended. Points and texture
        // coordinates grow in step, so one index serves both.
        polygons.push_back({U32(points.size()), poly.vertexCount});
        for (U32 i = 0; i < poly.vertexCount; ++i) {
            const Point3F& p = list.vertices()[list.indices()[poly.vertexStart + i]].point;
            points.push_back(p);
            // Maps -r..r to 0..1: with r = 2, x = 1 gives 0.75. A generic shadow passes its
            // reduced radius, so the blob still fills its square.
            texCoords.push_back(Point2F((p.x * inv + 1.0f) * 0.5f, (p.z * inv + 1.0f) * 0.5f));
        }
    }
    list.reset();
}

void ShapeShadow::setVertexColours(F32 fade) {
    colours.resize(points.size());
    for (U32 i = 0; i < points.size(); ++i) {
        // Fades out over the first 10 units along the light.
        const F32 g = (1.0f - fade) * 0.5f * strength * (1.0f - 0.1f * points[i].y);
        colours[i] = ColorF(g, g, g, g);
    }
}

U32* ShapeShadow::maskBits() {
    return gMaskBits;
}

void ShapeShadow::clearMask() {
    // Without this, setMaskBit would lay out rows with the previous shadow's width.
    gMaskSize = size;
    std::fill_n(gMaskBits, (size * size + 31) / 32, 0u);
}

void ShapeShadow::setMaskBit(U32 x, U32 y) {
    // With size 64, x = 5 and y = 2 give bit 133, which is bit 5 of word 4. Nothing is range
    // checked, so callers must keep x and y below the size.
    const U32 bit = y * gMaskSize + x;
    gMaskBits[bit >> 5] |= 1u << (bit & 31);
}

Matrix44F ShapeShadow::maskProjection(const Matrix44F& transform, const Point3F& scale) const {
    // The shadow's diameter spans the whole mask: radius 2 at size 64 gives 16 texels per unit, so
    // x = -2 lands on 0 and x = 2 on 64.
    const F32 texels = radius > 0.0f ? F32(size) / (2.0f * radius) : 0.0f;
    const F32 half = F32(size) * 0.5f;
    Matrix44F toMask(false);
    toMask(0, 0) = texels;
    toMask(0, 3) = half;
    toMask(1, 1) = 1.0f;
    toMask(2, 2) = texels;
    toMask(2, 3) = half;
    toMask(3, 3) = 1.0f;
    // Matrices multiplied in later act on the point earlier: scale first, then the shape's
    // transform, then light space, then texels.
    toMask.postMultiply(invLightMatrix);
    toMask.postMultiply(transform);
    Matrix44F scaling;
    scaling(0, 0) = scale.x;
    scaling(1, 1) = scale.y;
    scaling(2, 2) = scale.z;
    toMask.postMultiply(scaling);
    return toMask;
}

void ShapeShadow::uploadMask() {
    if (!bitmap || size == 0) {
        return;
    }
    if (blur) {
        blurBitsToAlpha(gMaskBits, bitmap->pixelAddress(0, 0), size);
    } else {
        expandBitsToAlpha(gMaskBits, bitmap->pixelAddress(0, 0), size);
    }
    texture.reuploadFrom(bitmap.get());
}

void ShapeShadow::draw(F32 rendererFade) const {
    const U32 name = bitmap ? texture.glName() : gGenericTexture.glName();
    if (polygons.empty() || name == 0) {
        return;
    }
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Matrix44F columnMajor;
    // OpenGL expects column-major order, so the matrix is transposed before it is multiplied in.
    lightMatrix.transposeTo(columnMajor);
    glMultMatrixf(columnMajor.m);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    // The screen keeps one minus the source colour: a texel of 180 with vertex grey 0.5 gives
    // about 0.35, leaving 65 percent. Black texels change nothing.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDepthMask(GL_FALSE);
    glEnable(PolygonOffsetFill);
    // The shadow polygons lie in the receivers' own surfaces, so they are pulled towards the
    // viewer to win the depth test.
    glPolygonOffset(-2.0f, -2.0f);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    if (rendererFade < 1.0f) {
        // The fade itself is the grey: 0.3 darkens by up to 30 percent, and the vertex colours
        // with their depth fade go unused.
        glColor4f(rendererFade, rendererFade, rendererFade, rendererFade);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours.data());
    }
    const bool locked = TextureManager::compiledVertexArraysUsable();
    if (locked) {
        // The arrays must not change between locking and unlocking; the range covers every
        // polygon's run.
        glLockArraysEXT(0, GLsizei(points.size()));
    }
    for (const Polygon& polygon : polygons) {
        glDrawArrays(GL_POLYGON, GLint(polygon.firstVertex), GLsizei(polygon.vertexCount));
    }
    if (locked) {
        glUnlockArraysEXT();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // Only lighting gets its earlier state back. Blending, texturing and polygon offset end up off
    // and depth writes on, whatever the caller had set.
    glDisable(PolygonOffsetFill);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    if (lighting) {
        glEnable(GL_LIGHTING);
    }
}
