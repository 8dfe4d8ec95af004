// The object dictionaries: objects by id (global) and by interned name (global, and one per
// group for its members). Keys are unique. Inserting an id already present keeps the earlier
// object; inserting a name already present hands the name to the new object. Removing an
// object drops its key only while that key still maps to the object, so an object that
// lost its name or id to another never takes the other's entry with it.
#pragma once

#include "console/simObject.h"

#include <unordered_map>

// Ids are kept in one open-addressed table of (id, object) places found by a multiplicative
// hash of the id and linear probing; a removal shifts the places after it back, so the
// table never fills with tombstones and never rehashes as objects come and go. It doubles
// when half full and never shrinks.
class SimIdDictionary {
public:
    static constexpr U32 InitialCapacity = 4096;

    SimIdDictionary();
    ~SimIdDictionary();
    SimIdDictionary(const SimIdDictionary&) = delete;
    SimIdDictionary& operator=(const SimIdDictionary&) = delete;

    void insert(SimObject* object);
    void remove(SimObject* object);
    // Inline: script finds an object by its id at every field it reads or writes.
    // Empty places hold id 0, which no registered object has.
    SimObject* find(SimObjectId id) const {
        const Place& home = mPlaces[homeOf(id)];
        if (home.id == id) {
            return home.object;
        }
        return home.object ? findAfterHome(id) : nullptr;
    }

private:
    struct Place {
        SimObjectId id;
        SimObject* object; // null for an empty place
    };

    U32 capacity() const { return mMask + 1; }
    U32 homeOf(SimObjectId id) const { return (id * 0x9E3779B1u) >> mShift; }
    // The place holding id, or the empty place where it would go.
    U32 placeOf(SimObjectId id) const;
    SimObject* findAfterHome(SimObjectId id) const;
    void grow();

    Place* mPlaces = nullptr;
    U32 mMask = 0;
    U32 mShift = 0; // 32 minus the bits of the capacity
    U32 mCount = 0;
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
