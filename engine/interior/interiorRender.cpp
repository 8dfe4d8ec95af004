// The GL passes of one detail level over the surfaces the last preparation chose: the
// light-mapped pass (light map on unit 0, base texture on unit 1) or the vertex-lit pass,
// drawn in batches of fewer than 512 vertices and 2,048 indices, and one dynamic light's
// falloff drawn onto listed surfaces.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "interior/interiorGL.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRenderBatch.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"

#include <cmath>
#include <cstring>

namespace {

InteriorRenderBatch& batch() {
    static InteriorRenderBatch buffers;
    return buffers;
}

bool multitextureUsable() {
    return gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture;
}

bool lockingArrays() {
    return InteriorInstance::smPreferences.lockArrays &&
           gGLCapabilities.compiledVertexArraySupported &&
           !gGLCapabilities.disableEXTCompiledVertexArray;
}

F32 planeValue(const Plane3F& plane, const Point3F& p) {
    return plane.distanceTo(p);
}

} // namespace

U32 Interior::drawnTextureName(const TextureHandle& handle) {
    const TextureEntry* entry = handle.getEntry();
    if (!entry) {
        return 0;
    }
    return TextureManager::useSmallTextures() && entry->glNameReduced ? entry->glNameReduced
                                                                      : entry->glName;
}

// ---- The batch ------------------------------------------------------------------------------

bool InteriorRenderBatch::fits(U32 windingCount) const {
    return vertexCount + windingCount < MaxVertices &&
           indexCount + 3 * (windingCount - 2) < MaxIndices;
}

InteriorRenderBatch::Vertex* InteriorRenderBatch::appendStrip(U32 windingCount) {
    const U32 base = vertexCount;
    Vertex* out = vertices + base;
    std::memset(static_cast<void*>(out), 0, sizeof(Vertex) * windingCount);
    for (U32 k = 2; k < windingCount; ++k) {
        // Strip order: every second triangle turned so that all keep one winding.
        const U32 a = k % 2 == 0 ? base + k - 2 : base + k - 1;
        const U32 b = k % 2 == 0 ? base + k - 1 : base + k - 2;
        indices[indexCount++] = a;
        indices[indexCount++] = b;
        indices[indexCount++] = base + k;
    }
    vertexCount += windingCount;
    return out;
}

void InteriorRenderBatch::draw() {
    if (indexCount != 0) {
        const bool lock = lockingArrays();
        if (lock) {
            glLockArraysEXT(0, GLsizei(vertexCount));
        }
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT, indices);
        if (lock) {
            glUnlockArraysEXT();
        }
    }
    vertexCount = 0;
    indexCount = 0;
}

// ---- The passes -----------------------------------------------------------------------------

void Interior::render(bool alarm, MaterialList* materials, S32 instanceLightMapHandle,
                      const Vector<ColorI>& normalColors, const Vector<ColorI>& alarmColors) {
    // A level whose light maps never joined the registry has nothing to draw them from.
    if (lightMapHandle == NoLightMapHandle) {
        return;
    }
    glDisable(GL_LIGHTING);
    const bool fogged = useFogCoordinates();
    if (multitextureUsable() && !InteriorInstance::smPreferences.vertexLighting) {
        renderLightMapped(alarm, materials, instanceLightMapHandle, fogged);
    } else {
        renderVertexLit(alarm, materials, alarm ? alarmColors : normalColors, fogged);
    }
}

template <class SurfaceStep>
void Interior::drawVisibleSurfaces(MaterialList* materials, SurfaceStep step) {
    InteriorRenderBatch& b = batch();
    b.vertexCount = 0;
    b.indexCount = 0;
    U32 boundTexture = 0;
    for (const U16 index : renderFrame().visibleSurfaces) {
        const Surface& surface = surfaces[index];
        // Translucent surfaces draw as their own images; fewer than 3 entries make nothing.
        if ((surface.surfaceFlags & FlagTranslucent) || surface.windingCount < 3) {
            continue;
        }
        const U32 texture = materials && surface.textureIndex < materials->handles.size()
                                ? drawnTextureName(materials->handles[surface.textureIndex])
                                : 0;
        if (texture != boundTexture) {
            b.draw();
            step.bindBase(texture);
            boundTexture = texture;
        }
        step.beforeSurface(index, b);
        if (!b.fits(surface.windingCount)) {
            b.draw();
        }
        InteriorRenderBatch::Vertex* out = b.appendStrip(surface.windingCount);
        const TexGenPlanes& base = texGenEquations[surface.texGenIndex];
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const U32 entry = surface.windingStart + k;
            const PaddedPoint& p = points[windings[entry]];
            InteriorRenderBatch::Vertex& v = out[k];
            v.position = p.point;
            v.baseS = planeValue(base.planeX, p.point);
            v.baseT = planeValue(base.planeY, p.point);
            step.fillVertex(index, entry, p, v);
        }
    }
    b.draw();
}

namespace {

struct VertexLitStep {
    const Vector<ColorI>& colors;
    bool fogged;

    void bindBase(U32 texture) const { glBindTexture(GL_TEXTURE_2D, texture); }
    void beforeSurface(U16, InteriorRenderBatch&) const {}
    void fillVertex(U16, U32 entry, const Interior::PaddedPoint& p,
                    InteriorRenderBatch::Vertex& v) const {
        const ColorI color = entry < colors.size() ? colors[entry] : ColorI(255, 255, 255, 255);
        const U8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
        std::memcpy(&v.word, bytes, 4);
        if (fogged) {
            v.lightMapS = p.fogCoord;
        }
    }
};

struct LightMappedStep {
    const Interior& interior;
    bool alarm;
    S32 instanceHandle;
    U32 boundLightMap = ~0u;

    void bindBase(U32 texture) const {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    void beforeSurface(U16 index, InteriorRenderBatch& b) {
        const bool alarmMap = alarm && index < interior.alarmLightMapIndex.size();
        const U32 map = alarmMap ? interior.alarmLightMapIndex[index]
                                 : interior.normalLightMapIndex[index];
        if (map != boundLightMap) {
            b.draw();
            const bool known = map < InteriorLMManager::lightMapCount(interior.lightMapHandle);
            glBindTexture(GL_TEXTURE_2D,
                          known ? InteriorLMManager::lightMapGLName(interior.lightMapHandle,
                                                                    instanceHandle, map)
                                : 0);
            boundLightMap = map;
        }
    }
    void fillVertex(U16 index, U32, const Interior::PaddedPoint& p,
                    InteriorRenderBatch::Vertex& v) const {
        std::memcpy(&v.word, &p.fogCoord, 4);
        const Interior::TexGenPlanes& lm = interior.lightMapTexGens[index];
        v.lightMapS = lm.planeX.distanceTo(p.point);
        v.lightMapT = lm.planeY.distanceTo(p.point);
    }
};

void bindArrays(const InteriorRenderBatch& b) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].position);
}

} // namespace

void Interior::renderVertexLit(bool alarm, MaterialList* materials, const Vector<ColorI>& colors,
                               bool fogged) {
    const InteriorRenderBatch& b = batch();
    const bool fogArray = fogged && renderFrame().fogNeeded;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_ONE, GL_ZERO);
    bindArrays(b);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].baseS);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].word);
    if (fogArray) {
        glEnableClientState(InteriorGL::FogCoordinateArray);
        glFogCoordPointerEXT(GL_FLOAT, sizeof(InteriorRenderBatch::Vertex),
                             &b.vertices[0].lightMapS);
    }
    drawVisibleSurfaces(materials, VertexLitStep{colors, fogArray});
    if (fogArray) {
        glDisableClientState(InteriorGL::FogCoordinateArray);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

void Interior::renderLightMapped(bool alarm, MaterialList* materials, S32 instanceLightMapHandle,
                                 bool fogged) {
    const InteriorRenderBatch& b = batch();
    const bool fogArray = fogged && renderFrame().fogNeeded;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBlendFunc(GL_ONE, GL_ZERO);
    bindArrays(b);
    const GLsizei stride = sizeof(InteriorRenderBatch::Vertex);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, &b.vertices[0].baseS);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, &b.vertices[0].lightMapS);
    if (fogArray) {
        glEnableClientState(InteriorGL::FogCoordinateArray);
        glFogCoordPointerEXT(GL_FLOAT, stride, &b.vertices[0].word);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawVisibleSurfaces(materials, LightMappedStep{*this, alarm, instanceLightMapHandle});
    if (fogArray) {
        glDisableClientState(InteriorGL::FogCoordinateArray);
    }
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- Fog ------------------------------------------------------------------------------------

void Interior::setupFog(const ColorF& fogColor) {
    if (!renderFrame().fogNeeded || !useFogCoordinates()) {
        return;
    }
    glEnable(InteriorGL::Fog);
    glFogi(InteriorGL::FogCoordinateSource, InteriorGL::FogCoordinate);
    const GLfloat color[4] = {fogColor.red, fogColor.green, fogColor.blue, 1.0f};
    glFogfv(InteriorGL::FogColor, color);
    glFogi(InteriorGL::FogMode, GL_LINEAR);
    glFogf(InteriorGL::FogStart, 0.0f);
    glFogf(InteriorGL::FogEnd, 1.0f);
}

void Interior::endFog() {
    if (!renderFrame().fogNeeded || !useFogCoordinates()) {
        return;
    }
    glFogi(InteriorGL::FogCoordinateSource, InteriorGL::FragmentDepth);
    glDisable(InteriorGL::Fog);
}

// ---- A dynamic light ------------------------------------------------------------------------

void Interior::renderLight(const LightDescription& light, const Matrix44F& worldToObject,
                           const Point3F& scale, const U32* surfaceList, U32 count) {
    Point3F center;
    worldToObject.transformPointTo(light.position, center);
    center.set(center.x / scale.x, center.y / scale.y, center.z / scale.z);
    if (multitextureUsable()) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, lightFalloffTexture.glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(InteriorGL::PolygonOffsetFill);
    glPolygonOffset(-0.5f, -4.0f);
    const F32 radius = light.radius;
    for (U32 i = 0; i < count; ++i) {
        if (surfaceList[i] >= surfaces.size()) {
            continue;
        }
        const Surface& surface = surfaces[surfaceList[i]];
        const Plane3F& plane = planes[surface.planeRef & PlaneIndexMask];
        const F32 d = plane.distanceTo(center);
        if (std::fabs(d) >= radius) {
            continue;
        }
        const Point3F n = plane.normal();
        const Point3F foot = center - n * d;
        Point3F t1;
        mCrossProduct(n, std::fabs(n.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(0, 1, 0), t1);
        Point3F t2;
        mCrossProduct(n, t1, t2);
        t1.normalize();
        t2.normalize();
        const F32 reach = std::sqrt(radius * radius - d * d);
        glColor4f(light.color.red, light.color.green, light.color.blue,
                  (radius - std::fabs(d)) / radius);
        glBegin(GL_TRIANGLE_STRIP);
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const Point3F& v = points[windings[surface.windingStart + k]].point;
            glTexCoord2f(((mDot(t1, v) - mDot(t1, foot)) / reach + 1.0f) * 0.5f,
                         ((mDot(t2, v) - mDot(t2, foot)) / reach + 1.0f) * 0.5f);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glDisable(InteriorGL::PolygonOffsetFill);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}
