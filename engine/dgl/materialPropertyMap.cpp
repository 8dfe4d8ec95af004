// The material property map: its creation, lookups and the entries of "addMaterialMapping".
#include "dgl/materialPropertyMap.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Keeps one process-wide table of material properties, filled from script. A console call reaches
// instance, which finds or creates the map, and addMapping then turns each "key: value" entry into
// fields of the mapping with that name. Names are matched without regard to case, so a material
// has one mapping, and mapping it again rewrites that one. The helpers parse the values and give 0
// for numbers that are absent.
IMPLEMENT_CONOBJECT(MaterialPropertyMap);

namespace {

SimObjectPtr<MaterialPropertyMap> gMap;

// The text after a prefix's ':' without its leading blanks and tabs.
const char* valueAfter(const char* entry, size_t prefixLength) {
    const char* at = entry + prefixLength;
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    return at;
}

bool hasPrefix(const char* entry, const char* prefix) {
    // Only the prefix's length is compared, so the rest of the entry may be anything.
    return stringCompareNoCaseN(entry, prefix, std::strlen(prefix)) == 0;
}

// "name [reflectivity]": the name up to the next blank, the number after it (0 without).
void readEnvironment(const char* value, StringTableEntry& map, F32& reflectivity) {
    const char* blank = std::strchr(value, ' ');
    // "chrome 0.5" gives the name "chrome" and reflectivity 0.5. Only a blank separates them, not
    // a tab.
    const std::string name = blank ? std::string(value, blank) : std::string(value);
    // The interned string outlives the local one, so the mapping can keep the pointer.
    map = internString(name.c_str());
    reflectivity = blank ? F32(std::atof(blank + 1)) : 0.0f;
}

// Up to five blank-separated numbers, each at most 255 characters; missing ones are 0.
void readColors(const char* value, ColorF (&colors)[2]) {
    F32 tokens[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const char* at = value;
    for (F32& token : tokens) {
        while (*at == ' ') {
            ++at;
        }
        const char* end = at;
        while (*end && *end != ' ') {
            ++end;
        }
        // At the end of the text this is empty and atof gives 0, which fills the remaining tokens.
        const std::string text(at, std::min<size_t>(size_t(end - at), 255));
        token = F32(std::atof(text.c_str()));
        // Continues after the whole token, even when its text was cut at 255 characters.
        at = end;
    }
    // The two colours share red, green and blue and differ in the last component: "1 0.5 0 0.25
    // 0.75" gives (1, 0.5, 0, 0.25) and (1, 0.5, 0, 0.75).
    colors[0] = ColorF(tokens[0], tokens[1], tokens[2], tokens[3]);
    colors[1] = ColorF(tokens[0], tokens[1], tokens[2], tokens[4]);
}

} // namespace

MaterialPropertyMap* MaterialPropertyMap::instance() {
    if (gMap) {
        return gMap;
    }
    // Before the object model runs the map stands alone; the first call after it started
    // registers a map of its own.
    static MaterialPropertyMap* detached = nullptr;
    // Without the id dictionary an object cannot be registered yet, so one unregistered map is
    // made and reused.
    if (!Sim::idDictionary()) {
        if (!detached) {
            detached = new MaterialPropertyMap;
        }
        return detached;
    }
    Con::logDebugIn(Con::LogSystem::Initialization, "MaterialPropertyMap::instance");
    auto* map = new MaterialPropertyMap;
    // When registration fails, the detached map serves instead. gMap stays unset, so the next call
    // tries again.
    if (!map->addToSimNamed("MaterialPropertyMap")) {
        delete map;
        return detached ? detached : (detached = new MaterialPropertyMap);
    }
    if (SimGroup* root = Sim::rootGroup()) {
        root->addObject(map);
    }
    gMap = map;
    return map;
}

// A linear search that returns the first match, or -1 for a new name.
S32 MaterialPropertyMap::indexOf(const char* name) const {
    for (U32 i = 0; i < mappings.size(); ++i) {
        if (stringCompareNoCase(mappings[i].name, name) == 0) {
            return S32(i);
        }
    }
    return -1;
}

// argv[0] is the material name and must be present; the entries follow it.
bool MaterialPropertyMap::addMapping(S32 argc, const char** argv) {
    const StringTableEntry name = internString(argv[0]);
    S32 index = indexOf(name);
    if (index >= 0) {
        Con::logWarningIn(Con::LogSystem::General,
                          "Warning, overwriting material properties for: %s", name);
    } else {
        mappings.pushBack(MaterialMapping());
        index = S32(mappings.size()) - 1;
    }
    // Taken after the push, since growing the vector may move its elements.
    MaterialMapping& mapping = mappings[U32(index)];
    mapping.name = name;
    mapping.detailTexture = nullptr;
    mapping.environmentMap = nullptr;
    mapping.environmentCubeMap = nullptr;
    for (S32 i = 1; i < argc; ++i) {
        const char* entry = argv[i];
        // Each number passed to valueAfter is the length of its prefix with the colon. The colon
        // also keeps "environment:" from matching "environmentCube:", so the order of these tests
        // does not matter.
        if (hasPrefix(entry, "detail:")) {
            mapping.detailTexture = internString(valueAfter(entry, 7));
        } else if (hasPrefix(entry, "environment:")) {
            // Both environment entries write the same reflectivity, so the later one in the
            // argument list decides it.
            readEnvironment(valueAfter(entry, 12), mapping.environmentMap, mapping.reflectivity);
        } else if (hasPrefix(entry, "environmentCube:")) {
            readEnvironment(valueAfter(entry, 16), mapping.environmentCubeMap,
                            mapping.reflectivity);
        } else if (hasPrefix(entry, "color:")) {
            readColors(valueAfter(entry, 6), mapping.colors);
        } else if (hasPrefix(entry, "sound:")) {
            // Empty entries are skipped silently; an unknown one is logged and the rest are still
            // read.
            mapping.soundType = std::atoi(valueAfter(entry, 6));
        } else if (*entry) {
            Con::logWarningIn(Con::LogSystem::General,
                              "Warning, misunderstood material parameter: %s in materialEntry %s",
                              entry, name);
        }
    }
    return true;
}

ConsoleFunction(addMaterialMapping, bool, 2, 99, "(materialName, entry, ...)") {
    // Drops the function's own name from the arguments: a call with "rock" and "sound: 2" arrives
    // with argc 3 and passes on 2, with "rock" first. The minimum of 2 guarantees that the name is
    // there.
    return MaterialPropertyMap::instance()->addMapping(argc - 1, argv + 1);
}
