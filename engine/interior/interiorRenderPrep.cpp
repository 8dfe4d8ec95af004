// Render preparation of one detail level: the facing surfaces of the visible zones, each
// once, whether the interior needs fog and each drawn point's fog value; the vertex colours
// read from the light maps and the average texel density.
#include "interior/interior.h"

#include "core/vector.h"
#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorScratch.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One step on a 0 to 255 scale; an interior whose strongest estimate is below it is drawn without
// fog.
constexpr F32 FogThreshold = 1.0f / 255.0f;

// One static object serves every interior, so references from renderFrame stay valid but their
// contents change with each preparation and each setter.
Interior::RenderFrame& frame() {
    static Interior::RenderFrame results;
    return results;
}

// The pieces of one preparation's merged lists: from the scratch block while it has room,
// else from the heap; all given back together.
class MergeSpace {
public:
    MergeSpace() : mTop(ScratchBlock::top()) {}
    // Restoring the top gives back everything taken from the block since construction, whoever
    // took it. An object of this class must therefore outlive any scratch array made after it,
    // which declaring it first ensures.
    ~MergeSpace() { ScratchBlock::restoreTop(mTop); }
    MergeSpace(const MergeSpace&) = delete;
    MergeSpace& operator=(const MergeSpace&) = delete;

    U16* take(U32 count) {
        if (count == 0) {
            return nullptr;
        }
        if (U8* bytes = ScratchBlock::take(count * sizeof(U16))) {
            return reinterpret_cast<U16*>(bytes);
        }
        // The list owns the arrays through pointers, so growing it moves the pointers and not the
        // entries; pieces handed out earlier stay valid.
        mHeap.pushBack(std::unique_ptr<U16[]>(new U16[count]));
        return mHeap.last().get();
    }

private:
    U32 mTop;
    Vector<std::unique_ptr<U16[]>> mHeap;
};

// A borrowed view, either into zoneSurfaces or into a MergeSpace piece; it must not outlast the
// merge space.
struct SurfaceList {
    const U16* entries;
    U32 count;
};

Point3F perAxis(const Point3F& a, const Point3F& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

} // namespace

bool ZoneQuery::isVisible(U32 zone) const {
    // Zone 0 is looked up through outsideZoneState even when the interior's own results are in
    // use. For the rest, a first state of 10 maps zone 3 to state 12. With no scene range the
    // first state is -1 and zone 2 would land on state 0, so such callers have to set
    // useInteriorResults.
    if (zone != 0 && useInteriorResults) {
        const Vector<Interior::ZoneVisibility>& results = Interior::zoneVisibility();
        return zone < results.size() && results[zone].visible;
    }
    const S32 state = zone == 0 ? outsideZoneState : firstZoneState + S32(zone) - 1;
    return pass && state >= 0 && U32(state) < pass->zoneStateCount() &&
           pass->zoneState(U32(state)).render;
}

// Both inputs must be ascending and free of repeats, and out needs room for countA + countB
// entries. {1, 4, 7} and {4, 9} give {1, 4, 7, 9} and return 4: the shared 4 is written once and
// both sides advance.
U32 sortedUnion(const U16* a, U32 countA, const U16* b, U32 countB, U16* out) {
    U32 i = 0, j = 0, n = 0;
    while (i < countA && j < countB) {
        if (a[i] < b[j]) {
            out[n++] = a[i++];
        } else if (b[j] < a[i]) {
            out[n++] = b[j++];
        } else {
            out[n++] = a[i++];
            ++j;
        }
    }
    while (i < countA) {
        out[n++] = a[i++];
    }
    while (j < countB) {
        out[n++] = b[j++];
    }
    return n;
}

const Interior::RenderFrame& Interior::renderFrame() {
    return frame();
}

void Interior::setRenderCameraPosition(const Point3F& position) {
    frame().cameraPosition = position;
}

void Interior::setRenderCameraMatrix(const Matrix44F& matrix) {
    frame().cameraMatrix = matrix;
}

void Interior::setRenderViewport(S32 x, S32 y, S32 width, S32 height) {
    S32* viewport = frame().viewport;
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

bool Interior::useFogCoordinates() {
    // Also decides whether prepareVisibleSurfaces writes the points' fog values; when false they
    // keep whatever an earlier preparation left.
    return gGLCapabilities.fogCoordSupported && !gGLCapabilities.disableEXTFogCoord &&
           !InteriorInstance::smPreferences.texturedFog;
}

bool Interior::environmentMapsDrawn() const {
    return gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture &&
           InteriorInstance::smPreferences.showEnvironmentMaps && environmentMapCount > 0;
}

void Interior::prepareVisibleSurfaces(const ZoneQuery& query, SceneRenderPass* pass,
                                      const Point3F& cameraPosition,
                                      const Point3F& insideDirection, const Point3F& heightAxis,
                                      F32 heightOffset, const Point3F& scale) {
    // First the camera's side of each plane is found and the visible zones' surface lists are
    // merged, then fog is estimated for the whole box, and last the facing surfaces are kept and
    // their points given fog values. The results go to the shared frame and to the points
    // themselves.
    RenderFrame& results = frame();
    // Declared before the scratch array below so that it is destroyed after it, which keeps the
    // block's takes and restores in nesting order.
    MergeSpace space;

    // Each plane of a visible zone classified once: 0x8000 when the camera is on its front.
    ScratchArray<U16> sides(planes.size());
    sides.clear();
    Vector<SurfaceList> lists;
    for (U32 z = 0; z < zones.size(); ++z) {
        if (!query.isVisible(z)) {
            continue;
        }
        const Zone& zone = zones[z];
        for (U32 k = 0; k < zone.planeCount; ++k) {
            const U16 index = zonePlaneRefs[zone.planeStart + k] & PlaneIndexMask;
            // A camera exactly on a plane counts as in front of it.
            sides[index] = planes[index].distanceTo(cameraPosition) >= 0.0f ? 0x8000 : 0;
        }
        // The zone's entries must already be in ascending order, as the merge relies on it.
        lists.pushBack({zoneSurfaces.begin() + zone.surfaceStart, zone.surfaceCount});
    }
    // Neighbouring lists merged in pairs until one is left; each merge sized for its inputs.
    while (lists.size() > 1) {
        // Five lists become three, then two, then one; an odd last list is carried over without
        // copying. Surfaces listed by several zones drop out as duplicates on the way. Input
        // pieces are not released between rounds, because a carried list may still point into one.
        Vector<SurfaceList> merged;
        for (U32 i = 0; i + 1 < lists.size(); i += 2) {
            U16* out = space.take(lists[i].count + lists[i + 1].count);
            const U32 n = sortedUnion(lists[i].entries, lists[i].count, lists[i + 1].entries,
                                      lists[i + 1].count, out);
            merged.pushBack({out, n});
        }
        if (lists.size() % 2) {
            merged.pushBack(lists.last());
        }
        lists = std::move(merged);
    }

    // The fog estimate over the corners of the bounding box.
    const Point3F nearest = boundingBox.clampPoint(cameraPosition);
    Point3F d = perAxis(nearest - cameraPosition, scale);
    const F32 dist = d.length();
    // The camera is inside the box, so there is no direction towards it and the view direction
    // stands in.
    if (dist == 0.0f) {
        d = insideDirection;
    }
    const F32 length = d.length();
    d = length > 0.0f ? d * (1.0f / length) : Point3F(0.0f, 0.0f, 1.0f);
    const Point3F fogNormal(d.x / scale.x, d.y / scale.y, d.z / scale.z);
    const F32 fogOffset = -mDot(nearest, d);
    const F32 cameraHeight = pass ? pass->camera().z : 0.0f;
    const auto fogAt = [&](const Point3F& p) {
        const F32 distance = std::fabs(mDot(p, fogNormal) + fogOffset) + dist;
        // Height relative to the camera: heightAxis and heightOffset together give the point's
        // world height, from which the camera's is taken. Without a pass both the camera height
        // and the fog are 0, so no fog is needed.
        const F32 height = mDot(p, heightAxis) + heightOffset - cameraHeight;
        return pass ? pass->fogAmount(distance, height) : 0.0f;
    };
    F32 mostFog = -1.0f;
    for (U32 c = 0; c < 8; ++c) {
        // The three low bits of c choose minimum or maximum on each axis; c = 5 is maximum x,
        // minimum y, maximum z.
        const Point3F corner(c & 1 ? boundingBox.max.x : boundingBox.min.x,
                             c & 2 ? boundingBox.max.y : boundingBox.min.y,
                             c & 4 ? boundingBox.max.z : boundingBox.min.z);
        mostFog = std::max(mostFog, fogAt(corner));
    }
    results.fogNeeded = mostFog >= FogThreshold;

    const bool envMaps = environmentMapsDrawn();
    // Cleared even when no zone is visible, otherwise the previous interior's surfaces would be
    // drawn again.
    results.visibleSurfaces.clearKeepingStorage();
    results.envMapSurfaces.clearKeepingStorage();
    if (!lists.empty()) {
        for (U32 i = 0; i < lists[0].count; ++i) {
            const U16 s = lists[0].entries[i];
            const U16 planeRef = surfaces[s].planeRef;
            // The top bit of planeRef marks a surface that faces against its plane. Unmarked
            // surfaces are kept when the camera is in front of the plane, marked ones when it is
            // behind; equal bits mean the surface faces away.
            if (((sides[planeRef & PlaneIndexMask] ^ planeRef) & 0x8000) == 0) {
                continue;
            }
            results.visibleSurfaces.pushBack(s);
            const U16 material = surfaces[s].textureIndex;
            // A texture index beyond the table has no environment map. The second list is thus a
            // subset of the visible surfaces, in the same order.
            if (envMaps && material < environmentMaps.size() &&
                !environmentMaps[material].isNull()) {
                results.envMapSurfaces.pushBack(s);
            }
        }
    }

    if (results.fogNeeded && useFogCoordinates()) {
        ScratchArray<U8> done(points.size());
        done.clear();
        for (const U16 s : results.visibleSurfaces) {
            const Surface& surface = surfaces[s];
            for (U32 k = 0; k < surface.windingCount; ++k) {
                const U32 p = windings[surface.windingStart + k];
                // Neighbouring surfaces share points, so the flag saves repeated fog work. The
                // value is stored in the interior's own point, so it holds for this placement and
                // camera only, until the next preparation.
                if (!done[p]) {
                    done[p] = 1;
                    points[p].fogCoord = fogAt(points[p].point);
                }
            }
        }
    }
}

void Interior::fillVertexColors(S32 instanceLightMapHandle, Vector<ColorI>& normalColors,
                                Vector<ColorI>& alarmColors) const {
    // Colours run parallel to windings rather than points, because a point shared by two surfaces
    // can have a different light-map colour in each.
    normalColors.setSize(windings.size());
    alarmColors.setSize(hasAlarmState ? windings.size() : 0);
    const auto fill = [&](const Surface& surface, const TexGenPlanes& planesOf, GBitmap* picture,
                          Vector<ColorI>& out) {
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const U32 entry = surface.windingStart + k;
            ColorI color(0, 0, 0, 255);
            if (picture) {
                const Point3F& p = points[windings[entry]].point;
                const F32 s = planesOf.planeX.distanceTo(p);
                const F32 t = planesOf.planeY.distanceTo(p);
                // The light-map planes give s and t as fractions of the picture: s = 0.5 in a
                // picture 256 wide reads column 128. Negative results keep opaque black, as
                // converting them to unsigned would not be defined.
                const F32 x = std::floor(F32(picture->mipWidth(0)) * s);
                const F32 y = std::floor(F32(picture->mipHeight(0)) * t);
                if (x >= 0.0f && y >= 0.0f) {
                    picture->readPixel(U32(x), U32(y), color);
                }
                // Overrides any alpha the pixel read supplied, so vertex colours stay opaque.
                color.alpha = 255;
            }
            out[entry] = color;
        }
    };
    for (U32 i = 0; i < surfaces.size(); ++i) {
        const Surface& surface = surfaces[i];
        fill(surface, lightMapTexGens[i],
             lightMapPicture(instanceLightMapHandle, normalLightMapIndex[i]),
             normalColors);
        if (hasAlarmState && i < alarmLightMapIndex.size()) {
            // The alarm colours use the same texture planes as the normal ones; only the picture
            // differs.
            fill(surface, lightMapTexGens[i],
                 lightMapPicture(instanceLightMapHandle, alarmLightMapIndex[i]),
                 alarmColors);
        }
    }
}

void Interior::computeAverageTexelDensity() {
    if (surfaces.empty()) {
        averageTexelDensity = 0.0f;
        return;
    }
    F32 sum = 0.0f;
    for (const Surface& surface : surfaces) {
        if (surface.texGenIndex >= texGenEquations.size()) {
            continue; // counts as a surface of no texture
        }
        const Plane3F& s = texGenEquations[surface.texGenIndex].planeX;
        U32 width = 0;
        if (materialList && surface.textureIndex < materialList->handles.size()) {
            const TextureHandle held = materialList->handles[surface.textureIndex];
            width = held.isNull() ? 0 : held.getEntry()->bitmapWidth;
        }
        // The s plane's normal length is the share of the texture covered per unit, so times the
        // width it is texels per unit: 0.125 * 256 = 32. A missing texture has width 0 and adds
        // nothing.
        sum += s.normal().length() * F32(width);
    }
    // Divides by all surfaces, including those skipped or without a texture: one surface at 32 and
    // one at 0 average 16. texelsLookSmall reads the result and treats 0 as unknown.
    averageTexelDensity = sum / F32(surfaces.size());
}
