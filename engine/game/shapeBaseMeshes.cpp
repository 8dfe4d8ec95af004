// Switching the shape's mesh objects on and off through the visible-mesh list, and the
// mesh categories through which one mesh of a kind replaces the others.
#include "game/shapeBase.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstring>

namespace {

// The name index of the shape's object called name; -1 when no object has it.
S32 objectNameIndex(const TSShapeInstance* instance, const char* name) {
    // A name the string table doesn't hold leaves the index at -1, and the loop then matches
    // nothing.
    const StringTableEntry entry = StringTable::global()->findExisting(name, false);
    const S32 index = entry ? instance->getShape()->indexOfName(entry) : -1;
    // Being among the shape's names isn't enough: an entry of meshObjects must carry the name too.
    for (const TSShapeInstance::MeshObjectInstance& object : instance->meshObjects) {
        if (index >= 0 && object.record && object.record->nameIndex == index) {
            return index;
        }
    }
    return -1;
}

} // namespace

// New entries go straight into mVisibleMeshes, and the size before and after tells whether any
// were added. A name that is unknown or already listed therefore causes no update.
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
        // A copy is passed because setVisibleMeshes takes a reference and assigns it to
        // mVisibleMeshes; the member itself would be assigned to itself.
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
    // The test reads i before lowering it, so a list of three visits 2, 1, 0 and then stops,
    // though i is unsigned. The entry is erased from a copy, which leaves the member whole until
    // setVisibleMeshes replaces it.
    for (U32 i = mVisibleMeshes.size(); index >= 0 && i-- > 0;) {
        if (mVisibleMeshes[i] == index) {
            Vector<S32> meshes(mVisibleMeshes);
            meshes.eraseAt(i);
            setVisibleMeshes(meshes);
            return;
        }
    }
}

// Keeps to the rule applyMeshVisibility draws by, so a list not yet filled counts every mesh as
// visible.
bool ShapeBase::isMeshVisible(S32 nameIndex) const {
    return mVisibleMeshes.empty() || mVisibleMeshes.contains(nameIndex);
}

// ---- Mesh categories: the meshes that stand in for one another ----

void ShapeBase::setMeshCategoryNames(const Vector<StringTableEntry>& names) {
    // Names past MaxMeshCategories are dropped. Clearing the list also ends the life of any
    // MeshCategory pointer the find methods gave out.
    mMeshCategories.clear();
    for (U32 i = 0; i < names.size() && i < MaxMeshCategories; ++i) {
        MeshCategory category;
        category.name = names[i];
        mMeshCategories.pushBack(category);
    }
    // The new categories hold no name indices yet; this makes the next buildMeshCategories fill
    // them.
    mMeshCategoriesBuilt = false;
}

// Each category lists the objects whose name after its first "." starts with the category
// name and a ".", ignoring case.
void ShapeBase::buildMeshCategories() {
    // The scan runs once per set of names. Without a shape instance the flag stays false, so a
    // later call can still build.
    if (mMeshCategoriesBuilt || !mShapeInstance) {
        return;
    }
    mMeshCategoriesBuilt = true;
    const TSShape* shape = mShapeInstance->getShape();
    for (MeshCategory& category : mMeshCategories) {
        category.nameIndices.clear();
        const U32 length = U32(std::strlen(category.name));
        for (const TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
            if (!object.record || object.record->nameIndex < 0) {
                continue;
            }
            // With category "Head", "a.Head.b" matches: four letters after the dot agree and
            // dot[5] is '.'. "a.Header.b" fails because dot[5] is 'e'. The comparison must come
            // before the dot[1 + length] test, as it proves the text reaches that far.
            const char* dot = std::strchr(shape->names[U32(object.record->nameIndex)], '.');
            if (dot && stringCompareNoCaseN(dot + 1, category.name, length) == 0 &&
                dot[1 + length] == '.') {
                category.nameIndices.pushBack(object.record->nameIndex);
            }
        }
    }
}

// Only the length of the category's name is compared, so text may run on after it: "Head.b" finds
// "Head". The first match in list order wins.
const ShapeBase::MeshCategory* ShapeBase::findMeshCategory(const char* text) const {
    for (const MeshCategory& category : mMeshCategories) {
        const U32 length = U32(std::strlen(category.name));
        if (stringCompareNoCaseN(text, category.name, length) == 0) {
            return &category;
        }
    }
    return nullptr;
}

// The result points into mMeshCategories and is good only until setMeshCategoryNames is next
// called.
const ShapeBase::MeshCategory* ShapeBase::GetMeshCatList(const char* categoryName) const {
    const MeshCategory* category = findMeshCategory(categoryName);
    if (!category) {
        Con::logPlain("GetMeshCatList(): not found: %s", categoryName);
    }
    return category;
}

// The category is read after the first dot, so a mesh name without a dot belongs to none.
const ShapeBase::MeshCategory* ShapeBase::GetMeshCatListFromMeshName(const char* meshName) const {
    const char* dot = std::strchr(meshName, '.');
    const MeshCategory* category = dot ? findMeshCategory(dot + 1) : nullptr;
    if (!category) {
        Con::logPlain("GetMeshCatListFromMeshName(): not found: %s", meshName);
    }
    return category;
}

// Both the category and the mesh must be found before the list is touched; a wrong name is logged
// and leaves the visible meshes as they were.
void ShapeBase::useMesh(const char* meshName) {
    if (!mShapeInstance) {
        return;
    }
    buildMeshCategories();
    const MeshCategory* category = GetMeshCatListFromMeshName(meshName);
    if (!category) {
        Con::logPlain("UseMesh(): Unknown mesh category: %s. %s", meshName, debugString());
        return;
    }
    const S32 index = objectNameIndex(mShapeInstance, meshName);
    if (index < 0) {
        Con::logPlain("UseMesh(): Unknown mesh: %s. %s", meshName, debugString());
        return;
    }
    showOnlyMeshOf(*category, index);
}

// With "*" each category draws its own mesh independently; otherwise only the named category
// changes.
void ShapeBase::useMeshRandom(const char* categoryName) {
    if (!mShapeInstance) {
        return;
    }
    buildMeshCategories();
    if (std::strcmp(categoryName, "*") == 0) {
        for (const MeshCategory& category : mMeshCategories) {
            useRandomMeshOf(category);
        }
        return;
    }
    const MeshCategory* category = GetMeshCatList(categoryName);
    if (category) {
        useRandomMeshOf(*category);
    }
}

void ShapeBase::useRandomMeshOf(const MeshCategory& category) {
    if (category.nameIndices.empty()) {
        return;
    }
    // Both bounds can be drawn, hence the - 1: three meshes give 0 to 2. The check for an empty
    // category keeps the range from becoming 0 to -1.
    const S32 pick = ProcessRandom.randomIntInRange(0, S32(category.nameIndices.size()) - 1);
    showOnlyMeshOf(category, category.nameIndices[U32(pick)]);
}

// The one mesh of its category on the visible-mesh list.
void ShapeBase::showOnlyMeshOf(const MeshCategory& category, S32 nameIndex) {
    initVisibleMeshes();
    Vector<S32> meshes;
    // Drops the category's other meshes and keeps the rest in order. With category 4, 5, 6 and
    // list 1, 4, 9, choosing 5 leaves 1, 9, and the step after the loop makes it 1, 9, 5.
    for (S32 visible : mVisibleMeshes) {
        if (visible == nameIndex || !category.nameIndices.contains(visible)) {
            meshes.pushBack(visible);
        }
    }
    if (!meshes.contains(nameIndex)) {
        meshes.pushBack(nameIndex);
    }
    // Choosing the mesh already shown rebuilds the same list, and then nothing is redrawn or
    // marked for sending.
    bool changed = meshes.size() != mVisibleMeshes.size();
    for (U32 i = 0; !changed && i < meshes.size(); ++i) {
        changed = meshes[i] != mVisibleMeshes[i];
    }
    if (changed) {
        setVisibleMeshes(meshes);
    }
}

void ShapeBase::setVisibleMeshes(const Vector<S32>& meshes) {
    // Must run before the assignment: a first fill happening later would append every named object
    // to the list set here.
    initVisibleMeshes();
    mVisibleMeshes = meshes;
    // A ghost changes its own shape instance at once; a server object only marks MeshMask, so that
    // the change goes out to clients.
    if (isGhost()) {
        applyMeshVisibility();
    } else {
        markDirty(MeshMask);
    }
}

// On first use the list names every named object of the shape; its length then is kept.
void ShapeBase::initVisibleMeshes() {
    // A negative count means not yet filled. The count is tested rather than the list's size, so a
    // list emptied later isn't filled again; without a shape it stays negative and a later call
    // retries.
    if (mMeshInitCount >= 0 || !mShapeInstance) {
        return;
    }
    for (const TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
        if (object.record && object.record->nameIndex >= 0) {
            mVisibleMeshes.pushBack(object.record->nameIndex);
        }
    }
    mMeshInitCount = S32(mVisibleMeshes.size());
}

// Objects off the list are hidden; an empty list shows every object.
void ShapeBase::applyMeshVisibility() {
    if (!mShapeInstance) {
        return;
    }
    // Every object is set both ways, so one that comes back on the list is shown again. An object
    // without a record can't be listed and is hidden whenever the list has entries.
    for (TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
        const bool visible = mVisibleMeshes.empty() ||
                             (object.record && mVisibleMeshes.contains(object.record->nameIndex));
        object.visibility = visible ? 1.0f : 0.0f;
        object.forceHidden = !visible;
    }
}

// A client shows the skin at once; the server records its tagged text and sends the list.
