// The vertex lighting under a ray hit on a placed interior: the colours of the hit surface's
// corners around the hit, read off planes fitted through the triangle holding the hit.
#include "interior/interiorInstance.h"

#include "interior/interior.h"
#include "math/mPoint.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// The triangle of the strip holding point (corners as winding positions); false when none.
bool triangleHolding(const Interior& level, const Interior::Surface& surface,
                     const Point3F& point, const Point3F& normal, U32 corners[3]) {
    const auto at = [&](U32 position) {
        return level.points[level.windings[surface.windingStart + position]].point;
    };
    // Inside: on the inner side of all three edges, for either turn of the winding (front
    // faces are clockwise, which makes every product negative for an inside point).
    const auto holds = [&](U32 a, U32 b, U32 c) {
        const U32 tri[3] = {a, b, c};
        bool anyBelow = false;
        bool anyAbove = false;
        for (U32 e = 0; e < 3; ++e) {
            const Point3F from = at(tri[e]);
            const Point3F to = at(tri[(e + 1) % 3]);
            Point3F side;
            mCrossProduct(to - from, point - from, side);
            const F32 product = mDot(side, normal);
            anyBelow = anyBelow || product < 0.0f;
            anyAbove = anyAbove || product > 0.0f;
        }
        if (anyBelow && anyAbove) {
            return false;
        }
        corners[0] = a;
        corners[1] = b;
        corners[2] = c;
        return true;
    };
    const U32 n = surface.windingCount;
    for (U32 i = 2; i < n; i += 2) {
        if (holds(i - 2, i - 1, i) || (i + 1 < n && holds(i, i - 1, i + 1))) {
            return true;
        }
    }
    return false;
}

// The colour at the hit from the corners' colours, each channel read off the plane through
// the corners with that channel as the dropped axis' coordinate.
ColorF interpolate(const Point3F corners[3], const ColorF colors[3], const Point3F& hit,
                   U32 dropped) {
    const U32 u = (dropped + 1) % 3;
    const U32 v = (dropped + 2) % 3;
    const F32 e1u = corners[1][u] - corners[0][u];
    const F32 e1v = corners[1][v] - corners[0][v];
    const F32 e2u = corners[2][u] - corners[0][u];
    const F32 e2v = corners[2][v] - corners[0][v];
    const F32 area = e1u * e2v - e2u * e1v;
    ColorF out(0.0f, 0.0f, 0.0f, 1.0f);
    const F32 pu = hit[u] - corners[0][u];
    const F32 pv = hit[v] - corners[0][v];
    // Weights of corners 1 and 2; a triangle flat in the kept axes gives corner 0's colour.
    const F32 w1 = area != 0.0f ? (pu * e2v - e2u * pv) / area : 0.0f;
    const F32 w2 = area != 0.0f ? (e1u * pv - pu * e1v) / area : 0.0f;
    const auto channel = [&](F32 a, F32 b, F32 c) {
        return std::clamp(a + (b - a) * w1 + (c - a) * w2, 0.0f, 1.0f);
    };
    out.red = channel(colors[0].red, colors[1].red, colors[2].red);
    out.green = channel(colors[0].green, colors[1].green, colors[2].green);
    out.blue = channel(colors[0].blue, colors[1].blue, colors[2].blue);
    return out;
}

ColorF cornerColor(const Vector<ColorI>* list, U32 entry) {
    if (!list || list->empty()) {
        return ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return entry < list->size() ? (*list)[entry].toColorF() : ColorF(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

void InteriorInstance::sampleVertexLighting(RayHitInfo& hit, ColorF& alarm, ColorF& normal) {
    const Interior* level = detailInterior(0);
    if (!level || hit.surfaceIndex < 0 || U32(hit.surfaceIndex) >= level->surfaces.size()) {
        return;
    }
    const Interior::Surface& surface = level->surfaces[hit.surfaceIndex];
    hit.point = toObjectSpace(hit.point);
    const Point3F facing = level->getPlane(surface.planeRef).normal();
    U32 corners[3];
    if (!triangleHolding(*level, surface, hit.point, facing, corners)) {
        return;
    }
    U32 dropped = 0;
    for (U32 axis = 1; axis < 3; ++axis) {
        if (std::fabs(facing[axis]) > std::fabs(facing[dropped])) {
            dropped = axis;
        }
    }
    hit.point[dropped] = 0.0f;
    Point3F points[3];
    for (U32 k = 0; k < 3; ++k) {
        points[k] = level->points[level->windings[surface.windingStart + corners[k]]].point;
        points[k][dropped] = 0.0f;
    }
    const auto sample = [&](const Vector<ColorI>* list) {
        ColorF colors[3];
        for (U32 k = 0; k < 3; ++k) {
            colors[k] = cornerColor(list, surface.windingStart + corners[k]);
        }
        return interpolate(points, colors, hit.point, dropped);
    };
    normal = sample(normalVertexColors(0));
    alarm = level->hasAlarmState ? sample(alarmVertexColors(0)) : normal;
}

void InteriorInstance::installLightingHooks() {
    SceneObject::LightingHooks hooks = SceneObject::lightingHooks();
    hooks.sampleInteriorLightMaps = [](const RayHitInfo& hit, ColorF& normal, ColorF& alarm) {
        auto* interior = dynamic_cast<InteriorInstance*>(hit.object);
        if (!interior) {
            return false;
        }
        // The sample turns the hit into object space; the caller keeps its own.
        RayHitInfo local = hit;
        interior->sampleVertexLighting(local, alarm, normal);
        return true;
    };
    hooks.isInAlarm = [](SceneObject* object) {
        auto* interior = dynamic_cast<InteriorInstance*>(object);
        return interior && interior->inAlarmState();
    };
    SceneObject::setLightingHooks(hooks);
}
