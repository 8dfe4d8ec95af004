// The relight filter, the bulk script recompile and the version text of the lighting add-on.
#include "lighting/lightingUtilities.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "core/resManager.h"
#include "math/mathTypes.h"

#include <cstdio>
#include <string>
#include <vector>

// Relighting asks relightFilterAccepts about each object's box, and the answer combines these
// script-bound settings with a centre that is set separately from code. The recompile gathers file
// names from the resource manager and passes each to the script function "compile". The version
// text is formatted on request from a constant table.
RelightFilterSettings gRelightFilter;

namespace {

// The filter cube is built around this point, not around the script variable
// kvFilterRelightByDistancePosition, which relightFilterAccepts does not read.
Point3F gRelightCentre(0.0f, 0.0f, 0.0f);

constexpr const char* kDashedLine = "//-----------------------------------------------";

struct CompiledOption {
    const char* name;
    bool enabled;
};

// These entries only supply text for kvLightingBanner; changing a flag here changes the printed
// word and switches no feature.
constexpr CompiledOption kCompiledOptions[] = {
    {"KV_LIGHTING", true},
    {"KV_USE_TERRAIN_COLOR_CORRECTION", true},
    {"KV_STATIC_LIGHT_SHADOWS_BLUR", true},
    {"KV_TRANSPARENT_INTERIORS", false},
    {"KV_ADVANCED_INTERIOR_LIGHTING", true},
    {"KV_ADVANCED_DYNAMIC_SHADOWS", true},
    {"KV_ADVANCED_DTS_DYNAMIC_LIGHTING", true},
    {"KV_ADVANCED_PARTICLE_LIGHTING", true},
    {"KV_OVEREXPOSED_SELFILLUMINATION", true},
    {"KV_INTERIOR_DETAILMAPPING", true},
};

// Compiles every file matching the pattern; the number of files.
U32 compileMatches(ResManager& manager, const char* pattern) {
    // Gather first: compiling may itself list files and so disturb the one iteration.
    std::vector<std::string> paths;
    char* path = nullptr;
    ResourceObject* token = nullptr;
    // The token carries the search position from one call to the next, so it must start null and
    // be left alone. Each path is copied before its buffer is freed.
    while (manager.findMatch(pattern, &path, &token)) {
        paths.emplace_back(path);
        memoryFree(path);
    }
    for (const std::string& match : paths) {
        // The name goes to compile as an argument, never pasted into script text.
        const char* argv[2] = {"compile", match.c_str()};
        Con::callFunction(2, argv);
    }
    // Counts the files handed to "compile"; the result of each call is not examined.
    return U32(paths.size());
}

} // namespace

void registerRelightFilterVariables() {
    // The console keeps working on these addresses, which is possible because the settings are a
    // global that lives as long as the program.
    RelightFilterSettings& f = gRelightFilter;
    Con::bindNativeVariable("SceneLighting::kvFilterRelight", TypeBool, &f.kvFilterRelight);
    Con::bindNativeVariable("SceneLighting::kvFilterRelightVisible", TypeBool,
                            &f.kvFilterRelightVisible);
    Con::bindNativeVariable("SceneLighting::kvFilterRelightByDistance", TypeBool,
                            &f.kvFilterRelightByDistance);
    Con::bindNativeVariable("SceneLighting::kvFilterRelightByVisiblity", TypeBool,
                            &f.kvFilterRelightByVisiblity);
    Con::bindNativeVariable("SceneLighting::kvFilterRelightByDistanceRadius", TypeF32,
                            &f.kvFilterRelightByDistanceRadius);
    Con::bindNativeVariable("SceneLighting::kvFilterRelightByDistancePosition", TypePoint3F,
                            &f.kvFilterRelightByDistancePosition);
}

void setRelightFilterCentre(const Point3F& centre) {
    gRelightCentre = centre;
}

const Point3F& relightFilterCentre() {
    return gRelightCentre;
}

bool relightFilterAccepts(const Box3F& worldBox, bool force) {
    const RelightFilterSettings& f = gRelightFilter;
    // Both flags must be on for the filter to apply; otherwise every box passes. Forcing skips
    // this shortcut and runs the tests below whatever the two flags say.
    if (!(f.kvFilterRelight && f.kvFilterRelightByDistance) && !force) {
        return true;
    }
    if (!f.kvFilterRelightVisible) {
        return false;
    }
    // The radius is half the cube's edge: 20 gives a cube 40 units wide, whose corners lie farther
    // than 20 from the centre. Overlap is enough, so with the centre at the origin a box spanning
    // 18 to 30 in x still counts if it meets the cube in y and z.
    const F32 half = f.kvFilterRelightByDistanceRadius;
    const Point3F reach(half, half, half);
    const Box3F cube(gRelightCentre - reach, gRelightCentre + reach);
    return worldBox.overlapsBox(cube);
}

const char* kvLightingBanner(bool withOptions) {
    static char text[1024];
    // The running length is the offset of the next write. snprintf returns the length it wanted to
    // write, even when cut short, so the whole text must stay under 1024 characters or the offset
    // would pass the end of the buffer.
    S32 used = std::snprintf(text, sizeof(text),
                             "Lumenset Lighting System (engine) version 1.4.0.0\n"
                             "  Lumenset Core version: 2.2\n"
                             "  Based on Ostrel version: 1.4\n");
    if (withOptions) {
        used += std::snprintf(text + used, sizeof(text) - size_t(used),
                              "  Compiled lighting options:\n");
        for (const CompiledOption& option : kCompiledOptions) {
            // Joined first so that the padding covers name and dash together and the states line
            // up. The field is 39 wide and the longest label now takes 38; a longer name would
            // push its state out of line.
            const std::string label = std::string("    ") + option.name + " -";
            used += std::snprintf(text + used, sizeof(text) - size_t(used), "%-39s%s\n",
                                  label.c_str(), option.enabled ? "enabled" : "disabled");
        }
    }
    return text;
}

U32 kvCompileAllScripts() {
    Con::logInfo("%s", "");
    Con::logInfo("%s", kDashedLine);
    Con::logInfo("%s", "Lumenset Lighting System");
    Con::logInfo("%s", "");
    Con::logInfo("Performing full script recompile...");
    Con::logInfo("Compiling cs files...");
    U32 count = 0;
    ResManager* manager = ResManager::get();
    // Without a resource manager the messages still appear and the count stays 0.
    if (manager) {
        count += compileMatches(*manager, "*.cs");
    }
    Con::logInfo("%s", "");
    Con::logInfo("Compiling gui files...");
    if (manager) {
        count += compileMatches(*manager, "*.gui");
    }
    Con::logInfo("%s", "");
    Con::logInfo("Done (%d files compiled).", S32(count));
    Con::logInfo("%s", "");
    Con::logInfo("%s", kDashedLine);
    Con::logInfo("%s", "");
    return count;
}

// Takes no arguments beyond its own name and returns nothing to script; the count shows only in
// the log.
ConsoleFunction(kvCompileAllScripts, void, 1, 1, "()") {
    kvCompileAllScripts();
}
