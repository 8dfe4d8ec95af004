// Placing declared objects in their groups and sets.
#include "console/declaredObjects.h"

#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"

namespace {

// The variable's entry, found again only after the name's table changes or a global is
// removed (entries stay where they are otherwise): every declaration reads it.
Dictionary::Entry* instantGroupEntry() {
    static const StringTable* table = nullptr;
    static StringTableEntry name = nullptr;
    static Dictionary::Entry* entry = nullptr;
    static U32 removals = 0;
    Dictionary& globals = gEvalState.globalVars;
    if (!table || table != StringTable::global()) {
        name = internString("$instantGroup", false);
        table = StringTable::global();
        entry = nullptr;
    }
    if (!entry || removals != globals.removalCount()) {
        entry = globals.lookup(name);
        removals = globals.removalCount();
    }
    return entry;
}

// "$instantGroup" when it names a group, else "RootGroup"; read without the
// undefined-variable warning.
SimGroup* instantGroup() {
    Dictionary::Entry* entry = instantGroupEntry();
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
