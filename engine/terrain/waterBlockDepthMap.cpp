// WaterBlock: the two shore depth maps, white texels whose alpha follows the liquid's depth
// over the terrain, which the multi-texture passes fade the surface with.
#include "terrain/waterBlock.h"

#include "dgl/textureManager.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>

namespace {
// Truncated like the texel bytes are; alphas given outside 0..1 stay within a byte.
U8 alphaByte(F32 alpha) {
    return U8(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
}
} // namespace

bool WaterBlock::createDepthMaps() {
    for (U32 i = 0; i < 2; ++i) {
        auto bitmap = std::make_unique<GBitmap>();
        if (!bitmap->allocateStorage(DepthMapSize, DepthMapSize, false, GBitmap::RGBA)) {
            return false;
        }
        mDepthTextures[i] = TextureHandle(
            TextureManager::uploadBitmap(nullptr, bitmap.get(), KindTransient, false));
        if (mDepthTextures[i].isNull()) {
            return false;
        }
        mDepthBitmaps[i] = std::move(bitmap);
    }
    return true;
}

void WaterBlock::buildDepthMaps() {
    if (!mDepthBitmaps[0] || !mDepthBitmaps[1]) {
        return;
    }
    buildDepthMap(mDepthBitmaps[0].get(), mDepthTextures[0], false);
    buildDepthMap(mDepthBitmaps[1].get(), mDepthTextures[1], true);
}

void WaterBlock::buildDepthMap(GBitmap* bitmap, TextureHandle& texture, bool fadeBeyondShore) {
    TerrainBlock* terrain = mTerrain;
    if (!isGhost() || !terrain || !bitmap) {
        return;
    }
    const Point3F& scale = getScale();
    const F32 stepX = scale.x / F32(DepthMapSize);
    const F32 stepY = scale.y / F32(DepthMapSize);
    const F32 originX = F32(mSurface.originX() * 8);
    const F32 originY = F32(mSurface.originY() * 8);
    const F32 surfaceHeight = getSurfaceHeight();
    const U8 low = alphaByte(mMinAlpha);
    const U8 high = alphaByte(mMaxAlpha);
    // A shore depth or gradient of 0 or less would divide by zero: the whole depth then
    // counts as past the shore, and the fade is linear.
    const F32 exponent = mDepthGradient > 0.0f ? 1.0f / mDepthGradient : 1.0f;
    auto fade = [&](F32 depth) {
        const F32 v = mShoreDepth > 0.0f ? std::clamp(depth / mShoreDepth, 0.0f, 1.0f) : 1.0f;
        return std::pow(v, exponent) * (mMaxAlpha - mMinAlpha) + mMinAlpha;
    };
    for (U32 r = 0; r < DepthMapSize; ++r) {
        for (U32 c = 0; c < DepthMapSize; ++c) {
            F32 ground = 0.0f;
            U8 alpha = 0;
            if (terrain->heightAt(Point2F(originX + F32(c) * stepX, originY + F32(r) * stepY),
                                  &ground)) {
                const F32 depth = surfaceHeight - ground;
                if (depth <= 0.0f) {
                    alpha = low;
                } else if (depth < mShoreDepth) {
                    alpha = alphaByte(fade(depth));
                } else if (fadeBeyondShore) {
                    alpha = alphaByte(mMaxAlpha - fade(depth - mShoreDepth));
                } else {
                    alpha = high;
                }
            }
            U8* texel = bitmap->pixelAddress(c, r);
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = alpha;
        }
    }
    texture.reuploadFrom(bitmap);
}

F32 WaterBlock::fogAtDistance(F32 distance, F32 heightDifference) const {
    return mFogPass ? mFogPass->fogAmount(distance, heightDifference) : 0.0f;
}
