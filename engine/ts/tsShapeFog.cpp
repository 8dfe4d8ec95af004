// The shared 8 x 8 fog texture of shape drawing: every texel the fog colour, its alpha the
// fog amount while "$pref::TS::fogTexture" is on.
#include "core/log.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <memory>

namespace {

constexpr U32 FogSide = 8;
constexpr F32 FogThreshold = 1.0f / 64.0f;

std::unique_ptr<TextureHandle> gFogHandle;
// The amount the texels' alpha holds; below 0 before the first alpha write.
F32 gAlphaWritten = -1.0f;

GBitmap* fogBitmap() {
    TextureEntry* entry = gFogHandle ? gFogHandle->getEntry() : nullptr;
    return entry ? entry->bitmaps[0] : nullptr;
}

void writeColor(GBitmap* bitmap, const ColorF& color) {
    for (U32 y = 0; y < FogSide; ++y) {
        for (U32 x = 0; x < FogSide; ++x) {
            U8* texel = bitmap->pixelAddress(x, y);
            texel[0] = U8(color.red * 255.0f);
            texel[1] = U8(color.green * 255.0f);
            texel[2] = U8(color.blue * 255.0f);
        }
    }
}

void writeAlpha(GBitmap* bitmap, F32 amount) {
    for (U32 y = 0; y < FogSide; ++y) {
        for (U32 x = 0; x < FogSide; ++x) {
            bitmap->pixelAddress(x, y)[3] = U8(amount * 255.0f);
        }
    }
}

F32 unitClamped(F32 value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

} // namespace

void TSShapeInstance::prepareFogTexture(F32 amount, const ColorF& color) {
    TSRenderState& rs = gTSRenderState;
    rs.fogOn = amount > FogThreshold;
    const bool firstUse = !gFogHandle;
    GBitmap* bitmap = firstUse ? new GBitmap(FogSide, FogSide, false, GBitmap::RGBA) : fogBitmap();
    if (!bitmap) {
        return; // the texture went with its manager
    }
    if (firstUse) {
        for (U32 y = 0; y < FogSide; ++y) {
            for (U32 x = 0; x < FogSide; ++x) {
                U8* texel = bitmap->pixelAddress(x, y);
                texel[0] = texel[1] = texel[2] = texel[3] = 0;
            }
        }
    }
    const ColorF clamped(unitClamped(color.red), unitClamped(color.green), unitClamped(color.blue));
    bool changed = false;
    if (firstUse || clamped.red != rs.fogColor[0] || clamped.green != rs.fogColor[1] ||
        clamped.blue != rs.fogColor[2]) {
        writeColor(bitmap, clamped);
        changed = true;
    }
    // The alpha follows the amount last written, so that switching the setting on later
    // shows the current amount.
    const F32 alpha = unitClamped(amount);
    if (smFogTexture && alpha != gAlphaWritten) {
        writeAlpha(bitmap, alpha);
        gAlphaWritten = alpha;
        changed = true;
    }
    if (firstUse) {
        gFogHandle = std::make_unique<TextureHandle>(
            TextureManager::registerBitmap("fog_texture", bitmap, false));
        rs.fogTexture = gFogHandle.get();
    } else if (changed) {
        gFogHandle->reuploadBitmap();
    }
    rs.fogColor[0] = clamped.red;
    rs.fogColor[1] = clamped.green;
    rs.fogColor[2] = clamped.blue;
    rs.fogAmount = amount;
}

void TSShapeInstance::releaseFogTexture() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::releaseFogTexture");
    gTSRenderState.fogTexture = nullptr;
    gFogHandle.reset();
    gAlphaWritten = -1.0f;
}
