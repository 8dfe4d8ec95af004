// Helpers of the object-model tests: registering objects and calling script functions and
// methods by name.
#pragma once

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObject.h"
#include "support/scriptRun.h"

#include <string>
#include <vector>

// Registers the object (named when a name is given) and returns it; null when it failed.
template <class T> T* registered(T* object, const char* name = nullptr) {
    if (name) {
        object->setObjectName(name);
    }
    if (!object->addToSim()) {
        delete object;
        return nullptr;
    }
    return object;
}

template <class T> T* find(const char* name) {
    return static_cast<T*>(Sim::lookupObject(name));
}

inline void deleteNamed(const char* name) {
    if (SimObject* object = Sim::lookupObject(name)) {
        object->deleteSelf();
    }
}

inline std::string callFunction(const char* name, std::vector<const char*> args = {}) {
    args.insert(args.begin(), name);
    return Con::callFunction(static_cast<S32>(args.size()), args.data());
}

inline std::string callMethod(SimObject* object, const char* method,
                              std::vector<const char*> args = {}) {
    args.insert(args.begin(), {method, ""});
    return Con::execute(object, static_cast<S32>(args.size()), args.data());
}

inline std::string idText(const SimObject* object) {
    return std::to_string(object->getId());
}
