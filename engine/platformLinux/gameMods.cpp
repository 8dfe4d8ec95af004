// The mods: resource search paths, "$modPath", every mod's "main.cs" and "doStart".
#include "platformLinux/gameStartup.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/namespace.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

namespace {

// Holds every realistic list of mods; a longer one is refused.
constexpr U32 ModPathSize = 1024;
// Limits the "mod/main.cs" path that loadMod builds for the exec call.
constexpr U32 MainScriptPathSize = 1024;

// Two orders of the same mods: searchPaths goes to the resource manager as it stands, while
// scriptMods becomes "$modPath" and is loaded from the back. The pointers are literals or argv
// words and are not owned here.
struct ModLists {
    Vector<const char*> searchPaths;
    Vector<const char*> scriptMods;
};

bool hasDevFolder() {
    return isRegularFile("dev/main.cs") || isRegularFile("dev/main.cs.dso") ||
           isRegularFile("dev.zip");
}

// The word after each "-mods" (exact case); that word is not read as an option again.
void collectCommandLineMods(S32 argc, const char** argv, Vector<const char*>& mods) {
    // A "-mods" at the very end has no word after it and is ignored.
    for (S32 i = 0; i + 1 < argc; ++i) {
        if (stringCompare(argv[i], "-mods") == 0) {
            // The extra step makes "-mods -mods x" yield one mod named "-mods"; "x" is then passed
            // over.
            mods.pushBack(argv[++i]);
        }
    }
}

void collectMods(S32 argc, const char** argv, ModLists& lists) {
    const bool dev = hasDevFolder();
    Vector<const char*> extraMods;
    collectCommandLineMods(argc, argv, extraMods);
    for (const char* path :
         {"platform", "dev", "projects", "common", "dc", "web", "small", "user"}) {
        // "dev" and "web" are listed only when their marker files exist; the other names go in
        // without a check.
        const bool present = (stringCompare(path, "dev") != 0 || dev) &&
                             (stringCompare(path, "web") != 0 || isRegularFile("web/index.html"));
        if (present) {
            lists.searchPaths.pushBack(path);
        }
    }
    for (const char* mod : {"dev", "platform", "projects", "common"}) {
        if (stringCompare(mod, "dev") != 0 || dev) {
            lists.scriptMods.pushBack(mod);
        }
    }
    // Extra mods come last in both lists, so their scripts run before the built-in ones.
    // Duplicates are kept.
    for (const char* mod : extraMods) {
        lists.searchPaths.pushBack(mod);
        lists.scriptMods.pushBack(mod);
    }
}

// The mods joined with ";"; false when they do not fit.
bool joinModPath(const Vector<const char*>& mods, char (&modPath)[ModPathSize]) {
    modPath[0] = '\0';
    U32 length = 0;
    for (U32 i = 0; i < mods.size(); ++i) {
        // Every mod but the first also pays for its ";": "dev" then "platform" needs 3, then 9,
        // for a length of 12.
        const U32 needed = stringLength(mods[i]) + (i > 0 ? 1 : 0);
        // Equality is refused too, which keeps one byte for the terminator: 1023 characters fit,
        // 1024 do not.
        if (length + needed >= ModPathSize) {
            return false;
        }
        if (i > 0) {
            modPath[length++] = ';';
        }
        stringCopy(modPath + length, mods[i]);
        length += stringLength(mods[i]);
    }
    return true;
}

// A dev mod counts only with its reloadable start script and without a compiled copy of it
// at the top of the folder.
bool isValidDevMod() {
    // The lookups go through the resource manager, so loadMods has to set the search paths first.
    ResManager* manager = ResManager::get();
    const bool reloadable = manager->findEntry("dev/data/initReloadable.cs.dso") ||
                            manager->findEntry("dev/data/initReloadable.cs");
    return reloadable && !manager->findEntry("dev/initReloadable.cs.dso");
}

void loadMod(const char* mod) {
    if (stringCompare(mod, "dev") == 0) {
        // An invalid dev mod is skipped without stopping the others, though its name stays in
        // "$modPath".
        if (!isValidDevMod()) {
            Con::logErrorIn(Con::LogSystem::Initialization, "Invalid Dev MOD Detected");
            return;
        }
        Con::setVariableValue("$dev_check_version", "1234");
    }
    Con::logInfoIn(Con::LogSystem::Initialization, "--------- Loading MOD: %s---------", mod);
    char mainScript[MainScriptPathSize];
    formatBuffer(mainScript, sizeof(mainScript), "%s/main.cs", mod);
    Con::executeFunction(2, "exec", mainScript);
}

} // namespace

bool loadMods(S32 argc, const char** argv) {
    ModLists lists;
    collectMods(argc, argv, lists);
    ResManager::get()->setModPaths(lists.searchPaths.size(), lists.searchPaths.data());
    char modPath[ModPathSize];
    // A refused list ends the start before any mod script has run.
    if (!joinModPath(lists.scriptMods, modPath)) {
        Con::logErrorIn(Con::LogSystem::Initialization,
                        "loadMods: the mods do not fit in %u characters of $modPath",
                        ModPathSize - 1);
        return false;
    }
    Con::setVariableValue("$modPath", modPath);
    Con::logInfoIn(Con::LogSystem::Initialization, "--------- Loading MODS ---------");
    Con::logInfoIn(Con::LogSystem::Initialization, "$modPath = \"%s\"", modPath);
    // Counting from size down to 1 and indexing with i - 1 keeps the unsigned counter from
    // wrapping below zero.
    for (U32 i = lists.scriptMods.size(); i > 0; --i) {
        loadMod(lists.scriptMods[i - 1]);
    }
    Con::executeFunction(1, "doStart");
    Namespace::setTablesEnabled(true);
    return true;
}
