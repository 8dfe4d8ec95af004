// Interior detail maps: the faded mip chains, their binding on units 2 and 3 and the
// light-map combines of the interior's passes.
#include "lighting/interiorDetailMaps.h"

#include "core/log.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "dgl/textureManager.h"
#include "lighting/addOnRenderHooks.h"
#include "lighting/lightingAddOn.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <algorithm>

namespace {

// The level that leaves a doubled modulate almost unchanged: 127 / 255 * 2 is about 0.996.
constexpr U8 GreyLevel = 127;
// The units after the light map's and the base texture's.
constexpr GLenum DetailUnitFine = GL_TEXTURE2_ARB;
constexpr GLenum DetailUnitFiner = GL_TEXTURE2_ARB + 1;

bool multitextureUsable() {
    return gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture;
}

// Stands in for materials without a detail picture, so the detail units can stay enabled for them
// with hardly any visible effect.
TextureHandle makeGreyTexture() {
    auto* grey = new GBitmap(2, 2, false, GBitmap::RGB);
    std::fill(grey->pixelAddress(0, 0), grey->pixelAddress(0, 0) + 2 * 2 * 3, GreyLevel);
    return TextureHandle(TextureManager::registerBitmap(nullptr, grey, false));
}

// The material's detail picture with its faded mip chain, registered apart from the plain
// picture of that name; none without a detail entry or when the picture cannot be used.
TextureHandle makeDetailTexture(const char* materialName) {
    // A null name skips the lookup and ends as a material without a detail entry.
    const MaterialPropertyMap::MaterialMapping* entry =
        materialName ? MaterialPropertyMap::instance()->findEntry(materialName) : nullptr;
    if (!entry || !entry->detailTexture || !entry->detailTexture[0]) {
        return TextureHandle();
    }
    GBitmap* bitmap = TextureManager::loadBitmapFile(entry->detailTexture);
    if (!bitmap) {
        Con::logError("InteriorDetailMaps::loadDetailMaps: cannot read detail map %s of %s",
                      entry->detailTexture, materialName);
        return TextureHandle();
    }
    // The chain is built from the unfaded picture and faded afterwards, level by level; fading
    // first would leave no smaller levels to treat.
    bitmap->buildMipChain(false);
    if (!fadeDetailMipLevels(*bitmap)) {
        Con::logError("InteriorDetailMaps::loadDetailMaps: detail map %s is not RGB or RGBA",
                      entry->detailTexture);
        // The bitmap never reaches the texture manager on this path, so it is freed here.
        delete bitmap;
        return TextureHandle();
    }
    return TextureHandle(TextureManager::registerBitmap(entry->detailTexture, bitmap, false));
}

// The active unit governs the combine and the texture matrix, the client unit the coordinate
// array, so both have to be selected. The texture matrix stays pushed until undoDetailUnit pops
// it.
void detailUnit(GLenum unit, F32 scale, const F32* texCoords, U32 strideBytes) {
    glActiveTextureARB(unit);
    glEnable(GL_TEXTURE_2D);
    setupDoubledModulate();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glScalef(scale, scale, scale);
    glMatrixMode(GL_MODELVIEW);
    glClientActiveTextureARB(unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps the pointer and reads it when drawing, so the coordinates must stay valid until the
    // draw calls are done.
    glTexCoordPointer(2, GL_FLOAT, GLsizei(strideBytes), texCoords);
}

void undoDetailUnit(GLenum unit) {
    glClientActiveTextureARB(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glActiveTextureARB(unit);
    glMatrixMode(GL_TEXTURE);
    // Matches the push in detailUnit; without it the stack would grow with each enable, and a pop
    // without an enable is a GL error.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
}

} // namespace

bool fadeDetailMipLevels(GBitmap& bitmap) {
    // Refused before any pixel is touched, because the loop below relies on three colour bytes at
    // the start of each pixel.
    if (bitmap.internalFormat != GBitmap::RGB && bitmap.internalFormat != GBitmap::RGBA) {
        return false;
    }
    const U32 levels = bitmap.numMipLevels;
    const U32 pixelBytes = bitmap.bytesPerPixel;
    for (U32 level = 0; level < levels; ++level) {
        // Falls from 1 at the full-size level to 0 halfway down the chain. With 8 levels, level 2
        // gets 0.5 and levels 4 to 7 get 0, plain grey, so distant surfaces show no detail
        // pattern.
        const F32 f = std::clamp(1.0f - F32(level) * 2.0f / F32(levels), 0.0f, 1.0f);
        U8* pixel = bitmap.pixelAddress(0, 0, level);
        const U32 count = bitmap.mipWidth(level) * bitmap.mipHeight(level);
        for (U32 i = 0; i < count; ++i, pixel += pixelBytes) {
            // The fourth byte of RGBA, alpha, is left as it is.
            for (U32 c = 0; c < 3; ++c) {
                // The result lies between the old value and 127, so it fits a byte: 227 at f = 0.5
                // becomes 100 * 0.5 + 127 = 177.
                pixel[c] = U8((F32(pixel[c]) - GreyLevel) * f + GreyLevel);
            }
        }
    }
    return true;
}

void InteriorDetailMaps::release() {
    detailTextures.clear();
    greyDetailTexture = TextureHandle();
    // Makes the next bindDetailMaps load the textures afresh.
    mLoaded = false;
}

void InteriorDetailMaps::loadDetailMaps(const MaterialList& materials) {
    release();
    greyDetailTexture = makeGreyTexture();
    // One slot per material, with the same index. A null handle in a slot is normal and means the
    // grey texture is used.
    detailTextures.resize(materials.size());
    for (U32 i = 0; i < materials.size(); ++i) {
        detailTextures[i] = makeDetailTexture(materials.getMaterialName(i));
    }
    // Set even when some pictures failed, so they are not read and logged again at the next bind.
    mLoaded = true;
}

void InteriorDetailMaps::bindDetailMaps(const MaterialList& materials, U32 materialIndex) {
    if (!interiorDetailMapsEnabled()) {
        return;
    }
    // Loads at the first bind. A different material list passed later is not noticed; release must
    // come first.
    if (!mLoaded) {
        loadDetailMaps(materials);
    }
    const TextureHandle& detail =
        materialIndex < detailTextures.size() && !detailTextures[materialIndex].isNull()
            ? detailTextures[materialIndex]
            : greyDetailTexture;
    // Both units get the same texture; the difference between them is the coordinate scale set in
    // enableDetailMapping.
    for (GLenum unit : {DetailUnitFine, DetailUnitFiner}) {
        glActiveTextureARB(unit);
        glBindTexture(GL_TEXTURE_2D, detail.glName());
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Expects the textures to be bound separately by bindDetailMaps. A coordinate of 0.25 becomes 1 on
// the first detail unit and 2 on the second, so the second pattern is twice as fine. Needs a
// matching disableDetailMapping.
void enableDetailMapping(const F32* texCoords, U32 strideBytes) {
    detailUnit(DetailUnitFine, 4.0f, texCoords, strideBytes);
    detailUnit(DetailUnitFiner, 8.0f, texCoords, strideBytes);
    // Later texture and array calls expect unit 0, so both selectors are put back.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void disableDetailMapping() {
    undoDetailUnit(DetailUnitFine);
    undoDetailUnit(DetailUnitFiner);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void setupLightMapCombineNoAlpha() {
    setupDoubledModulate();
    // Source times one plus frame times zero: the pass replaces the frame's colour even if
    // blending is enabled.
    glBlendFunc(GL_ONE, GL_ZERO);
}

void setupLightMapCombine() {
    setupLightMapCombineNoAlpha();
    // Alpha comes from this unit's texture alone, unlike setupOverbrightModulate, which multiplies
    // it with the previous one.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

// Without usable multitexturing nothing changes, the blend function included.
void setupLightMapCombineIfMultitexture() {
    if (multitextureUsable()) {
        setupLightMapCombine();
    }
}

void setupLightMapCombineNoAlphaIfMultitexture() {
    if (multitextureUsable()) {
        setupLightMapCombineNoAlpha();
    }
}

// Resets the scale on unit 1 whatever unit is active, so it undoes a combine set there. The unit's
// mode is kept, and unit 0 is active afterwards.
void finishLightMapCombine() {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void finishLightMapCombineIfMultitexture() {
    if (multitextureUsable()) {
        finishLightMapCombine();
    }
}
