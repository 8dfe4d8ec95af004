// A building's light maps: one block of texels per surface, packed in rows into square
// pictures, each texel lit by the ambient light of its side, the sun and the lamps, with the
// building's solid boxes casting shadows.
#include "content/buildingParts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace BuildingParts {

namespace {

// Texels between blocks, so that filtering never reads a neighbour.
constexpr U32 Gap = 1;
// Shadow rays start this far off the surface; texels this far inside its edges.
constexpr F32 RayLift = 0.01f;
constexpr F32 EdgeInset = 0.02f;
constexpr F32 SunDistance = 500.0f;

U32 blockSize(F32 low, F32 high, U32 luxelsPerUnit) {
    return U32(std::ceil((high - low) * F32(luxelsPerUnit) - 1e-3f)) + 1;
}

// The light-map coordinate pair of a plane's normal axis, as the encoding names it.
U16 axisPairCode(U32 axis) {
    return axis == 0 ? 3 : axis == 1 ? 1 : 0;
}

// Rows of blocks, tallest first; a new picture when a row no longer fits.
void pack(std::vector<LightMapBlock>& blocks, U32& pictureCount) {
    std::vector<U32> order(blocks.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](U32 a, U32 b) { return blocks[a].height > blocks[b].height; });
    U32 map = 0, x = 0, y = 0, rowHeight = 0;
    for (U32 index : order) {
        LightMapBlock& block = blocks[index];
        if (x + block.width > LightMapSide) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        if (y + block.height > LightMapSide) {
            ++map;
            x = 0;
            y = 0;
            rowHeight = 0;
        }
        block.map = map;
        block.x = x;
        block.y = y;
        x += block.width + Gap;
        rowHeight = std::max(rowHeight, block.height);
    }
    pictureCount = blocks.empty() ? 0 : map + 1;
}

bool blocked(const Point3F& from, const Point3F& to, const std::vector<Box3F>& occluders) {
    for (const Box3F& box : occluders) {
        if (box.collideLine(from, to)) {
            return true;
        }
    }
    return false;
}

ColorF lightAt(const Point3F& p, const Point3F& normal, bool outside,
               const std::vector<Box3F>& occluders, const BuildingBuilder::Lighting& lighting) {
    ColorF c = outside ? lighting.outsideAmbient : lighting.insideAmbient;
    const Point3F start = p + normal * RayLift;
    Point3F sun = lighting.sunDirection;
    sun.normalize();
    const F32 sunFacing = mDot(normal, sun);
    if (sunFacing > 0.0f && !blocked(start, start + sun * SunDistance, occluders)) {
        c.red += lighting.sunColor.red * sunFacing;
        c.green += lighting.sunColor.green * sunFacing;
        c.blue += lighting.sunColor.blue * sunFacing;
    }
    for (const BuildingBuilder::Lamp& lamp : lighting.lamps) {
        Point3F toLamp = lamp.position - p;
        const F32 distance = toLamp.length();
        if (distance >= lamp.radius || distance <= 0.0f) {
            continue;
        }
        toLamp = toLamp * (1.0f / distance);
        const F32 facing = mDot(normal, toLamp);
        if (facing <= 0.0f || blocked(start, lamp.position, occluders)) {
            continue;
        }
        const F32 falloff = 1.0f - distance / lamp.radius;
        const F32 amount = facing * falloff * falloff;
        c.red += lamp.color.red * amount;
        c.green += lamp.color.green * amount;
        c.blue += lamp.color.blue * amount;
    }
    return c;
}

// value kept inset from both edges, or the middle of a span too narrow for the inset.
F32 insetClamp(F32 value, F32 low, F32 high) {
    if (high - low <= 2.0f * EdgeInset) {
        return (low + high) * 0.5f;
    }
    return std::clamp(value, low + EdgeInset, high - EdgeInset);
}

U8 channel(F32 value) {
    return U8(std::lround(std::min(std::max(value, 0.0f), 1.0f) * 255.0f));
}

void bake(const LitSurface& s, const LightMapBlock& block, const std::vector<Box3F>& occluders,
          const BuildingBuilder::Lighting& lighting, U32 luxelsPerUnit,
          std::vector<ColorI>& picture) {
    const PlaneAxes in = planeAxes(s.axis);
    Point3F normal(0, 0, 0);
    normal[s.axis] = s.positive ? 1.0f : -1.0f;
    for (U32 j = 0; j < block.height; ++j) {
        for (U32 i = 0; i < block.width; ++i) {
            Point3F p;
            p[s.axis] = s.coordinate;
            p[in.u] = insetClamp(s.u0 + F32(i) / F32(luxelsPerUnit), s.u0, s.u1);
            p[in.v] = insetClamp(s.v0 + F32(j) / F32(luxelsPerUnit), s.v0, s.v1);
            const ColorF c = lightAt(p, normal, s.outside, occluders, lighting);
            picture[(block.y + j) * LightMapSide + block.x + i] =
                ColorI(channel(c.red), channel(c.green), channel(c.blue), 255);
        }
    }
}

} // namespace

LightMaps bakeLightMaps(const std::vector<LitSurface>& surfaces,
                        const std::vector<Box3F>& occluders,
                        const BuildingBuilder::Lighting& lighting, U32 luxelShift) {
    const U32 luxelsPerUnit = LightMapSide >> luxelShift;
    const F32 unitsPerMap = F32(1u << luxelShift);
    LightMaps out;
    for (const LitSurface& s : surfaces) {
        LightMapBlock block;
        block.width = blockSize(s.u0, s.u1, luxelsPerUnit);
        block.height = blockSize(s.v0, s.v1, luxelsPerUnit);
        block.encoding = U16((axisPairCode(s.axis) << 13) | (luxelShift << 6) | luxelShift);
        out.blocks.push_back(block);
    }
    U32 pictureCount = 0;
    pack(out.blocks, pictureCount);
    out.pictures.assign(pictureCount, std::vector<ColorI>(LightMapSide * LightMapSide,
                                                          ColorI(128, 128, 128, 255)));
    for (U32 i = 0; i < surfaces.size(); ++i) {
        LightMapBlock& block = out.blocks[i];
        // Texel x's centre lies at the surface's low edge plus x luxels.
        block.offsetX = -surfaces[i].u0 / unitsPerMap + (F32(block.x) + 0.5f) / LightMapSide;
        block.offsetY = -surfaces[i].v0 / unitsPerMap + (F32(block.y) + 0.5f) / LightMapSide;
        bake(surfaces[i], block, occluders, lighting, luxelsPerUnit, out.pictures[block.map]);
    }
    return out;
}

} // namespace BuildingParts
