// TerrainRenderer: drawing this frame's texture entries in batches, with the emboss, base,
// fog and detail passes.
#include "terrain/terrRender.h"

#include "console/consoleVariables.h"
#include "lighting/addOnRenderHooks.h"
#include "platform/platformString.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/terrData.h"
#include "terrain/terrTexCache.h"

#include <algorithm>
#include <cmath>

namespace {

// Position, texture coordinate, fog coordinate and detail colour pointers all step through the
// interleaved TerrainVertex by this amount. The bump colours are the exception: they sit in their
// own tightly packed array with stride 0.
constexpr U32 TerrRenderDrawStride = sizeof(TerrainVertex);

// The frame's drawing state.
struct DrawState {
    // Set in drawAll only when the hardware allows it and there is a fog texture, so code that
    // tests this flag can also rely on unit 1 having fog to apply.
    bool multitexture = false;
    bool compiledArrays = false;
    TextureHandle fogTexture;
    ColorF fogColor;
    // Texture planes of the current entry: s = x * scale - offsetS, t likewise.
    F32 planeScale = 0.0f;
    F32 offsetS = 0.0f;
    F32 offsetT = 0.0f;
    // Repeats of the bump texture for one repeat of the base texture: 32 divided by the block's
    // bump scale.
    F32 bumpFactor = 1.0f;
    F32 embossU = 0.0f;
    F32 embossV = 0.0f;
    bool embossOnePass = true;
    // The block's vertex buffer (-1: the scratch array is drawn from), whether it is locked
    // now, and whether this batch lost its vertices to a failed lock.
    S32 vertexBuffer = -1;
    bool locked = false;
    bool batchLost = false;
    // The frame's own vertex array, saved by drawAll before a lock can redirect mVertices, and put
    // back at the end.
    TerrainVertex* scratchVertices = nullptr;
};

// The batch's primitives as one triangle list, each fan's triangles in the order the fan
// makes them (its first point, then each pair of neighbours): one draw call a pass instead
// of one a fan. Made once a batch; the passes draw it again.
struct BatchTriangles {
    // Three indices per primitive word are enough: a fan of n points takes n + 2 words and yields
    // 3 * (n - 2) indices, and a list of n indices yields at most n.
    static constexpr U32 Capacity = 3 * TerrainRenderer::PrimitiveWords;
    U16 indices[Capacity];
    U32 count = 0;
    // Cleared in drawEntry along with the primitive words. If it stayed set, the next batch would
    // draw the previous batch's triangles.
    bool made = false; // for the batch being drawn
};

// Acts on whichever client texture unit is active, so callers select the unit first.
void terrRenderDrawTexCoordsFrom(const F32* first) {
    glTexCoordPointer(2, GL_FLOAT, TerrRenderDrawStride, first);
}

// Draws one frame's texture entries: the drawing state and the batch's triangle list for
// that frame, and the frame whose batch arrays it fills.
class EntryDrawer {
public:
    explicit EntryDrawer(TerrainRenderer& frame) : mFrame(frame) {}
    void drawAll();

private:
    bool beginVertexWrite();
    void endVertexWrite();
    const BatchTriangles& batchTriangles();
    void drawPrimitives();
    void setPlaneCoordinates(F32 scale, F32 offsetS, F32 offsetT);
    void setMaterialCoordinates();
    void setBumpCoordinates(F32 shiftS, F32 shiftT);
    void fogUnitOn();
    void fogUnitEnable(bool on);
    void fillDetailFades();
    void fillBumpFades();
    void drawEmboss();
    void drawEmbossMultitexture();
    void drawEmbossTwoPass();
    void drawBase(TerrainTexEntry* entry);
    void drawFogPass();
    void drawDetailPass();
    template <class Visit> void forEachTriangle(U32 start, Visit visit);
    void lightChunkTriangles(const DrawChunk* chunk, U32 start);
    void zodiacChunkTriangles(const DrawChunk* chunk, U32 start);
    void drawEntry(TerrainTexEntry* entry);
    void computeEmbossOffsets();

    TerrainRenderer& mFrame;
    DrawState mState;
    BatchTriangles mTriangles;
};

// Before writing the batch's vertices: with a vertex buffer, lock it and write there.
bool EntryDrawer::beginVertexWrite() {
    // Several writes in a row share one lock; the buffer stays locked until the next draw. The
    // result tells the caller whether the batch's vertices may be written.
    if (mState.vertexBuffer < 0 || mState.locked) {
        return !mState.batchLost;
    }
    // Every draw unlocks the buffer, so each later pass locks it again. Those passes rewrite
    // texture coordinates from the positions already stored there, so the contents have to survive
    // an unlock.
    void* vertices =
        glLockVertexBufferEXT(mState.vertexBuffer, GLsizei(TerrainRenderer::VertexCapacity));
    if (!vertices) {
        mState.batchLost = true;
        return false;
    }
    // The lock may return a different address, so callers must fetch mVertices after this call,
    // not before.
    mFrame.mVertices = static_cast<TerrainVertex*>(vertices);
    mState.locked = true;
    // A relock can succeed after an earlier one failed in the same batch. The answer is still
    // false, because the batch counts as lost until drawEntry starts the next one.
    return !mState.batchLost;
}

// Before drawing: a locked buffer is unlocked and made current.
void EntryDrawer::endVertexWrite() {
    if (mState.vertexBuffer >= 0 && mState.locked) {
        glUnlockVertexBufferEXT(mState.vertexBuffer);
        glSetVertexBufferEXT(mState.vertexBuffer);
        mState.locked = false;
    }
}

// Built on the batch's first draw, so all chunks must have been emitted by then. Later passes get
// the same list back.
const BatchTriangles& EntryDrawer::batchTriangles() {
    BatchTriangles& list = mTriangles;
    if (list.made) {
        return list;
    }
    list.made = true;
    list.count = 0;
    const U16* words = mFrame.mPrimitives;
    // Each record is a type word, a count word and then that many vertex indices. A fan of 4
    // points a, b, c, d takes 6 words and becomes the triangles a b c and a c d.
    for (U32 i = 0; i + 2 <= mFrame.mPrimitiveLength;) {
        const U16 type = words[i];
        const U16 count = words[i + 1];
        const U16* index = words + i + 2;
        if (type == GL_TRIANGLE_FAN) {
            for (U32 k = 1; k + 1 < count; ++k) {
                list.indices[list.count++] = index[0];
                list.indices[list.count++] = index[k];
                list.indices[list.count++] = index[k + 1];
            }
        } else {
            // Leftover indices that do not fill a triangle are dropped: a count of 7 gives two
            // triangles.
            for (U32 k = 0; k + 2 < count; k += 3) {
                list.indices[list.count++] = index[k];
                list.indices[list.count++] = index[k + 1];
                list.indices[list.count++] = index[k + 2];
            }
        }
        i += 2 + count;
    }
    return list;
}

void EntryDrawer::drawPrimitives() {
    // Comes before the lost-batch test so that the buffer is unlocked even when nothing is drawn.
    endVertexWrite();
    if (mState.batchLost) {
        return;
    }
    const BatchTriangles& triangles = batchTriangles();
    if (triangles.count == 0) {
        return;
    }
    // Locked and unlocked around each draw, because the texture coordinates are rewritten between
    // passes and array data must not change while locked. The range covers the whole batch, so
    // every index must be below mVertexCount.
    if (mState.compiledArrays) {
        glLockArraysEXT(0, GLsizei(mFrame.mVertexCount));
    }
    glDrawElements(GL_TRIANGLES, GLsizei(triangles.count), GL_UNSIGNED_SHORT, triangles.indices);
    if (mState.compiledArrays) {
        glUnlockArraysEXT();
    }
}

// Writes every vertex's s, t from planes: s = x * scale - offsetS (plus shift).
void EntryDrawer::setPlaneCoordinates(F32 scale, F32 offsetS, F32 offsetT) {
    if (!beginVertexWrite()) {
        return;
    }
    // From here on v.t no longer holds the distance that the fade methods read, so both of them
    // have to run before the first call of this method in a batch.
    TerrainVertex* const vertices = mFrame.mVertices;
    const U32 count = mFrame.mVertexCount;
    for (U32 i = 0; i < count; ++i) {
        TerrainVertex& v = vertices[i];
        v.s = v.point.x * scale - offsetS;
        v.t = v.point.y * scale - offsetT;
    }
}

void EntryDrawer::setMaterialCoordinates() {
    setPlaneCoordinates(mState.planeScale, mState.offsetS, mState.offsetT);
}

void EntryDrawer::setBumpCoordinates(F32 shiftS, F32 shiftT) {
    const F32 f = mState.bumpFactor;
    // Scale and offset are multiplied alike, so the bump pattern stays aligned with the entry's
    // tile. The shift goes in negated because setPlaneCoordinates subtracts its offsets; the
    // result is s = (x * scale - offset) * f + shift.
    setPlaneCoordinates(mState.planeScale * f, mState.offsetS * f - shiftS,
                        mState.offsetT * f - shiftT);
}

void EntryDrawer::fogUnitOn() {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mState.fogTexture.glName());
    // Decal mode blends the fog texture over unit 0's colour by the fog texture's alpha, so a
    // textured pass gets its fog in the same draw.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].fogS);
    // Unit 0 is made active again on both the server and the client side, since the passes set
    // textures, modes and pointers without selecting a unit.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void EntryDrawer::fogUnitEnable(bool on) {
    if (!mState.multitexture) {
        return;
    }
    // Only the texture enable changes; binding, mode and coordinate array stay as fogUnitOn left
    // them, so switching back on needs no further setup.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    if (on) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// ---- Per-vertex fades -------------------------------------------------------------------------

void EntryDrawer::fillDetailFades() {
    if (!beginVertexWrite()) {
        return;
    }
    // Held in locals: the colour's byte stores would have the frame's fields read again.
    const F32 reach = mFrame.mDetailDistance;
    SceneRenderPass* pass = mFrame.mPass;
    const F32 cameraZ = mFrame.mCamera.z;
    TerrainVertex* const vertices = mFrame.mVertices;
    const U32 count = mFrame.mVertexCount;
    for (U32 i = 0; i < count; ++i) {
        TerrainVertex& v = vertices[i];
        // At this point t still holds the vertex's distance, not a texture coordinate.
        const F32 d = v.t;
        // Falls linearly from 1 at the camera to 0 at the reach, and a reach of 0 gives 0 without
        // dividing. With reach 100, d 25 and a fog amount of 0.2, the value is 0.75 * 0.8 = 0.6,
        // stored as 153.
        F32 a = reach > 0.0f ? std::clamp((reach - d) / reach, 0.0f, 1.0f) : 0.0f;
        a *= 1.0f - pass->fogAmount(d, v.point.z - cameraZ);
        const U8 byte = U8(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
        v.color[0] = v.color[1] = v.color[2] = v.color[3] = byte;
    }
}

void EntryDrawer::fillBumpFades() {
    const F32 reach = mFrame.mBumpDistance;
    // Takes no lock of its own. With a vertex buffer it relies on the lock taken while the batch
    // was filled, so it must run before the batch's first draw.
    const TerrainVertex* const vertices = mFrame.mVertices;
    const U32 count = mFrame.mVertexCount;
    // Kept apart from the vertex colour, which holds the detail fade for the same batch.
    U8* const colors = mFrame.mBumpColors;
    for (U32 i = 0; i < count; ++i) {
        const F32 d = vertices[i].t;
        U8* c = colors + 4 * i;
        // Mid grey is neutral for the base pass, which doubles its product with the shading: 2 *
        // 127 / 255 is about 1.
        c[0] = c[1] = c[2] = 127;
        F32 alpha = 0.0f;
        // The fade covers the last quarter of the reach; 1020 is 255 / 0.25. With reach 200, a
        // distance of 150 gives alpha 0, 175 gives 128 and 200 gives 255, which hides the emboss
        // completely.
        if (reach > 0.0f && d > 0.75f * reach) {
            alpha = std::trunc((std::min(d / reach, 1.0f) - 0.75f) * 1020.0f + 0.5f);
        }
        c[3] = U8(std::clamp(alpha, 0.0f, 255.0f));
    }
}

// ---- Passes -------------------------------------------------------------------------------------

void EntryDrawer::drawEmboss() {
    // The one-pass form needs the second texture unit, so it also depends on multitexture.
    if (mState.embossOnePass && mState.multitexture) {
        drawEmbossMultitexture();
    } else {
        drawEmbossTwoPass();
    }
    // Fade toward grey with distance.
    glEnable(GL_BLEND);
    // With texturing off the grey and alpha of mBumpColors are drawn as they are. Fog is switched
    // off too, or it would tint the shading that the base texture is multiplied with.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, mFrame.mBumpColors);
    fogUnitEnable(false);
    drawPrimitives();
    fogUnitEnable(true);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    // The base texture that follows is drawn at twice its product with the shading.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    // Drawing with a colour array leaves the current colour undefined, and the one-pass emboss
    // leaves unit 0 in modulate mode, so the base texture would be tinted without this reset.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void EntryDrawer::drawBase(TerrainTexEntry* entry) {
    // Blending is inherited. After an emboss it is on and multiplies the texture into the shading;
    // otherwise it is off and the texture overwrites what is there.
    setMaterialCoordinates();
    glBindTexture(GL_TEXTURE_2D, entry->texture.glName());
    drawPrimitives();
}

// Used when fog could not be applied by the second unit: the same triangles are drawn once more
// over the base with the fog texture.
void EntryDrawer::drawFogPass() {
    const GLfloat color[4] = {mState.fogColor.red, mState.fogColor.green, mState.fogColor.blue,
                              mState.fogColor.alpha};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, mState.fogTexture.glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    glColor4fv(color);
    // Borrows the coordinate pointer for the fog coordinates. It is set back to s after the draw,
    // because the other passes expect it there.
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].fogS);
    drawPrimitives();
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].s);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
}

void EntryDrawer::drawDetailPass() {
    const TextureHandle& detail = mFrame.mBlock->getDetailTexture();
    const TextureEntry* texture = detail.getEntry();
    // A missing texture or zero size falls back to 256, which keeps the divisions below valid.
    const F32 width = texture && texture->bitmapWidth ? F32(texture->bitmapWidth) : 256.0f;
    const F32 height = texture && texture->bitmapHeight ? F32(texture->bitmapHeight) : 256.0f;
    const Point3F& camera = mFrame.mCamera;
    beginVertexWrite();
    TerrainVertex* const vertices = mFrame.mVertices;
    // A lost batch writes no vertices, yet the method runs on so that the state it sets is also
    // restored; drawPrimitives skips the draw.
    const U32 count = mState.batchLost ? 0 : mFrame.mVertexCount;
    for (U32 i = 0; i < count; ++i) {
        TerrainVertex& v = vertices[i];
        // Subtracting a whole number leaves a repeating texture unchanged but keeps coordinates
        // small near the camera, where precision matters. With width 256, x 1000 and camera x 990,
        // this is 242.1875 - 239 = 3.1875.
        v.s = v.point.x * 62.0f / width - std::trunc(62.0f / width * camera.x);
        v.t = v.point.y * 62.0f / height - std::trunc(62.0f / height * camera.y);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, TerrRenderDrawStride, mFrame.mVertices[0].color);
    glBindTexture(GL_TEXTURE_2D, detail.glName());
    setupTerrainDetailBlend();
    // The fade colours already include the fog amount, so fog from unit 1 would count it twice.
    fogUnitEnable(false);
    drawPrimitives();
    fogUnitEnable(true);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisableClientState(GL_COLOR_ARRAY);
}

// ---- Batches ------------------------------------------------------------------------------------

// Calls visit(a, b, c) for every triangle of the primitives from word `start` on.
template <class Visit> void EntryDrawer::forEachTriangle(U32 start, Visit visit) {
    const U16* words = mFrame.mPrimitives;
    // Reads the same records as batchTriangles. `start` must be the first word of a record;
    // drawEntry passes the primitive length from before a chunk was emitted, which limits the walk
    // to that chunk.
    for (U32 i = start; i + 2 <= mFrame.mPrimitiveLength;) {
        const U16 type = words[i];
        const U16 count = words[i + 1];
        const U16* index = words + i + 2;
        if (type == GL_TRIANGLE_FAN) {
            for (U32 k = 1; k + 1 < count; ++k) {
                visit(index[0], index[k], index[k + 1]);
            }
        } else {
            for (U32 k = 0; k + 2 < count; k += 3) {
                visit(index[k], index[k + 1], index[k + 2]);
            }
        }
        i += 2 + count;
    }
}

// The light triangles of the primitives from word `start` on.
void EntryDrawer::lightChunkTriangles(const DrawChunk* chunk, U32 start) {
    if (!TerrainRenderer::smDynamicLights || !chunk->lightMask) {
        return;
    }
    const TerrainVertex* v = mFrame.mVertices;
    // Lights beyond the masked limit have no bit in the chunk's mask and add no triangles here.
    const U32 lights = std::min(mFrame.mLightCount, TerrainRenderer::MaxMaskedLights);
    forEachTriangle(start, [&](U16 a, U16 b, U16 c) {
        // The scratch space is tested before every triangle, so building stops as soon as it runs
        // out, even in the middle of a chunk.
        for (U32 i = 0; i < lights && !mFrame.scratchExhausted(); ++i) {
            if (chunk->lightMask & (1u << i)) {
                mFrame.buildLightTriangle(mFrame.mLights[i], v[a].point, v[b].point, v[c].point);
            }
        }
    });
}

// The triangles of the primitives from word `start` on, for each zodiac the chunk reaches.
void EntryDrawer::zodiacChunkTriangles(const DrawChunk* chunk, U32 start) {
    const ZodiacHooks* zodiacs = zodiacHooks();
    if (!zodiacs || !chunk->zodiacMask.any()) {
        return;
    }
    // Counted first so that space can be reserved before adding. A chunk with 10 triangles that
    // reaches 2 zodiacs reserves 10 twice and walks its primitives three times.
    U32 triangles = 0;
    forEachTriangle(start, [&](U16, U16, U16) { ++triangles; });
    const TerrainVertex* v = mFrame.mVertices;
    for (U32 zodiac = 0; zodiac < ZodiacMask::Bits; ++zodiac) {
        if (!chunk->zodiacMask.test(zodiac)) {
            continue;
        }
        zodiacs->reservePolys(triangles);
        forEachTriangle(start, [&](U16 a, U16 b, U16 c) {
            zodiacs->addTriangle(v[a].point, v[b].point, v[c].point, zodiac);
        });
    }
}

void EntryDrawer::drawEntry(TerrainTexEntry* entry) {
    // Maps the entry's tile to texture coordinates 0 to 1. With squares of 8 units, level 2 and
    // entry x 12, the size is 32 and offsetS is 3, so world x 96 gives s = 0 and 128 gives s = 1.
    const F32 size = mFrame.mSquareSize * F32(1u << entry->level);
    mState.planeScale = 1.0f / size;
    mState.offsetS = F32(entry->x >> S32(entry->level));
    mState.offsetT = F32(entry->y >> S32(entry->level));
    const F32 bumpScale = mFrame.mBlock->getBumpScale();
    // A bump scale of zero or less is treated as 1, which avoids dividing by zero.
    mState.bumpFactor = bumpScale > 0.0f ? 32.0f / bumpScale : 32.0f;
    DrawChunk* chunk = entry->chunks;
    // The list is detached before drawing, so the entry does not keep pointing at chunks already
    // drawn.
    entry->chunks = nullptr;
    while (chunk) {
        ++mFrame.mBatchStamp;
        mFrame.mVertexCount = 0;
        mFrame.mPrimitiveLength = 0;
        mTriangles.made = false;
        mState.batchLost = false;
        // A buffer that cannot be locked leaves the frame on the scratch array.
        if (!beginVertexWrite()) {
            mState.vertexBuffer = -1;
            mState.batchLost = false;
            mFrame.mVertices = mState.scratchVertices;
        }
        bool anyDetail = false;
        bool anyBump = false;
        // The limit is tested before a chunk is added, so a batch can pass it by one chunk's
        // vertices. The gap between BatchFillLimit and the array's capacity has to hold that
        // chunk.
        while (chunk && mFrame.mVertexCount < TerrainRenderer::BatchFillLimit) {
            const U32 start = mFrame.mPrimitiveLength;
            mFrame.emitChunk(chunk);
            lightChunkTriangles(chunk, start);
            zodiacChunkTriangles(chunk, start);
            // One chunk with detail or bump gives the whole batch that pass; vertices beyond the
            // reach are faded out by their own colours.
            anyDetail = anyDetail || chunk->detail;
            anyBump = anyBump || chunk->bump;
            chunk = chunk->next;
        }
        ++mFrame.mStats.batches;
        mFrame.mStats.vertices += mFrame.mVertexCount;
        anyDetail = anyDetail && mFrame.mDetailOn;
        anyBump = anyBump && mFrame.mBumpOn;
        // Both fades are computed before any pass, while t still holds distances, although the
        // detail fade is not drawn until the end.
        if (anyDetail) {
            fillDetailFades();
        }
        if (anyBump) {
            fillBumpFades();
            drawEmboss();
        }
        drawBase(entry);
        if (anyBump) {
            // Ends the multiply blending set up by drawEmboss. The next batch's first pass expects
            // blending to be off.
            glDisable(GL_BLEND);
        }
        if (!mState.multitexture && !mState.fogTexture.isNull()) {
            drawFogPass();
        }
        if (anyDetail) {
            drawDetailPass();
        }
    }
}

// Emboss offsets from the sun and the block's slope.
void EntryDrawer::computeEmbossOffsets() {
    TerrainBlock* block = mFrame.mBlock;
    const F32 s = mFrame.mSquareSize;
    F32 h[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Square positions; the second pair repeats the first, so h3 - h0 is always 0.
    const Point2F samples[4] = {{0.0f, 255.0f}, {255.0f, 0.0f}, {255.0f, 0.0f}, {0.0f, 255.0f}};
    for (U32 i = 0; i < 4; ++i) {
        // An empty square has no height; 0 stands in.
        if (!block->heightAt(Point2F(samples[i].x * s, samples[i].y * s), &h[i])) {
            h[i] = 0.0f;
        }
    }
    // Since h3 - h0 is 0, this vector points along x, and the U offset follows only the sun's x
    // component.
    Point3F a(s, h[3] - h[0], 0.0f);
    Point3F b(0.0f, h[1] - h[0], s);
    a.normalizeIfLong();
    b.normalizeIfLong();
    LightManager* lights = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    // Without a light manager the sun shines straight down, which makes the U offset 0.
    const Point3F sun = lights ? lights->sunDirection() : Point3F(0.0f, 0.0f, -1.0f);
    mState.embossU = mDot(a, sun) * block->getBumpOffset();
    mState.embossV = mDot(b, sun) * block->getBumpOffset();
    mState.embossOnePass =
        stringCompare(Con::getVariableValue("$pref::Video::displayDevice"), "OpenGL") == 0;
}

void EntryDrawer::drawEmbossMultitexture() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    setBumpCoordinates(0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, mFrame.mBlock->getBumpTexture().glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mFrame.mBlock->getInvertedBumpTexture().glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // The shift goes into unit 1's texture matrix, so both units can read the same s, t and the
    // vertices are written once. The two-pass form writes them twice instead.
    glTranslatef(mState.embossU, mState.embossV, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].s);
    drawPrimitives();
    glMatrixMode(GL_TEXTURE);
    // The pop must happen while unit 1 is still active, because each unit has its own texture
    // matrix stack.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // From here unit 1 gets back the coordinates, texture and mode that fogUnitOn gave it, so the
    // base pass is fogged as usual.
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].fogS);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, mState.fogTexture.glName());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    if (mState.fogTexture.isNull()) {
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void EntryDrawer::drawEmbossTwoPass() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    setBumpCoordinates(0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, mFrame.mBlock->getBumpTexture().glName());
    // Fog stays off for both draws, as it would otherwise be mixed into each half of the sum.
    fogUnitEnable(false);
    drawPrimitives();
    setBumpCoordinates(mState.embossU, mState.embossV);
    glBindTexture(GL_TEXTURE_2D, mFrame.mBlock->getInvertedBumpTexture().glName());
    glEnable(GL_BLEND);
    // Adds the shifted inverted texture to the first draw, giving the sum that the one-pass form
    // makes with its second unit. Blending stays on for the fade that follows.
    glBlendFunc(GL_ONE, GL_ONE);
    drawPrimitives();
    fogUnitEnable(true);
}

// Sets up state shared by the whole frame, then takes entries from the cache until none are left
// and draws each one with its extras. The passes rely on this state and put back what they change,
// so a new pass must do the same.
void EntryDrawer::drawAll() {
    mState.fogTexture = gClientSceneGraph ? gClientSceneGraph->getFogTexture() : TextureHandle();
    mState.fogColor = mFrame.mPass->fogColor();
    mState.multitexture = gGLCapabilities.multitextureSupported &&
                          !gGLCapabilities.disableARBMultitexture && !mState.fogTexture.isNull();
    mState.compiledArrays = gGLCapabilities.compiledVertexArraySupported &&
                            !gGLCapabilities.disableEXTCompiledVertexArray;
    if (mFrame.mBumpOn) {
        computeEmbossOffsets();
    }
    mState.scratchVertices = mFrame.mVertices;
    mState.vertexBuffer =
        gGLCapabilities.vertexBufferSupported ? mFrame.mBlock->getVertexBuffer() : -1;

    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, TerrRenderDrawStride, &mFrame.mVertices[0].point);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    if (mState.multitexture) {
        // Done before unit 0 is set up, since it ends with unit 0 active.
        fogUnitOn();
    }
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    terrRenderDrawTexCoordsFrom(&mFrame.mVertices[0].s);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    while (TerrainTexEntry* entry = TerrainTextureCache::takeFrameEntry()) {
        ++TerrainTextureCache::smStaticTextureCount;
        ++mFrame.mStats.textureEntries;
        // The entry's own texture is built only when it has none, while extras are built every
        // time and destroyed right after drawing.
        if (entry->texture.isNull()) {
            TerrainTextureCache::buildTexture(entry, mFrame.mBlock);
        }
        TerrainTexEntry* extra = entry->extra;
        entry->extra = nullptr;
        drawEntry(entry);
        while (extra) {
            // Read before the extra is destroyed, as its link goes with it.
            TerrainTexEntry* following = extra->extra;
            TerrainTextureCache::buildTexture(extra, mFrame.mBlock);
            ++mFrame.mStats.textureEntries;
            drawEntry(extra);
            TerrainTextureCache::destroyExtraEntry(extra);
            extra = following;
        }
    }

    if (mState.multitexture) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        resetTextureRgbScale();
        // The client's active unit is separate from the server's, so it has to be selected as well
        // before the coordinate array is disabled.
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    if (mState.locked) {
        glUnlockVertexBufferEXT(mState.vertexBuffer);
        mState.locked = false;
    }
    // Locks redirected mVertices into the vertex buffer; that pointer must not outlive this call.
    mFrame.mVertices = mState.scratchVertices;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    resetTextureRgbScale();
    glDisable(GL_BLEND);
    mState.fogTexture = TextureHandle();
}

} // namespace

void TerrainRenderer::drawTextureEntries() {
    // The drawer, including its full index array, lives on the stack for this call, so no drawing
    // state carries over to the next frame.
    EntryDrawer drawer(*this);
    drawer.drawAll();
}
