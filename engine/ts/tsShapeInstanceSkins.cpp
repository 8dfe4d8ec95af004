// TSShapeInstance: the skin-name list, the current skin name, and the replacement of
// material textures by name in the instance's own copy of the material list.
#include "ts/tsShapeInstance.h"

#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformString.h"
#include "ts/tsMaterialList.h"

#include <cstring>
#include <string>

namespace {

// The text after the first "."; empty without one.
const char* suffixOf(const char* name) {
    const char* dot = strchr(name, '.');
    return dot ? dot + 1 : "";
}

} // namespace

const Vector<StringTableEntry>& TSShapeInstance::skinNameList() {
    if (skinNamesReady) {
        return skinNames;
    }
    skinNamesReady = true;
    const TSMaterialList* list = shape ? shape->materialList.get() : nullptr;
    for (U32 i = 0; list && i < list->size(); ++i) {
        const char* name = list->getMaterialName(i);
        if (name && strncmp(name, "base.", 5) == 0) {
            skinNames.pushBack(internString(name, true));
        }
    }
    return skinNames;
}

void TSShapeInstance::reSkin(const char* skin) {
    if (!skin || !skin[0]) {
        return;
    }
    // A skin names a texture below the shape's folder, and servers send skins: a name that
    // could leave the folder is refused as a download path would be.
    if (!ResManager::isWritablePath(skin)) {
        Con::logError("TSShapeInstance::reSkin: refused skin name '%s'", skin);
        return;
    }
    formatBuffer(skinName, sizeof(skinName), "%s", skin);
    skinNameList();
    const char* suffix = suffixOf(skin);
    bool replaced = false;
    for (StringTableEntry& entry : skinNames) {
        if (strcmp(suffixOf(entry), suffix) == 0) {
            entry = internString(skin, true);
            replaced = true;
        }
    }
    // An instance that draws (one with materials) also shows the skin's texture in place
    // of the base material's; a skin no base material takes changes no texture.
    if (replaced && materialList) {
        replaceBaseTexture(skin, nullptr, false);
    }
}

const char* TSShapeInstance::currentSkinName() {
    const TSMaterialList* list = shape ? shape->materialList.get() : nullptr;
    for (U32 i = 0; !skinName[0] && list && i < list->size(); ++i) {
        const char* name = list->getMaterialName(i);
        if (name && name[0]) {
            formatBuffer(skinName, sizeof(skinName), "%s", name);
        }
    }
    return skinName;
}

// ---- Texture replacement by material name

namespace {

bool isMissing(const char* text) {
    return !text || !text[0];
}

// "base" and the name from its first "." on; empty without a ".".
std::string baseNameOf(const char* name) {
    const char* dot = strchr(name, '.');
    return dot ? std::string("base") + dot : std::string();
}

} // namespace

void TSShapeInstance::ownMaterialList() {
    if (ownsMaterialList || !materialList) {
        return;
    }
    TSMaterialList* copy = new TSMaterialList(*materialList);
    copy->textureKind = KindMesh;
    copy->clamp = false;
    const ResourceObject* entry = shapeResource.getEntry();
    copy->loadAll(entry && entry->path ? entry->path : "");
    materialList = copy;
    ownsMaterialList = true;
}

void TSShapeInstance::updateMaterialsList(const char* target, const char* newName,
                                          const char* folder, bool forceReload) {
    if ((isMissing(newName) && isMissing(folder)) || !shape || !materialList) {
        return;
    }
    ownMaterialList();
    char path[512];
    if (isMissing(newName)) {
        formatBuffer(path, sizeof(path), "%s", folder);
    } else {
        const ResourceObject* entry = shapeResource.getEntry();
        const char* base = !isMissing(folder) ? folder : entry && entry->path ? entry->path : "";
        const U32 length = U32(strlen(base));
        const char* slash = length == 0 || base[length - 1] == '/' ? "" : "/";
        formatBuffer(path, sizeof(path), "%s%s%s", base, slash, newName);
    }
    const TextureHandle texture(path, KindMesh, false, forceReload);

    // The cache key is exact; the scan that fills it ignores case.
    auto cached = shape->textureMaterials.find(target);
    if (cached == shape->textureMaterials.end()) {
        cached = shape->textureMaterials.emplace(target, Vector<S32>()).first;
        for (U32 i = materialList->size(); i-- > 0;) {
            const char* name = materialList->getMaterialName(i);
            if (name && stringCompareNoCase(name, target) == 0) {
                cached->second.pushBack(S32(i));
            }
        }
        if (cached->second.empty()) {
            Con::logError("TSShapeInstance::updateMaterialsList - target not found: \"%s\" new: "
                          "\"%s\"",
                          target, path);
        }
    }
    for (U32 i = cached->second.size(); i-- > 0;) {
        const U32 material = U32(cached->second[i]);
        if (material < materialList->handles.size()) {
            materialList->handles[material] = texture;
        }
    }
}

void TSShapeInstance::replaceBaseTexture(const char* skinTexture, const char* folder,
                                         bool forceReload) {
    updateMaterialsList(baseNameOf(skinTexture).c_str(), skinTexture, folder, forceReload);
}
