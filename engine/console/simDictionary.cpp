// The id and name dictionaries.
#include "console/simDictionary.h"

namespace {

U32 bitsOf(U32 capacity) {
    U32 bits = 0;
    while ((1u << bits) < capacity) {
        ++bits;
    }
    return bits;
}

} // namespace

SimIdDictionary::SimIdDictionary() {
    mPlaces = new Place[InitialCapacity]();
    mMask = InitialCapacity - 1;
    mShift = 32 - bitsOf(InitialCapacity);
}

SimIdDictionary::~SimIdDictionary() {
    delete[] mPlaces;
}

U32 SimIdDictionary::placeOf(SimObjectId id) const {
    U32 place = homeOf(id);
    while (mPlaces[place].object && mPlaces[place].id != id) {
        place = (place + 1) & mMask;
    }
    return place;
}

SimObject* SimIdDictionary::findAfterHome(SimObjectId id) const {
    return mPlaces[placeOf(id)].object;
}

// Registration gives every object an id; 0 marks an empty place.
void SimIdDictionary::insert(SimObject* object) {
    if (object->getId() == 0) {
        return;
    }
    U32 place = placeOf(object->getId());
    if (mPlaces[place].object) {
        return; // the earlier object keeps its id
    }
    mPlaces[place] = {object->getId(), object};
    if (++mCount * 2 > capacity()) {
        grow();
    }
}

// The places after the removed one, up to the next empty place, move back into the gap
// when their home is not between the gap and them: every id stays reachable from its home
// without passing an empty place.
void SimIdDictionary::remove(SimObject* object) {
    if (object->getId() == 0) {
        return;
    }
    U32 gap = placeOf(object->getId());
    if (mPlaces[gap].object != object) {
        return;
    }
    for (U32 next = (gap + 1) & mMask; mPlaces[next].object; next = (next + 1) & mMask) {
        U32 home = homeOf(mPlaces[next].id);
        bool staysAfterGap =
            gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (!staysAfterGap) {
            mPlaces[gap] = mPlaces[next];
            gap = next;
        }
    }
    mPlaces[gap] = {0, nullptr};
    --mCount;
}

void SimIdDictionary::grow() {
    Place* old = mPlaces;
    U32 oldCapacity = capacity();
    U32 newCapacity = oldCapacity * 2;
    mPlaces = new Place[newCapacity]();
    mMask = newCapacity - 1;
    mShift = 32 - bitsOf(newCapacity);
    for (U32 i = 0; i < oldCapacity; ++i) {
        if (old[i].object) {
            mPlaces[placeOf(old[i].id)] = old[i];
        }
    }
    delete[] old;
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
