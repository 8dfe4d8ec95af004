// The debug views world builders switch to by script: the surfaces of the last preparation
// coloured by what they are, with their outlines.
#include "interior/interior.h"
#include "console/simEvent.h"
#include "platform/glEntryTable.h"

#include <cmath>

void Interior::debugRender() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(PaddedPoint), points.data());
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    switch (smRenderMode) {
    case 1:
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
    case 8:
        debugHighlightFlag(FlagOutsideVisible, ColorF(1.0f, 0.0f, 0.0f));
        break;
    default: // 15 draws nothing
        break;
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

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

void Interior::debugDrawVisibleOutlines() const {
    glDisable(GL_TEXTURE_2D);
    debugDrawOutlines(ColorF(0.0f, 0.0f, 0.0f));
    glEnable(GL_TEXTURE_2D);
}

void Interior::debugDrawPortals() const {
    const F32 t = F32(Sim::currentTime()) * 0.0062831803f * 0.25f;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (U32 i = 0; i < portals.size(); ++i) {
        const Portal& portal = portals[i];
        const F32 a = F32(i) + t;
        for (U32 s = portal.spanStart;
             s < portal.spanStart + portal.spanCount && s < windingSpans.size(); ++s) {
            const WindingSpan& span = windingSpans[s];
            if (span.windingStart + span.windingCount > windings.size()) {
                continue;
            }
            glColor4f(0.5f * (std::cos(a) + 1.0f), 0.5f * (std::cos(a + 0.3f) + 1.0f),
                      0.5f * (std::cos(a + 0.2f) + 1.0f), 0.4f);
            drawPolygon(GL_TRIANGLE_FAN, span);
            glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
            drawPolygon(GL_LINE_LOOP, span);
        }
    }
}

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
    for (U32 k = (count - 1) & ~1u; k >= 2; k -= 2) {
        vertex(k);
    }
    glEnd();
}
