// The textured debug views: each visible surface under its light map or its base texture
// (tinted by the texture's size), the hidden surfaces of both collision sets over them, and
// the translucency view. Lines are drawn with texturing off so that they stay black.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"

namespace {

// Start value for the bind caches below. Zero would not do, since a surface without a texture
// entry uses name 0 and its first bind would be skipped.
constexpr U32 NothingBound = 0xFFFFFFFFu;

// Small textures grey, 256 square blue, 512 square red, any other large size green.
void setSizeTint(const TextureEntry* entry) {
    // A missing entry counts as size 0 and turns grey.
    const U32 width = entry ? entry->textureWidth : 0;
    const U32 height = entry ? entry->textureHeight : 0;
    // Both sides must be small: 128 by 128 is grey, but 256 by 64 fails this test and the two
    // square ones and ends up green.
    if (width <= 255 && height <= 255) {
        glColor3f(0.35f, 0.35f, 0.35f);
    } else if (width == 256 && height == 256) {
        glColor3f(0.25f, 0.25f, 1.0f);
    } else if (width == 512 && height == 512) {
        glColor3f(1.0f, 0.25f, 0.25f);
    } else {
        glColor3f(0.25f, 1.0f, 0.25f);
    }
}

bool isTranslucent(const Interior::Surface& surface) {
    return (surface.surfaceFlags & Interior::FlagTranslucent) != 0;
}

// The exact opposite of isTranslucent, so the two passes of the translucency view together
// consider each visible surface once.
bool isOpaque(const Interior::Surface& surface) {
    return !isTranslucent(surface);
}

} // namespace

// Texture coordinates are not stored per point but computed from the surface's two planes, hence
// glBegin instead of the shared vertex array. The caller chooses the planes: light map or base
// texture.
void Interior::debugDrawTexturedStrip(const Surface& surface, const TexGenPlanes& planes) const {
    if (surface.windingCount < 3 || surface.windingStart + surface.windingCount > windings.size()) {
        return;
    }
    glBegin(GL_TRIANGLE_STRIP);
    for (U32 k = 0; k < surface.windingCount; ++k) {
        const U32 point = windings[surface.windingStart + k];
        if (point < points.size()) {
            const Point3F& p = points[point].point;
            glTexCoord2f(planes.planeX.distanceTo(p), planes.planeY.distanceTo(p));
            glVertex3fv(&p.x);
        }
    }
    glEnd();
}

// Three passes over the same surfaces: light maps alone, then thin triangle edges, then thick
// outlines. GL_REPLACE ignores the current colour, so the maps show unaltered.
void Interior::debugDrawLightMaps(S32 instanceLightMapHandle) const {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    U32 boundIndex = NothingBound;
    const RenderFrame& frame = renderFrame();
    for (const U16 index : frame.visibleSurfaces) {
        // A surface without light map data is missing from this pass only; its lines are still
        // drawn below.
        if (index >= normalLightMapIndex.size() || index >= lightMapTexGens.size()) {
            continue;
        }
        const U32 lightMap = normalLightMapIndex[index];
        // Binds only when the index changes from one surface to the next. The instance handle
        // stays the same for the whole call, so the index alone is enough to compare.
        if (lightMap != boundIndex) {
            glBindTexture(GL_TEXTURE_2D, lightMapName(instanceLightMapHandle, lightMap));
            boundIndex = lightMap;
        }
        debugDrawTexturedStrip(surfaces[index], lightMapTexGens[index]);
    }
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(1.0f);
    for (const U16 index : frame.visibleSurfaces) {
        debugDrawStripTriangles(surfaces[index].windingStart, surfaces[index].windingCount);
    }
    glLineWidth(3.0f);
    for (const U16 index : frame.visibleSurfaces) {
        debugDrawSurfaceOutline(surfaces[index].windingStart, surfaces[index].windingCount);
    }
    // Back to the width of 1 that other line drawing expects, since line width is global GL state.
    glLineWidth(1.0f);
}

// Draws the visible surfaces that keep accepts. Replace shows the texture as it is, BySize
// multiplies it by a colour set per surface, and Modulate multiplies it by whatever colour the
// caller set beforehand.
void Interior::debugDrawBaseTextures(MaterialList* materials, bool (*keep)(const Surface&),
                                     DebugTint tint) const {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
              tint == DebugTint::Replace ? GL_REPLACE : GL_MODULATE);
    U32 boundTexture = NothingBound;
    for (const U16 index : renderFrame().visibleSurfaces) {
        const Surface& surface = surfaces[index];
        if (!keep(surface) || surface.texGenIndex >= texGenEquations.size()) {
            continue;
        }
        // The entry is null without a material list or with an index past its end. The next line
        // reads the handle only for a non-null entry, so it needs no check of its own.
        const TextureEntry* entry = materials && surface.textureIndex < materials->handles.size()
                                        ? materials->handles[surface.textureIndex].getEntry()
                                        : nullptr;
        const U32 texture = entry ? drawnTextureName(materials->handles[surface.textureIndex]) : 0;
        // Compares texture names, not material indices, so materials that share a texture do not
        // cause a new bind.
        if (texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        if (tint == DebugTint::BySize) {
            setSizeTint(entry);
        }
        debugDrawTexturedStrip(surface, texGenEquations[surface.texGenIndex]);
    }
    glDisable(GL_TEXTURE_2D);
}

// Hidden surfaces are stored as fans over the same windings and points as visible ones, so they
// can use the vertex array, which must be enabled by the caller.
void Interior::debugDrawHiddenSurfaces() const {
    glColor3f(1.0f, 0.0f, 0.0f);
    for (const HiddenSurface& hidden : hiddenSurfaces) {
        if (hidden.windingCount >= 3 &&
            hidden.windingStart + hidden.windingCount <= windings.size()) {
            glDrawElements(GL_TRIANGLE_FAN, GLsizei(hidden.windingCount), GL_UNSIGNED_INT,
                           windings.data() + hidden.windingStart);
        }
    }
}

// The vehicle set has its own windings and points. The enabled vertex array refers to the regular
// points, so these fans are sent point by point.
void Interior::debugDrawVehicleHiddenSurfaces() const {
    if (vehicleHiddenSurfaces.empty()) {
        return;
    }
    glColor3f(1.0f, 0.0f, 0.0f);
    for (const HiddenSurface& hidden : vehicleHiddenSurfaces) {
        if (hidden.windingCount < 3 ||
            hidden.windingStart + hidden.windingCount > vehicleWindings.size()) {
            continue;
        }
        glBegin(GL_TRIANGLE_FAN);
        for (U32 k = 0; k < hidden.windingCount; ++k) {
            const U32 point = vehicleWindings[hidden.windingStart + k];
            if (point < vehiclePoints.size()) {
                glVertex3fv(&vehiclePoints[point].x);
            }
        }
        glEnd();
    }
}

// The order matters: solid lines first, then the opaque surfaces dimmed, then the translucent ones
// blended over them. Blending is left on at the end.
void Interior::debugDrawTranslucency(MaterialList* materials) const {
    glLineWidth(2.0f);
    // Turned off so that the outlines come out solid, and enabled again before the textured
    // passes.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // Hidden surfaces are fans: their outline is their winding in order.
    glColor3f(1.0f, 0.0f, 1.0f);
    for (const HiddenSurface& hidden : hiddenSurfaces) {
        if (hidden.windingCount == 0 ||
            hidden.windingStart + hidden.windingCount > windings.size()) {
            continue;
        }
        glDrawElements(GL_LINE_LOOP, GLsizei(hidden.windingCount), GL_UNSIGNED_INT,
                       windings.data() + hidden.windingStart);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    for (const U16 index : renderFrame().visibleSurfaces) {
        if (isTranslucent(surfaces[index])) {
            debugDrawSurfaceOutline(surfaces[index].windingStart, surfaces[index].windingCount);
        }
    }
    glLineWidth(1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Modulation multiplies the textures by this colour, which darkens opaque surfaces to 0.3 of
    // their brightness and makes the translucent ones stand out.
    glColor4f(0.3f, 0.3f, 0.3f, 0.8f);
    debugDrawBaseTextures(materials, isOpaque, DebugTint::Modulate);
    // Fixed-function GL clamps colour components to 1 by default, so these textures show at full
    // brightness with their own alpha.
    glColor4f(4.0f, 4.0f, 4.0f, 1.0f);
    debugDrawBaseTextures(materials, isTranslucent, DebugTint::Modulate);
}
