// Script start-up cost: compiling a 10,000-line script (in memory, and into its compiled
// file) against loading that compiled file.
#include "console/codeBlock.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Compares three ways to get the same generated script into a CodeBlock or its compiled file. A
// folder object, built on first use, writes the script and compiles it once, so the load benchmark
// has its input even when it runs alone. The benchmarks that touch the compiled file create a
// resource manager for their own duration and destroy it at the end. All three report LineCount
// items per pass, which makes their rates comparable as lines per second.
constexpr int LineCount = 10000;
constexpr int LinesPerFunction = 10;
const char* const ScriptPath = "bench/script.cs";
const char* const CompiledPath = "bench/script.cs.dso";

// Functions of ten lines with arithmetic, texts, a loop, a branch, arrays and calls.
std::string makeScript() {
    // The loop makes 10,000 / 10 = 1,000 functions. Each must stay at LinesPerFunction lines, or
    // the reported line rate would be wrong. The number in the names and constants makes the
    // functions differ: function 7 computes %a + %b * 7.
    std::string text;
    for (int f = 0; f < LineCount / LinesPerFunction; ++f) {
        const std::string n = std::to_string(f);
        text += "function benchFunction" + n + "(%a, %b) {\n";
        text += "   %sum = %a + %b * " + n + ";\n";
        text += "   %text = \"value\" @ %sum SPC \"" + n + "\";\n";
        text += "   for (%i = 0; %i < 3; %i++) {\n";
        text += "      %sum += %i * 1.5;\n";
        text += "   }\n";
        text += "   if (%sum > 100) { %text = %text @ \"!\"; }\n";
        text += "   $benchResult[" + n + "] = %text;\n";
        text += "   return strlen(%text) + %sum;\n";
        text += "}\n";
    }
    return text;
}

// The script and its compiled file in a temporary folder, removed at the end.
class ScriptFolder {
public:
    // The order matters: the previous folder is remembered before entering the new one, the
    // relative paths are used only after entering, and the string table exists before the name is
    // interned. The resource manager lives only for the compile, so each benchmark can create its
    // own.
    ScriptFolder() : mText(makeScript()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scriptbench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string.
        mRoot = mkdtemp(pattern.data());
        mPrevious = std::filesystem::current_path();
        enter();
        std::filesystem::create_directories("bench");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk afterwards.
        std::ofstream(ScriptPath, std::ios::binary) << mText;
        StringTable::createGlobal();
        mName = internString(ScriptPath);
        ResManager::create(false);
        CodeBlock scratch;
        scratch.compileToFile(CompiledPath, mName, mText.c_str());
        ResManager::destroy();
    }
    // The working folder is moved back first, so that the process does not stand in the folder
    // being removed.
    ~ScriptFolder() {
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mRoot);
    }

    // Other benchmarks move the working folder too.
    void enter() const { std::filesystem::current_path(mRoot); }
    const std::string& text() const { return mText; }
    StringTableEntry name() const { return mName; }

private:
    std::string mText;
    std::string mRoot;
    std::filesystem::path mPrevious;
    StringTableEntry mName = nullptr;
};

const ScriptFolder& scriptFolder() {
    static const ScriptFolder folder;
    folder.enter();
    return folder;
}

void compileInMemory(benchmark::State& state) {
    const ScriptFolder& folder = scriptFolder();
    for (auto _ : state) {
        // A new block for each pass keeps code from an earlier compile out of the measurement; its
        // construction and destruction are timed too.
        CodeBlock block;
        benchmark::DoNotOptimize(block.compileText(folder.name(), folder.text().c_str()));
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
}
BENCHMARK(compileInMemory)->Unit(benchmark::kMillisecond);

void compileToFile(benchmark::State& state) {
    const ScriptFolder& folder = scriptFolder();
    ResManager::create(false);
    for (auto _ : state) {
        CodeBlock scratch;
        // Each pass overwrites the same file, so this time includes writing the output as well as
        // compiling.
        benchmark::DoNotOptimize(
            scratch.compileToFile(CompiledPath, folder.name(), folder.text().c_str()));
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
    ResManager::destroy();
}
BENCHMARK(compileToFile)->Unit(benchmark::kMillisecond);

void loadCompiled(benchmark::State& state) {
    const ScriptFolder& folder = scriptFolder();
    ResManager::create(false);
    // The file is made known to the new manager before the loop opens it by path.
    ResManager::get()->addFile(CompiledPath);
    for (auto _ : state) {
        Stream* stream = ResManager::get()->openFile(CompiledPath);
        U32 version = 0;
        // The version comes first in the file and is passed to loadCompiled separately, so it must
        // be read here to leave the stream at the data behind it. A failure ends the loop but
        // still reaches the destroy below.
        if (!stream || !stream->read(&version)) {
            state.SkipWithError("the compiled file cannot be read");
            break;
        }
        CodeBlock block;
        benchmark::DoNotOptimize(block.loadCompiled(folder.name(), *stream, version));
        ResManager::get()->closeFile(stream);
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
    ResManager::destroy();
}
BENCHMARK(loadCompiled)->Unit(benchmark::kMillisecond);

} // namespace
