// ActionMap: bindings, the dispatch of input events to them, the break table, and stacking
// maps in "ActiveActionMapSet".
#include "sim/actionMap.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(ActionMap);

// Shared by all maps, so a release can be matched after the map that took the press is popped or
// deleted. Entries therefore hold their own copies of command texts and no pointer to a map or
// node.
Vector<ActionMap::BreakEntry> ActionMap::smBreakTable;
// Read by handleEvent alone; the first active map keeps receiving events while this is false.
bool ActionMap::smActionMapsEnabled = true;

namespace {

// anykey stands for every key whose code lies here: letters, punctuation, the numeric pad,
// function keys and the lock, modifier and Windows keys.
constexpr U32 FirstAnyKeyCode = 33;
constexpr U32 LastAnyKeyCode = 126;

// Null stays null, while an empty text becomes an allocated empty string. The copy comes from
// stringDuplicate, so it has to be released through TextFree and not with delete.
ActionMap::OwnedText ownedCopy(const char* text) {
    return ActionMap::OwnedText(text ? stringDuplicate(text, __FILE__, __LINE__) : nullptr);
}

// The modifiers must be equal even for an anykey node, so a plain anykey binding does not match a
// shifted key here; findNodeWithRetry gives it a second chance. Code 65 satisfies anykey, while 32
// and 127 fall just outside the range.
bool nodeMatches(const ActionMap::Node& node, U32 modifiers, U32 code) {
    if (node.modifiers != modifiers) {
        return false;
    }
    return node.action == code ||
           (node.action == InputEvent::AnyKey && code >= FirstAnyKeyCode && code <= LastAnyKeyCode);
}

// The value a make or break hands its binding.
F32 bindingValue(F32 value, U32 flags, F32 deadZoneBegin, F32 deadZoneEnd, F32 scale) {
    // The order of the steps matters. Ranged first maps 0..1 to -1..1, so a release with value 0
    // becomes -1. Inversion then mirrors within the current range: 1 becomes -1 when ranged, but 0
    // when not.
    if (flags & ActionMap::Ranged) {
        value = 2.0f * value - 1.0f;
    }
    if (flags & ActionMap::Inverted) {
        value = (flags & ActionMap::Ranged) ? -value : 1.0f - value;
    }
    if (flags & ActionMap::HasScale) {
        value *= scale;
    }
    // The dead zone is compared with the value after scaling, and both ends belong to it. With
    // scale 0.5 and a zone of -0.2 to 0.2, an input of 0.3 becomes 0.15 and ends as 0.
    if ((flags & ActionMap::HasDeadZone) && deadZoneBegin <= value && value <= deadZoneEnd) {
        value = 0.0f;
    }
    return value;
}

// Members of the active set that are key-binding maps; anything else a script put there is
// passed over.
ActionMap* asActionMap(SimObject* object) {
    if (!object) {
        return nullptr;
    }
    // Walks from the object's own class up through its parents, so classes derived from ActionMap
    // are accepted too. The static_cast is valid only because this walk has found ActionMap in the
    // chain.
    for (AbstractClassRep* rep = object->getClassRep(); rep; rep = rep->parentClass()) {
        if (rep == ActionMap::getStaticClassRep()) {
            return static_cast<ActionMap*>(object);
        }
    }
    return nullptr;
}

// The letters of a flag word, in any case; other letters are ignored.
U32 readFlagWord(const char* word) {
    U32 flags = 0;
    for (const char* letter = word; *letter; ++letter) {
        // Setting bit 0x20 folds an ASCII capital onto its small letter: 'D' is 0x44 and becomes
        // 0x64, 'd'.
        switch (*letter | 0x20) {
        case 'd':
            flags |= ActionMap::HasDeadZone;
            break;
        case 'i':
            flags |= ActionMap::Inverted;
            break;
        case 's':
            flags |= ActionMap::HasScale;
            break;
        case 'r':
            flags |= ActionMap::Ranged;
            break;
        default:
            break;
        }
    }
    return flags;
}

bool globalMapRoute(const PlatformEvent& event) {
    return ActionMap::handleEventGlobal(readInputEvent(event));
}

bool actionMapsRoute(const PlatformEvent& event) {
    return ActionMap::handleEvent(readInputEvent(event));
}

} // namespace

// The counterpart of the allocation in ownedCopy; both have to stay on the same allocator.
void ActionMap::TextFree::operator()(char* text) const {
    memoryFree(text);
}

ActionMap::~ActionMap() = default;

bool ActionMap::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Gives the script field "lastkey" an empty text to show until processMake stores the first
    // keyboard press.
    mLastKey = internString("", true);
    if (SimGroup* group = Sim::actionMapGroup()) {
        group->addObject(this);
    }
    return true;
}

void ActionMap::registerFields() {
    Parent::registerFields();
    declareScalarField("lastkey", TypeCaseString, Offset(mLastKey, ActionMap));
}

// ---- Binding ------------------------------------------------------------------------------

ActionMap::DeviceMap* ActionMap::findDeviceMap(U32 deviceType, U32 deviceInst) const {
    for (const std::unique_ptr<DeviceMap>& map : mDeviceMaps) {
        if (map->deviceType == deviceType && map->deviceInst == deviceInst) {
            return map.get();
        }
    }
    return nullptr;
}

// Rebinding the same key and modifiers changes the node in place, keeping its position.
ActionMap::Node* ActionMap::findOrCreateNode(U32 deviceType, U32 deviceInst,
                                             const KeyDescriptor& descriptor) {
    DeviceMap* map = findDeviceMap(deviceType, deviceInst);
    if (!map) {
        // Device maps are held by pointer, so growing this vector does not move a DeviceMap or
        // invalidate a pointer to one.
        mDeviceMaps.pushBack(std::unique_ptr<DeviceMap>(new DeviceMap));
        map = mDeviceMaps.last().get();
        map->deviceType = deviceType;
        map->deviceInst = deviceInst;
    }
    for (Node& node : map->nodes) {
        // Compares the action exactly instead of using nodeMatches, so an anykey binding and a
        // binding of one letter remain separate nodes. This search also keeps each pair of
        // modifiers and action unique within a device map, which unbind relies on.
        if (node.modifiers == descriptor.modifiers && node.action == descriptor.action) {
            return &node;
        }
    }
    map->nodes.pushBack(Node());
    Node& node = map->nodes.last();
    node.modifiers = descriptor.modifiers;
    node.action = descriptor.action;
    // The pointer leads into the vector's storage and holds only until nodes are next added or
    // erased; callers fill the node in at once.
    return &node;
}

bool ActionMap::processBind(S32 argc, const char** argv) {
    U32 deviceType = 0;
    U32 deviceInst = 0;
    if (!getDeviceTypeAndInstance(argv[0], deviceType, deviceInst)) {
        Con::logInfo("processBind: unknown device: %s", argv[0]);
        return false;
    }
    KeyDescriptor descriptor;
    if (!parseKeyDescriptor(descriptor, argv[1])) {
        Con::logInfo("Could not create a description for binding: %s", argv[1]);
        return false;
    }
    BindItems items;
    if (!readBindItems(argc, argv, items)) {
        Con::logInfo("Improperly specified bind for key: %s", argv[2]);
        return false;
    }
    // Reached only after device, descriptor and items have all been parsed, so a rejected bind
    // leaves the existing binding untouched and creates no empty node.
    Node* node = findOrCreateNode(deviceType, deviceInst, descriptor);
    node->flags = items.flags;
    node->deadZoneBegin = items.deadZoneBegin;
    node->deadZoneEnd = items.deadZoneEnd;
    node->scale = items.scale;
    // items.function still points into the caller's argv; interning gives the node a text that
    // outlasts the call. A non-null function also tells checkBreakTable to call it instead of
    // evaluating a command.
    node->function = internString(items.function);
    return true;
}

bool ActionMap::processBindCmd(const char* device, const char* descriptorText,
                               const char* makeCommand, const char* breakCommand) {
    U32 deviceType = 0;
    U32 deviceInst = 0;
    if (!getDeviceTypeAndInstance(device, deviceType, deviceInst)) {
        Con::logInfo("processBindCmd: unknown device: %s", device);
        return false;
    }
    KeyDescriptor descriptor;
    if (!parseKeyDescriptor(descriptor, descriptorText)) {
        Con::logInfo("Could not create a description for binding: %s", descriptorText);
        return false;
    }
    Node* node = findOrCreateNode(deviceType, deviceInst, descriptor);
    // Assigning the flags outright drops any Ranged, Inverted, scale or dead-zone flag left by an
    // earlier bind of the same key.
    node->flags = BindCommand;
    node->deadZoneBegin = 0.0f;
    node->deadZoneEnd = 0.0f;
    node->scale = 1.0f;
    // The null function is what marks a command binding in the break table: checkBreakTable tests
    // the function, not the BindCommand flag.
    node->function = nullptr;
    node->makeCommand = ownedCopy(makeCommand ? makeCommand : "");
    node->breakCommand = ownedCopy(breakCommand ? breakCommand : "");
    return true;
}

// An emptied device map stays.
void ActionMap::unbind(const char* device, const char* descriptorText) {
    U32 deviceType = 0;
    U32 deviceInst = 0;
    KeyDescriptor descriptor;
    if (!getDeviceTypeAndInstance(device, deviceType, deviceInst) ||
        !parseKeyDescriptor(descriptor, descriptorText)) {
        return;
    }
    DeviceMap* map = findDeviceMap(deviceType, deviceInst);
    if (!map) {
        return;
    }
    for (U32 i = 0; i < map->nodes.size(); ++i) {
        const Node& node = map->nodes[i];
        if (node.modifiers == descriptor.modifiers && node.action == descriptor.action) {
            // Erasing shifts the later nodes and leaves the reference stale, so the method returns
            // at once. A key that is held down keeps its break entry, and its release still runs.
            map->nodes.eraseAt(i);
            return;
        }
    }
}

// items := function | flagWord [deadZone] [scale] function, the dead zone with the "D" flag
// and the scale with the "S" flag; false when the count does not fit the flags.
bool ActionMap::readBindItems(S32 argc, const char** argv, BindItems& items) {
    S32 next = 2;
    if (argc != 3) {
        items.flags = readFlagWord(argv[next++]);
        // Counts the argument total the flags call for: next is 3 here, so "SD" needs 3 + 1 + 1 +
        // 1 = 6, namely device, descriptor, flags, dead zone, scale and function. The order of the
        // letters has no influence on the order of the arguments.
        const S32 needed =
            next + ((items.flags & HasDeadZone) ? 1 : 0) + ((items.flags & HasScale) ? 1 : 0) + 1;
        if (argc != needed) {
            return false;
        }
        if (items.flags & HasDeadZone) {
            // Both ends of the zone are read from a single argument, which is why the dead zone
            // adds just one to the count.
            scanString(argv[next++], "%f %f", &items.deadZoneBegin, &items.deadZoneEnd);
        }
        if (items.flags & HasScale) {
            items.scale = stringToFloat(argv[next++]);
        }
    }
    items.function = argv[next];
    return true;
}

// ---- Queries ------------------------------------------------------------------------------

const ActionMap::Node* ActionMap::findNode(U32 deviceType, U32 deviceInst, U32 modifiers,
                                           U32 code) const {
    const DeviceMap* map = findDeviceMap(deviceType, deviceInst);
    if (!map) {
        return nullptr;
    }
    // Nodes store normalised pairs, so the event's raw modifiers must be brought to the same form
    // before they can be compared for equality.
    const U32 pairs = normalizeModifiers(modifiers);
    // The first match in binding order wins. An anykey node bound before a node for one letter
    // with the same modifiers therefore hides that letter's node.
    for (const Node& node : map->nodes) {
        if (nodeMatches(node, pairs, code)) {
            return &node;
        }
    }
    return nullptr;
}

const ActionMap::Node* ActionMap::findBinding(const char* device,
                                              const char* descriptorText) const {
    U32 deviceType = 0;
    U32 deviceInst = 0;
    KeyDescriptor descriptor;
    if (!getDeviceTypeAndInstance(device, deviceType, deviceInst) ||
        !parseKeyDescriptor(descriptor, descriptorText)) {
        return nullptr;
    }
    // This is the same lookup a press uses, so asking for a letter can return an anykey node.
    return findNode(deviceType, deviceInst, descriptor.modifiers, descriptor.action);
}

bool ActionMap::describeBinding(const char* function, char* buffer, U32 size) const {
    for (const std::unique_ptr<DeviceMap>& map : mDeviceMaps) {
        for (const Node& node : map->nodes) {
            if ((node.flags & BindCommand) || !node.function ||
                stringCompareNoCase(node.function, function) != 0) {
                continue;
            }
            char device[DeviceNameSize];
            char key[KeyNameSize];
            // A match whose device or key cannot be named ends the search with false; later
            // bindings of the same function are not tried.
            if (!getDeviceName(map->deviceType, map->deviceInst, device) ||
                !getKeyString(node.action, key)) {
                return false;
            }
            formatBuffer(buffer, size, "%s\t%s%s", device, getModifierString(node.modifiers), key);
            return true;
        }
    }
    return false;
}

// ---- Input --------------------------------------------------------------------------------

// A binding with these modifiers, else (when some were held) one without any.
const ActionMap::Node* ActionMap::findNodeWithRetry(const InputEvent& event, U32 code) const {
    const Node* node = findNode(event.deviceType, event.deviceInst, event.modifier, code);
    if (!node && event.modifier != 0) {
        node = findNode(event.deviceType, event.deviceInst, 0, code);
    }
    return node;
}

// A make looks up this map's bindings by objInst and a move by objType. A break ignores this map's
// bindings and consults only the shared table, so any map can be the one that resolves it.
bool ActionMap::processAction(const InputEvent& event) {
    switch (event.action) {
    case InputEvent::Make:
        return processMake(event);
    case InputEvent::Break:
        return checkBreakTable(event);
    case InputEvent::Move:
        return processMove(event);
    default:
        return false; // repeats are nobody's
    }
}

// The break entry is recorded before any script runs: the script may rebind the key or
// delete this map, and neither may change what the release runs.
bool ActionMap::processMake(const InputEvent& event) {
    const Node* node = findNodeWithRetry(event, event.objInst);
    if (!node) {
        return false;
    }
    if (event.deviceType == InputEvent::KeyboardDevice) {
        // Only the low eight bits of the character are kept, as a text of one character.
        const char key[2] = {char(U8(event.ascii)), '\0'};
        mLastKey = internString(key, true);
    }
    const F32 value = bindingValue(event.fValue, node->flags, node->deadZoneBegin,
                                   node->deadZoneEnd, node->scale);
    // Everything needed later is copied out of the node now, because the script started below may
    // rebind or unbind keys and leave the node pointer dangling.
    const StringTableEntry function = node->function;
    OwnedText makeCommand = ownedCopy(node->makeCommand.get());
    const bool isCommand = (node->flags & BindCommand) != 0;
    enterBreakEvent(event, *node);
    if (isCommand) {
        if (makeCommand) {
            Con::evaluateScript(makeCommand.get(), false, nullptr);
        }
    } else if (function && function[0]) {
        runFunction(function, value);
    }
    return true;
}

bool ActionMap::processMove(const InputEvent& event) {
    const Node* node = findNodeWithRetry(event, event.objType);
    if (!node) {
        return false;
    }
    // A move has nothing to evaluate for a command binding, but it is still reported as handled,
    // so lower maps do not see it.
    if ((node->flags & BindCommand) || !node->function || !node->function[0]) {
        return true;
    }
    F32 value = event.fValue;
    // Ranged plays no part in moves: inversion is a plain change of sign, so 0.25 becomes -0.25
    // and not 0.75.
    if (node->flags & Inverted) {
        value = -value;
    }
    if (node->flags & HasScale) {
        value *= node->scale;
    }
    // As in bindingValue, the zone applies to the scaled value. Mouse movement skips it, so small
    // mouse steps are passed on even if the binding has a dead zone.
    if (event.deviceType != InputEvent::MouseDevice && (node->flags & HasDeadZone) &&
        node->deadZoneBegin <= value && value <= node->deadZoneEnd) {
        value = 0.0f;
    }
    runFunction(node->function, value);
    return true;
}

void ActionMap::runFunction(StringTableEntry function, F32 value) {
    // The argument count includes the function's name, so the script function receives one
    // argument, the value as text.
    const char* argv[2] = {function, Con::floatToReturnBuffer(value)};
    Con::callFunction(2, argv);
}

void ActionMap::enterBreakEvent(const InputEvent& event, const Node& node) {
    BreakEntry* entry = nullptr;
    for (BreakEntry& existing : smBreakTable) {
        // Modifiers are not part of the key. Letting go of shift before the letter therefore still
        // finds the entry of the shifted press, and a second make of the same control overwrites
        // its entry instead of adding another.
        if (existing.deviceType == event.deviceType && existing.deviceInst == event.deviceInst &&
            existing.objInst == event.objInst) {
            entry = &existing;
            break;
        }
    }
    if (!entry) {
        smBreakTable.pushBack(BreakEntry());
        entry = &smBreakTable.last();
    }
    entry->deviceType = event.deviceType;
    entry->deviceInst = event.deviceInst;
    entry->objInst = event.objInst;
    entry->function = node.function;
    // The table takes its own copy, since the node and its texts may be gone by the time the key
    // is released.
    entry->breakCommand = ownedCopy(node.breakCommand.get());
    entry->flags = node.flags;
    entry->deadZoneBegin = node.deadZoneBegin;
    entry->deadZoneEnd = node.deadZoneEnd;
    entry->scale = node.scale;
}

// The entry leaves the table before its script runs, which may press or release keys of
// its own.
bool ActionMap::checkBreakTable(const InputEvent& event) {
    for (U32 i = 0; i < smBreakTable.size(); ++i) {
        const BreakEntry& candidate = smBreakTable[i];
        if (candidate.deviceType != event.deviceType || candidate.deviceInst != event.deviceInst ||
            candidate.objInst != event.objInst) {
            continue;
        }
        // Moving takes over the command text, so it survives the erase and stays alive while the
        // script runs. The candidate reference must not be used after this point.
        BreakEntry entry = std::move(smBreakTable[i]);
        smBreakTable.eraseAt(i);
        // The release goes through the same flags as the press. For a ranged binding with scale 2,
        // a value of 1 gives 2 on the press and 0 gives -2 on the release.
        const F32 value = bindingValue(event.fValue, entry.flags, entry.deadZoneBegin,
                                       entry.deadZoneEnd, entry.scale);
        if (!entry.function) {
            if (entry.breakCommand) {
                Con::evaluateScript(entry.breakCommand.get(), false, nullptr);
            }
        } else if (entry.function[0]) {
            runFunction(entry.function, value);
        }
        // The release counts as taken even if the binding had nothing to run for it.
        return true;
    }
    return false;
}

// Keys held at this moment lose their entries, so their releases run nothing and are reported as
// not handled.
void ActionMap::clearBreakTable() {
    smBreakTable.clear();
}

U32 ActionMap::breakTableSize() {
    return smBreakTable.size();
}

bool ActionMap::handleEventGlobal(const InputEvent& event) {
    SimSet* active = Sim::activeActionMapSet();
    if (!active || active->empty()) {
        return false;
    }
    ActionMap* global = asActionMap(active->at(0));
    // Because the break table is shared, this call also completes releases of presses that other
    // maps took, even while those maps are disabled.
    return global && global->processAction(event);
}

// A binding's script may push or pop maps; the walk goes over the members as they were.
bool ActionMap::handleEvent(const InputEvent& event) {
    SimSet* active = Sim::activeActionMapSet();
    if (!smActionMapsEnabled || !active) {
        return false;
    }
    Vector<SimObjectPtr<SimObject>> members;
    active->snapshotMembers(members);
    // Counts down from the last member and stops before index 0, which handleEventGlobal serves:
    // three members are visited as 2, then 1. With an empty set the test fails at once, before the
    // wrapped index could be used.
    for (U32 i = members.size(); i-- > 1;) {
        ActionMap* map = asActionMap(members[i]);
        if (map && map->processAction(event)) {
            return true;
        }
    }
    return false;
}

void ActionMap::installEventHandlers() {
    GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap, globalMapRoute);
    GameInterface::setEventHandler(GameInterface::EventRoute::ActionMaps, actionMapsRoute);
}

// ---- Stacking -----------------------------------------------------------------------------

void ActionMap::push() {
    if (SimSet* active = Sim::activeActionMapSet()) {
        active->appendObjectLast(this);
    }
}

void ActionMap::pop() {
    if (SimSet* active = Sim::activeActionMapSet()) {
        active->dropObject(this);
    }
}

void ActionMap::replaceAllOthers() {
    if (mReplacedOthers) {
        Con::logError("ActionMap::replaceAllOthers() - cannot push map more than once with "
                      "replaceAllOthers");
        return;
    }
    SimSet* active = Sim::activeActionMapSet();
    SimSet* inactive = Sim::inactiveActionMapSet();
    if (!active || !inactive) {
        return;
    }
    // Set only once both sets are known to exist, so a call that fails for lack of one can be
    // repeated.
    mReplacedOthers = true;
    // Takes members from the end until only the first is left, which reverses them: active G, A, B
    // leaves G active and B, A inactive.
    while (active->size() > 1) {
        SimObject* last = active->at(active->size() - 1);
        active->dropObject(last);
        inactive->appendObjectLast(last);
    }
    push();
}

void ActionMap::restoreAllOthers() {
    if (!mReplacedOthers) {
        Con::logError("ActionMap::restoreAllOthers() - cannot pop a map that hasn't been pushed "
                      "with replaceAllOthers");
        return;
    }
    SimSet* active = Sim::activeActionMapSet();
    SimSet* inactive = Sim::inactiveActionMapSet();
    if (!active || !inactive) {
        return;
    }
    active->dropObject(this);
    // Taking from the end again undoes the reversal: inactive B, A is appended as A, then B,
    // giving G, A, B. The whole inactive set is emptied, whoever filled it.
    while (!inactive->empty()) {
        SimObject* last = inactive->at(inactive->size() - 1);
        inactive->dropObject(last);
        active->appendObjectLast(last);
    }
    mReplacedOthers = false;
}

bool ActionMap::isActive() {
    SimSet* active = Sim::activeActionMapSet();
    const char* name = getObjectName();
    // The test goes by name, so a map without a name yields false.
    return active && name && active->findChildByPath(name) != nullptr;
}
