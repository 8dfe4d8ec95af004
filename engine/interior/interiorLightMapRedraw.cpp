// Redrawing animated light maps: the rectangle of each visible dirty surface is copied out,
// its lights' intensity maps added at their colours, the vertex colours refreshed from it,
// and the rectangle uploaded into the light map's texture.
#include "interior/interiorInstance.h"

#include "dgl/textureManager.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "platform/glEntryTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr U32 RedrawSide = 256;

U8* redrawBuffer() {
    static U8 pixels[RedrawSide * RedrawSide * 3];
    return pixels;
}

} // namespace

void InteriorInstance::uploadDirtyLightMaps(SceneRenderPass* pass, Interior& interior,
                                            InstanceLightSet& lights, U32 level) {
    for (const U16 surface : Interior::renderFrame().visibleSurfaces) {
        if (surface < lights.dirtySurfaces.getSize() && lights.dirtySurfaces.test(surface)) {
            rebuildSurfaceLightMap(interior, lights, surface, level);
            lights.dirtySurfaces.unset(surface);
        }
    }
}

void InteriorInstance::rebuildSurfaceLightMap(Interior& interior, InstanceLightSet& lights,
                                              U32 surfaceIndex, U32 level) {
    const Interior::Surface& surface = interior.surfaces[surfaceIndex];
    if (surface.lightStateCount == 0 || interior.lightMapHandle == Interior::NoLightMapHandle) {
        return;
    }
    const bool alarmMap = mAlarmMode && surfaceIndex < interior.alarmLightMapIndex.size();
    const U32 map = alarmMap ? interior.alarmLightMapIndex[surfaceIndex]
                             : interior.normalLightMapIndex[surfaceIndex];
    GBitmap* picture = interior.lightMapPicture(mInstanceLightMapHandle, map);
    // A light map whose picture was released has nothing to redraw from.
    if (!picture || picture->bytesPerPixel != 3) {
        return;
    }
    const U32 pictureWidth = picture->mipWidth(0);
    const U32 pictureHeight = picture->mipHeight(0);
    const U32 x0 = std::min<U32>(surface.lightMapOffsetX, pictureWidth);
    const U32 y0 = std::min<U32>(surface.lightMapOffsetY, pictureHeight);
    const U32 width = std::min<U32>(surface.lightMapSizeX, pictureWidth - x0);
    const U32 height = std::min<U32>(surface.lightMapSizeY, pictureHeight - y0);
    if (width == 0 || height == 0) {
        return;
    }
    U8* pixels = redrawBuffer();
    for (U32 row = 0; row < height; ++row) {
        std::memcpy(pixels + row * width * 3, picture->pixelAddress(x0, y0 + row), width * 3);
    }
    for (U32 k = 0; k < surface.lightStateCount; ++k) {
        const U32 entryIndex = surface.lightStateStart + k;
        if (entryIndex >= lights.entries.size()) {
            break;
        }
        const LightStateEntry& entry = lights.entries[entryIndex];
        if (entry.intensityMap && (entry.alarm != 0) == mAlarmMode) {
            addLightIntensity(pixels, width, height, entry.intensityMap, entry.color);
        }
    }
    // The vertex colours of the surface, each read from the pixel under its point (kept
    // inside the rectangle: coordinate planes may reach past it).
    Vector<ColorI>* colors = normalVertexColors(level);
    if (colors && !colors->empty()) {
        const Interior::TexGenPlanes& planes = interior.lightMapTexGens[surfaceIndex];
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const U32 entry = surface.windingStart + k;
            if (entry >= colors->size()) {
                break;
            }
            const Point3F& p = interior.points[interior.windings[entry]].point;
            const F32 s = F32(pictureWidth) * planes.planeX.distanceTo(p) - F32(x0);
            const F32 t = F32(pictureHeight) * planes.planeY.distanceTo(p) - F32(y0);
            const U32 column = U32(std::clamp(std::floor(s), 0.0f, F32(width - 1)));
            const U32 row = U32(std::clamp(std::floor(t), 0.0f, F32(height - 1)));
            const U8* texel = pixels + (row * width + column) * 3;
            (*colors)[entry] = ColorI(texel[0], texel[1], texel[2], 255);
        }
    }
    glBindTexture(GL_TEXTURE_2D, interior.lightMapName(mInstanceLightMapHandle, map));
    if (!TextureManager::smPreferences.disableSubImage) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x0), GLint(y0), GLsizei(width), GLsizei(height),
                        GL_RGB, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    // The whole picture goes up with the rectangle replaced in a copy: written into the
    // picture itself, the lights would be added again on top of themselves at every redraw.
    // The copy keeps its storage while the pictures redrawn keep their size.
    static Vector<U8> whole;
    const U8* source = picture->pixelAddress(0, 0);
    whole.setSize(pictureWidth * pictureHeight * 3);
    std::memcpy(whole.data(), source, whole.size());
    for (U32 row = 0; row < height; ++row) {
        std::memcpy(&whole[((y0 + row) * pictureWidth + x0) * 3], pixels + row * width * 3,
                    width * 3);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(pictureWidth), GLsizei(pictureHeight), 0,
                 GL_RGB, GL_UNSIGNED_BYTE, whole.data());
}
