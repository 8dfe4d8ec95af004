// Fuzz target: an archive as the mod "common" ("common.zip"), loaded at game start: the
// mods' search paths, "common/main.cs" and "doStart", then every other script it holds run
// by "exec" (compiled files among them). Seeds: mods whose scripts are the sample and test
// scripts, as sources and as compiled files, made by the tests' zip writer.
#include "console/scriptExec.h"
#include "core/zipArchive.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "platform/platformString.h"
#include "platformLinux/gameStartup.h"
#include "support/zipWriter.h"

#include <string>
#include <vector>

namespace {

bool endsWith(const std::string& text, const char* end) {
    const size_t length = stringLength(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptRunGuard guard;
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("common.zip", data, size);
    const char* argv[] = {"Environment"};
    loadMods(1, argv);
    ZipArchiveDirectory directory;
    if (!directory.open("common.zip")) {
        return 0;
    }
    std::vector<std::string> scripts;
    for (const ZipDirectoryEntry& entry : directory.getEntries()) {
        std::string path = std::string(entry.directory) + "/" + entry.name;
        if (endsWith(path, ".dso")) {
            path.resize(path.size() - 4);
        }
        if (path != "common/main.cs" && endsWith(path, ".cs")) {
            scripts.push_back(path);
        }
    }
    for (const std::string& script : scripts) {
        Con::executeFile(script.c_str(), true);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    const std::string main = FuzzSandbox::projectFile("sample/common/main.cs");
    std::vector<TestZip::Entry> sources = {{"main.cs", main}};
    std::vector<TestZip::Entry> compiled = {{"main.cs", main}};
    for (const auto& [name, text] : FuzzSandbox::projectScripts()) {
        sources.push_back({"scripts/" + name, text, TestZip::Stored});
        const std::string dso = FuzzSandbox::compiledScript(name.c_str(), text);
        if (!dso.empty()) {
            compiled.push_back({"compiled/" + name + ".dso", dso});
        }
    }
    seeds.add("sources.zip", TestZip::build(sources));
    seeds.add("compiled.zip", TestZip::build(compiled));
    seeds.add("main-only.zip", TestZip::build({{"main.cs", main, TestZip::Stored}}));
}
