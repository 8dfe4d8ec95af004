// Object model start and teardown, the standard objects, lookup and the object id counter.
#include "console/sim.h"

#include "console/consoleFunctions.h"

#include "console/simDictionary.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// Builds the tree of standard objects under one root group, finds objects by id, name or path, and
// hands out ids for ordinary objects. createStandardGroups must run first: until then, and again
// after tearDown, the root, the dictionaries and the standard slots are null, and lookups return
// null. The text lookup picks a route by the first character and ends in one of the two
// dictionaries or in a walk down from the root. The id counter shares the id dictionary, which
// tells it which ids are in use.
SimIdDictionary* Sim::gIdDictionary = nullptr;

namespace {

SimNameDictionary* gNameDictionary = nullptr;
SimGroup* gRootGroup = nullptr;
SimObjectId gNextObjectId = SimObject::FirstObjectId;

// One file-local pointer per row of SIM_STANDARD_OBJECTS; the same list also drives creation,
// clearing and the accessors, so a new row needs no other edit here.
#define SIM_DEFINE_STANDARD_SLOT(accessor, name, className) className* g_##accessor = nullptr;
SIM_STANDARD_OBJECTS(SIM_DEFINE_STANDARD_SLOT)
#undef SIM_DEFINE_STANDARD_SLOT

void createRootGroup() {
    gRootGroup = new SimGroup;
    gRootGroup->setId(SimObject::RootGroupId);
    gRootGroup->setObjectName("RootGroup");
    gRootGroup->addToSim();
    // Restarting the counter gives the standard objects the same ids at each start, even after an
    // earlier tearDown.
    gNextObjectId = SimObject::FirstObjectId;
}

void registerStandardObject(SimObject* object, const char* name) {
    object->addToSimNamed(name);
    gRootGroup->addObject(object);
}

// Drops the pointers without deleting anything; tearDown has already deleted the objects through
// the root group.
void clearStandardSlots() {
    gRootGroup = nullptr;
#define SIM_CLEAR_STANDARD_SLOT(accessor, name, className) g_##accessor = nullptr;
    SIM_STANDARD_OBJECTS(SIM_CLEAR_STANDARD_SLOT)
#undef SIM_CLEAR_STANDARD_SLOT
}

bool isIdRange(SimObjectId id) {
    return id >= SimObject::FirstObjectId && id != SimObject::RootGroupId;
}

// The leading decimal digits of text as an id.
SimObjectId leadingId(const char* text) {
    return stringToUnsigned(text, nullptr, 10);
}

// A null slash means the text ended at the object itself, so the object is the result.
SimObject* childOf(SimObject* object, const char* slash) {
    if (!object || !slash) {
        return object;
    }
    return object->findChildByPath(slash + 1);
}

// The object of an id text: its leading decimal id, then a path below it after a "/".
// Up to nine digits ending the text or followed by "/" are read here (they cannot
// overflow); any other text goes through leadingId.
SimObject* lookupByIdText(const char* text) {
    SimObjectId id = 0;
    U32 digits = 0;
    for (; isDigitChar(U8(text[digits])) && digits < 9; ++digits) {
        id = id * 10 + SimObjectId(text[digits] - '0');
    }
    char after = text[digits];
    if (after == '\0') {
        return Sim::lookupObjectById(id);
    }
    if (after == '/') {
        return childOf(Sim::lookupObjectById(id), text + digits);
    }
    // Reached by ten or more digits, or by other characters after the digits: "12ab/c" stops at
    // 'a', reads id 12 again and looks for child "c".
    return childOf(Sim::lookupObjectById(leadingId(text)), stringFindChar(text, '/'));
}

SimObject* lookupByName(const char* text) {
    if (!gNameDictionary) {
        return nullptr;
    }
    const char* slash = stringFindChar(text, '/');
    U32 length = slash ? U32(slash - text) : stringLength(text);
    // Names are keyed by their string table entry, so a text with no entry there cannot name an
    // object. For "Foo/bar" the length is 3 and just "Foo" is looked up.
    StringTableEntry name = StringTable::global()->findExistingN(text, length, false);
    return name ? childOf(gNameDictionary->find(name), slash) : nullptr;
}

} // namespace

namespace Sim {

void createStandardGroups() {
    if (gRootGroup) {
        return;
    }
    // The dictionaries must exist before createRootGroup, because registering an object enters it
    // in them.
    init();
    gIdDictionary = new SimIdDictionary;
    gNameDictionary = new SimNameDictionary;
    createRootGroup();
#define SIM_CREATE_STANDARD_OBJECT(accessor, name, className)                                      \
    g_##accessor = new className;                                                                  \
    registerStandardObject(g_##accessor, name);
    SIM_STANDARD_OBJECTS(SIM_CREATE_STANDARD_OBJECT)
#undef SIM_CREATE_STANDARD_OBJECT
}

void tearDown() {
    if (!gRootGroup) {
        return;
    }
    // The tree goes first, while the dictionaries and accessors still work for code that runs
    // during deletion. The queue is cleared last, so events posted meanwhile are dropped too.
    gRootGroup->deleteSelf();
    clearStandardSlots();
    delete gNameDictionary;
    gNameDictionary = nullptr;
    delete gIdDictionary;
    gIdDictionary = nullptr;
    clearEventQueue();
}

SimGroup* rootGroup() {
    return gRootGroup;
}

#define SIM_DEFINE_STANDARD_ACCESSOR(accessor, name, className)                                    \
    className* accessor() {                                                                        \
        return g_##accessor;                                                                       \
    }
SIM_STANDARD_OBJECTS(SIM_DEFINE_STANDARD_ACCESSOR)
#undef SIM_DEFINE_STANDARD_ACCESSOR

// No object is named by the empty text.
SimObject* lookupObject(const char* text) {
    if (!text || !text[0]) {
        return nullptr;
    }
    if (text[0] == '/') {
        return gRootGroup ? gRootGroup->findChildByPath(text + 1) : nullptr;
    }
    // A leading digit always means an id, so an object whose name starts with a digit is not found
    // by that name here.
    if (isDigitChar(U8(text[0]))) {
        return lookupByIdText(text);
    }
    return lookupByName(text);
}

SimObject* lookupObject(ConsoleArguments& args, S32 index) {
    // Skips turning the number into text. A negative integer falls through to the text lookup,
    // where its minus sign makes it a name.
    if (args.isInteger(index) && args.integer(index) >= 0) {
        return lookupObjectById(SimObjectId(args.integer(index)));
    }
    return lookupObject(args.text(index));
}

bool lookupSetById(SimObjectId id, SimSet*& set) {
    SimObject* object = lookupObjectById(id);
    set = object && object->isClassSimSet() ? static_cast<SimSet*>(object) : nullptr;
    return set != nullptr;
}

// Returns the bare counter; takeNextObjectId may pass over this id if an object already holds it.
SimObjectId peekNextObjectId() {
    return gNextObjectId;
}

SimObjectId takeNextObjectId() {
    for (;;) {
        if (!isIdRange(gNextObjectId)) {
            Con::logError("AWOOOGA AWOOOGA. Wrapped SimObjectID Space! %d -> %d",
                          S32(gNextObjectId), S32(SimObject::FirstObjectId));
            gNextObjectId = SimObject::FirstObjectId;
        }
        // The counter moves on even when the id is in use: with 4099 and 4100 held, a counter at
        // 4099 yields 4101 and stays at 4102.
        SimObjectId id = gNextObjectId++;
        if (!lookupObjectById(id)) {
            return id;
        }
    }
}

SimIdDictionary* idDictionary() {
    return gIdDictionary;
}

SimNameDictionary* nameDictionary() {
    return gNameDictionary;
}

} // namespace Sim
