// The object model's process-wide services: start and teardown, the root group and the
// standard named sets and groups, lookup of objects by id, name or path, and object ids.
// Everything here belongs to the main thread; the event queue (simEvent.h) is the only
// part other threads may use.
#pragma once

class ConsoleArguments;

#include "console/simDictionary.h"
#include "console/simObject.h"

class SimDataBlockGroup;
class SimNameDictionary;
class SimSet;

// The standard sets and groups in their creation order: accessor, name, class. With the id
// counter at 4099 after the root group they take ids 4099 to 4114.
#define SIM_STANDARD_OBJECTS(X)                                                                    \
    X(activeActionMapSet, "ActiveActionMapSet", SimSet)                                            \
    X(inactiveActionMapSet, "InactiveActionMapSet", SimSet)                                        \
    X(ghostAlwaysSet, "GhostAlwaysSet", SimSet)                                                    \
    X(lightSet, "LightSet", SimSet)                                                                \
    X(wayPointSet, "WayPointSet", SimSet)                                                          \
    X(fxReplicatorSet, "fxReplicatorSet", SimSet)                                                  \
    X(fxFoliageSet, "fxFoliageSet", SimSet)                                                        \
    X(actionMapGroup, "ActionMapGroup", SimGroup)                                                  \
    X(clientGroup, "ClientGroup", SimGroup)                                                        \
    X(guiGroup, "GuiGroup", SimGroup)                                                              \
    X(guiDataGroup, "GuiDataGroup", SimGroup)                                                      \
    X(tcpGroup, "TCPGroup", SimGroup)                                                              \
    X(sslGroup, "SSLGroup", SimGroup)                                                              \
    X(clientConnectionGroup, "ClientConnectionGroup", SimGroup)                                    \
    X(dataBlockGroup, "DataBlockGroup", SimDataBlockGroup)                                         \
    X(kvMissionLightingFilterSet, "kvMissionLightingFilterSet", SimSet)

namespace Sim {

// Game start: the event queue (init), the dictionaries, "RootGroup" and the standard
// objects. Teardown deletes the whole tree, frees the dictionaries and clears the queue.
void createStandardGroups();
void tearDown();

// Null before start and after teardown.
SimGroup* rootGroup();
#define SIM_DECLARE_STANDARD_ACCESSOR(accessor, name, className) className* accessor();
SIM_STANDARD_OBJECTS(SIM_DECLARE_STANDARD_ACCESSOR)
#undef SIM_DECLARE_STANDARD_ACCESSOR

// The objects by id; null before start and after teardown. Inline: script finds an object
// by its id at every field it reads or writes.
extern SimIdDictionary* gIdDictionary;
inline SimObject* lookupObjectById(SimObjectId id) {
    return gIdDictionary ? gIdDictionary->find(id) : nullptr;
}
// An id in decimal, a name in any letter case, "/" followed by names separated by "/", or
// an id or name followed by "/" and further names. Null when nothing matches.
SimObject* lookupObject(const char* text);
// The same for argument index of a native call: an integer argument not negative is an id.
SimObject* lookupObject(ConsoleArguments& args, S32 index);
// The object of that id when it is a set; false with a null set otherwise.
bool lookupSetById(SimObjectId id, SimSet*& set);

// The id counter of ordinary objects: the id the next object takes, and taking it. When the
// counter runs past the last id it starts again at 4099, skipping ids still in use.
SimObjectId peekNextObjectId();
SimObjectId takeNextObjectId();

// For registration only: null while the object model is not started.
SimIdDictionary* idDictionary();
SimNameDictionary* nameDictionary();

} // namespace Sim
