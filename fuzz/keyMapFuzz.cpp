// Fuzz target: a key-map file (the script that ActionMap's "save" writes) run by "exec";
// then every key-binding map it made takes key, button and axis events, and is saved,
// read back by exec and saved again: both saved files must be the same. Seeds: maps with
// key, modifier, mouse and joystick bindings, dead zones, scales and command pairs, saved
// by ActionMap::save.
#include "console/consoleCall.h"
#include "console/scriptExec.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "platform/inputEvent.h"
#include "sim/actionMap.h"

#include <string>
#include <vector>

namespace {

constexpr U32 MaxMapsChecked = 4;

// Collects the maps into a list before any of them is used, because the caller goes on to send
// events and run script files that can delete or create objects. Entries are weak in effect: the
// caller tests isNull before it dereferences one.
std::vector<SimObjectPtr<ActionMap>> mapsInTree() {
    std::vector<SimObjectPtr<ActionMap>> maps;
    for (SimSetTreeIterator walk(Sim::rootGroup()); SimObject* object = walk.current();
         walk.advanceGroupsOnly()) {
        if (ActionMap* map = dynamic_cast<ActionMap*>(object)) {
            maps.emplace_back(map);
        }
    }
    return maps;
}

// Each press comes before its release, so a binding with a command pair sees both halves in order.
// The B events carry LShift to reach bindings made with a modifier, and include a repeat between
// press and release.
void pressKeys(ActionMap& map) {
    const InputEvent events[] = {
        makeKeyEvent(InputEvent::KeyA, InputEvent::Make, 0, 'a'),
        makeKeyEvent(InputEvent::KeyA, InputEvent::Break, 0, 'a'),
        makeKeyEvent(InputEvent::KeyA + 1, InputEvent::Make, InputEvent::LShift, 'B'),
        makeKeyEvent(InputEvent::KeyA + 1, InputEvent::Repeat, InputEvent::LShift, 'B'),
        makeKeyEvent(InputEvent::KeyA + 1, InputEvent::Break, InputEvent::LShift, 'B'),
    };
    for (const InputEvent& event : events) {
        map.processAction(event);
    }
    // The axis event is filled in by hand. Its value of 0.5 lies outside a dead zone such as the
    // seed's -0.1 to 0.1.
    InputEvent axis;
    axis.deviceType = InputEvent::MouseDevice;
    axis.objType = InputEvent::XAxis;
    axis.objInst = InputEvent::XAxis;
    axis.action = InputEvent::Move;
    axis.fValue = 0.5f;
    map.processAction(axis);
}

// The map's saved file, saved under path.
std::string saved(ActionMap& map, const char* path) {
    map.save(path, false);
    return FuzzSandbox::readFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptRunGuard guard;
    // Removes the files of the previous input, so a save that writes nothing cannot be mistaken
    // for success by reading an old file.
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("fuzz/keys.cs", data, size);
    // Must be taken before the script runs: only files are cleared between inputs, so maps left by
    // earlier inputs may still be in the tree and are told apart by this list.
    const std::vector<SimObjectPtr<ActionMap>> before = mapsInTree();
    Con::executeFile("fuzz/keys.cs", true);
    U32 checked = 0;
    for (SimObjectPtr<ActionMap>& map : mapsInTree()) {
        bool old = false;
        for (const SimObjectPtr<ActionMap>& earlier : before) {
            old = old || earlier.getObject() == map.getObject();
        }
        if (old || map.isNull() || checked++ == MaxMapsChecked) {
            continue;
        }
        pressKeys(*map);
        // The events may have run a command that deleted the map, so the pointer is tested again.
        // The name must also look up to this very map, or the later lookup would compare a
        // different object.
        const char* name = map.isNull() ? nullptr : map->getObjectName();
        // The saved file deletes whatever holds the name before it makes the map again.
        if (!name || !name[0] || Sim::lookupObject(name) != map.getObject()) {
            continue;
        }
        const std::string first = saved(*map, "fuzz/saved1.cs");
        Con::executeFile("fuzz/saved1.cs", true);
        // Looked up afresh by name, since running the saved file replaces the map that was saved.
        // The cast gives null if the name is gone or belongs to another type.
        ActionMap* reread = dynamic_cast<ActionMap*>(Sim::lookupObject(name));
        if (!first.empty() && reread) {
            const std::string second = saved(*reread, "fuzz/saved2.cs");
            // The two saves are compared with each other, not with the input, which may be any
            // script text. A mismatch traps, so the fuzzer reports the input as a crash.
            if (second.empty() || second != first) {
                __builtin_trap();
            }
        }
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    ScriptRunGuard guard;
    Con::evaluateScript(
        "new ActionMap(FuzzSeedMap);"
        "FuzzSeedMap.bind(keyboard, \"a\", moveLeft);"
        "FuzzSeedMap.bind(keyboard, \"shift-ctrl x\", toggleThing);"
        "FuzzSeedMap.bindCmd(keyboard, \"alt enter\", \"toggleFullScreen();\", \"\");"
        "FuzzSeedMap.bindCmd(keyboard, \"space\", \"$jump = 1;\", \"$jump = 0;\");"
        "FuzzSeedMap.bind(mouse0, \"xaxis\", \"SD\", \"2.5\", \"-0.1 0.1\", yaw);"
        "FuzzSeedMap.bind(mouse0, \"button0\", fire);"
        "FuzzSeedMap.bind(joystick0, \"yaxis\", \"I\", pitch);"
        "FuzzSeedMap.bind(keyboard, \"anykey\", anything);"
        "new ActionMap(FuzzEmptyMap);",
        false, "fuzz/keySeeds.cs");
    ActionMap* seedMap = dynamic_cast<ActionMap*>(Sim::lookupObject("FuzzSeedMap"));
    ActionMap* emptyMap = dynamic_cast<ActionMap*>(Sim::lookupObject("FuzzEmptyMap"));
    if (!seedMap || !emptyMap) {
        return;
    }
    const std::string bindings = saved(*seedMap, "seeds/keys.cs");
    seeds.add("bindings.cs", bindings);
    // Reuses the path of the first save, which is harmless because its contents are already held
    // in bindings.
    seeds.add("empty.cs", saved(*emptyMap, "seeds/keys.cs"));
    seeds.add("two-maps.cs", bindings + "\r\nnew ActionMap(SecondMap);\r\n"
                                        "SecondMap.bind(keyboard, \"b\", back);\r\n");
}
