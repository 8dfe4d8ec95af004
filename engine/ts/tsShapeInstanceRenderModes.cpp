// Which texture units carry the environment map, the detail map, the toon ramp and fog in
// one draw, chosen from the units and combiners the driver offers.
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace {

// Decides for one detail how each texture effect is drawn: on a texture unit together with the
// base, in a separate pass, or not at all. chooseRenderModes gathers what the instance asks for in
// this struct, cuts it down by the driver's multitexture and combiner support, and writes modes,
// units and alphas to gTSRenderState, where the fog switch must already be set. With combiners,
// units are handed out in the order environment, detail, toon ramp, fog.
struct Wanted {
    bool environment;
    bool withinEnvironmentLimit;
    bool detail;
    bool fog;
    bool toon;
};

ColorF offsetColor(const ColorF& color, const ColorF& offset) {
    return ColorF(color.red + offset.red, color.green + offset.green, color.blue + offset.blue,
                  color.alpha + offset.alpha);
}

} // namespace

void TSShapeInstance::chooseRenderModes(S32 detail, F32 fraction) {
    TSRenderState& rs = gTSRenderState;
    rs.baseUnit = 0;
    Wanted wanted;
    // From version 23 on the shape sets the limit: a smallestVisibleDL of 5 gives 5 / 2 = 2, so
    // details 0 to 2 may carry the environment map.
    wanted.withinEnvironmentLimit = shape->version >= 23 ? detail <= shape->smallestVisibleDL / 2
                                                         : detail <= environmentMaxDetail;
    wanted.environment = wanted.withinEnvironmentLimit && environmentOn &&
                         !environmentMap.isNull() && environmentAmount > 0.01f;
    wanted.detail = maxDetailMappedDetail >= detail;
    wanted.fog = rs.fogOn && !skipFog;
    wanted.toon = toonEnabled && !toonTexture.isNull();
    if (wanted.toon) {
        // Toon shading rules out both maps, which leaves their units free for the ramp and fog.
        wanted.environment = wanted.detail = false;
    }

    rs.toonOutlineWidth = toonOutlineWidth;
    rs.toonOutlineScale = toonOutlineScale;
    rs.toonTexture = wanted.toon ? toonTexture.glName() : 0;
    rs.toonFillColor = offsetColor(toonFillColor, smToonColorOffsetFill);
    rs.toonEdgeColor = offsetColor(toonEdgeColor, smToonColorOffsetEdge);

    const bool firstHalf = fraction > 0.5f;
    // Only the last mapped detail fades, over the lower half of its fraction: 0.25 gives 0.5, and
    // 0.5 gives 1.0, so the ramp meets full strength without a jump.
    rs.detailAlpha = detail < maxDetailMappedDetail || firstHalf ? 1.0f : 2.0f * fraction;
    rs.environmentAlpha =
        environmentAmount * (wanted.withinEnvironmentLimit || firstHalf ? 1.0f : 2.0f * fraction);
    rs.environmentMap = wanted.environment ? environmentMap.glName() : 0;
    rs.environmentCubeMap = wanted.environment ? environmentCubeMap.glName() : 0;
    rs.cubeMapMatrix = cubeMapMatrix;

    const S32 detailFallback =
        wanted.detail && multiPassDetail ? TSRenderState::DetailMultiPass : TSRenderState::NoDetail;
    const GLCapabilities& caps = gGLCapabilities;
    if (!caps.multitextureSupported || caps.disableARBMultitexture) {
        rs.environmentMode = TSRenderState::NoEnvironment;
        rs.detailMode = detailFallback;
        rs.toonMode = TSRenderState::ToonOff; // the ramp needs a second unit
        rs.fogMode = wanted.fog ? TSRenderState::FogMultiPass : TSRenderState::NoFog;
        return;
    }
    GLint units = 0;
    // Asked only after the multitexture check, because this limit belongs to that extension.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (!caps.texEnvCombineSupported || caps.disableEXTTexEnvCombine) {
        rs.environmentMode = wanted.environment && multiPassEnvironment
                                 ? TSRenderState::EnvironmentMultiPass
                                 : TSRenderState::NoEnvironment;
        rs.toonMode = TSRenderState::ToonOff;
        rs.detailMode = detailFallback;
        rs.fogMode = wanted.fog ? TSRenderState::FogMultiPass : TSRenderState::NoFog;
    } else {
        // Counts the units taken, starting with the base on unit 0, so it is also the index of the
        // next free one.
        S32 used = 1;
        if (!wanted.environment) {
            rs.environmentMode = TSRenderState::NoEnvironment;
        } else if (singleUnitEnvironment) {
            rs.environmentUnit = 1;
            rs.environmentMode = TSRenderState::EnvironmentOneUnit;
            used = 2;
        } else if (units < 4) {
            rs.environmentMode = multiPassEnvironment ? TSRenderState::EnvironmentMultiPass
                                                      : TSRenderState::NoEnvironment;
        } else {
            rs.environmentUnit = 1;
            rs.environmentMode = TSRenderState::EnvironmentTwoUnits;
            // Four units count as taken, so a full-strength detail map needs a fifth.
            used = 4;
        }
        S32 k = used;
        if (wanted.detail && rs.detailAlpha > 0.99f && units >= used + 1) {
            rs.detailUnit = used;
            rs.detailMode = TSRenderState::DetailOnUnit;
            k = used + 1;
        } else if (wanted.detail && rs.detailAlpha <= 0.9f && units >= used + 2) {
            // A fading detail map takes unit 0 and moves the base and environment up by one. With
            // a one-unit environment, used is 2 and four units are required: detail on 0, base on
            // 1, environment on 2, and k becomes 4.
            rs.baseUnit = 1;
            rs.environmentUnit += 1;
            rs.detailUnit = 0;
            rs.detailMode = TSRenderState::DetailFadedOnUnit0;
            k = used + 2;
        } else {
            // Also reached with alphas above 0.9 and up to 0.99, which match neither case above.
            rs.detailMode = wanted.detail ? detailFallback : TSRenderState::NoDetail;
        }
        if (wanted.toon && toonMode == ToonShellInk) {
            rs.toonMode = TSRenderState::ToonShellInk;
            // Toon leaves used at 1, so the ramp lands on unit 1, and fog gets unit 2 if the
            // driver has at least three.
            rs.toonUnit = k;
            rs.toonTextureMatrix = toonTextureMatrix;
            ++k;
        } else {
            rs.toonMode = TSRenderState::ToonOff;
        }
        if (!wanted.fog) {
            // Fog on a unit is applied while the base is drawn, so a later environment pass would
            // go on top of it unfogged; the separate fog pass runs after that one.
            rs.fogMode = TSRenderState::NoFog;
        } else if (units < k + 1 || rs.environmentMode == TSRenderState::EnvironmentMultiPass) {
            rs.fogMode = TSRenderState::FogMultiPass;
        } else {
            rs.fogUnit = k;
            rs.fogMode = TSRenderState::FogOnUnit;
        }
    }
    if (rs.environmentMode == TSRenderState::NoEnvironment) {
        rs.environmentAlpha = 1.0f;
    }
}
