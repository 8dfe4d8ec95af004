// The GL passes of one detail level over the surfaces the last preparation chose: the
// light-mapped pass (light map on unit 0, base texture on unit 1, the add-on's detail maps on
// units 2 and 3, then the reflections of interiorEnvironmentMaps.cpp) or the vertex-lit
// pass, drawn in batches of fewer than 512 vertices and 2,048 indices; one dynamic light
// drawn onto listed surfaces; the lit pass of moving parts.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "interior/interiorGL.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRenderBatch.h"
#include "lighting/addOnRenderHooks.h"
#include "lighting/lightingAddOn.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One buffer, made on first use, serves every level and pass, so passes must run one after another
// and not inside each other. Because it stays at one address, a pass can set its array pointers
// once and refill the vertices batch after batch.
InteriorRenderBatch& batch() {
    static InteriorRenderBatch buffers;
    return buffers;
}

// Chooses between the light-mapped and vertex-lit passes in render, and decides whether a dynamic
// light is multiplied by the surface texture.
bool multitextureUsable() {
    return gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture;
}

bool lockingArrays() {
    return InteriorInstance::smPreferences.lockArrays &&
           gGLCapabilities.compiledVertexArraySupported &&
           !gGLCapabilities.disableEXTCompiledVertexArray;
}

// Here a plane is a texture coordinate generator: the coordinate is the dot product of its vector
// with the point, plus its offset. The length of the vector sets the texture scale.
F32 planeValue(const Plane3F& plane, const Point3F& p) {
    return plane.distanceTo(p);
}

} // namespace

U32 Interior::drawnTextureName(const TextureHandle& handle) {
    return handle.glName();
}

bool Interior::hasLightMap(S32 instanceLightMapHandle, U32 index) const {
    // The order of the tests matters: the level needs a registry handle before the registry is
    // asked about it, and a negative instance handle is refused before the cast, which would turn
    // -1 into 4294967295.
    return lightMapHandle != NoLightMapHandle && instanceLightMapHandle >= 0 &&
           U32(instanceLightMapHandle) < InteriorLMManager::instanceCount(lightMapHandle) &&
           index < InteriorLMManager::lightMapCount(lightMapHandle);
}

U32 Interior::lightMapName(S32 instanceLightMapHandle, U32 index) const {
    // Texture name 0 stands for a missing light map, so a caller can bind the result without a
    // test of its own.
    return hasLightMap(instanceLightMapHandle, index)
               ? InteriorLMManager::lightMapGLName(lightMapHandle, instanceLightMapHandle, index)
               : 0;
}

GBitmap* Interior::lightMapPicture(S32 instanceLightMapHandle, U32 index) const {
    return hasLightMap(instanceLightMapHandle, index)
               ? InteriorLMManager::lightMapBitmap(lightMapHandle, instanceLightMapHandle, index)
               : nullptr;
}

// ---- The batch ------------------------------------------------------------------------------

bool InteriorRenderBatch::fits(U32 windingCount) const {
    // Both limits are exclusive: with a limit of 512 and 500 vertices waiting, a winding of 11
    // fits and one of 12 does not. The count must be at least 2, since the unsigned subtraction
    // would wrap below that; drawVisibleSurfaces skips windings under 3 before asking.
    return vertexCount + windingCount < MaxVertices &&
           indexCount + 3 * (windingCount - 2) < MaxIndices;
}

// Reserves the vertices of one winding, adds its 3 * (windingCount - 2) indices and returns the
// vertices for the caller to fill before the next draw. It does not check for room. A winding of 4
// at base 10 gives the triangles 10, 11, 12 and 12, 11, 13.
InteriorRenderBatch::Vertex* InteriorRenderBatch::appendStrip(U32 windingCount) {
    const U32 base = vertexCount;
    Vertex* out = vertices + base;
    // Not every pass fills every field, so values left from an earlier batch are cleared. The
    // vertex-lit pass relies on this for lightMapS when no fog is written.
    std::memset(static_cast<void*>(out), 0, sizeof(Vertex) * windingCount);
    for (U32 k = 2; k < windingCount; ++k) {
        // Strip order: every second triangle turned so that all keep one winding.
        const U32 a = k % 2 == 0 ? base + k - 2 : base + k - 1;
        const U32 b = k % 2 == 0 ? base + k - 1 : base + k - 2;
        // The indices count from the start of the batch, not of the winding, which lets one draw
        // call cover many surfaces.
        indices[indexCount++] = a;
        indices[indexCount++] = b;
        indices[indexCount++] = base + k;
    }
    vertexCount += windingCount;
    return out;
}

// Turns a fog amount into the top byte of a word, reversed: 0 gives 0xFF000000, 0.25 gives 191 or
// 0xBF000000, and 1 gives 0. Clamping comes before the cast, so an amount outside 0 to 1 cannot
// spill out of the byte.
U32 InteriorRenderBatch::fogWord(F32 fog) {
    const F32 value = std::round(255.0f - fog * 255.0f);
    return U32(std::clamp(value, 0.0f, 255.0f)) << 24;
}

// Repacks the batch into the record of the chosen format. Both begin with 12 bytes of position, 4
// of colour and 4 of fog; the vertex-lit record then has the base coordinates, 28 bytes in all,
// and the light-mapped one the light-map and base coordinates, 36 bytes. The output must have room
// for vertexCount records.
void InteriorRenderBatch::writeWrapperVertices(S32 format, U8* out) const {
    const bool lit = format == VertexLitFogFormat;
    const U32 stride = lit ? VertexLitFogBytes : LightMappedFogBytes;
    for (U32 i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        U8* record = out + i * stride;
        std::memcpy(record, &v.position, 12);
        U32 words[2];
        if (lit) {
            // The colour bytes r, g, b, a as b, g, r, a; the fog value sits at light-map s.
            U8 rgba[4];
            std::memcpy(rgba, &v.word, 4);
            const U8 bgra[4] = {rgba[2], rgba[1], rgba[0], rgba[3]};
            std::memcpy(&words[0], bgra, 4);
            words[1] = fogWord(v.lightMapS);
        } else {
            F32 fog = 0.0f;
            // In the light-mapped pass the word holds the bits of a float and not a colour, as
            // LightMappedStep stored it. Copying the bytes back recovers the fog amount unchanged.
            std::memcpy(&fog, &v.word, 4);
            // The light-mapped pass has no colour per vertex, so each one is white.
            words[0] = 0xFFFFFFFFu;
            words[1] = fogWord(fog);
        }
        std::memcpy(record + 12, words, 8);
        const F32 base[2] = {v.baseS, v.baseT};
        const F32 lightMap[2] = {v.lightMapS, v.lightMapT};
        // The first coordinate pair is the one for unit 0: the base texture in the vertex-lit
        // pass, the light map in the other.
        std::memcpy(record + 20, lit ? base : lightMap, 8);
        if (!lit) {
            std::memcpy(record + 28, base, 8);
        }
    }
}

// Sends the waiting triangles to GL, through the wrapper's buffer when one is set and through the
// client arrays otherwise, and then empties the batch. Calling it on an empty batch draws nothing,
// so callers may flush without a test. When the buffer cannot be locked, the batch is dropped
// undrawn.
void InteriorRenderBatch::draw() {
    if (indexCount != 0 && wrapperBuffer != -1) {
        void* out = glLockVertexBufferEXT(wrapperBuffer, GLsizei(MaxVertices));
        if (out) {
            writeWrapperVertices(wrapperFormat, static_cast<U8*>(out));
            // The buffer is unlocked before it is set and drawn from. The indices stay in client
            // memory and count into the records just written.
            glUnlockVertexBufferEXT(wrapperBuffer);
            glSetVertexBufferEXT(wrapperBuffer);
            glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT, indices);
        }
    } else if (indexCount != 0) {
        // Kept in a variable so that the lock and unlock calls match. The arrays must be unlocked
        // before the next batch writes new vertices into them.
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
    // Mode 0 draws normally and mode 19 does too, with outlines and portals added on top
    // afterwards. Any other mode replaces the normal passes with debugRender.
    if (smRenderMode != 0 && smRenderMode != 19) {
        debugRender(materials, instanceLightMapHandle);
        return;
    }
    const bool fogged = useFogCoordinates();
    // The light-mapped pass needs a second texture unit; without one, or when the preferences ask
    // for it, the colours stored per vertex light the surfaces instead.
    if (multitextureUsable() && !InteriorInstance::smPreferences.vertexLighting) {
        renderLightMapped(alarm, materials, instanceLightMapHandle, fogged);
    } else {
        renderVertexLit(alarm, materials, alarm ? alarmColors : normalColors, fogged);
    }
    if (smRenderMode == 19) {
        debugDrawVisibleOutlines();
        debugDrawPortals();
    }
}

template <class SurfaceStep>
void Interior::drawVisibleSurfaces(MaterialList* materials, SurfaceStep step) {
    InteriorRenderBatch& b = batch();
    // The batch is shared, so the pass begins by emptying it.
    b.vertexCount = 0;
    b.indexCount = 0;
    U32 boundTexture = 0;
    // Since boundTexture starts at 0, a first surface without a texture would look already bound;
    // this value makes the first surface call bindBase in any case.
    U32 boundMaterial = ~0u;
    for (const U16 index : renderFrame().visibleSurfaces) {
        const Surface& surface = surfaces[index];
        // Translucent surfaces draw as their own images; fewer than 3 entries make nothing.
        if ((surface.surfaceFlags & FlagTranslucent) || surface.windingCount < 3) {
            continue;
        }
        // A missing list or a texture index beyond its end gives texture name 0, and the surface
        // is still drawn.
        const U32 texture = materials && surface.textureIndex < materials->handles.size()
                                ? drawnTextureName(materials->handles[surface.textureIndex])
                                : 0;
        // The material is compared as well as the texture, because two materials can share a base
        // texture and still need different detail maps.
        if (texture != boundTexture || surface.textureIndex != boundMaterial) {
            // The waiting vertices belong to the texture still bound, so they have to be drawn
            // before the bind changes it.
            b.draw();
            step.bindBase(texture, surface.textureIndex);
            boundTexture = texture;
            boundMaterial = surface.textureIndex;
        }
        // Runs before the test for room because it may flush the batch itself when the light map
        // changes.
        step.beforeSurface(index, b);
        if (!b.fits(surface.windingCount)) {
            b.draw();
        }
        InteriorRenderBatch::Vertex* out = b.appendStrip(surface.windingCount);
        const TexGenPlanes& base = texGenEquations[surface.texGenIndex];
        for (U32 k = 0; k < surface.windingCount; ++k) {
            // This is the position in the windings table, not the point index. Vertex colours are
            // looked up by it, so a point shared by two surfaces can have a different colour in
            // each.
            const U32 entry = surface.windingStart + k;
            const PaddedPoint& p = points[windings[entry]];
            InteriorRenderBatch::Vertex& v = out[k];
            v.position = p.point;
            v.baseS = planeValue(base.planeX, p.point);
            v.baseT = planeValue(base.planeY, p.point);
            step.fillVertex(index, entry, p, v);
        }
    }
    // The loop flushes only on a change or a full batch, so the last surfaces are still waiting
    // here.
    b.draw();
}

namespace {

// The step for the vertex-lit pass. It holds the colours by reference, so they must outlive the
// call to drawVisibleSurfaces.
struct VertexLitStep {
    const Vector<ColorI>& colors;
    bool fogged;

    void bindBase(U32 texture, U32) const { glBindTexture(GL_TEXTURE_2D, texture); }
    void beforeSurface(U16, InteriorRenderBatch&) const {}
    void fillVertex(U16, U32 entry, const Interior::PaddedPoint& p,
                    InteriorRenderBatch::Vertex& v) const {
        // An entry beyond the end of the colours is drawn white, which leaves the texture at its
        // own brightness.
        const ColorI color = entry < colors.size() ? colors[entry] : ColorI(255, 255, 255, 255);
        // Written byte by byte because the colour array reads four bytes in the order red, green,
        // blue, alpha; a packed integer would depend on the machine's byte order.
        const U8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
        std::memcpy(&v.word, bytes, 4);
        if (fogged) {
            // This pass has no light map, so the unused light-map coordinate carries the fog
            // amount. Both the fog array and writeWrapperVertices look for it there.
            v.lightMapS = p.fogCoord;
        }
    }
};

// The step for the light-mapped pass. It is not constant like the vertex-lit one, because it
// remembers which light map is bound from one surface to the next.
struct LightMappedStep {
    Interior& interior;
    bool alarm;
    S32 instanceHandle;
    // The materials whose detail maps go on units 2 and 3; null without detail maps.
    const MaterialList* detailMaterials;
    // A value that is no real map index, so the first surface binds its light map.
    U32 boundLightMap = ~0u;

    void bindBase(U32 texture, U32 material) const {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Unit 0 is made active again because beforeSurface binds the light map on whichever unit
        // is active.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        if (detailMaterials) {
            interior.detailMaps.bindDetailMaps(*detailMaterials, material);
        }
    }
    void beforeSurface(U16 index, InteriorRenderBatch& b) {
        // A surface past the end of the alarm table keeps its normal light map during an alarm.
        const bool alarmMap = alarm && index < interior.alarmLightMapIndex.size();
        const U32 map =
            alarmMap ? interior.alarmLightMapIndex[index] : interior.normalLightMapIndex[index];
        if (map != boundLightMap) {
            // As with the base texture, vertices already waiting must be drawn with the light map
            // they were collected for.
            b.draw();
            glBindTexture(GL_TEXTURE_2D, interior.lightMapName(instanceHandle, map));
            boundLightMap = map;
        }
    }
    void fillVertex(U16 index, U32, const Interior::PaddedPoint& p,
                    InteriorRenderBatch::Vertex& v) const {
        // Both coordinate pairs are in use here, so the fog amount goes into the colour word as
        // raw float bits, which the fog array reads as a float.
        std::memcpy(&v.word, &p.fogCoord, 4);
        const Interior::TexGenPlanes& lm = interior.lightMapTexGens[index];
        v.lightMapS = lm.planeX.distanceTo(p.point);
        v.lightMapT = lm.planeY.distanceTo(p.point);
    }
};

// The fogged passes draw through the wrapper's shared buffer of their format when it has
// one; the others (and every pass once done) through the client arrays.
void useWrapperBuffer(bool fogged, S32 format) {
    // A buffer of -1 sends draw to the client arrays. The setting stays in the shared batch, so a
    // pass that sets a buffer has to reset it at its end, or the next pass would draw in the wrong
    // format.
    InteriorRenderBatch& b = batch();
    b.wrapperBuffer = fogged ? InteriorLMManager::sharedVertexBuffer(format) : -1;
    b.wrapperFormat = format;
}

void bindArrays(const InteriorRenderBatch& b) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].position);
}

} // namespace

void Interior::renderVertexLit(bool alarm, MaterialList* materials, const Vector<ColorI>& colors,
                               bool fogged) {
    const InteriorRenderBatch& b = batch();
    // The first condition says that fog coordinates can be used, the second that this frame has
    // fog. Without the second, the fog amounts stay 0 and no fog array is enabled.
    const bool fogArray = fogged && renderFrame().fogNeeded;
    // The texture is multiplied by the vertex colour, which is all the lighting this pass has.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_ONE, GL_ZERO);
    bindArrays(b);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The pointers are set once for the whole pass; each batch starts again at vertex 0 of the
    // same buffer.
    glTexCoordPointer(2, GL_FLOAT, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].baseS);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].word);
    if (fogArray) {
        glEnableClientState(InteriorGL::FogCoordinateArray);
        glFogCoordPointerEXT(GL_FLOAT, sizeof(InteriorRenderBatch::Vertex),
                             &b.vertices[0].lightMapS);
    }
    useWrapperBuffer(fogged, InteriorRenderBatch::VertexLitFogFormat);
    drawVisibleSurfaces(materials, VertexLitStep{colors, fogArray});
    useWrapperBuffer(false, 0);
    if (fogArray) {
        glDisableClientState(InteriorGL::FogCoordinateArray);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The state is left as the other passes leave it: textures replace the colour, and blending is
    // off.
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
    // Unit 0 passes on the light map alone and unit 1 multiplies it by the base texture, so the
    // result is texture times light.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBlendFunc(GL_ONE, GL_ZERO);
    bindArrays(b);
    const GLsizei stride = sizeof(InteriorRenderBatch::Vertex);
    // The unit for coordinate arrays is chosen separately from the unit for binding textures, so
    // it has to be switched for each pointer. Unit 0 comes last and stays selected.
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
    useWrapperBuffer(fogged, InteriorRenderBatch::LightMappedFogFormat);
    // Detail maps read the client arrays, so not through the wrapper's shared buffer.
    const bool detail = materials && b.wrapperBuffer == -1 && interiorDetailMapsEnabled();
    // The step gets the materials only under this same condition, so detail maps are bound just
    // when their units have been enabled.
    if (detail) {
        enableDetailMapping(&b.vertices[0].baseS, stride);
    }
    drawVisibleSurfaces(materials, LightMappedStep{*this, alarm, instanceLightMapHandle,
                                                   detail ? materials : nullptr});
    if (detail) {
        disableDetailMapping();
    }
    useWrapperBuffer(false, 0);
    if (fogArray) {
        glDisableClientState(InteriorGL::FogCoordinateArray);
    }
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The reflections are drawn once the base surfaces are in the frame and this pass's arrays are
    // off.
    renderEnvironmentMaps(fogged);
}

// ---- The lit pass of moving parts -----------------------------------------------------------

void Interior::renderLit() {
    // Draws all surfaces with at least three vertices, whatever the visible list holds, using GL
    // lighting in place of light maps. Each surface is a batch of its own.
    InteriorRenderBatch& b = batch();
    b.vertexCount = 0;
    b.indexCount = 0;
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_ONE, GL_ZERO);
    bindArrays(b);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(InteriorRenderBatch::Vertex), &b.vertices[0].baseS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const MaterialList* materials = materialList.get();
    // No texture has this name, so even a first surface with texture 0 is bound.
    U32 boundTexture = ~0u;
    for (U32 i = 0; i < surfaces.size(); ++i) {
        const Surface& surface = surfaces[i];
        if (surface.windingCount < 3) {
            continue;
        }
        const U32 texture = materials && surface.textureIndex < materials->handles.size()
                                ? drawnTextureName(materials->handles[surface.textureIndex])
                                : 0;
        if (texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        // The flipped plane's normal, as the mirrors and environment maps take it.
        const Point3F normal = getPlane(surface.planeRef).normal();
        // The normal is current state and not part of the vertex, so it applies to the whole
        // batch; this is why surfaces cannot be collected together here.
        glNormal3f(normal.x, normal.y, normal.z);
        // No test for room is made, because the batch is empty before each surface.
        InteriorRenderBatch::Vertex* out = b.appendStrip(surface.windingCount);
        const TexGenPlanes& base = texGenEquations[surface.texGenIndex];
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const Point3F& p = points[windings[surface.windingStart + k]].point;
            out[k].position = p;
            out[k].baseS = planeValue(base.planeX, p);
            out[k].baseT = planeValue(base.planeY, p);
        }
        b.draw();
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

// ---- Fog ------------------------------------------------------------------------------------

void Interior::setupFog(const ColorF& fogColor) {
    // endFog makes the same test, so the two match as long as the frame's fog state does not
    // change between them.
    if (!renderFrame().fogNeeded || !useFogCoordinates()) {
        return;
    }
    glEnable(InteriorGL::Fog);
    // Takes the fog amount from the vertices and not from the depth.
    glFogi(InteriorGL::FogCoordinateSource, InteriorGL::FogCoordinate);
    const GLfloat color[4] = {fogColor.red, fogColor.green, fogColor.blue, 1.0f};
    glFogfv(InteriorGL::FogColor, color);
    glFogi(InteriorGL::FogMode, GL_LINEAR);
    // With a linear range of 0 to 1, the fog coordinate is the share of fog itself: 0 leaves the
    // surface colour alone, 0.25 mixes in a quarter of the fog colour and 1 covers the surface.
    glFogf(InteriorGL::FogStart, 0.0f);
    glFogf(InteriorGL::FogEnd, 1.0f);
}

void Interior::endFog() {
    if (!renderFrame().fogNeeded || !useFogCoordinates()) {
        return;
    }
    // Fog drawn elsewhere by depth would go wrong if the source stayed on the vertex coordinate.
    glFogi(InteriorGL::FogCoordinateSource, InteriorGL::FragmentDepth);
    glDisable(InteriorGL::Fog);
}

// ---- A dynamic light ------------------------------------------------------------------------

namespace {

// Unit 0 multiplies the falloff by the light's colour and fade; unit 1 multiplies that by
// the surface's texture at twice the product, so a light of full colour shows the texture
// at its own brightness. Added onto the frame, just above the surface, without depth writes.
void beginDynamicLight(U32 falloffTexture, bool textured) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, falloffTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (textured) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        // Acts on the active unit, so it has to come after the switch to unit 1. The alpha
        // settings below then multiply the alpha of unit 0 by that of the texture, without the
        // doubling.
        setupDoubledModulate();
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_BLEND);
    // What is added is the colour times its alpha, so the fade stored in the alpha dims the light
    // with distance.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The surface has already been drawn at this same depth; the offset pulls the light slightly
    // nearer so that it passes the depth test without flicker.
    glEnable(InteriorGL::PolygonOffsetFill);
    glPolygonOffset(-1.0f, -1.0f);
    glDepthMask(GL_FALSE);
}

// Takes the same flag as beginDynamicLight, so unit 1 is restored only if it was set up.
void endDynamicLight(bool textured) {
    glDisable(InteriorGL::PolygonOffsetFill);
    glDepthMask(GL_TRUE);
    if (textured) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // The scale belongs to each unit separately, so it is reset while that unit is active; a
        // scale left behind would brighten later passes.
        resetTextureRgbScale();
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    resetTextureRgbScale();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

// Two unit axes on a plane of normal n, away from n's own direction.
void planeAxes(const Point3F& n, Point3F& a, Point3F& b) {
    // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
    // zero and could not be normalized. For n = (0, 0, 1) the x axis is taken, which gives a = (0,
    // 1, 0) and b = (-1, 0, 0).
    mCrossProduct(n, std::fabs(n.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(1, 0, 0), a);
    mCrossProduct(n, a, b);
    a.normalize();
    b.normalize();
}

} // namespace

// Adds one light to the listed surfaces, each drawn with a falloff picture centred below the
// light. The result is true even when no surface was in reach.
bool Interior::renderDynamicLight(const LightDescription& light, const Matrix44F& worldToObject,
                                  const Point3F& scale, const U32* surfaceList, U32 count) {
    Point3F center;
    worldToObject.transformPointTo(light.position, center);
    // The points of the level are unscaled, so the scale is divided out of the transformed
    // position. No component of it may be zero.
    center.set(center.x / scale.x, center.y / scale.y, center.z / scale.z);
    // Without a second unit the falloff alone is added, untextured.
    const bool textured = multitextureUsable();
    beginDynamicLight(lightFalloffTexture.glName(), textured);
    const MaterialList* materials = materialList.get();
    const F32 radius = light.radius;
    U32 boundTexture = ~0u;
    for (U32 i = 0; i < count; ++i) {
        // An index outside the surface table is skipped, so a list that does not match this level
        // cannot read past the end.
        if (surfaceList[i] >= surfaces.size()) {
            continue;
        }
        const Surface& surface = surfaces[surfaceList[i]];
        // The oriented plane: a light behind the drawn face lights it only when two-sided.
        const Plane3F plane = getPlane(surface.planeRef);
        const F32 d = plane.distanceTo(center);
        // Leaving out distances equal to the radius also keeps the square root below above zero
        // and the fade positive.
        if ((d < 0.0f && !light.kvDoubleSidedAmbient) || std::fabs(d) >= radius) {
            continue;
        }
        if (textured) {
            const U32 texture = materials && surface.textureIndex < materials->handles.size()
                                    ? drawnTextureName(materials->handles[surface.textureIndex])
                                    : 0;
            if (texture != boundTexture) {
                glActiveTextureARB(GL_TEXTURE1_ARB);
                glBindTexture(GL_TEXTURE_2D, texture);
                glActiveTextureARB(GL_TEXTURE0_ARB);
                boundTexture = texture;
            }
        }
        const Point3F n = plane.normal();
        // The point of the plane nearest the light, where the falloff picture has its centre.
        const Point3F foot = center - n * d;
        // The light's sphere cuts the plane in a circle, and this scale makes that circle span the
        // picture from 0 to 1. For a radius of 10 and a distance of 6 the circle has radius 8 and
        // k is 0.0625: the foot gets coordinate 0.5, and a point 8 units along an axis gets 1.
        const F32 k = 0.5f / std::sqrt(radius * radius - d * d);
        Point3F a;
        Point3F b;
        planeAxes(n, a, b);
        // The alpha falls evenly with the distance to the plane; in the same example it is (10 -
        // 6) / 10 = 0.4.
        glColor4f(light.color.red, light.color.green, light.color.blue,
                  (radius - std::fabs(d)) / radius);
        const TexGenPlanes& base = texGenEquations[surface.texGenIndex];
        // A winding is already in strip order, so its points can be sent as they stand. The colour
        // and axes differ for each surface, which is why the shared batch is not used.
        glBegin(GL_TRIANGLE_STRIP);
        for (U32 w = 0; w < surface.windingCount; ++w) {
            const Point3F& v = points[windings[surface.windingStart + w]].point;
            const Point3F offset = v - foot;
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, mDot(a, offset) * k + 0.5f,
                                 mDot(b, offset) * k + 0.5f);
            if (textured) {
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, planeValue(base.planeX, v),
                                     planeValue(base.planeY, v));
            }
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    // Runs even when every surface was skipped, so the state set before the loop is undone in all
    // cases.
    endDynamicLight(textured);
    return true;
}
