// TSShapeInstance: the base material names and the skins given for them, the current skin
// name, and the replacement of material textures by name in the instance's own copy of the
// material list.
#include "ts/tsShapeInstance.h"

#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformString.h"
#include "sim/taggedStringTable.h"
#include "ts/tsMaterialList.h"

#include <cstring>
#include <string>

namespace {

// The text from the first "." on; empty without one.
const char* suffixOf(const char* name) {
    const char* dot = strchr(name, '.');
    return dot ? dot : "";
}

constexpr size_t MaxBaseNameLength = 511;

bool isBaseMaterialName(const char* name) {
    return name && stringCompareNoCaseN(name, "base.", 5) == 0;
}

} // namespace

bool TSShapeInstance::gatherBaseMaterialNames() {
    const TSMaterialList* list = shape ? shape->materialList.get() : nullptr;
    if (!list) {
        Con::logError("NULL shape or materialList");
        return false;
    }
    if (!baseMaterialNames.empty()) {
        return true;
    }
    for (U32 i = 0; i < list->size(); ++i) {
        const char* name = list->getMaterialName(i);
        if (isBaseMaterialName(name)) {
            baseMaterialNames.pushBack(internString(name, true));
        }
    }
    return true;
}

const Vector<StringTableEntry>& TSShapeInstance::getBaseMaterialNames() {
    if (baseMaterialNames.empty() && shape && shape->materialList) {
        gatherBaseMaterialNames();
    }
    return baseMaterialNames;
}

void TSShapeInstance::setSkin(const char* name) {
    if (!name || !name[0]) {
        return;
    }
    // A skin names a texture below the shape's folder, and servers send skins: a name that
    // could leave the folder is refused as a download path would be.
    if (!ResManager::isWritablePath(name)) {
        Con::logError("TSShapeInstance::setSkin: refused skin name '%s'", name);
        return;
    }
    if (!gatherBaseMaterialNames() || !strchr(name, '.')) {
        return;
    }
    const char* suffix = suffixOf(name);
    bool replaced = false;
    for (StringTableEntry& entry : baseMaterialNames) {
        if (stringCompareNoCase(suffixOf(entry), suffix) == 0) {
            entry = internString(name, true);
            replaced = true;
        }
    }
    formatBuffer(skinName, sizeof(skinName), "%s", name);
    // An instance that draws (one with materials) also shows the skin's texture in place
    // of the base material's; a skin no base material takes changes no texture.
    if (replaced && materialList) {
        replaceBaseTexture(name, nullptr, false);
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

// "base" and the name from its first "." on, at most 511 characters; empty without a ".".
std::string baseNameOf(const char* name) {
    const char* suffix = suffixOf(name);
    return suffix[0] ? (std::string("base") + suffix).substr(0, MaxBaseNameLength)
                     : std::string();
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

void TSShapeInstance::replaceBaseTextureAs(const char* skin, const char* newTexture,
                                           const char* folder, bool forceReload) {
    updateMaterialsList(baseNameOf(skin).c_str(), newTexture, folder, forceReload);
}

void TSShapeInstance::replaceBaseTextureByTag(U32 skinTag, const char* folder, bool forceReload) {
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* skin = skinTag && table ? table->textOf(skinTag) : nullptr;
    if (skin) {
        replaceBaseTexture(skin, folder, forceReload);
    }
}

void TSShapeInstance::collectMaterialNames(Vector<StringTableEntry>& names) const {
    for (U32 i = 0; materialList && i < materialList->size(); ++i) {
        const char* name = materialList->getMaterialName(i);
        names.pushBack(internString(name ? name : "", true));
    }
}
