// SkuItem: the shape objects its mesh names resolve to, for one object and shape instance.
#include "game/skuItem.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// The cache holds its object weakly, so another object later at the same address is not
// mistaken for it, and it remembers the instance, so a replaced instance is resolved anew.
const Vector<S32>& SkuItem::getMeshObjectIndices(SimObject* object, TSShapeInstance* instance) {
    if (!object) {
        instance = nullptr;
    }
    if (object && mMeshObject == object && mMeshInstance == instance) {
        return mMeshObjectIndices;
    }
    mMeshObject = object;
    mMeshInstance = instance;
    mMeshObjectIndices.clear();
    if (instance && instance->getShape()) {
        resolveMeshObjectIndices(*instance->getShape());
    }
    return mMeshObjectIndices;
}

// Each word's objects go in front, so later words come first and, within a word, higher
// object indices first.
void SkuItem::resolveMeshObjectIndices(const TSShape& shape) {
    char meshName[MaxMeshNameLength + 1];
    if (stringLength(mMeshName) > MaxMeshNameLength) {
        Con::logError("%s() - mesh name too long: \"%s\"", "SkuItem::getMeshObjectIndices",
                      mMeshName);
    }
    formatBuffer(meshName, sizeof(meshName), "%s", mMeshName);
    for (char* word = meshName; *word;) {
        char* end = word;
        while (*end && *end != ' ') {
            ++end;
        }
        const bool last = *end == '\0';
        *end = '\0';
        const S32 nameIndex = *word ? shape.indexOfName(internString(word)) : -1;
        for (U32 i = 0; nameIndex >= 0 && i < shape.objects.size(); ++i) {
            if (shape.objects[i].nameIndex == nameIndex) {
                mMeshObjectIndices.insertAt(0, S32(i));
            }
        }
        word = last ? end : end + 1;
    }
}
