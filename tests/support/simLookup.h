// Objects of the simulation found for a test: deleted by name when they exist, and the
// members of a set that are of one class.
#pragma once

#include "console/sim.h"
#include "console/simSet.h"

#include <vector>

inline void deleteNamed(const char* name) {
    if (SimObject* object = Sim::lookupObject(name)) {
        object->deleteSelf();
    }
}

template <class T> std::vector<T*> membersOf(SimSet* set) {
    std::vector<T*> found;
    for (SimObject* member : *set) {
        if (T* object = dynamic_cast<T*>(member)) {
            found.push_back(object);
        }
    }
    return found;
}
