// SceneGraph fog texture: 64 x 64 RGBA, rows by height above the lowest terrain, columns by
// distance (column 0 farthest), alpha the haze plus the volume fog along the sight line.
// The coloured variant mixes each crossed fog band's colour in. Flat terrain and zero
// distances leave every value finite.
#include "sceneGraph/sceneGraph.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/sceneObject.h"

#include <cmath>
#include <cstring>

namespace {

// The first coloured build of a run is also written out for inspection.
bool gDumpColouredFog = true;

// Maps 0 to 1 onto a byte, truncating: 0.5 gives 127.5 and so 127. Negative amounts and NaN give 0
// through the negated test, and 1.0 or more gives 255, so the cast never sees a value out of
// range.
U8 alphaByte(F32 amount) {
    const F32 scaled = amount * 255.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? 255 : U8(scaled);
}

U8 channelByte(F32 value) {
    return alphaByte(value);
}

} // namespace

GBitmap* SceneGraph::fogBitmap() {
    if (mFogTexture.isNull()) {
        GBitmap* bitmap = new GBitmap(FogTextureSize, FogTextureSize, false, GBitmap::RGBA);
        // The name differs by side, so the client and server graphs do not ask for the same
        // texture.
        mFogTexture = TextureHandle(mIsClient ? "clientSceneFog" : "serverSceneFog", bitmap,
                                    KindBitmapRetained, true);
        mFogTextureCopy = mFogTexture;
        // An empty copy cannot match in size, so the first upload to a new texture always goes
        // through.
        mFogUploaded.clear();
    }
    TextureEntry* entry = mFogTexture.getEntry();
    return entry ? entry->bitmaps[0] : nullptr;
}

void SceneGraph::uploadFogTexture(GBitmap* bitmap) {
    const U32 bytes = FogTextureSize * FogTextureSize * 4;
    const U8* texels = bitmap->pixelAddress(0, 0);
    // The size is compared first because the copy is empty before the first upload. Only when all
    // 16384 bytes match is the upload skipped.
    if (mFogUploaded.size() == bytes && std::memcmp(mFogUploaded.data(), texels, bytes) == 0) {
        return;
    }
    mFogUploaded.setSize(bytes);
    std::memcpy(mFogUploaded.data(), texels, bytes);
    mFogTexture.reuploadBitmap();
}

// Terrain heights come in steps of 1/32 unit: 0 to 3200 is a range of 100 and a row height of
// 1.5625. The height values and inverses are refreshed on each call, the column tables only when
// dirty. When this returns false, the callers leave the texture as it was.
bool SceneGraph::prepareFogColumns(SceneRenderPass* pass, F32& rowHeight) {
    SceneTerrain* terrain = dynamic_cast<SceneTerrain*>(mTerrain);
    if (!terrain) {
        return false;
    }
    U16 minimum = 0;
    U16 maximum = 0;
    terrain->heightRange(minimum, maximum);
    const F32 range = maximum > minimum ? F32(maximum - minimum) / 32.0f : 0.0f;
    mFogHeightMin = F32(minimum) / 32.0f;
    mInvFogHeightRange = range > 0.0f ? 1.0f / range : 0.0f;
    const F32 visible = pass->visibleDistance();
    mInvVisibleDistance = visible > 0.0f ? 1.0f / visible : 0.0f;
    rowHeight = range / F32(FogTextureSize);
    if (mFogDirty) {
        const F32 step = visible / F32(FogTextureSize);
        for (U32 j = 0; j < FogTextureSize; ++j) {
            // Subtracting visible / 128, half a step, samples column centres. A visible distance
            // of 640 gives a step of 10 and distances of 635, 625 and so on down to 5.
            const F32 distance = visible - visible / 128.0f - F32(j) * step;
            const F32 next = distance - step;
            mFogHaze[j] = pass->hazeAt(distance);
            // The last column's ratio comes out as -1, but the amount it scales is not read again,
            // as the row ends there.
            mFogRatio[j] = distance != 0.0f ? next / distance : 0.0f;
        }
        mFogDirty = false;
    }
    return true;
}

void SceneGraph::makeFogTexture(SceneRenderPass* pass) {
    GBitmap* bitmap = fogBitmap();
    F32 rowHeight = 0.0f;
    if (!bitmap || !prepareFogColumns(pass, rowHeight)) {
        return;
    }
    const F32 visible = pass->visibleDistance();
    const F32 farthest = visible - visible / 128.0f;
    const ColorI color = mFogColor.toColorI();
    for (U32 i = 0; i < FogTextureSize; ++i) {
        // Height of the row's centre relative to the camera. With a lowest terrain of 10, rows of
        // 2 and the camera at 30, row 0 lies at -19.
        const F32 height = mFogHeightMin + (F32(i) + 0.5f) * rowHeight - pass->camera().z;
        F32 fog = pass->volumeFog(farthest, height);
        for (U32 j = 0; j < FogTextureSize; ++j) {
            U8* texel = bitmap->pixelAddress(j, i);
            texel[0] = color.red;
            texel[1] = color.green;
            texel[2] = color.blue;
            texel[3] = alphaByte(mFogHaze[j] + fog);
            // Volume fog is evaluated once per row, at the farthest column, then shrunk in
            // proportion to distance. An amount of 0.6 at 635 has become about 0.3 at column 32,
            // whose distance is 315.
            fog *= mFogRatio[j];
        }
    }
    uploadFogTexture(bitmap);
}

void SceneGraph::makeColouredFogTexture(SceneRenderPass* pass) {
    GBitmap* bitmap = fogBitmap();
    F32 rowHeight = 0.0f;
    if (!bitmap || !prepareFogColumns(pass, rowHeight)) {
        return;
    }
    const F32 visible = pass->visibleDistance();
    const F32 farthest = visible - visible / 128.0f;
    const ColorF& fogColor = mFogColor;
    const ColorI fogBytes = fogColor.toColorI();
    for (U32 i = 0; i < FogTextureSize; ++i) {
        const F32 height = mFogHeightMin + (F32(i) + 0.5f) * rowHeight - pass->camera().z;
        // A row crossing more than two bands mixes the nearest two.
        SceneRenderPass::FogContribution bands[2];
        const U32 count = pass->fogBandContributions(farthest, height, bands, 2);
        for (U32 j = 0; j < FogTextureSize; ++j) {
            U8* texel = bitmap->pixelAddress(j, i);
            const F32 haze = mFogHaze[j];
            if (count == 0) {
                texel[0] = fogBytes.red;
                texel[1] = fogBytes.green;
                texel[2] = fogBytes.blue;
                texel[3] = alphaByte(haze);
                continue;
            }
            // The first band takes its share, the second what is left, and the haze the rest, so
            // the weights add up to at most 1. Amounts of 0.7 and 0.5 with a haze of 0.2 become
            // 0.7, 0.3 and 0.
            const F32 b = bands[0].amount < 1.0f ? bands[0].amount : 1.0f;
            F32 c = 0.0f;
            if (count > 1) {
                c = bands[1].amount + b > 1.0f ? 1.0f - b : bands[1].amount;
            }
            const F32 w = haze + b + c > 1.0f ? 1.0f - b - c : haze;
            const ColorF& first = bands[0].color;
            const ColorF second = count > 1 ? bands[1].color : ColorF(0.0f, 0.0f, 0.0f, 0.0f);
            texel[0] = channelByte(b * first.red + c * second.red + w * fogColor.red);
            texel[1] = channelByte(b * first.green + c * second.green + w * fogColor.green);
            texel[2] = channelByte(b * first.blue + c * second.blue + w * fogColor.blue);
            texel[3] = alphaByte(b + c + w);
            // The unclamped amounts are scaled, so a band that starts above 1 stays at full weight
            // until distance brings it below 1.
            for (U32 k = 0; k < count; ++k) {
                bands[k].amount *= mFogRatio[j];
            }
        }
    }
    uploadFogTexture(bitmap);
    if (gDumpColouredFog) {
        // Cleared before the file is opened, so a failed open is not tried again on later builds.
        gDumpColouredFog = false;
        FileStream stream;
        if (stream.open("fogTextureTest.png", File::Write)) {
            bitmap->savePng(stream);
            stream.close();
        }
    }
}
