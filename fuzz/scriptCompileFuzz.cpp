// Fuzz target: script text through the scanner, the parser (and its tree listing) and both
// compiler passes, in memory and to a compiled file. A text that compiles to a file must load
// back from it as the same code: the listing of the reloaded file equals the listing of the
// text compiled in memory. Nothing is run. Seeds: the sample and test scripts.
#include "console/astDump.h"
#include "console/codeBlock.h"
#include "console/compileJob.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <string>

namespace {

std::string listing(const CodeBlock& block) {
    Vector<char> text;
    block.dump(text);
    return text.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringTableEntry name = internString("fuzz/input.cs");
    {
        CompileJob job(text.c_str(), name, CompilePurpose::Run);
        job.parse();
        Vector<char> tree;
        dumpSyntaxTree(job.statements(), tree);
    }
    CodeBlock inMemory;
    const bool compiled = inMemory.compileText(name, text.c_str());
    CodeBlock written;
    if (!written.compileToFile("fuzz/input.cs.dso", name, text.c_str())) {
        return 0;
    }
    std::string bytes = FuzzSandbox::readFile("fuzz/input.cs.dso");
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    U32 version = 0;
    CodeBlock loaded;
    // A file the compiler wrote always loads, and holds the code compiled in memory (a
    // text without statements compiles to an empty file, and to nothing in memory).
    if (!stream.read(&version) || !loaded.loadCompiled(name, stream, version) ||
        (compiled && listing(loaded) != listing(inMemory))) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    for (const auto& [name, text] : FuzzSandbox::projectScripts()) {
        seeds.add(name, text);
    }
}
