// SceneRenderPass fog: haze by distance, fog bands above and below the camera from the fog
// volumes, the fog along a line of sight, and the fog culling of candidates. Every divisor
// is guarded: flat volumes, zero heights and zero distances give finite fog.
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>

namespace {

// Distances and heights below this count as nothing.
constexpr F32 Tiny = 1e-6f;

// Fog per unit of distance inside the volume: percentage 1 over a reach of 100 gives 0.01, so 100
// units add up to full fog.
F32 bandFactor(const FogVolume& volume, F32 visibleDistanceMod) {
    const F32 reach = visibleDistanceMod * volume.visibleDistance;
    // A volume with no visibility fogs at once, but finitely.
    return volume.percentage / (reach > 1e-3f ? reach : 1e-3f);
}

SceneRenderPass::FogBand makeBand(bool isFog, F32 height, F32 factor, const ColorF& color) {
    SceneRenderPass::FogBand band;
    band.isFog = isFog;
    band.height = height;
    band.factor = isFog ? factor : 0.0f;
    band.color = color;
    return band;
}

} // namespace

// Turns the volumes into two stacks of adjoining bands, each height counted from where the
// previous band ends. With the camera at z 10 and volumes 0 to 20 and 30 to 40, the upward stack
// is fog 10, clear 10, fog 10. bandFog uses up the heights one after another, so a gap has to be a
// band too.
void SceneRenderPass::setupFog(const FogVolume* volumes, U32 count) {
    const F32 range = mVisibleDistance - mFogDistance;
    mInvFogRange = range > Tiny ? 1.0f / range : 1000.0f;
    mUpFogBands.clear();
    mDownFogBands.clear();
    const F32 z = mCamera.z;
    // Upward, in stored order, from the first volume reaching above the camera.
    U32 first = 0;
    while (first < count && !(volumes[first].maxHeight > z)) {
        ++first;
    }
    F32 current = z;
    for (U32 i = first; i < count; ++i) {
        const FogVolume& volume = volumes[i];
        if (volume.maxHeight <= current) {
            continue;
        }
        if (volume.minHeight > current) {
            mUpFogBands.pushBack(makeBand(false, volume.minHeight - current, 0.0f, volume.color));
            current = volume.minHeight;
        }
        // Measured from current, so overlapping volumes count once: from inside 0 to 20, a
        // following 15 to 30 adds only 10.
        mUpFogBands.pushBack(makeBand(true, volume.maxHeight - current,
                                      bandFactor(volume, mVisibleDistanceMod), volume.color));
        current = volume.maxHeight;
    }
    // Downward, in reverse order, through the volumes reaching below the camera.
    current = z;
    for (U32 i = count; i-- > 0;) {
        const FogVolume& volume = volumes[i];
        if (volume.minHeight >= current) {
            continue;
        }
        if (volume.maxHeight < current) {
            mDownFogBands.pushBack(makeBand(false, current - volume.maxHeight, 0.0f, volume.color));
            current = volume.maxHeight;
        }
        mDownFogBands.pushBack(makeBand(true, current - volume.minHeight,
                                        bandFactor(volume, mVisibleDistanceMod), volume.color));
        current = volume.minHeight;
    }
}

F32 SceneRenderPass::hazeAt(F32 distance) const {
    if (distance <= mFogDistance) {
        return 0.0f;
    }
    if (distance > mVisibleDistance) {
        return 1.0f;
    }
    // t runs from -1 at the fog distance to 0 at the visible distance, so haze climbs fast and
    // then levels off at 1. With distances 250 and 500, a point at 375 gives t = -0.5 and haze
    // 0.75.
    const F32 t = (distance - mFogDistance) * mInvFogRange - 1.0f;
    return 1.0f - t * t;
}

// Shares the distance among the bands by the height crossed in each. For distance 100 and height
// 50 over clear 10 and fog 20 at 0.01, the clear band takes 20 units and the fog band 40, giving
// 0.4; the last 40 units lie past the bands and add nothing. The sum is not capped at 1.
F32 SceneRenderPass::bandFog(const Vector<FogBand>& bands, F32 distance, F32 height,
                             FogContribution* entries, U32 maxEntries, U32* entryCount) const {
    F32 fog = 0.0f;
    F32 remaining = distance;
    F32 left = std::fabs(height);
    auto note = [&](const FogBand& band, F32 amount) {
        // entries is tested first, so volumeFog may pass null for both pointers. A full list drops
        // further entries while the fog sum goes on.
        if (entries && *entryCount < maxEntries) {
            entries[*entryCount].color = band.color;
            entries[*entryCount].amount = amount;
            ++*entryCount;
        }
    };
    for (const FogBand& band : bands) {
        // The line ends in this band, which takes all that remains. A level line stops here at the
        // first band, and the Tiny test keeps left from being a zero divisor below.
        if (left < band.height || left <= Tiny) {
            if (band.isFog) {
                fog += remaining * band.factor;
                note(band, remaining * band.factor);
            }
            break;
        }
        const F32 share = remaining * (band.height / left);
        if (band.isFog) {
            fog += share * band.factor;
            note(band, share * band.factor);
        }
        remaining -= share;
        left -= band.height;
    }
    return fog;
}

F32 SceneRenderPass::volumeFog(F32 distance, F32 heightDifference) const {
    const Vector<FogBand>& bands = heightDifference >= 0.0f ? mUpFogBands : mDownFogBands;
    return bandFog(bands, distance, heightDifference, nullptr, 0, nullptr);
}

F32 SceneRenderPass::fogAmount(F32 distance, F32 heightDifference) const {
    const F32 haze = hazeAt(distance);
    if (haze >= 1.0f) {
        return 1.0f;
    }
    const F32 total = haze + volumeFog(distance, heightDifference);
    return total < 1.0f ? total : 1.0f;
}

U32 SceneRenderPass::fogBandContributions(F32 distance, F32 heightDifference,
                                          FogContribution* entries, U32 maxEntries) const {
    const Vector<FogBand>& bands = heightDifference >= 0.0f ? mUpFogBands : mDownFogBands;
    U32 count = 0;
    bandFog(bands, distance, heightDifference, entries, maxEntries, &count);
    return count;
}

// True while some line to the candidate, at its near or far height, still has fog below 1. Only
// the first fog band is weighed, and without bands the answer is true whatever the haze.
bool SceneRenderPass::keepByBands(const Vector<FogBand>& bands, F32 haze, F32 distance,
                                  F32 nearHeight, F32 farHeight) const {
    if (bands.empty()) {
        return true;
    }
    // The slant length of the sight line through a band of height h.
    const F32 slantSquared = distance * distance + farHeight * farHeight - nearHeight * nearHeight;
    // distance reaches the near height, so taking off nearHeight squared leaves the level part.
    // Distance 13, near 5 and far 16 give 169 + 256 - 25 = 400, a slant of 20, of which a band of
    // height 4 holds 5.
    const F32 slant = std::sqrt(slantSquared > 0.0f ? slantSquared : 0.0f);
    auto through = [&](F32 h) { return farHeight > Tiny ? slant * (h / farHeight) : 0.0f; };
    const FogBand& first = bands[0];
    if (!first.isFog) {
        if (nearHeight < first.height || bands.size() < 2) {
            return true;
        }
        const FogBand& second = bands[1];
        if (nearHeight <= first.height + second.height) {
            const F32 inside = nearHeight > Tiny ? (nearHeight - first.height) / nearHeight : 0.0f;
            if (haze + distance * second.factor * inside < 1.0f) {
                return true;
            }
            if (first.height + second.height > farHeight) {
                return false;
            }
        }
        return haze + second.factor * through(second.height) < 1.0f;
    }
    // The far height gives the steepest line and so the shortest stretch through the whole band.
    if (nearHeight >= first.height) {
        return haze + first.factor * through(first.height) < 1.0f;
    }
    if (haze + distance * first.factor < 1.0f) {
        return true;
    }
    return first.height <= farHeight && haze + first.factor * through(first.height) < 1.0f;
}

bool SceneRenderPass::isFoggedOut(F32 distance, F32 top, F32 bottom) const {
    // Haze that keeps rising to 1 at the visible distance.
    const F32 haze = hazeAt(distance < mVisibleDistance ? distance : mVisibleDistance);
    const F32 z = mCamera.z;
    if (z > top) {
        return !keepByBands(mDownFogBands, haze, distance, z - top, z - bottom);
    }
    if (z < bottom) {
        return !keepByBands(mUpFogBands, haze, distance, bottom - z, top - z);
    }
    // The camera's height is within the candidate's, so lines may leave the fog upward or
    // downward. The candidate is kept unless the camera has fog directly above it and bands on
    // both sides.
    if (mUpFogBands.empty() || mDownFogBands.empty() || !mUpFogBands[0].isFog) {
        return false;
    }
    const FogBand& up = mUpFogBands[0];
    if (haze + distance * up.factor < 1.0f) {
        return false;
    }
    const F32 upHeight = top - z;
    // A line to the top can leave the band early: distance 30, height 40 and band 10 give length
    // 50 with a quarter fogged, 12.5 units instead of 30.
    if (upHeight > up.height && haze + up.factor *
                                            std::sqrt(upHeight * upHeight + distance * distance) *
                                            (up.height / upHeight) <
                                    1.0f) {
        return false;
    }
    const FogBand& down = mDownFogBands[0];
    const F32 downHeight = z - bottom;
    // The bottom is still within the band, so no downward line escapes it either.
    if (down.height > downHeight) {
        return true;
    }
    const F32 share = downHeight > Tiny ? down.height / downHeight : 0.0f;
    return !(haze + down.factor * std::sqrt(distance * distance + downHeight * downHeight) * share <
             1.0f);
}
