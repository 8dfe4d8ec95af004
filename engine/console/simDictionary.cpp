// The id and name dictionaries.
#include "console/simDictionary.h"

void SimIdDictionary::remove(SimObject* object) {
    auto found = mMap.find(object->getId());
    if (found != mMap.end() && found->second == object) {
        Found& place = mFound[found->first % FoundCount];
        if (place.object == object) {
            place = {0, nullptr};
        }
        mMap.erase(found);
    }
}

SimObject* SimIdDictionary::findInMap(SimObjectId id) const {
    auto found = mMap.find(id);
    if (found == mMap.end()) {
        return nullptr;
    }
    mFound[id % FoundCount] = {id, found->second};
    return found->second;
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
