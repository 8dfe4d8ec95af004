// The script methods of SimSet, and "dumpTree" of every object.
#include "console/simSet.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// Bytes in each of the two CallerNames buffers, so one CallerNames puts 1024 bytes on the stack.
constexpr U32 SimSetMethodsFrameTextSize = 512;
// Counts levels of sets with the starting set as the first: collectPlayers scans depths 0 to 9.
constexpr U32 PlayerSearchDepth = 10;

const char* simSetMethodsCallStackText() {
    return Con::getCallStackString(-1, nullptr, 0);
}

// The constructor describes frames 0 and 1 into separate buffers, so one log call can print both.
// Declare it only where the message is logged, since building it does the work.
struct CallerNames {
    char inner[SimSetMethodsFrameTextSize];
    char outer[SimSetMethodsFrameTextSize];
    CallerNames() {
        Con::describeFrame(inner, sizeof(inner), 0);
        Con::describeFrame(outer, sizeof(outer), 1);
    }
};

// The message names Set::add, which suits the two adding methods that call this. A null result
// lets them go on with their next argument.
SimObject* lookupOrReport(ConsoleArguments& args, S32 index) {
    SimObject* object = Sim::lookupObject(args, index);
    if (!object) {
        Con::logInfo("Set::add: Object \"%s\" doesn't exist. %s", args.text(index),
                     simSetMethodsCallStackText());
    }
    return object;
}

// Works from a snapshot because each deletion also drops the member from the set, which would
// upset a loop over the live list. Objects added to the set while this runs are not in the
// snapshot and stay.
void deleteMembers(SimSet* set) {
    Vector<SimObjectPtr<SimObject>> members;
    set->snapshotMembers(members);
    for (SimObjectPtr<SimObject>& member : members) {
        // Null when an earlier deleteSelf in this loop took this object with it.
        if (member) {
            member->deleteSelf();
        }
    }
}

// Script methods that search answer 0 for "nothing found", whereas getObject answers -1 for a bad
// index.
S32 idOrZero(const SimObject* object) {
    return object ? S32(object->getId()) : 0;
}

// Appends the ids of the players among the members, each member's nested set right after it.
void collectPlayers(SimSet* set, bool nested, U32 depth, Vector<char>& out) {
    for (SimObject* member : *set) {
        if (member->isClassPlayer()) {
            char id[16];
            // The separator depends on the whole output, not on the position in this set, so ids
            // from nested sets join evenly: 12 and then 40 give "12 40". The 16 bytes hold a
            // space, up to 11 characters of number and the NUL.
            formatBuffer(id, sizeof(id), out.empty() ? "%d" : " %d", S32(member->getId()));
            for (const char* c = id; *c; ++c) {
                out.pushBack(*c);
            }
        }
        // No path is kept here, so this limit is what ends a loop of sets. A player is listed once
        // per visit: one beside a set that contains itself appears 10 times.
        if (nested && member->isClassSimSet() && depth + 1 < PlayerSearchDepth) {
            collectPlayers(static_cast<SimSet*>(member), true, depth + 1, out);
        }
    }
}

// Logs the object and, below maxDepth (-1: no limit), its members one level deeper. A set
// met again on its own path is logged but not entered, so nesting loops end.
S32 dumpTree(SimObject* object, S32 depth, S32 maxDepth, Vector<SimObject*>& path) {
    // The width argument pads an empty string, which indents the line by depth spaces.
    Con::logInfoIn(Con::LogSystem::General, "%*s%s", depth, "", object->debugString());
    S32 count = 1;
    bool below = maxDepth < 0 || depth < maxDepth;
    // The path holds just the sets between the root and this object. A set reached by two separate
    // branches is therefore entered both times, and its members count twice in the result.
    if (!object->isClassSimSet() || !below || path.contains(object)) {
        return count;
    }
    path.pushBack(object);
    for (SimObject* member : *static_cast<SimSet*>(object)) {
        count += dumpTree(member, depth + 1, maxDepth, path);
    }
    // Must undo the push before returning, or a later sibling branch holding this set would take
    // it for a loop.
    path.popBack();
    return count;
}

} // namespace

ConsoleMethodArguments(SimSet, add, void, 3, 0, "set.add(object, ...)") {
    for (S32 i = 2; i < args.count(); ++i) {
        if (SimObject* member = lookupOrReport(args, i)) {
            object->addObject(member);
        }
    }
}

ConsoleMethodArguments(SimSet, addWithField, void, 3, 0,
                       "set.addWithField(object, field, ...)") {
    // Arguments come in pairs of object and field name. A last object without a field name is
    // still added, and an object that is not found skips its field name too.
    for (S32 i = 2; i < args.count(); i += 2) {
        SimObject* member = lookupOrReport(args, i);
        if (!member) {
            continue;
        }
        object->addObject(member);
        if (i + 1 < args.count()) {
            // The field is set on the set itself, not on the member, and its value is the object
            // argument's text as the script gave it.
            object->setFieldByName(internString(args.text(i + 1), false), nullptr, args.text(i));
        }
    }
}

ConsoleMethodArguments(SimSet, remove, void, 3, 0, "set.remove(object, ...)") {
    for (S32 i = 2; i < args.count(); ++i) {
        SimObject* member = Sim::lookupObject(args, i);
        // An unknown object and an existing object outside the set both fall through to the same
        // message; the remaining arguments are still handled.
        if (member && object->isMember(member)) {
            object->dropObject(member);
            continue;
        }
        CallerNames callers;
        Con::logInfo("Set::remove: Object \"%s\" does not exist in set \"%s\". %s <- %s",
                     args.text(i), object->debugString(), callers.inner, callers.outer);
    }
}

ConsoleMethod(SimSet, clear, void, 2, 3, "set.clear([quiet])") {
    Vector<SimObjectPtr<SimObject>> members;
    object->snapshotMembers(members);
    for (SimObjectPtr<SimObject>& member : members) {
        // Dropping a member changes the list, hence the snapshot. The first test skips objects
        // deleted since it was taken, the second those that have already left the set.
        if (member && object->isMember(member)) {
            object->dropObject(member);
        }
    }
    // The members are gone by now; this only decides about the message. A plain set cleared
    // without the quiet argument logs an error although the clearing was done.
    if ((argc > 2 && stringToBool(argv[2])) || object->isClassSimGroup()) {
        return;
    }
    CallerNames callers;
    Con::logError("SimSet::clear() called. See engine source. %s <- %s", callers.inner,
                  callers.outer);
}

ConsoleMethod(SimSet, delete, void, 2, 3, "set.delete([deleteMembers])") {
    // Members go first, while the set is still there to be listed. Nothing may use object after
    // its deleteSelf.
    if (argc > 2 && stringToBool(argv[2])) {
        deleteMembers(object);
    }
    object->deleteSelf();
}

ConsoleMethod(SimSet, deleteMembers, void, 2, 2, "set.deleteMembers()") {
    deleteMembers(object);
}

ConsoleMethodArguments(SimSet, getCount, S32, 2, 2, "set.getCount()") {
    return S32(object->size());
}

ConsoleMethodArguments(SimSet, getObject, S32, 3, 3, "set.getObject(index)") {
    S32 index = args.integer(2);
    // Valid indexes run from 0 to size - 1, so an empty set rejects every index.
    if (index < 0 || U32(index) >= object->size()) {
        const char* name = object->getObjectName();
        Con::logError("Set::getObject index %d out of range in set %d (%s). %s", index,
                      S32(object->getId()), name ? name : "", simSetMethodsCallStackText());
        return -1;
    }
    return S32(object->at(U32(index))->getId());
}

ConsoleMethod(SimSet, getObjectIndex, S32, 3, 3, "set.getObjectIndex(object)") {
    SimObject* member = Sim::lookupObject(argv[2]);
    if (!member) {
        Con::logError("SimSet::getObjectIndex: %s is not an object. %s", argv[2],
                      simSetMethodsCallStackText());
        return -1;
    }
    return object->childIndex(member);
}

ConsoleMethodArguments(SimSet, isMember, bool, 3, 3, "set.isMember(object)") {
    SimObject* member = Sim::lookupObject(args, 2);
    // An unknown object logs an error, while an existing object that is no member answers false
    // silently.
    if (!member) {
        Con::logError("SimSet::isMember: %s is not an object. %s", args.text(2),
                      simSetMethodsCallStackText());
        return false;
    }
    return object->isMember(member);
}

ConsoleMethod(SimSet, findByName, S32, 3, 3, "set.findByName(name)") {
    for (SimObject* member : *object) {
        // Looks at direct members only, and the first match in list order wins. Unnamed members
        // have a null name, which must not reach the comparison.
        if (member->getObjectName() && stringCompareNoCase(member->getObjectName(), argv[2]) == 0) {
            return S32(member->getId());
        }
    }
    return 0;
}

ConsoleMethod(SimSet, findObjectByInternalName, S32, 3, 4,
              "set.findObjectByInternalName(internalName [, searchChildren])") {
    bool searchChildren = argc > 3 && stringToBool(argv[3]);
    return idOrZero(object->findObjectByInternalName(argv[2], searchChildren));
}

// Gives the same answer as findObjectByInternalName under a shorter name; change both together.
ConsoleMethod(SimSet, child, S32, 3, 4, "set.child(internalName [, searchChildren])") {
    bool searchChildren = argc > 3 && stringToBool(argv[3]);
    return idOrZero(object->findObjectByInternalName(argv[2], searchChildren));
}

ConsoleMethod(SimSet, findObjectsPlayer, const char*, 2, 3, "set.findObjectsPlayer([nested])") {
    // The ids are collected first because the size of the return buffer is known only after the
    // walk.
    Vector<char> ids;
    collectPlayers(object, argc > 2 && stringToBool(argv[2]), 0, ids);
    char* buffer = Con::allocReturnString(ids.size() + 1);
    for (U32 i = 0; i < ids.size(); ++i) {
        buffer[i] = ids[i];
    }
    buffer[ids.size()] = '\0';
    return buffer;
}

ConsoleMethod(SimSet, listObjects, void, 2, 2, "set.listObjects()") {
    for (SimObject* member : *object) {
        const char* className = member->getClassRep()->className();
        // Marks every kind of set, not just groups.
        const char* marker = member->isClassSimSet() ? "(g)" : "";
        if (member->getObjectName()) {
            Con::logInfo("   %d,\"%s\": %s %s", S32(member->getId()), member->getObjectName(),
                         className, marker);
        } else {
            Con::logInfo("   %d: %s %s", S32(member->getId()), className, marker);
        }
    }
}

ConsoleMethod(SimSet, bringToFront, void, 3, 3, "set.bringToFront(object)") {
    SimObject* member = Sim::lookupObject(argv[2]);
    // at(0) needs a member to exist, hence the test for an empty set. An object outside the set is
    // ignored, as moveBefore then moves nothing.
    if (member && !object->empty()) {
        object->moveBefore(member, object->at(0));
    }
}

ConsoleMethod(SimSet, pushToBack, void, 3, 3, "set.pushToBack(object)") {
    if (SimObject* member = Sim::lookupObject(argv[2])) {
        object->moveBefore(member, nullptr);
    }
}

// Registered on SimObject, so it works on any object: one that is not a set logs a single line and
// returns 1. A maxDepth of 0 logs just the object, 1 adds its members.
ConsoleMethod(SimObject, dumpTree, S32, 2, 3, "obj.dumpTree([maxDepth])") {
    Vector<SimObject*> path;
    return dumpTree(object, 0, argc > 2 ? stringToInt(argv[2]) : -1, path);
}
