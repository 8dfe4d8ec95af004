// Terrain lighting: the block's light map shadowed by the heightfield, and the dynamic point
// lights the renderer projects onto terrain triangles each frame.
#include "terrain/terrData.h"
#include "terrain/terrLighting.h"
#include "terrain/terrRender.h"

#include "console/consoleVariables.h"
#include "dgl/gBitmap.h"
#include "lighting/addOnRenderHooks.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Turns a sun direction and the height grid into shadowed 16-bit light-map texels, and prepares
// point lights as additive triangles for the renderer. For the light map, buildLightMap clears a
// sum buffer, sweepSunLight runs a LightMapMarch that adds colours into it, and the averages are
// packed here. For point lights, gatherLights must fill the light list first, because the block
// masks index that list; blockLightMask then narrows a mask per block, buildLightTriangle links
// triangles in scratch memory, and drawLightTriangles draws the list in one batch.
U16 packLightMapTexel(const ColorF& color) {
    // Multiplying by 31 and truncating means that only a full 1.0 reaches the top step: 0.5 gives
    // 15.5 and is stored as 15. White packs to 63488 + 1984 + 62 + 1 = 65535.
    auto bits = [](F32 value) { return U16(std::clamp(value, 0.0f, 1.0f) * 31.0f); };
    return U16((bits(color.blue) << 11) | (bits(color.green) << 6) | (bits(color.red) << 1) | 1);
}

// ---- Light map ----------------------------------------------------------------------------------

namespace {

// One march over the samples of a block's light map. Each sample row receives the shadow
// heights of the row before it, moved sideways by the light's slope and dropped by its fall
// per step; a sample below the height it receives is in shadow.
class LightMapMarch {
public:
    // The direction must have a nonzero x or y, since both slopes are divided by the larger of the
    // two; sweepSunLight rejects other directions before it gets here. The block and its file are
    // held by reference and must outlive the march.
    LightMapMarch(const TerrainBlock& block, const ColorF& sun, const ColorF& ambient,
                  const Point3F& direction, U32 level, TerrainLitFraction fraction, void* user)
        : mBlock(block), mFile(*block.getFile()), mSun(sun), mAmbient(ambient),
          mDirection(direction), mLevel(level), mSide(TerrainBlock::LightMapSize << level),
          mSamplesPerSquare(2u << level), mSquareSize(F32(block.getSquareSize())),
          mFraction(fraction), mUser(user) {
        // Marching along the larger horizontal component keeps mShift within 0..1, so the blend in
        // marchRow never reaches past one neighbouring column.
        mMajor = std::fabs(direction.x) >= std::fabs(direction.y) ? 0 : 1;
        const F32 major = std::fabs(direction[mMajor]);
        const F32 minor = std::fabs(direction[1 - mMajor]);
        // The light's height change over one sample step. With direction (1, 0.5, -1), squares 8
        // wide and level 0 there are 2 samples per square, so it is -1 / 1 x 8 / 2 = -4, and
        // mShift is 0.5.
        mStepChange = direction.z / major * mSquareSize / F32(mSamplesPerSquare);
        mShift = minor / major;
        // The light comes from the side opposite its direction.
        mNeighbour = direction[1 - mMajor] > 0.0f ? -1 : 1;
        mForward = direction[mMajor] > 0.0f;
        buildNormals();
    }

    // Adds every sample's colour into its texel of sums (RGBA, LightMapSize squared).
    void run(ColorF* sums) {
        mSums = sums;
        // Both rows have one entry per column, as marchRow fills one from the other and swaps
        // them.
        mCarried.assign(mSide, 0.0f);
        mNext.assign(mSide, 0.0f);
        const U32 texelSide = TerrainBlock::LightMapSize;
        // -1 marks a fraction not asked for yet; real ones are clamped to 0..1.
        mFractions.assign(size_t(texelSide) * texelSide, -1.0f);
        const U32 first = mForward ? 0 : mSide - 1;
        for (U32 c = 0; c < mSide; ++c) {
            mCarried[c] = heightAtSample(samplePoint(first, c));
        }
        // The grid repeats, so shadows from the far end fall on the first rows. The first pass
        // only carries heights once round the field; the second starts with what left the last row
        // and writes the colours. With a single pass the first rows would lack those shadows.
        for (U32 pass = 0; pass < 2; ++pass) {
            for (U32 step = 0; step < mSide; ++step) {
                const U32 m = mForward ? step : mSide - 1 - step;
                marchRow(m, pass == 1);
            }
        }
    }

private:
    // Sample (march index, column) as square coordinates (x, y).
    Point2F samplePoint(U32 m, U32 c) const {
        // Samples lie on the lower edge of their step, so column 0 is exactly on a grid line. At
        // level 0, index 3 is at 1.5 squares.
        const F32 a = F32(m) / F32(mSamplesPerSquare);
        const F32 b = F32(c) / F32(mSamplesPerSquare);
        return mMajor == 0 ? Point2F(a, b) : Point2F(b, a);
    }

    // Coordinates wrap in the file, so the far corner of the last square, x = 256, reads column 0.
    F32 vertexHeight(S32 x, S32 y) const { return mFile.height(x, y) / TerrainFile::HeightScale; }

    // Height on one of the square's two triangles; the diagonals alternate like a
    // checkerboard.
    F32 heightAtSample(const Point2F& square) const {
        const S32 x = S32(std::floor(square.x));
        const S32 y = S32(std::floor(square.y));
        const F32 fx = square.x - F32(x);
        const F32 fy = square.y - F32(y);
        const F32 h00 = vertexHeight(x, y);
        const F32 h10 = vertexHeight(x + 1, y);
        const F32 h01 = vertexHeight(x, y + 1);
        const F32 h11 = vertexHeight(x + 1, y + 1);
        // Even squares are split from (0, 0) to (1, 1), odd ones from (1, 0) to (0, 1). In an even
        // square with h00 = 0, h10 = 2 and h11 = 4, the point (0.75, 0.25) lies on the h10 side:
        // 0.75 x 2 + 0.25 x 2 = 2.
        if (((x + y) & 1) == 0) {
            return fx >= fy ? h00 + fx * (h10 - h00) + fy * (h11 - h10)
                            : h00 + fy * (h01 - h00) + fx * (h11 - h01);
        }
        return fx + fy <= 1.0f ? h00 + fx * (h10 - h00) + fy * (h01 - h00)
                               : h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fy) * (h10 - h11);
    }

    void buildNormals() {
        // One normal per grid corner is worked out up front, because litColor blends four of them
        // for each lit sample and neighbouring samples share them.
        mNormals.resize(TerrainFile::SquareCount);
        for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
            for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
                // Straight up is the value kept if normalAt stores nothing.
                Point3F n(0.0f, 0.0f, 1.0f);
                mBlock.normalAt(Point2F(x * mSquareSize, y * mSquareSize), &n);
                mNormals[TerrainFile::squareIndex(x, y)] = n;
            }
        }
    }

    // The texel's lit fraction, asked once per texel.
    F32 fractionOf(U32 texel, U32 texelX, U32 texelY) {
        if (!mFraction) {
            return 1.0f;
        }
        // The callback runs on the first lit sample of a texel and its answer is kept for the
        // rest, so a texel wholly in shadow never asks.
        F32& known = mFractions[texel];
        if (known < 0.0f) {
            known = std::clamp(mFraction(texelX, texelY, mUser), 0.0f, 1.0f);
        }
        return known;
    }

    ColorF litColor(const Point2F& square, F32 fraction) const {
        const S32 x = S32(std::floor(square.x));
        const S32 y = S32(std::floor(square.y));
        Point3F normal;
        for (S32 k = 0; k < 4; ++k) {
            const S32 cx = x + (k & 1);
            const S32 cy = y + (k >> 1);
            const F32 dx = square.x - F32(cx);
            const F32 dy = square.y - F32(cy);
            // A corner's weight falls from 1 at the corner to 0 at one square's distance. In the
            // middle each corner is 0.707 away and weighs 0.293; on a corner the other three weigh
            // nothing. The weights need not add up to 1, as the sum is normalized afterwards.
            const F32 weight = 1.0f - std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            normal.addInPlace(mNormals[TerrainFile::squareIndex(cx, cy)] * weight);
        }
        normal.normalizeIfLong();
        const F32 d = mDot(normal, mDirection);
        ColorF color = mAmbient;
        // The direction points away from the light, so a negative product means the surface faces
        // it. Surfaces turned away keep the plain ambient colour even when no shadow reaches them.
        if (d < 0.0f) {
            const F32 share = -d * fraction;
            color.red += mSun.red * share;
            color.green += mSun.green * share;
            color.blue += mSun.blue * share;
            color.alpha += mSun.alpha * share;
        }
        return color;
    }

    // Moves the shadow heights on to row m and, if write is set, adds the row's colours. Rows must
    // come in march order, since each depends on the one before it.
    void marchRow(U32 m, bool write) {
        for (U32 c = 0; c < mSide; ++c) {
            // Adding mSide first lets a neighbour of -1 work in unsigned arithmetic: column 0
            // reads column mSide - 1, which joins the two sides of the repeating field.
            const U32 from = (c + mSide + U32(mNeighbour)) % mSide;
            // Written to a second row because a neighbour's old value may still be needed. Carried
            // heights 10 and 6 with a shift of 0.5 and a step of -4 give 5 + 3 - 4 = 4.
            mNext[c] = mCarried[c] * (1.0f - mShift) + mCarried[from] * mShift + mStepChange;
        }
        mCarried.swap(mNext);
        for (U32 c = 0; c < mSide; ++c) {
            const Point2F square = samplePoint(m, c);
            const F32 height = heightAtSample(square);
            // Ground at or above the arriving height is lit and becomes the new shadow caster;
            // lower ground passes the arriving height on. If 4 arrives, ground at 5 is lit and
            // sends 5 onward, while ground at 3 is dark and sends 4.
            const bool lit = height >= mCarried[c];
            if (lit) {
                mCarried[c] = height;
            }
            if (!write) {
                continue;
            }
            // The march index is x or y depending on the major axis, so it is turned back into
            // image axes before the texel is chosen. The shift then folds 2^level samples per axis
            // into one texel.
            const U32 sx = mMajor == 0 ? m : c;
            const U32 sy = mMajor == 0 ? c : m;
            const U32 texelX = (sx >> mLevel) % TerrainBlock::LightMapSize;
            const U32 texelY = (sy >> mLevel) % TerrainBlock::LightMapSize;
            const U32 texel = texelY * TerrainBlock::LightMapSize + texelX;
            const ColorF color =
                lit ? litColor(square, fractionOf(texel, texelX, texelY)) : mAmbient;
            ColorF& sum = mSums[texel];
            sum.red += color.red;
            sum.green += color.green;
            sum.blue += color.blue;
            sum.alpha += color.alpha;
        }
    }

    const TerrainBlock& mBlock;
    const TerrainFile& mFile;
    ColorF mSun;
    ColorF mAmbient;
    Point3F mDirection;
    U32 mLevel;
    U32 mSide;
    U32 mSamplesPerSquare;
    F32 mSquareSize;
    TerrainLitFraction mFraction;
    void* mUser;
    U32 mMajor = 0;
    F32 mStepChange = 0.0f;
    F32 mShift = 0.0f;
    S32 mNeighbour = 1;
    bool mForward = true;
    std::vector<F32> mCarried;
    std::vector<F32> mNext;
    // Owned by the caller of run and only added to here.
    ColorF* mSums = nullptr;
    std::vector<F32> mFractions;
    std::vector<Point3F> mNormals;
};

} // namespace

// Each level doubles the samples per axis, so the work grows fourfold: level 4 takes 16 x 16 = 256
// samples per texel. The clamp keeps a bad preference value from asking for more.
U32 TerrainBlock::lightMapLevel() {
    const S32 requested = Con::getVariableInt("$pref::sceneLighting::terrainGenerateLevel", 0);
    return U32(std::clamp(requested, 0, 4));
}

// Adds to sums without clearing them, so the caller must zero the buffer and later divide by the
// 4^level samples per texel. A vertical light, a block with no file or a null buffer returns false
// and leaves the sums as they were.
bool TerrainBlock::sweepSunLight(const ColorF& sunColor, const ColorF& ambient,
                                 const Point3F& direction, U32 level, ColorF* sums,
                                 TerrainLitFraction fraction, void* user) const {
    if ((direction.x == 0.0f && direction.y == 0.0f) || !mFile || !sums) {
        return false;
    }
    LightMapMarch march(*this, sunColor, ambient, direction, std::min(level, 4u), fraction, user);
    march.run(sums);
    return true;
}

void TerrainBlock::buildLightMap(const ColorF& sun, const ColorF& ambient,
                                 const Point3F& direction) {
    if (!mLightMap) {
        return;
    }
    const U32 level = lightMapLevel();
    // The sums must start at zero because the march only adds to them.
    std::vector<ColorF> sums(size_t(LightMapSize) * LightMapSize, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // On failure the light map keeps its earlier texels.
    if (!sweepSunLight(sun, ambient, direction, level, sums.data(), nullptr, nullptr)) {
        return;
    }
    // The average over 2^level x 2^level samples: at level 2 the scale is 1/16. It has to use the
    // same level as the sweep.
    const F32 scale = 1.0f / F32(1u << (2 * level));
    U16* texels = reinterpret_cast<U16*>(mLightMap->pixelAddress(0, 0));
    for (size_t i = 0; i < sums.size(); ++i) {
        texels[i] = packLightMapTexel(
            ColorF(sums[i].red * scale, sums[i].green * scale, sums[i].blue * scale));
    }
}

// ---- Dynamic lights -----------------------------------------------------------------------------

void TerrainRenderer::gatherLights() {
    // Reset before the early return, so that a frame with no light manager has no lights.
    mLightCount = 0;
    LightManager* manager = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    if (!manager) {
        return;
    }
    ::Vector<LightDescription*> lights;
    manager->scoreAndSelectStock(lights, MaxGatheredLights);
    const Matrix44F& worldToObject = mBlock->getWorldTransform();
    for (U32 i = 0; i < lights.size() && mLightCount < MaxGatheredLights; ++i) {
        const LightDescription& light = *lights[i];
        // Skipped lights take no slot, so indices stay dense and bit i of a block's light mask
        // stands for mLights[i].
        if (light.type != LightDescription::Point || !light.affectsZone(0)) {
            continue;
        }
        TerrainLightInfo& info = mLights[mLightCount++];
        worldToObject.transformPointTo(light.position, info.position);
        info.radius = light.radius;
        info.radiusSquared = light.radius * light.radius;
        info.red = light.color.red;
        info.green = light.color.green;
        info.blue = light.color.blue;
    }
}

// Clears the bit of each light whose sphere does not reach the box. A box inside this one cannot
// be reached by a dropped light either, so the children can inherit the result. A light 4 away in
// x and 3 in y is at distance 5, and one with radius 5 is dropped.
U32 TerrainRenderer::blockLightMask(U32 mask, const Point3F& boxMin, const Point3F& boxMax) const {
    for (U32 i = 0; i < MaxMaskedLights; ++i) {
        if (!(mask & (1u << i))) {
            continue;
        }
        const Point3F& p = mLights[i].position;
        const F32 dx = p.x < boxMin.x ? boxMin.x - p.x : (p.x > boxMax.x ? p.x - boxMax.x : 0.0f);
        const F32 dy = p.y < boxMin.y ? boxMin.y - p.y : (p.y > boxMax.y ? p.y - boxMax.y : 0.0f);
        const F32 dz = p.z < boxMin.z ? boxMin.z - p.z : (p.z > boxMax.z ? p.z - boxMax.z : 0.0f);
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < mLights[i].radius)) {
            mask &= ~(1u << i);
        }
    }
    return mask;
}

void TerrainRenderer::buildLightTriangle(const TerrainLightInfo& light, const Point3F& a,
                                         const Point3F& b, const Point3F& c) {
    auto* triangle = static_cast<LightTriangle*>(takeScratch(sizeof(LightTriangle)));
    if (!triangle) {
        return;
    }
    triangle->vertices[0] = a;
    triangle->vertices[1] = b;
    triangle->vertices[2] = c;
    triangle->red = light.red;
    triangle->green = light.green;
    triangle->blue = light.blue;
    triangle->alpha = 0.0f;
    // The triangle is linked and counted before it is known to be touched by the light; the early
    // returns below leave it invalid and drawing skips it.
    triangle->valid = false;
    triangle->next = mLightTriangles;
    mLightTriangles = triangle;
    ++mStats.lightTriangles;

    Point3F n;
    mCrossProduct(b - a, c - a, n);
    // A triangle with almost no area has no usable normal.
    if (n.lengthSquared() < 0.0000001f) {
        return;
    }
    n.normalize();
    const F32 o = mDot(light.position - a, n);
    // Past this test the radius is greater than the distance to the plane, so the root below is
    // above zero and the divisions by r and by the radius are defined.
    if (std::fabs(o) >= light.radius) {
        return;
    }
    // The sphere cuts the plane in a circle of radius r around the light's projection. Radius 5 at
    // plane distance 3 gives r = 4 and a strength of (5 - 3) / 5 = 0.4.
    const F32 r = std::sqrt(light.radiusSquared - o * o);
    const Point3F centre = light.position - n * o;
    Point3F u;
    mCrossProduct(n, Point3F(0.0f, 1.0f, 0.0f), u);
    u.normalizeIfLong();
    Point3F v;
    mCrossProduct(n, u, v);
    v.normalizeIfLong();
    for (U32 i = 0; i < 3; ++i) {
        const Point3F offset = triangle->vertices[i] - centre;
        // Maps the circle onto the falloff texture: its centre goes to 0.5 and its rims to 0 and
        // 1. With r = 4, an offset of 2 gives (0.5 + 1) x 0.5 = 0.75; corners outside the circle
        // leave the 0..1 range.
        triangle->texCoords[i][0] = (mDot(offset, u) / r + 1.0f) * 0.5f;
        triangle->texCoords[i][1] = (mDot(offset, v) / r + 1.0f) * 0.5f;
    }
    triangle->alpha = (light.radius - std::fabs(o)) / light.radius;
    triangle->valid = true;
}

void TerrainRenderer::drawLightTriangles() {
    if (!smDynamicLights || !mLightTriangles) {
        return;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    setupTerrainModulate2x();
    glEnable(GL_BLEND);
    // Each triangle adds its colour times alpha to what is already drawn, so lights pile up and
    // the list's order, newest first, does not matter.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, mBlock->getFalloffTexture().glName());
    glBegin(GL_TRIANGLES);
    for (const LightTriangle* t = mLightTriangles; t; t = t->next) {
        if (!t->valid) {
            continue;
        }
        glColor4f(t->red, t->green, t->blue, t->alpha);
        for (U32 i = 0; i < 3; ++i) {
            glTexCoord2fv(t->texCoords[i]);
            glVertex3fv(&t->vertices[i].x);
        }
    }
    glEnd();
    // Puts back replace mode, the colour scale and the plain blend function, so that later drawing
    // does not inherit the additive state.
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    resetTextureRgbScale();
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}
