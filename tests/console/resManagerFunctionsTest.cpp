// The script functions over the resource manager and the working folder, and variable
// export through the manager.
#include "console/dictionary.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The working folder is a member, so it is built before SetUp and destroyed after TearDown: the
// manager is created and destroyed while the folder is in place.
class ResManagerFunctions : public testing::Test {
protected:
    void SetUp() override { ResManager::create(true); }
    void TearDown() override { ResManager::destroy(); }

    // Puts the file on disk and doesn't tell the manager, so tests follow it with rescanDir or
    // addFile where the manager has to know the file.
    std::string write(const std::string& path, const std::string& contents) {
        return mWorking.folder().write(path, contents);
    }

private:
    WorkingFolder mWorking;
};

} // namespace

TEST_F(ResManagerFunctions, FileRegistryFunctions) {
    write("art/a.png", "a");
    write("dc/cache/art/cached.png", "c");
    write("later/new.cs", "n");
    // The folder "later" is left out on purpose of the scans, so its file is on disk but unknown
    // until a row calls addFile.
    call({"rescanDir", "art"});
    call({"rescanDir", "dc"});
    struct Case {
        std::vector<const char*> call;
        std::string result;
    };
    // The rows build on each other, so their order matters: art/a.png is found, removed, then no
    // longer found, and a second removal gives "0". The row for art/cached.png succeeds although
    // the file lies under dc/cache/, so a cached copy answers to its path without that prefix.
    const Case cases[] = {
        {{"locateFile", "ART/A.png"}, "1"},    {{"locateFile", "art/cached.png"}, "1"},
        {{"locateFile", "art/none.png"}, "0"}, {{"addFile", "later/new.cs"}, "1"},
        {{"locateFile", "later/new.cs"}, "1"}, {{"addFile", "later/none.cs"}, "0"},
        {{"addFile", "../outside.cs"}, "0"},   {{"removeFile", "art/a.png"}, "1"},
        {{"locateFile", "art/a.png"}, "0"},    {{"removeFile", "art/a.png"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call[0]) + " " + c.call[1]);
        EXPECT_EQ(call(c.call), c.result);
    }
    CapturedLog log;
    call({"dumpKnownFiles"});
    // The listing shows the cached file under its full path, not the short one it was located by.
    EXPECT_EQ(log.containing("dc/cache/art/cached.png").size(), 1u);
}

TEST_F(ResManagerFunctions, DirPatternsSumSizesLessExcludedFolders) {
    // Each size is double the one before, so any total tells exactly which files were counted: 350
    // can only be 10 + 20 + 320.
    write("art/a.png", std::string(10, 'x'));
    write("art/b.jpg", std::string(20, 'x'));
    write("art/c.txt", std::string(40, 'x'));
    write("art/old/d.png", std::string(80, 'x'));
    write("art/old/e.jpg", std::string(160, 'x'));
    write("art/older/f.png", std::string(320, 'x'));
    call({"rescanDir", "art"});
    struct Case {
        std::vector<const char*> call;
        std::string result;
    };
    // The png and jpg files under art total 590. Leaving out art/old (80 + 160) gives 350, so
    // art/older is not mistaken for a part of it; leaving out both gives 30. Empty patterns, as in
    // "||", add nothing. In the last row 80 less the 410 of all png files under art gives -330.
    const Case cases[] = {
        {{"getDirPatternsCRC", "art", "art/old", "*.png|*.jpg"}, "350"},
        {{"getDirPatternsCRC", "art", "", "*.png||*.jpg|"}, "590"},
        {{"getDirPatternsCRC", "art", "art/old\tart/older\n", "*.png|*.jpg"}, "30"},
        {{"getDirPatternsCRC", "", "", "art/*.txt"}, "40"},
        {{"getDirPatternsCRC", "art", "art/old"}, "0"},
        // Excluded folders outside the directory still subtract: the total wraps.
        {{"getDirPatternsCRC", "art/old", "art", "*.png"}, "-330"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call[1]) + " / " + c.call[2]);
        EXPECT_EQ(call(c.call), c.result);
    }
}

TEST_F(ResManagerFunctions, ResourcesArePurgedAndReportedFromScript) {
    write("r/a.txt", "a");
    call({"rescanDir", "r"});
    // The entry is looked up before the purge and read after it: purging clears the instance and
    // leaves the entry in place.
    ResourceObject* entry = ResManager::get()->findEntry("r/a.txt");
    ASSERT_TRUE(ResManager::get()->registerInstance("r/a.txt", new ResourceInstance(), false));
    CapturedLog log;
    call({"dumpResourceMetrics"});
    // Nothing in the test takes hold of the instance after registering it, so it is listed as not
    // used and the purge drops it.
    EXPECT_EQ(log.containing("   NOT USED         r/a.txt").size(), 1u);
    call({"purgeResources"});
    EXPECT_EQ(entry->instance, nullptr);
}

TEST_F(ResManagerFunctions, FileCopyStaysInsideTheWorkingFolder) {
    write("src/file.txt", "copied bytes");
    // None of the destination's folders exist yet, so the copy has to make them.
    EXPECT_EQ(call({"fileCopy", "src/file.txt", "made/on/the/way/file.txt"}), "1");
    EXPECT_EQ(TempDir::read("made/on/the/way/file.txt"), "copied bytes");

    // The path resolves to a neighbour whose name begins with the working folder's own: for a
    // folder "w" it is "w-copy.txt" beside it. A check that just compared leading text would take
    // it for a path inside.
    const std::string sibling =
        "../" + std::filesystem::current_path().filename().string() + "-copy.txt";
    struct Case {
        const char* source;
        const char* destination;
    };
    // Sources are checked as well as destinations. "a/../../x.txt" starts inside the folder and
    // ends one level above it, so looking at the first part alone is not enough.
    const Case refused[] = {
        {"src/file.txt", sibling.c_str()}, {"src/file.txt", "/tmp/fileCopyTest.txt"},
        {"src/file.txt", "a/../../x.txt"}, {"/etc/hostname", "stolen/hostname"},
        {"../outside.txt", "x/y.txt"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        CapturedLog log;
        EXPECT_EQ(call({"fileCopy", c.source, c.destination}), "0");
        EXPECT_EQ(log.containing("fileCopy: refused path").size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(sibling));
    // The refusal comes before any folder is made for the destination.
    EXPECT_FALSE(std::filesystem::exists("stolen"));
}

TEST_F(ResManagerFunctions, WorkingAndVirtualStoreFolders) {
    EXPECT_FALSE(call({"getWorkingDirectory"}).empty());
    EXPECT_EQ(call({"getVirtualStoreDir"}), "");
}

TEST_F(ResManagerFunctions, MissingFilesNameTheScriptStack) {
    // Missing files are reported once tracking is on. No script function is running here, so the
    // line says "(no scope)" where a script stack would stand.
    ResManager::get()->setMissingFileTracking(true);
    CapturedLog log;
    ResManager::get()->findEntry("gone/file.cs");
    EXPECT_EQ(log.containing("> Missing file: gone/file.cs (no scope)").size(), 1u);
}

TEST_F(ResManagerFunctions, ExportWritesOnlyInsideTheWorkingFolder) {
    // A separate table keeps the global variables out of the export, and the integer is written
    // without quotes.
    Dictionary table;
    table.add(internString("$pref::a"))->setIntValue(1);
    table.exportVariables("$pref::*", "prefs/saved.cs", false);
    EXPECT_EQ(TempDir::read("prefs/saved.cs"), "$pref::a = 1;\r\n");
    // Passing true appends, so the same line stands in the file twice.
    table.exportVariables("$pref::*", "prefs/saved.cs", true);
    EXPECT_EQ(TempDir::read("prefs/saved.cs"), "$pref::a = 1;\r\n$pref::a = 1;\r\n");
    // No rescanDir was called, so the export itself made the new file known to the manager.
    EXPECT_NE(ResManager::get()->findEntry("prefs/saved.cs"), nullptr);

    CapturedLog log;
    table.exportVariables("$pref::*", "../escaped.cs", false);
    EXPECT_EQ(log.containing("Unable to open file '../escaped.cs for writing.").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("../escaped.cs"));
}
