// The texture swap: on the server the pair is kept as two tagged strings and replicated;
// each client shows the new texture in place of every material named by the original.
#include "interior/interiorInstance.h"

#include "console/consoleFunctions.h"
#include "dgl/materialList.h"
#include "dgl/textureHandle.h"
#include "interior/interiorSafePath.h"
#include "platform/platformString.h"
#include "sim/taggedStringTable.h"

#include <cstring>
#include <string>

namespace {

// A tagged text ("\x01" and an id) names its live string; any other text is entered.
U32 tagOf(const char* text) {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return 0;
    }
    const U32 id = TaggedStringTable::parseTag(text, false);
    if (id != 0 && table->isLive(id)) {
        table->addRef(id);
        return id;
    }
    return table->intern(text);
}

// The picture extensions the texture manager adds itself.
void interiorTextureSwapCutPictureExtension(std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return;
    }
    const char* extension = path.c_str() + dot;
    for (const char* known : {".jpg", ".jpeg", ".bmp", ".png"}) {
        if (stringCompareNoCase(extension, known) == 0) {
            path.erase(dot);
            return;
        }
    }
}

} // namespace

void InteriorInstance::setTargetTexture(const char* original, const char* replacement) {
    if (!original || !original[0]) {
        Con::logError("NULL or empty original texture sent to %s", debugString());
        return;
    }
    if (!replacement || !replacement[0]) {
        replacement = original;
    }
    if (isServerObject()) {
        mOriginalTextureTag.adopt(tagOf(original));
        mNewTextureTag.adopt(tagOf(replacement));
        markDirty(TextureSwapMask);
        return;
    }
    if (!mInteriorRes.getInstance()) {
        return;
    }
    std::string path = replacement;
    if (path.find('/') == std::string::npos) {
        const char* slash = mLoadedFileName ? std::strrchr(mLoadedFileName, '/') : nullptr;
        if (slash) {
            path.insert(0, mLoadedFileName, size_t(slash - mLoadedFileName) + 1);
        }
    }
    // The name comes from the server: it may only reach the game's own folders.
    if (!isSafeRelativePath(path.c_str())) {
        Con::logError("Refused texture '%s' sent to %s", replacement, debugString());
        return;
    }
    interiorTextureSwapCutPictureExtension(path);
    for (const std::unique_ptr<MaterialList>& list : mMaterialLists) {
        for (U32 i = 0; i < list->size(); ++i) {
            const char* name = list->getMaterialName(i);
            if (!name || !name[0] || stringCompareNoCase(name, original) != 0) {
                continue;
            }
            TextureHandle texture(path.c_str(), KindInterior, false);
            if (texture.glName() != 0) {
                list->handles[i] = texture;
                break;
            }
        }
    }
}
