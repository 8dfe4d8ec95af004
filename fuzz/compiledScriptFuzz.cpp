// Fuzz target: a compiled script file (".dso") run by "exec" without its source: the
// version word, the whole-file checks, the load and the interpreter over what it accepts.
// Seeds: the compiled files the script compiler writes of the sample and test scripts, in
// the current version and converted to version 33.
#include "console/compiledFileTestSupport.h"
#include "console/scriptExec.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptRunGuard guard;
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("fuzz/input.cs.dso", data, size);
    Con::executeFile("fuzz/input.cs", true);
    return 0;
}

FUZZ_SEEDS(seeds) {
    for (const auto& [name, text] : FuzzSandbox::projectScripts()) {
        const std::string compiled = FuzzSandbox::compiledScript(name.c_str(), text);
        if (!compiled.empty()) {
            seeds.add(name + ".dso", compiled);
            seeds.add(name + ".v33.dso", toVersion33(compiled));
        }
    }
}
