// The lighting add-on's detail maps on interiors and the GL set-ups of the interior's
// light-map pass. A material's detail picture (its material property map entry) is laid on
// texture units 2 and 3 at 4 and 8 times the base texture's frequency, each unit doubling
// texture x previous, so mid grey (127) leaves the surface as it is; every mip level fades
// further toward that grey, so the detail disappears with distance. Materials without a
// detail picture take a 2 x 2 grey texture.
#pragma once

#include "dgl/textureHandle.h"
#include "platform/types.h"

#include <vector>

class GBitmap;
class MaterialList;

class InteriorDetailMaps {
public:
    // Releases earlier textures, makes the grey one and each material's faded detail
    // texture (none where the material has no detail picture or it cannot be read).
    void loadDetailMaps(const MaterialList& materials);
    // When detail maps are enabled: loads them on first use and binds the material's
    // texture (or the grey one) on units 2 and 3; unit 0 is active afterwards.
    void bindDetailMaps(const MaterialList& materials, U32 materialIndex);
    void release();

    bool loaded() const { return mLoaded; }

    std::vector<TextureHandle> detailTextures;
    TextureHandle greyDetailTexture;

private:
    bool mLoaded = false;
};

// Fades mip level j of an RGB or RGBA picture toward grey 127 by f = 1 - j x 2 / levels
// (held to 0..1); false, unchanged, for other formats.
bool fadeDetailMipLevels(GBitmap& bitmap);

// Units 2 and 3 on, doubling texture x previous, their texture matrices pushed and scaled by
// 4 and 8, both taking the base texture coordinates (two floats, strideBytes apart) from
// texCoords; unit 0 active afterwards. disableDetailMapping undoes it.
void enableDetailMapping(const F32* texCoords, U32 strideBytes);
void disableDetailMapping();

// The active unit of the light-map pass: colour = texture x previous x 2, alpha = texture,
// blending off (GL_ONE, GL_ZERO); the variant leaves the alpha combine as it is.
void setupLightMapCombine();
void setupLightMapCombineNoAlpha();
// As above, and nothing when multitexturing is unavailable or switched off.
void setupLightMapCombineIfMultitexture();
void setupLightMapCombineNoAlphaIfMultitexture();
// Unit 1 back to scale 1; unit 0 active.
void finishLightMapCombine();
void finishLightMapCombineIfMultitexture();
