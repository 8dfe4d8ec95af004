// The id and name dictionaries.
#include "console/simDictionary.h"

void SimIdDictionary::remove(SimObject* object) {
    mLastFound = nullptr;
    auto found = mMap.find(object->getId());
    if (found != mMap.end() && found->second == object) {
        mMap.erase(found);
    }
}

SimObject* SimIdDictionary::find(SimObjectId id) const {
    if (mLastFound && mLastId == id) {
        return mLastFound;
    }
    auto found = mMap.find(id);
    if (found == mMap.end()) {
        return nullptr;
    }
    mLastId = id;
    mLastFound = found->second;
    return mLastFound;
}

void SimNameDictionary::insert(SimObject* object) {
    if (object->getObjectName()) {
        mMap[object->getObjectName()] = object;
    }
}

void SimNameDictionary::remove(SimObject* object) {
    if (!object->getObjectName()) {
        return;
    }
    auto found = mMap.find(object->getObjectName());
    if (found != mMap.end() && found->second == object) {
        mMap.erase(found);
    }
}

SimObject* SimNameDictionary::find(StringTableEntry name) const {
    auto found = mMap.find(name);
    return found != mMap.end() ? found->second : nullptr;
}
