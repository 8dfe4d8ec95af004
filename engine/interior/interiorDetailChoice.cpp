// The placed interior's detail level for a render: forced by script, the first level inside
// the box, else by the size on screen of the last level's bounding sphere.
#include "interior/interiorInstance.h"

#include "interior/interior.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>

namespace {

// Chooses the detail level to draw and refills the per-level vertex colours. The choice runs
// through its cases in order, and the first that applies wins; the size on screen is worked out
// only when none of the earlier ones did. These two bounds limit the adjust preference, which
// scales that size.
constexpr F32 LeastDetailAdjust = 0.3f;
constexpr F32 MostDetailAdjust = 1.0f;

bool insideHalfOpen(const Box3F& box, const Point3F& p) {
    return p.x >= box.min.x && p.x < box.max.x && p.y >= box.min.y && p.y < box.max.y &&
           p.z >= box.min.z && p.z < box.max.z;
}

} // namespace

U32 InteriorInstance::selectDetailLevel(SceneRenderPass* pass, const Point3F& camera) const {
    // A reference to the shared preference, so the clamp is written back: a script value of 5
    // reads 1 afterwards.
    F32& adjust = smPreferences.detailAdjust;
    adjust = std::clamp(adjust, LeastDetailAdjust, MostDetailAdjust);
    const U32 count = detailCount();
    // Also covers a count of 0, for which count - 1 below would wrap.
    if (count <= 1) {
        return 0;
    }
    // A negative value forces nothing, and one past the last level is ignored.
    if (mForcedDetailLevel >= 0 && U32(mForcedDetailLevel) < count) {
        return U32(mForcedDetailLevel);
    }
    const Point3F local = toObjectSpace(camera);
    if (insideHalfOpen(mObjBox, local)) {
        return 0;
    }
    // The frustum extent and the viewport of the object's rendered zones.
    bool any = false;
    F64 left = 0.0, right = 0.0;
    S32 x0 = 0, x1 = 0;
    for (S32 i = 0, zone = zoneOfRef(0); zone != -1; zone = zoneOfRef(U32(++i))) {
        if (U32(zone) >= pass->zoneStateCount() || !pass->zoneState(U32(zone)).render) {
            continue;
        }
        const SceneRenderPass::ZoneState& state = pass->zoneState(U32(zone));
        const S32 vx0 = state.viewport[0], vx1 = state.viewport[0] + state.viewport[2];
        // The first rendered zone sets the extents, so the initial zeros never widen them.
        left = any ? std::min(left, state.frustum[0]) : state.frustum[0];
        right = any ? std::max(right, state.frustum[1]) : state.frustum[1];
        x0 = any ? std::min(x0, vx0) : vx0;
        x1 = any ? std::max(x1, vx1) : vx1;
        any = true;
    }
    F32 projected = 0.0f;
    const Interior& last = *detailInterior(count - 1);
    const F32 distance = (local - last.boundingSphereCenter).length();
    if (any && right > left && distance > 0.0f) {
        const F32 s = std::max({std::fabs(mObjScale.x), std::fabs(mObjScale.y),
                                std::fabs(mObjScale.z)});
        // Pixels per unit of size over distance. With 800 pixels, near plane 0.1 and a frustum
        // from -0.1 to 0.1 this is 400; radius 10 at distance 50 with scale and adjust 1 then
        // projects to 80, which passes over a level with minPixels 100 and takes one with 50.
        const F64 perUnit = F64(x1 - x0) * pass->nearPlane() / (right - left);
        projected = s * F32(perUnit) * (last.boundingSphereRadius / distance) * adjust;
    }
    for (U32 level = 0; level + 1 < count; ++level) {
        if (F32(detailInterior(level)->minPixels) < projected) {
            return level;
        }
    }
    return count - 1;
}

void InteriorInstance::rebuildVertexColors() {
    const U32 count = detailCount();
    mNormalVertexColors.clear();
    mNormalVertexColors.setSize(count);
    mAlarmVertexColors.clear();
    mAlarmVertexColors.setSize(count);
    for (U32 level = 0; level < count; ++level) {
        detailInterior(level)->fillVertexColors(mInstanceLightMapHandle,
                                                mNormalVertexColors[level],
                                                mAlarmVertexColors[level]);
    }
}
