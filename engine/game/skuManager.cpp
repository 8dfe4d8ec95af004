// The catalogue manager: the one instance, admission of items and the sku table.
#include "game/skuManager.h"

#include "console/simObjectPtr.h"
#include "core/log.h"
#include "game/skuItem.h"
#include "platform/platformMutex.h"
#include "ts/tsShape.h"

IMPLEMENT_CONOBJECT(SkuManager);

SkuManager* SkuManager::smInstance = nullptr;

namespace {

// Guards the known mesh names and the instance pointer for the shape loader's thread.
Mutex& meshNameMutex() {
    static Mutex mutex;
    return mutex;
}

} // namespace

SkuManager::SkuManager() {
    mSkuTable.setSize(SkuTableSize);
    for (S32& entry : mSkuTable) {
        entry = -1;
    }
}

SkuManager* SkuManager::instance() {
    if (smInstance) {
        return smInstance;
    }
    SkuManager* manager = new SkuManager;
    if (!manager->addToSimNamed("SkuManager")) {
        delete manager;
        return nullptr;
    }
    ScopedMutexLock lock(meshNameMutex());
    smInstance = manager;
    return manager;
}

void SkuManager::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::create");
    instance();
    TSShape::setKnownMeshNameTest(&SkuManager::isKnownMeshName);
}

void SkuManager::destroyInstance() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::destroyInstance");
    if (smInstance) {
        smInstance->deleteSelf();
    }
}

// However the manager goes (here or by a script's delete), instance() stops handing it out.
void SkuManager::onRemove() {
    if (smInstance == this) {
        ScopedMutexLock lock(meshNameMutex());
        smInstance = nullptr;
    }
    Parent::onRemove();
}

// ---- Admission ----

SkuItem* SkuManager::acceptObject(SimObject* object) {
    if (!object) {
        Con::logErrorIn(Con::LogSystem::Wardrobe, "NULL item added to manager %s",
                        debugString());
        return nullptr;
    }
    if (!object->isClassSkuItem()) {
        Con::logErrorIn(Con::LogSystem::Wardrobe, "non-SkuItem %s added to manager %s",
                        object->debugString(), debugString());
        return nullptr;
    }
    return static_cast<SkuItem*>(object);
}

bool SkuManager::admissible(const SkuItem* item) const {
    if (size() >= MaxMembers) {
        Con::logWarning("SkuManager::addObject() too many SKUs");
        return false;
    }
    if (item->mSkuNumber >= SkuTableSize) {
        Con::logWarning("SkuManager::addObject() SKU too large");
        return false;
    }
    if (item->mSkuNumber < 0) {
        Con::logWarning("SkuManager::addObject() SKU is negative");
        return false;
    }
    return mSkuTable[item->mSkuNumber] < 0;
}

// The index is set before the group's adding, whose callbacks may already look it up; an
// item that does not arrive (deleted by its callback) is taken out of the table again.
void SkuManager::enroll(SkuItem* item) {
    const S32 index = S32(size());
    const S32 sku = item->mSkuNumber;
    mSkuTable[sku] = index;
    item->setManagerIndex(index);
    SimObjectPtr<SkuItem> alive(item);
    SimGroup::addObject(item);
    if ((!alive || item->getGroup() != this) && mSkuTable[sku] == index) {
        mSkuTable[sku] = -1;
        if (alive) {
            item->setManagerIndex(-1);
        }
    }
}

void SkuManager::addObject(SkuItem* item) {
    if (item && admissible(item)) {
        enroll(item);
    }
}

void SkuManager::addObject(SimObject* object) {
    addObject(acceptObject(object));
}

void SkuManager::addObject(SimObject* object, const char* name) {
    SkuItem* item = acceptObject(object);
    if (!item || !admissible(item)) {
        return;
    }
    enroll(item);
    if (item->getGroup() == this) {
        item->setObjectName(name);
    }
}

void SkuManager::addObject(SimObject* object, SimObjectId id) {
    SkuItem* item = acceptObject(object);
    if (!item || !admissible(item)) {
        return;
    }
    item->setId(id);
    enroll(item);
}

void SkuManager::appendObjectLast(SimObject* object) {
    if (!object || object->getGroup() != this) {
        addObject(object);
        return;
    }
    SkuItem* item = static_cast<SkuItem*>(object);
    const S32 from = item->managerIndex();
    SimGroup::appendObjectLast(object);
    renumber(from, S32(size()) - 1);
}

void SkuManager::dropObject(SimObject* object) {
    if (!object || object->getGroup() != this) {
        return;
    }
    SkuItem* item = static_cast<SkuItem*>(object);
    const S32 from = item->managerIndex();
    item->setManagerIndex(-1);
    SimGroup::dropObject(object);
    renumber(from, -1);
}

// The member at index from moved to index to (-1: it left); those after it moved down by
// one. The table follows, and so does each member's own index.
void SkuManager::renumber(S32 from, S32 to) {
    if (from < 0) {
        return;
    }
    for (S32& entry : mSkuTable) {
        if (entry == from) {
            entry = to;
        } else if (entry > from) {
            --entry;
        }
    }
    for (U32 i = U32(from); i < size(); ++i) {
        memberAt(i)->setManagerIndex(S32(i));
    }
}

// ---- Lookups ----

SkuItem* SkuManager::memberAt(U32 index) const {
    return static_cast<SkuItem*>(at(index));
}

S32 SkuManager::indexOfSku(S32 sku) const {
    if (sku < 0 || sku >= SkuTableSize) {
        return -1;
    }
    const S32 index = mSkuTable[sku];
    if (index >= 0 && U32(index) < size() && memberAt(U32(index))->managerIndex() != index) {
        followReorder();
        return mSkuTable[sku];
    }
    return index;
}

// Members reordered in place (the set's bringToFront and pushToBack) keep their old
// indices, so a lookup finds a member out of place; then the table and every member's index
// follow the list.
void SkuManager::followReorder() const {
    Vector<S32> newIndex;
    newIndex.setSize(size());
    for (S32& index : newIndex) {
        index = -1;
    }
    for (U32 i = 0; i < size(); ++i) {
        const S32 old = memberAt(i)->managerIndex();
        if (old >= 0 && U32(old) < size()) {
            newIndex[U32(old)] = S32(i);
        }
    }
    for (S32& entry : mSkuTable) {
        if (entry >= 0 && U32(entry) < newIndex.size()) {
            entry = newIndex[U32(entry)];
        }
    }
    for (U32 i = 0; i < size(); ++i) {
        memberAt(i)->setManagerIndex(S32(i));
    }
}

SkuItem* SkuManager::findBySkuNumber(S32 sku) const {
    const S32 index = indexOfSku(sku);
    if (index < 0 || U32(index) >= size()) {
        return nullptr;
    }
    return memberAt(U32(index));
}

S32 SkuManager::skuNumberAt(S32 index) const {
    if (index < 0 || U32(index) >= size()) {
        return -1;
    }
    return memberAt(U32(index))->mSkuNumber;
}

bool SkuManager::isValidSku(S32 sku) const {
    return sku > 0 && findBySkuNumber(sku) != nullptr;
}

// Sized once and cut to what was found: the vector grows in small steps.
void SkuManager::itemsForSkus(const Vector<S32>& skus, Vector<SkuItem*>& items) const {
    items.setSize(skus.size());
    U32 found = 0;
    for (S32 sku : skus) {
        if (SkuItem* item = findBySkuNumber(sku)) {
            items[found++] = item;
        }
    }
    items.setSize(found);
}

// ---- Known mesh names ----

bool SkuManager::isKnownMeshName(StringTableEntry name) {
    ScopedMutexLock lock(meshNameMutex());
    return smInstance && smInstance->mKnownMeshNames.contains(name);
}

void SkuManager::addKnownMeshName(StringTableEntry name) {
    ScopedMutexLock lock(meshNameMutex());
    mKnownMeshNames.pushBack(name);
}
