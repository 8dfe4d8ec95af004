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

    void insert(SimObject* object) { mMap.emplace(object->getId(), object); }
    void remove(SimObject* object);
    // Inline: script finds an object by its id at every field it reads or writes.
    SimObject* find(SimObjectId id) const {
        const Found& found = mFound[id % FoundCount];
        return found.object && found.id == id ? found.object : findInMap(id);
    }

private:
    // Objects found lately, each in the place of its id: scripts work on one object for a
    // while, a server's tick on each of its thousand or so objects in turn. A place holds
    // an object the map held under that id when it was found, and is emptied when the
    // object leaves the map.
    static constexpr U32 FoundCount = 4096;
    struct Found {
        SimObjectId id;
        SimObject* object;
    };

    SimObject* findInMap(SimObjectId id) const;

    std::unordered_map<SimObjectId, SimObject*> mMap;
    mutable Found mFound[FoundCount] = {};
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
