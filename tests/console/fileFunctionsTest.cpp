// The script functions over files: known files, files on disk, file-name parts, checksums
// and wildcard iteration.
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/crc.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the script functions that deal with files by name and compares the text they return. A
// case holds the function's name followed by its arguments, plus the expected text, and
// expectResults runs a whole table of them. The tests on name parts work on text alone, so they
// run without a resource manager. The others use a fixture that gives each test a manager and an
// empty working folder: they write files, call rescanDir so that the manager learns of them, and
// only then ask.
struct Case {
    std::vector<const char*> call;
    std::string result;
};

// The trace shows call[1], so every case needs at least one argument after the function's name.
void expectResults(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call[0]) + "(" + c.call[1] + ")");
        EXPECT_EQ(call(c.call), c.result);
    }
}

// The folder is a member, so it is made before SetUp and removed after TearDown, when the manager
// is already gone.
class FileFunctions : public testing::Test {
protected:
    void SetUp() override { ResManager::create(true); }
    void TearDown() override { ResManager::destroy(); }

    void write(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
    }

private:
    WorkingFolder mWorking;
};

} // namespace

TEST(FileNameParts, SplitAtTheLastSlashAndDot) {
    // An extension keeps its dot while a base drops it, so "a/b.c.d" splits into "b.c" and ".d". A
    // leading dot counts too: ".hidden" is all extension and its base is empty.
    expectResults({
        {{"fileExt", "a/b.c.d"}, ".d"},
        {{"fileBase", "a/b.c.d"}, "b.c"},
        {{"fileName", "a/b.c.d"}, "b.c.d"},
        {{"filePath", "a/b.c.d"}, "a"},
        // The extension is searched in the whole text, the base only in the name.
        {{"fileExt", "dir.x/readme"}, ".x/readme"},
        {{"fileBase", "dir.x/readme"}, "readme"},
        {{"fileExt", "readme"}, ""},
        {{"fileBase", "readme"}, "readme"},
        {{"fileName", "readme"}, "readme"},
        {{"filePath", "readme"}, ""},
        {{"filePath", "a/b/c.cs"}, "a/b"},
        {{"fileName", "a/b/"}, ""},
        {{"fileBase", ".hidden"}, ""},
        {{"fileExt", ""}, ""},
    });
}

TEST_F(FileFunctions, KnownFilesAndFilesOnDisk) {
    write("data/main.cs", "x");
    // Only the compiled form is on disk here, yet scriptExists must answer "1" for "data/gone.cs".
    write("data/gone.cs.dso", "compiled");
    call({"rescanDir", "data"});
    // Written after the scan, so isFile answers "0" for it while platformIsFile, which looks at
    // the disk, answers "1".
    write("data/unlisted.txt", "not known to the manager");
    expectResults({
        {{"isFile", "data/main.cs"}, "1"},
        {{"isFile", "DATA/Main.CS"}, "1"},
        {{"isFile", "data/unlisted.txt"}, "0"},
        {{"isFile", "main.cs"}, "0"},
        {{"scriptExists", "data/main.cs"}, "1"},
        {{"scriptExists", "data/gone.cs"}, "1"},
        {{"scriptExists", "data/none.cs"}, "0"},
        {{"platformIsFile", "data/unlisted.txt"}, "1"},
        {{"platformIsFile", "data/none.txt"}, "0"},
        {{"platformIsFile", "data"}, "0"},
        // Paths leaving the working folder are never looked at.
        {{"platformIsFile", "../data/main.cs"}, "0"},
        {{"platformIsFile", "/etc/hostname"}, "0"},
        {{"isWriteableFileName", "data/main.cs"}, "1"},
        {{"isWriteableFileName", "data/new/file.txt"}, "1"},
        {{"isWriteableFileName", "data"}, "0"},
        {{"isWriteableFileName", "../escape.txt"}, "0"},
        {{"isWriteableFileName", "/tmp/escape.txt"}, "0"},
        {{"isWriteableFileName", "c:/escape.txt"}, "0"},
    });
    // Asking creates nothing.
    EXPECT_EQ(call({"platformIsFile", "data/new/file.txt"}), "0");
}

TEST_F(FileFunctions, ChecksumsOfKnownFiles) {
    write("data/one.txt", "same content");
    write("data/two.txt", "same content");
    write("data/three.txt", "other content");
    write("data/empty.txt", "");
    call({"rescanDir", "data"});
    const char content[] = "same content";
    // sizeof counts the closing zero of the literal, so 13 - 1 = 12 bytes are summed, the same
    // bytes that the file holds.
    const U32 expected = crc32Update(content, S32(sizeof(content) - 1), InitialCrc);
    // Script sees the checksum as a signed number; without the cast, a value with its top bit set
    // would print differently.
    EXPECT_EQ(call({"getFileCRC", "data/one.txt"}), std::to_string(S32(expected)));
    EXPECT_EQ(call({"getFileCRC", "data/two.txt"}), call({"getFileCRC", "data/one.txt"}));
    EXPECT_NE(call({"getFileCRC", "data/three.txt"}), call({"getFileCRC", "data/one.txt"}));
    // No bytes leave the starting value unchanged, which tells an empty file from an unknown one.
    EXPECT_EQ(call({"getFileCRC", "data/empty.txt"}), std::to_string(S32(InitialCrc)));
    EXPECT_EQ(call({"getFileCRC", "data/unknown.txt"}), "-1");

    CapturedLog log;
    call({"setEchoFileLoads", "1"});
    call({"getFileCRC", "data/one.txt"});
    // Switched off again both to prove that the second read is silent and to leave the setting off
    // for later tests.
    call({"setEchoFileLoads", "0"});
    call({"getFileCRC", "data/two.txt"});
    EXPECT_EQ(log.containing("FILE ACCESS: data/one.txt").size(), 1u);
    EXPECT_TRUE(log.containing("FILE ACCESS: data/two.txt").empty());
}

TEST_F(FileFunctions, IterationOverKnownFiles) {
    write("data/a.cs", "a");
    write("data/b.cs", "b");
    write("data/c.txt", "c");
    write("data/sub/d.cs", "d");
    call({"rescanDir", "data"});
    EXPECT_EQ(call({"findFirstFile", "data/*.cs"}), "data/a.cs");
    EXPECT_EQ(call({"findNextFile", "data/*.cs"}), "data/b.cs");
    // The star also matches across a slash, so files in subfolders are part of the iteration.
    EXPECT_EQ(call({"findNextFile", "data/*.cs"}), "data/sub/d.cs");
    EXPECT_EQ(call({"findNextFile", "data/*.cs"}), "");
    // A new iteration starts over.
    EXPECT_EQ(call({"findFirstFile", "DATA/*.TXT"}), "data/c.txt");
    EXPECT_EQ(call({"findFirstFile", "data/*.png"}), "");

    EXPECT_EQ(call({"getFileCount", "data/*.cs"}), "3");
    EXPECT_EQ(call({"getFileCount", "data/*"}), "4");
    EXPECT_EQ(call({"getFileCount", "other/*"}), "0");
    // Counting uses up the running iteration: "data/b.cs" would come next, but after getFileCount
    // there is nothing left to find.
    call({"findFirstFile", "data/*.cs"});
    EXPECT_EQ(call({"getFileCount", "data/*.cs"}), "3");
    EXPECT_EQ(call({"findNextFile", "data/*.cs"}), "");
}
