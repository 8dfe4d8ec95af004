// "exec" and "compile" over a resource manager in a fresh working folder: when the
// compiled file is written, reused, refused and rebuilt, and what never runs.
#include "console/scriptExec.h"

#include "console/compiledFileTestSupport.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/scriptFunctionCall.h"
#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The largest resident size the process has had.
long peakResidentKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB. The figure never falls, so the difference of two readings is how
    // far the peak rose between them.
    return usage.ru_maxrss;
}

// Whole seconds since 1970 for file times set by the tests.
constexpr long SourceTime = 1000000;
// Whole seconds apart, so the order holds even where file times are kept without fractions.
constexpr long LaterTime = SourceTime + 10;

// $execRuns counts how often the top-level code ran, and execAdd shows that a function is defined
// when the script is loaded from its compiled file.
const char* const CountingScript =
    "$execRuns = $execRuns + 1;\nfunction execAdd(%a, %b) { return %a + %b; }\n";

// Gives each test an empty working folder and a new resource manager. Files must be both on the
// disk and registered before exec can find them, which write does in one step. Age decides between
// source and compiled file, so tests set file times themselves instead of relying on the clock.
class ScriptExec : public testing::Test {
protected:
    // The working folder is a member, so it exists before the manager is created and outlives its
    // destruction in TearDown.
    void SetUp() override { ResManager::create(false); }
    void TearDown() override { ResManager::destroy(); }

    // Writes a file in the working folder and registers it.
    void write(const std::string& path, const std::string& contents) {
        // The file goes to the disk first, so that it exists when it is registered. A failed
        // ASSERT in this helper leaves only the helper, not the test that called it.
        mWorking.folder().write(path, contents);
        ASSERT_TRUE(ResManager::get()->addFile(path.c_str())) << path;
    }
    std::string read(const std::string& path) const {
        // Reads from the disk and not through the resource manager, so it shows what was really
        // written. Tests take an empty result to mean that there is no such file.
        return TempDir::read(mWorking.folder().file(path));
    }
    void remove(const std::string& path) {
        // Both steps are needed: deleting only the file would leave the manager with an entry for
        // something that is gone. The relative path works because the working folder is the
        // current one.
        ResManager::get()->removeFile(path.c_str());
        deleteFile(path.c_str());
    }
    void setTime(const std::string& path, long seconds) {
        ASSERT_TRUE(setFileTime(mWorking.folder().file(path), seconds)) << path;
    }
    // The script's source with its compiled file, the compiled file no older.
    std::string compileBeside(const std::string& path, const std::string& text) {
        // Compiles without running the script, then gives both files the same time, which counts
        // as up to date. Returns the compiled bytes, so that tests can damage them, store them
        // under another name or compare them later.
        write(path, text);
        EXPECT_EQ(call({"compile", path.c_str()}), "1");
        setTime(path, SourceTime);
        setTime(path + ".dso", SourceTime);
        return read(path + ".dso");
    }

    // The first element is the function's name, followed by its arguments as texts.
    static std::string call(std::vector<const char*> argv) { return callScriptFunction(argv); }
    static std::string exec(std::vector<const char*> args) {
        args.insert(args.begin(), "exec");
        return callScriptFunction(args);
    }
    static std::string variable(const char* name) { return Con::getVariableValue(name); }

    WorkingFolder mWorking;
};

} // namespace

TEST_F(ScriptExec, CompilesOnceThenLoadsTheCompiledFile) {
    // The first exec finds no compiled file and writes one; the second, with equal times, must use
    // it as it is.
    write("mod/a.cs", CountingScript);
    Con::setVariableValue("$execRuns", "0");
    {
        // Each exec gets a log of its own, so that the check for no "Compiling" line below does
        // not see the first run's.
        CapturedLog log;
        EXPECT_EQ(exec({"mod/a.cs"}), "1");
        EXPECT_EQ(log.containing("Compiling mod/a.cs...").size(), 1u);
        EXPECT_EQ(log.containing(".Loading compiled script mod/a.cs.").size(), 1u);
    }
    const std::string written = read("mod/a.cs.dso");
    // The first word of a compiled file is its version.
    EXPECT_EQ(wordAt(written, 0), 34u);
    // Equal times: the compiled file is not older, so it is used.
    setTime("mod/a.cs", SourceTime);
    setTime("mod/a.cs.dso", SourceTime);
    {
        CapturedLog log;
        EXPECT_EQ(exec({"mod/a.cs"}), "1");
        EXPECT_TRUE(log.containing("Compiling").empty());
        EXPECT_EQ(log.containing(".Loading compiled script mod/a.cs.").size(), 1u);
    }
    // One run from each exec, so loading the compiled file executes the top-level code as well.
    EXPECT_EQ(variable("$execRuns"), "2");
    EXPECT_EQ(call({"execAdd", "2", "3"}), "5");
    // Unchanged bytes show that the second exec did not write the file again.
    EXPECT_EQ(read("mod/a.cs.dso"), written);
}

TEST_F(ScriptExec, ANewerSourceIsCompiledAgain) {
    compileBeside("mod/a.cs", "$execValue = 1;");
    write("mod/a.cs", "$execValue = 2;");
    setTime("mod/a.cs", LaterTime);
    // Written after the source, the compiled file would otherwise not be older. It still holds the
    // value 1, so a result of 2 can only come from compiling again.
    setTime("mod/a.cs.dso", SourceTime);
    {
        CapturedLog log;
        EXPECT_EQ(exec({"mod/a.cs"}), "1");
        EXPECT_EQ(log.containing("Compiling mod/a.cs...").size(), 1u);
    }
    EXPECT_EQ(variable("$execValue"), "2");
    // The new compiled file is newer than the source now.
    Con::setVariableValue("$execValue", "");
    // The compiled file was written just now by the system clock, while the source carries a time
    // in January 1970, so no time has to be set here.
    CapturedLog log;
    EXPECT_EQ(exec({"mod/a.cs"}), "1");
    EXPECT_TRUE(log.containing("Compiling").empty());
    EXPECT_EQ(variable("$execValue"), "2");
}

TEST_F(ScriptExec, CompiledFilesRunWithoutTheirSourceInEitherVersion) {
    // The numbers lie on both sides of the limits of one and two bytes: 255 is the largest value
    // of one byte, 256 the first beyond it, and 70000 is above 65535.
    const std::string compiled = compileBeside(
        "mod/p.cs", "$probeSmall = 7; $probeMark = 255; $probeWide = 256; $probeLarge = 70000;");
    // Without the source, the values can only come from the compiled bytes.
    remove("mod/p.cs");
    for (const std::string& bytes : {compiled, toVersion33(compiled)}) {
        SCOPED_TRACE(wordAt(bytes, 0));
        write("mod/p.cs.dso", bytes);
        for (const char* name : {"$probeSmall", "$probeMark", "$probeWide", "$probeLarge"}) {
            // Cleared so that the second version cannot pass on values left by the first.
            Con::setVariableValue(name, "");
        }
        CapturedLog log;
        EXPECT_EQ(exec({"mod/p.cs"}), "1");
        EXPECT_EQ(log.containing("Loading compiled script mod/p.cs.").size(), 1u);
        EXPECT_EQ(variable("$probeSmall"), "7");
        EXPECT_EQ(variable("$probeMark"), "255");
        EXPECT_EQ(variable("$probeWide"), "256");
        EXPECT_EQ(variable("$probeLarge"), "70000");
    }
}

TEST_F(ScriptExec, BadCompiledFilesAreCompiledAgainFromTheSource) {
    const std::string good = compileBeside("mod/a.cs", "$execValue = \"from source\";");
    const CompiledLayout layout(good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // Changes a single byte of a copy by XOR, leaving good untouched for the other rows.
    auto flipped = [&](size_t offset, U8 mask) {
        std::string bytes = good;
        bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
        return bytes;
    };
    // Byte 0 holds 34, so XOR with 34 ^ 99 makes it 99. In the code size the top bit of the
    // highest byte is flipped, which turns a small size into one above two thousand million;
    // flipping bit 0 of the third byte changes the identifier count by 65536. The cuts run from an
    // empty file to one that lacks only its last byte.
    const Case cases[] = {
        {"empty", "", "has no version"},
        {"cut in the version", good.substr(0, 3), "has no version"},
        {"version only", good.substr(0, 4), "is refused"},
        {"cut in the code", good.substr(0, layout.codeAt + 6), "is refused"},
        {"last byte missing", good.substr(0, good.size() - 1), "is refused"},
        {"version 99", flipped(0, 34 ^ 99),
         "exec: incorrect DSO version: got 99 need 34. file = mod/a.cs.dso."},
        {"code size", flipped(layout.codeSizeAt + 3, 0x80), "is refused"},
        {"first opcode", flipped(layout.codeAt, 0x80), "is refused"},
        {"identifier count", flipped(layout.identifiersAt + 2, 0x01), "is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("mod/a.cs.dso", c.bytes);
        // The damaged file is newer than the source, so its age gives no reason to compile; only
        // the refusal does.
        setTime("mod/a.cs.dso", LaterTime);
        Con::setVariableValue("$execValue", "");
        CapturedLog log;
        EXPECT_EQ(exec({"mod/a.cs"}), "1");
        EXPECT_EQ(log.containing(c.logged).size(), 1u);
        EXPECT_EQ(log.containing("Compiling mod/a.cs...").size(), 1u);
        EXPECT_EQ(variable("$execValue"), "from source");
        // Compiling the same source again gives the same bytes and replaces the damaged file.
        EXPECT_EQ(read("mod/a.cs.dso"), good);
    }
}

TEST_F(ScriptExec, ABadCompiledFileWithoutSourceCountsAsMissing) {
    std::string bytes = compileBeside("mod/a.cs", "$execValue = 1;");
    remove("mod/a.cs");
    // Half of a valid file. It is refused, and with no source to fall back on exec reports the
    // script as missing and answers 0.
    write("mod/a.cs.dso", bytes.substr(0, bytes.size() / 2));
    CapturedLog log;
    EXPECT_EQ(exec({"mod/a.cs"}), "0");
    EXPECT_EQ(log.containing("Missing file: mod/a.cs!").size(), 1u);
}

// The compiled file is written to the disk beside the archive's folder, and the archive's
// time stands for its entries'.
TEST_F(ScriptExec, AScriptInAnArchiveIsComparedByTheArchiveTime) {
    // Written straight to the folder, because an archive is registered by the scan below. The
    // entry a.cs of pack.zip is then found as m/pack/a.cs.
    mWorking.folder().write("m/pack.zip", TestZip::build({{"a.cs", "$zipRuns = $zipRuns + 1;"}}));
    ResManager::get()->scanDirectory("m");
    setTime("m/pack.zip", SourceTime);
    Con::setVariableValue("$zipRuns", "0");
    struct Step {
        long compiledTime; // of the file the step before wrote
        long archiveTime;
        size_t compiles;
    };
    // No compiled file exists at first, so one is written. With equal times it is reused, and once
    // the archive is ten seconds newer it is written again. The script runs in each step, hence
    // the final count of 3.
    const Step steps[] = {
        {0, SourceTime, 1},
        {SourceTime, SourceTime, 0},
        {SourceTime, LaterTime, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.archiveTime);
        // Zero marks the first step, where there is no compiled file whose time could be set.
        if (step.compiledTime) {
            setTime("m/pack/a.cs.dso", step.compiledTime);
        }
        setTime("m/pack.zip", step.archiveTime);
        CapturedLog log;
        EXPECT_EQ(exec({"m/pack/a.cs"}), "1");
        EXPECT_EQ(log.containing("Compiling m/pack/a.cs...").size(), step.compiles);
        EXPECT_EQ(log.containing("Loading compiled script m/pack/a.cs.").size(), 1u);
    }
    EXPECT_EQ(variable("$zipRuns"), "3");
}

// Archive entries declaring far more than they hold (real archives with their size fields
// rewritten) are never trusted: exec reports them unreadable or missing, and the memory it
// takes stays near the archive's size.
TEST_F(ScriptExec, ArchiveEntriesThatLieAboutTheirSizesAreRefusedCheaply) {
    struct Case {
        const char* what;
        const char* entry;
        std::string data;
        U16 method;
        U32 declared;
        const char* logged;
    };
    // Valid compiled bytes, so that in the last row only the declared size is wrong.
    const std::string compiledFile = compileBeside("mod/c.cs", "$lie = 2;");
    // The declared sizes just below 4 GiB belong to entries holding a few bytes. The stored row
    // has nine bytes and claims 60. The expected messages contain lie0 to lie3, so a row's place
    // in the table matters.
    const Case cases[] = {
        {"a script declaring 0xFFFFFFF0 bytes", "a.cs", "$lie = 1;", TestZip::Deflated, 0xFFFFFFF0u,
         "exec: invalid script file m/lie0/a.cs."},
        {"a script declaring 0xFFFFFFEF bytes", "a.cs", "$lie = 1;", TestZip::Deflated, 0xFFFFFFEFu,
         "exec: invalid script file m/lie1/a.cs."},
        {"a stored script declaring 60 of its 9 bytes", "a.cs", "$lie = 1;", TestZip::Stored, 60,
         "Missing file: m/lie2/a.cs!"},
        {"a compiled file declaring 0xFFFFFFF0 bytes", "a.cs.dso", compiledFile, TestZip::Deflated,
         0xFFFFFFF0u, "the compiled file of m/lie3/a.cs cannot be read"},
    };
    std::vector<std::string> scripts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string archive = TestZip::build({{c.entry, c.data, c.method}});
        // Passes the true compressed size back in and falsifies only the declared unpacked size.
        TestZip::declareSizes(archive, 0, TestZip::compressedSize(archive, 0), c.declared);
        mWorking.folder().write("m/lie" + std::to_string(i) + ".zip", archive);
        scripts.push_back("m/lie" + std::to_string(i) + "/a.cs");
    }
    ResManager::get()->scanDirectory("m");
    Con::setVariableValue("$lie", "0");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        CapturedLog log;
        EXPECT_EQ(exec({scripts[i].c_str()}), "0");
        EXPECT_EQ(log.containing(cases[i].logged).size(), 1u);
    }
    // None of the archived scripts or compiled bytes was run, whatever was reported.
    EXPECT_EQ(variable("$lie"), "0");
    // The peak of the process, measured in a child of its own.
    EXPECT_EXIT(
        {
            const long before = peakResidentKiB();
            for (const std::string& script : scripts) {
                // Runs in the child process of the exit test, so the growth is not hidden by a
                // higher peak that the test process reached earlier. The child exits with 0 only
                // below 16 MiB of growth; filling a buffer of a declared size near 4 GiB would go
                // far beyond that.
                exec({script.c_str()});
            }
            const long grown = peakResidentKiB() - before;
            fprintf(stderr, "the peak grew by %ld KiB\n", grown);
            exit(grown < 16 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "the peak grew by");
}

TEST_F(ScriptExec, AnSgoFileIsTheSecondChoice) {
    // Produces valid compiled bytes holding the old value, to be stored under the other extension.
    const std::string compiled = compileBeside("mod/s.cs", "$sgoValue = \"old\";");
    // Must go, because a .dso file would be chosen before the .sgo file.
    remove("mod/s.cs.dso");
    write("mod/s.cs.sgo", compiled);
    write("mod/s.cs", "$sgoValue = \"new\";");
    setTime("mod/s.cs", LaterTime);
    // Older than the source, so the .sgo file is found but has to be compiled again.
    setTime("mod/s.cs.sgo", SourceTime);
    CapturedLog log;
    EXPECT_EQ(exec({"mod/s.cs"}), "1");
    EXPECT_EQ(variable("$sgoValue"), "new");
    // Compiled again under the name it was found by.
    EXPECT_NE(read("mod/s.cs.sgo"), compiled);
    // No .dso file appears beside the .sgo file that was updated.
    EXPECT_TRUE(read("mod/s.cs.dso").empty());
}

TEST_F(ScriptExec, MissionFilesAlwaysRunFromTheirSource) {
    // Would set $misRuns to 100, so running it by mistake would show in the count.
    const std::string foreign = compileBeside("mod/other.cs", "$misRuns = 100;");
    // The extension is recognised in capitals as well.
    for (const char* name : {"mod/x.mis", "mod/y.MIS"}) {
        SCOPED_TRACE(name);
        const std::string compiledName = std::string(name) + ".dso";
        write(name, "$misRuns = $misRuns + 1;");
        write(compiledName, foreign);
        setTime(name, SourceTime);
        // For an ordinary script this newer compiled file would be loaded instead of the source.
        setTime(compiledName, LaterTime);
        Con::setVariableValue("$misRuns", "0");
        CapturedLog log;
        EXPECT_EQ(exec({name}), "1");
        EXPECT_EQ(exec({name}), "1");
        EXPECT_EQ(log.containing(std::string("Executing ") + name + ".").size(), 2u);
        EXPECT_TRUE(log.containing("Compiling").empty());
        EXPECT_TRUE(log.containing("Loading").empty());
        // One from each exec, both taken from the source.
        EXPECT_EQ(variable("$misRuns"), "2");
        EXPECT_EQ(read(compiledName), foreign);
    }
}

TEST_F(ScriptExec, DownloadedContentNeverRuns) {
    write("dc/cache/mod/b.cs", "$downloadedRan = 1;");
    write("dc/cache/mod/c.cs", "$downloadedRan = 1;");
    // A compiled file in the cache beside a script of the mod's own.
    const std::string cached = compileBeside("mod/cached.cs", "$downloadedRan = 1;");
    write("dc/cache/mod/d.cs.dso", cached);
    write("mod/d.cs", "$localValue = \"local\";");
    setTime("mod/d.cs", SourceTime);
    // Newer than the mod's own script, so by age alone the cached file would be used.
    setTime("dc/cache/mod/d.cs.dso", LaterTime);
    Con::setVariableValue("$downloadedRan", "0");
    struct Case {
        std::vector<const char*> call;
        const char* result;
    };
    // The last row differs from the others: mod/d.cs belongs to the mod itself, so it is compiled
    // and run from its source, and only the compiled file found in the cache is refused. That is
    // why it answers 1 and yet logs the refusal once, like the rest.
    const Case cases[] = {
        {{"exec", "dc/cache/mod/b.cs"}, "0"},
        {{"exec", "mod/c.cs"}, "0"}, // found only in the cache
        {{"compile", "dc/cache/mod/b.cs"}, "0"},
        {{"exec", "mod/d.cs"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeCall(c.call));
        CapturedLog log;
        EXPECT_EQ(call(c.call), c.result);
        EXPECT_EQ(log.containing("is downloaded content and is not run.").size(), 1u);
    }
    EXPECT_EQ(variable("$downloadedRan"), "0");
    EXPECT_EQ(variable("$localValue"), "local");
    // The new compiled file is written beside the mod's script, not into the cache.
    EXPECT_FALSE(read("mod/d.cs.dso").empty());
    EXPECT_TRUE(read("dc/cache/mod/b.cs.dso").empty());
}

TEST_F(ScriptExec, BadNamesAndMissingFiles) {
    write("mod/empty.cs", "");
    struct Case {
        std::vector<const char*> args;
        const char* error; // null: nothing logged
    };
    // A second argument of "0" or "false" on its own silences the messages for a bad name and for
    // a missing file. With a third argument the missing file is reported again. An empty script is
    // an error that is logged in spite of the "0".
    const Case cases[] = {
        {{"foo"}, "exec: invalid script file name foo."},
        {{"foo", "0"}, nullptr},
        {{"mod/none.cs"}, "Missing file: mod/none.cs!"},
        {{"mod/none.cs", "false"}, nullptr},
        {{"mod/none.cs", "false", "0"}, "Missing file: mod/none.cs!"},
        {{"none.cs"}, "Missing file: none.cs!"}, // a path without a folder is never found
        {{"mod/empty.cs", "0"}, "exec: invalid script file mod/empty.cs."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeCall(c.args));
        CapturedLog log;
        EXPECT_EQ(exec(c.args), "0");
        if (c.error) {
            EXPECT_EQ(log.containing(c.error).size(), 1u);
        } else {
            // Nothing at all may be logged here, not just no error.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(ScriptExec, PathsFollowTheRunningScript) {
    // Both paths are resolved from the running script: "./b.cs" becomes mod/sub/b.cs, in its own
    // folder, and "~/c.cs" becomes mod/c.cs, in the top folder of its path.
    write("mod/sub/a.cs", "exec(\"./b.cs\");\nexec(\"~/c.cs\");\n");
    write("mod/sub/b.cs", "$relativeB = \"b\";");
    write("mod/c.cs", "$relativeC = \"c\";");
    EXPECT_EQ(exec({"mod/sub/a.cs"}), "1");
    EXPECT_EQ(variable("$relativeB"), "b");
    EXPECT_EQ(variable("$relativeC"), "c");
    for (const char* path : {"mod/sub/a.cs", "mod/sub/b.cs", "mod/c.cs"}) {
        // Makes the sources clearly older than the compiled files just written, so the second run
        // loads those.
        setTime(path, SourceTime);
    }
    // Run again from the compiled files: the nested loads show their depth.
    CapturedLog log;
    EXPECT_EQ(exec({"mod/sub/a.cs"}), "1");
    EXPECT_EQ(log.containing(".Loading compiled script mod/sub/a.cs.").size(), 1u);
    // One dot for each level of exec: the outer script has one and the scripts it loads have two.
    EXPECT_EQ(log.containing("..Loading compiled script mod/sub/b.cs.").size(), 1u);
    EXPECT_EQ(log.containing("..Loading compiled script mod/c.cs.").size(), 1u);
}

TEST_F(ScriptExec, ASyntaxErrorLeavesTheOlderCompiledFileRunning) {
    const std::string older = compileBeside("mod/a.cs", "$execValue = 1;");
    // The first line is valid by itself. Since $execValue ends as 1, nothing of a source with an
    // error in it is executed, not even the part before the error.
    write("mod/a.cs", "$execValue = 2;\n$broken = ;\n");
    setTime("mod/a.cs", LaterTime);
    CapturedLog log;
    // The failed compile does not fail the exec: the older compiled file is still there and is
    // run, so the answer is 1.
    EXPECT_EQ(exec({"mod/a.cs"}), "1");
    EXPECT_EQ(log.containing("Compiling mod/a.cs...").size(), 1u);
    EXPECT_EQ(variable("$execValue"), "1");
    // The failed compile must not have emptied or overwritten the file.
    EXPECT_EQ(read("mod/a.cs.dso"), older);
}

TEST_F(ScriptExec, CompileWritesWithoutRunning) {
    write("mod/c.cs", "$compiledRan = 1;");
    Con::setVariableValue("$compiledRan", "0");
    {
        CapturedLog log;
        EXPECT_EQ(call({"compile", "mod/c.cs"}), "1");
        EXPECT_EQ(log.containing("Compiling mod/c.cs...").size(), 1u);
    }
    // compile only writes the file; the script's top-level code has not run.
    EXPECT_EQ(variable("$compiledRan"), "0");
    EXPECT_EQ(wordAt(read("mod/c.cs.dso"), 0), 34u);
    CapturedLog log;
    EXPECT_EQ(call({"compile", "mod/none.cs"}), "0");
    // compile reports a source it cannot read with the same "exec:" message.
    EXPECT_EQ(log.containing("exec: invalid script file mod/none.cs.").size(), 1u);
}

TEST_F(ScriptExec, EvalTraceAndTheSlowCallThreshold) {
    EXPECT_EQ(call({"eval", "return 1 + 2;"}), "3");
    {
        CapturedLog log;
        call({"trace", "1"});
        EXPECT_TRUE(gEvalState.traceOn());
        // The trace switch lives in the global evaluation state, so it has to be off again before
        // other tests run.
        call({"trace", "0"});
        EXPECT_FALSE(gEvalState.traceOn());
        EXPECT_EQ(log.containing("Console trace is on.").size(), 1u);
        EXPECT_EQ(log.containing("Console trace is off.").size(), 1u);
    }
    call({"setExecDurationWarnThreshhold", "25"});
    EXPECT_EQ(call({"getExecDurationWarnThreshhold"}), "25");
    // Puts the shared threshold back to 0, which the next line checks in the state itself.
    call({"setExecDurationWarnThreshhold", "0"});
    EXPECT_EQ(gEvalState.callTiming, 0);
}

// The running file's variables, back traces, scope names and trace lines while calls go
// back and forth between two files, into a method and into a function of an anonymous
// text; a callee sets "$Con::File" again even when script has overwritten it. The same
// from source and from the compiled files.
TEST_F(ScriptExec, RunningFileAndBackTraceFollowRecursiveCalls) {
    // ping and pong call each other with a falling number, ping(4) to ping(0), and the last ping
    // calls a method. Each appends what it sees on entry and again after its inner call returns,
    // so $trail shows whether the running file is set again on the way back. The overwritten
    // "scribbled" must not be seen after pong returns.
    write("modA/ping.cs",
          "function ping(%n) {\n"
          "   $trail = $trail @ \"<ping\" @ %n SPC $Con::File SPC $Con::Root SPC getBackTrace()"
          " SPC getScopeName() SPC getScopeName(1);\n"
          "   if (%n > 0) {\n"
          "      $Con::File = \"scribbled\";\n"
          "      pong(%n - 1);\n"
          "   } else {\n"
          "      $trail = $trail SPC $pongObject.visit(%n);\n"
          "   }\n"
          "   $trail = $trail @ \" ping\" @ %n SPC $Con::File SPC $Con::Root @ \">\";\n"
          "   return \"i\" @ %n;\n"
          "}\n");
    // pong notes the file once through anonFile and once directly, so a call to a function without
    // a file must leave the caller's value in place.
    write("modB/sub/pong.cs",
          "function pong(%n) {\n"
          "   $trail = $trail @ \"<pong\" @ %n SPC $Con::File SPC $Con::Root SPC getBackTrace();\n"
          "   if (%n > 0)\n"
          "      ping(%n - 1);\n"
          "   $trail = $trail @ \" pong\" @ %n SPC anonFile() SPC $Con::File @ \">\";\n"
          "   return \"o\" @ %n;\n"
          "}\n"
          "function PongClass::visit(%this, %n) {\n"
          "   return \"visit\" @ %n SPC $Con::File SPC getBackTrace() SPC getScopeName();\n"
          "}\n");
    // Evaluated without a file name, so the function belongs to no file and sees the $Con::File
    // and $Con::Root of whoever calls it.
    Con::evaluateScript("function anonFile() { return $Con::File @ \"/\" @ $Con::Root; }", false,
                        nullptr);
    // Created before PongClass::visit exists; that is defined when pong.cs is executed below,
    // ahead of the first call to ping.
    Con::evaluateScript("$pongObject = new ScriptObject() { class = \"PongClass\"; };", false,
                        nullptr);
    // getScopeName(1) names the caller: the outermost ping has none and gives "(no scope)", the
    // inner ones give pong(). The back trace grows by one name with each call.
    const std::string expectedTrail =
        "<ping4 modA/ping.cs modA ping ping() (no scope)"
        "<pong3 modB/sub/pong.cs modB ping->pong"
        "<ping2 modA/ping.cs modA ping->pong->ping ping() pong()"
        "<pong1 modB/sub/pong.cs modB ping->pong->ping->pong"
        "<ping0 modA/ping.cs modA ping->pong->ping->pong->ping ping() pong()"
        " visit0 modB/sub/pong.cs ping->pong->ping->pong->ping->PongClass::visit PongClass::visit()"
        " ping0 modA/ping.cs modA>"
        " pong1 modB/sub/pong.cs/modB modB/sub/pong.cs>"
        " ping2 modA/ping.cs modA>"
        " pong3 modB/sub/pong.cs/modB modB/sub/pong.cs>"
        " ping4 modA/ping.cs modA>";
    // The method's first argument is the object, so its value is read here and put into the
    // expected trace line.
    const std::string object = variable("$pongObject");
    // Each call level adds three spaces in front of the log prefix, so visit, five calls below
    // ping(4), is indented by fifteen. Every Entering line has its Leaving line at the same depth.
    const std::vector<std::string> expectedTrace = {
        "[Inf][General] Entering ping(4)",
        "   [Inf][General] Entering pong(3)",
        "      [Inf][General] Entering ping(2)",
        "         [Inf][General] Entering pong(1)",
        "            [Inf][General] Entering ping(0)",
        "               [Inf][General] Entering PongClass::visit(" + object + ", 0)",
        "               [Inf][General] Leaving PongClass::visit() - return visit0 "
        "modB/sub/pong.cs ping->pong->ping->pong->ping->PongClass::visit PongClass::visit()",
        "            [Inf][General] Leaving ping() - return i0",
        "            [Inf][General] Entering anonFile()",
        "            [Inf][General] Leaving anonFile() - return modB/sub/pong.cs/modB",
        "         [Inf][General] Leaving pong() - return o1",
        "      [Inf][General] Leaving ping() - return i2",
        "      [Inf][General] Entering anonFile()",
        "      [Inf][General] Leaving anonFile() - return modB/sub/pong.cs/modB",
        "   [Inf][General] Leaving pong() - return o3",
        "[Inf][General] Leaving ping() - return i4",
    };
    // In the first pass no compiled files exist and both scripts are compiled; the second pass
    // must give the same trail and trace from the files left behind.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "from source" : "from the compiled files");
        ASSERT_EQ(exec({"modA/ping.cs"}), "1");
        ASSERT_EQ(exec({"modB/sub/pong.cs"}), "1");
        Con::setVariableValue("$trail", "");
        // A value that belongs to no script, so the check after the calls can tell who set it
        // last.
        Con::setVariableValue("$Con::File", "outside");
        CapturedLog log;
        call({"trace", "1"});
        call({"ping", "4"});
        call({"trace", "0"});
        EXPECT_EQ(variable("$trail"), expectedTrail);
        // Leaving the outermost call does not bring "outside" back: the file of the last function
        // to run on stays set.
        EXPECT_EQ(variable("$Con::File"), "modA/ping.cs");
        std::vector<std::string> trace;
        for (const CapturedLog::Line& line : log.lines()) {
            // Keeps only the lines for calls, leaving out the messages that trace itself logs when
            // switched on and off.
            if (line.text.find("Entering") != std::string::npos ||
                line.text.find("Leaving") != std::string::npos) {
                trace.push_back(line.text);
            }
        }
        EXPECT_EQ(trace, expectedTrace);
        for (const char* path : {"modA/ping.cs", "modB/sub/pong.cs"}) {
            // With old sources the second pass finds the compiled files up to date.
            setTime(path, SourceTime);
        }
    }
    // The object was made by script and is held by no C++ owner here, so script deletes it as
    // well.
    Con::evaluateScript("$pongObject.delete();", false, nullptr);
}
