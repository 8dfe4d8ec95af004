// The object dictionaries: objects by id (global) and by interned name (global, and one per
// group for its members). Keys are unique. Inserting an id already present keeps the earlier
// object; inserting a name already present hands the name to the new object. Removing an
// object drops its key only while that key still maps to the object, so an object that
// lost its name or id to another never takes the other's entry with it.
#pragma once

#include "console/simObject.h"

#include <unordered_map>

class SimIdDictionary {
public:
    static constexpr U32 InitialBucketCount = 4096;

    SimIdDictionary() { mMap.rehash(InitialBucketCount); }

    void insert(SimObject* object) {
        mMap.emplace(object->getId(), object);
        mLastFound = nullptr;
    }
    void remove(SimObject* object);
    SimObject* find(SimObjectId id) const;

private:
    std::unordered_map<SimObjectId, SimObject*> mMap;
    // The object last found, with its id: scripts work on one object for a while.
    mutable SimObjectId mLastId = 0;
    mutable SimObject* mLastFound = nullptr;
};

class SimNameDictionary {
public:
    static constexpr U32 InitialBucketCount = 64;

    SimNameDictionary() { mMap.rehash(InitialBucketCount); }

    // Unnamed objects are never entered.
    void insert(SimObject* object);
    void remove(SimObject* object);
    SimObject* find(StringTableEntry name) const;

private:
    std::unordered_map<StringTableEntry, SimObject*> mMap;
};
