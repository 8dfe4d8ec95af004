// TSShapeInstance: the skin-name list and the current skin name.
#include "ts/tsShapeInstance.h"

#include "platform/platformString.h"
#include "ts/tsMaterialList.h"

#include <cstring>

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
    formatBuffer(skinName, sizeof(skinName), "%s", skin);
    skinNameList();
    const char* suffix = suffixOf(skin);
    for (StringTableEntry& entry : skinNames) {
        if (strcmp(suffixOf(entry), suffix) == 0) {
            entry = internString(skin, true);
        }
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
