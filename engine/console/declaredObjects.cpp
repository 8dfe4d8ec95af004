// Placing declared objects in their groups and sets.
#include "console/declaredObjects.h"

#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"

namespace {

// The variable's name, interned once per string table: every declaration reads it.
StringTableEntry instantGroupVariable() {
    static const StringTable* table = nullptr;
    static StringTableEntry name = nullptr;
    if (!table || table != StringTable::global()) {
        name = internString("$instantGroup", false);
        table = StringTable::global();
    }
    return name;
}

// "$instantGroup" when it names a group, else "RootGroup"; read without the
// undefined-variable warning.
SimGroup* instantGroup() {
    Dictionary::Entry* entry = gEvalState.globalVars.lookup(instantGroupVariable());
    SimObject* named = entry ? Sim::lookupObject(entry->getStringValue()) : nullptr;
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
