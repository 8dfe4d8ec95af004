// Placing declared objects in their groups and sets.
#include "console/declaredObjects.h"

#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"

namespace {

// "$instantGroup" when it names a group, else "RootGroup"; read without the
// undefined-variable warning.
SimGroup* instantGroup() {
    Dictionary::Entry* entry = gEvalState.globalVars.lookup(internString("$instantGroup", false));
    SimObject* named = Sim::lookupObject(entry ? entry->getStringValue() : "");
    return named && named->isClassSimGroup() ? static_cast<SimGroup*>(named) : Sim::rootGroup();
}

} // namespace

namespace DeclaredObjects {

void placeAtRoot(SimObject* object) {
    if (object->getGroup()) {
        return;
    }
    if (SimGroup* group = instantGroup()) {
        group->addObject(object);
    }
}

void placeChild(SimObject* object, SimObjectId enclosingId) {
    SimObject* enclosing = Sim::lookupObjectById(enclosingId);
    if (enclosing && enclosing->isClassSimGroup()) {
        static_cast<SimGroup*>(enclosing)->addObject(object);
        return;
    }
    if (SimGroup* root = Sim::rootGroup()) {
        root->addObject(object);
    }
    SimSet* set = nullptr;
    if (Sim::lookupSetById(enclosingId, set)) {
        set->addObject(object);
    }
}

} // namespace DeclaredObjects
