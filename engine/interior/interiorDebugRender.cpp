// The debug views world builders switch to by script: the surfaces of the last preparation
// coloured by what they are, with their outlines.
#include "interior/interior.h"
#include "console/simEvent.h"
#include "interior/interiorDebugColors.h"
#include "platform/glEntryTable.h"

#include <cmath>

namespace {

// The filter for the views that want every visible surface textured; debugDrawBaseTextures calls
// its filter without a null check, so "no filter" has to be a function like this one.
bool anySurface(const Interior::Surface&) {
    return true;
}

} // namespace

// One call draws one view, chosen by smRenderMode; a mode without a case draws nothing. The vertex
// array is set up for the whole switch because debugDrawStrip and the hidden surface fans index it
// through glDrawElements, while the glBegin helpers pass their points themselves. Most views walk
// the surfaces of renderFrame(), but the zone, hull, portal and hidden surface drawing walks the
// interior's own lists.
void Interior::debugRender(MaterialList* materials, S32 instanceLightMapHandle) {
    using namespace InteriorDebugColors;
    glEnableClientState(GL_VERTEX_ARRAY);
    // Winding entries are indices into points, so the stride must be the padded size while only
    // the three leading floats are read.
    glVertexPointer(3, GL_FLOAT, sizeof(PaddedPoint), points.data());
    glDisable(GL_TEXTURE_2D);
    // With these factors a draw replaces what is behind it even if blending was left enabled;
    // views that need real blending set their own function.
    glBlendFunc(GL_ONE, GL_ZERO);
    switch (smRenderMode) {
    case 1:
        // Portals come last here and in modes 7, 17 and 18: their fans are translucent and have to
        // blend over what is already drawn, and debugDrawPortals leaves blending enabled.
        debugDrawOutlines(ColorF(1.0f, 0.0f, 1.0f));
        debugDrawPortals();
        break;
    case 2:
        debugHighlightFlag(0x01, ColorF(1.0f, 0.0f, 0.0f));
        break;
    case 3:
        debugHighlightFlag(0x02, ColorF(0.0f, 1.0f, 0.0f));
        break;
    case 4:
        debugHighlightFlag(0x04, ColorF(0.0f, 0.0f, 1.0f));
        break;
    case 5:
        debugDrawLightMaps(instanceLightMapHandle);
        break;
    case 6:
        debugDrawBaseTextures(materials, anySurface, DebugTint::Replace);
        break;
    case 7:
        debugDrawZones(0, Table);
        debugDrawPortals();
        break;
    case 8:
        debugHighlightFlag(FlagOutsideVisible, ColorF(1.0f, 0.0f, 0.0f));
        break;
    case 9:
        debugDrawNormals();
        break;
    case 10:
        // Neighbouring surface numbers get different colours, repeating after 14: surface 16 takes
        // entry 2, green.
        debugDrawColoured([](U32 surface) { return surface % Count; });
        glColor3f(0.0f, 0.0f, 0.0f);
        // Edges of the single strip triangles, not the outlines, so that the triangulation shows
        // over the colours.
        for (const U16 index : renderFrame().visibleSurfaces) {
            debugDrawStripTriangles(surfaces[index].windingStart, surfaces[index].windingCount);
        }
        break;
    case 11:
        // The textured pass ends with texturing disabled, which lets the hidden surfaces drawn
        // next come out in flat red.
        debugDrawBaseTextures(materials, anySurface, DebugTint::Replace);
        debugDrawHiddenSurfaces();
        break;
    case 12:
        debugDrawBaseTextures(materials, anySurface, DebugTint::BySize);
        break;
    case 13:
        debugDrawHulls();
        break;
    case 14:
        debugDrawBaseTextures(materials, anySurface, DebugTint::Replace);
        debugDrawVehicleHiddenSurfaces();
        break;
    case 16:
        // The surface number is ignored: the whole interior takes one colour, that of its detail
        // level.
        debugDrawColoured([this](U32) { return detailLevel; });
        if (!smFocusedDebug) {
            debugDrawOutlines(ColorF(0.0f, 0.0f, 0.0f));
        }
        break;
    case 17:
        debugDrawZones(1, Table);
        debugDrawPortals();
        break;
    case 18:
        glColor3f(1.0f, 0.0f, 0.0f);
        for (const U16 index : renderFrame().visibleSurfaces) {
            if (surfaces[index].surfaceFlags & 0x01) {
                debugDrawStrip(surfaces[index]);
            }
        }
        glColor3f(0.0f, 0.0f, 0.0f);
        for (const U16 index : renderFrame().visibleSurfaces) {
            if (surfaces[index].surfaceFlags & 0x01) {
                debugDrawSurfaceOutline(surfaces[index].windingStart, surfaces[index].windingCount);
            }
        }
        // Zone 2 would take entry 3, which is pure red in Table and would look like the flagged
        // surfaces above; ZoneTable makes it dark grey. Zone 0 is left out.
        debugDrawZones(1, ZoneTable);
        debugDrawPortals();
        break;
    case 20:
        debugDrawTranslucency(materials);
        break;
    default: // 15 draws nothing
        break;
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws surfaces with a bit of flag in color and the rest in white under black outlines. With
// smFocusedDebug set, the rest and the outlines are left out, so only the matches appear.
void Interior::debugHighlightFlag(U8 flag, const ColorF& color) {
    const RenderFrame& frame = renderFrame();
    for (const U16 index : frame.visibleSurfaces) {
        const Surface& surface = surfaces[index];
        if (surface.surfaceFlags & flag) {
            glColor3f(color.red, color.green, color.blue);
        } else if (smFocusedDebug) {
            continue;
        } else {
            glColor3f(1.0f, 1.0f, 1.0f);
        }
        debugDrawStrip(surface);
    }
    if (smFocusedDebug) {
        return;
    }
    debugDrawOutlines(ColorF(0.0f, 0.0f, 0.0f));
}

void Interior::debugDrawOutlines(const ColorF& color) const {
    glColor3f(color.red, color.green, color.blue);
    for (const U16 index : renderFrame().visibleSurfaces) {
        debugDrawSurfaceOutline(surfaces[index].windingStart, surfaces[index].windingCount);
    }
}

// Unlike the views of debugRender, this one turns texturing back on at the end, so it fits between
// textured draws.
void Interior::debugDrawVisibleOutlines() const {
    glDisable(GL_TEXTURE_2D);
    debugDrawOutlines(ColorF(0.0f, 0.0f, 0.0f));
    glEnable(GL_TEXTURE_2D);
}

void Interior::debugDrawPortals() const {
    // The factor is about 2 pi / 1000, then a quarter of it, so the colours repeat every 4000
    // units of simulation time.
    const F32 t = F32(Sim::currentTime()) * 0.0062831803f * 0.25f;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (U32 i = 0; i < portals.size(); ++i) {
        const Portal& portal = portals[i];
        // Each portal runs one radian ahead of the one before it, which keeps neighbours apart in
        // colour.
        const F32 a = F32(i) + t;
        for (U32 s = portal.spanStart;
             s < portal.spanStart + portal.spanCount && s < windingSpans.size(); ++s) {
            const WindingSpan& span = windingSpans[s];
            if (span.windingStart + span.windingCount > windings.size()) {
                continue;
            }
            // Half of cosine plus one stays within 0 to 1. At a = 0 the colour is about (1.0,
            // 0.98, 0.99), with a constant alpha of 0.4.
            glColor4f(0.5f * (std::cos(a) + 1.0f), 0.5f * (std::cos(a + 0.3f) + 1.0f),
                      0.5f * (std::cos(a + 0.2f) + 1.0f), 0.4f);
            drawPolygon(GL_TRIANGLE_FAN, span);
            glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
            drawPolygon(GL_LINE_LOOP, span);
        }
    }
}

// Takes the span's points in stored order, so it suits fans and loops, not strips. The caller
// checks the span against windings; only the point indices are checked here.
void Interior::drawPolygon(U32 mode, const WindingSpan& span) const {
    glBegin(mode);
    for (U32 k = 0; k < span.windingCount; ++k) {
        const U32 point = windings[span.windingStart + k];
        if (point < points.size()) {
            glVertex3fv(&points[point].point.x);
        }
    }
    glEnd();
}

void Interior::debugDrawStrip(const Surface& surface) const {
    if (surface.windingCount >= 3 &&
        surface.windingStart + surface.windingCount <= windings.size()) {
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(surface.windingCount), GL_UNSIGNED_INT,
                       windings.data() + surface.windingStart);
    }
}

// A strip's winding zigzags between two sides, so joining it in order would cross the surface. The
// loop goes up the odd positions and back down the even ones: 5 points give 0, 1, 3, 4, 2 and 6
// give 0, 1, 3, 5, 4, 2.
void Interior::debugDrawSurfaceOutline(U32 windingStart, U32 count) const {
    if (count == 0 || windingStart + count > windings.size()) {
        return;
    }
    auto vertex = [&](U32 position) {
        const U32 point = windings[windingStart + position];
        if (point < points.size()) {
            glVertex3fv(&points[point].point.x);
        }
    };
    glBegin(GL_LINE_LOOP);
    vertex(0);
    for (U32 k = 1; k < count; k += 2) {
        vertex(k);
    }
    // Starts at the highest even position below count. Stopping at 2 avoids repeating position 0
    // and keeps the unsigned k from wrapping.
    for (U32 k = (count - 1) & ~1u; k >= 2; k -= 2) {
        vertex(k);
    }
    glEnd();
}

template <class EntryOf> void Interior::debugDrawColoured(EntryOf entryOf) const {
    for (const U16 index : renderFrame().visibleSurfaces) {
        InteriorDebugColors::set(InteriorDebugColors::Table, entryOf(index));
        debugDrawStrip(surfaces[index]);
    }
}

void Interior::debugDrawStripTriangles(U32 windingStart, U32 count) const {
    if (count < 3 || windingStart + count > windings.size()) {
        return;
    }
    for (U32 k = 0; k + 2 < count; ++k) {
        // Every second strip triangle is turned round, so its first two corners are swapped to
        // keep one orientation: k = 0 gives 0, 1, 2 and k = 1 gives 2, 1, 3.
        const U32 first = windings[windingStart + k + (k & 1)];
        const U32 second = windings[windingStart + k + 1 - (k & 1)];
        const U32 corners[3] = {first, second, windings[windingStart + k + 2]};
        glBegin(GL_LINE_LOOP);
        for (const U32 point : corners) {
            if (point < points.size()) {
                glVertex3fv(&points[point].point.x);
            }
        }
        glEnd();
    }
}
