// Switching the shape's mesh objects on and off through the visible-mesh list.
#include "game/shapeBase.h"

#include "core/stringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstring>

namespace {

// The name index of the shape's object called name; -1 when no object has it.
S32 objectNameIndex(const TSShapeInstance* instance, const char* name) {
    const StringTableEntry entry = StringTable::global()->findExisting(name, false);
    const S32 index = entry ? instance->getShape()->indexOfName(entry) : -1;
    for (const TSShapeInstance::MeshObjectInstance& object : instance->meshObjects) {
        if (index >= 0 && object.record && object.record->nameIndex == index) {
            return index;
        }
    }
    return -1;
}

} // namespace

void ShapeBase::meshOn(const char* name) {
    if (!mShapeInstance) {
        return;
    }
    initVisibleMeshes();
    const U32 before = mVisibleMeshes.size();
    if (std::strcmp(name, "*") == 0) {
        for (const TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
            if (object.record && object.record->nameIndex >= 0 &&
                !mVisibleMeshes.contains(object.record->nameIndex)) {
                mVisibleMeshes.pushBack(object.record->nameIndex);
            }
        }
    } else {
        const S32 index = objectNameIndex(mShapeInstance, name);
        if (index >= 0 && !mVisibleMeshes.contains(index)) {
            mVisibleMeshes.pushBack(index);
        }
    }
    if (mVisibleMeshes.size() != before) {
        setVisibleMeshes(Vector<S32>(mVisibleMeshes));
    }
}

void ShapeBase::meshOff(const char* name) {
    if (!mShapeInstance) {
        return;
    }
    initVisibleMeshes();
    if (std::strcmp(name, "*") == 0) {
        if (!mVisibleMeshes.empty()) {
            setVisibleMeshes(Vector<S32>());
        }
        return;
    }
    const S32 index = objectNameIndex(mShapeInstance, name);
    for (U32 i = mVisibleMeshes.size(); index >= 0 && i-- > 0;) {
        if (mVisibleMeshes[i] == index) {
            Vector<S32> meshes(mVisibleMeshes);
            meshes.eraseAt(i);
            setVisibleMeshes(meshes);
            return;
        }
    }
}

bool ShapeBase::isMeshVisible(S32 nameIndex) const {
    return mVisibleMeshes.empty() || mVisibleMeshes.contains(nameIndex);
}
