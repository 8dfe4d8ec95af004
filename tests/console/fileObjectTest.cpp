// FileObject's script methods and "deleteFile", on files in a fresh working folder.
#include "console/fileObject.h"

#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "simTestSupport.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs FileObject's script methods and the deleteFile function on real files, with a fresh
// resource manager, working folder and file object for each test. Calls go through method() as
// script would make them, while onDisk reads the same files directly, so what the object reports
// and what was really written are checked apart. Reading needs a file that the manager knows,
// which writeKnown arranges; writing and deleting must stay inside the working folder. The object
// holds at most one open file, and opening another closes it first.
class FileObjects : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(true);
        mFile = registered(new FileObject());
        ASSERT_NE(mFile, nullptr);
    }
    void TearDown() override {
        // The object goes before the manager through which it opened its files.
        mFile->deleteSelf();
        ResManager::destroy();
    }

    // Writes a file and makes it known to the resource manager.
    void writeKnown(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
        // Writing the file is not enough, since openForRead refuses a path that the manager has
        // not been told of.
        ASSERT_EQ(call({"addFile", path.c_str()}), "1");
    }
    std::string onDisk(const std::string& path) const {
        return TempDir::read(mWorking.folder().file(path));
    }
    std::string method(const char* name, std::vector<const char*> args = {}) {
        return callMethod(mFile, name, args);
    }
    // Every line readLine gives until isEOF, then one more readLine.
    std::vector<std::string> readAllLines() {
        std::vector<std::string> lines;
        // The guard ends the loop after 100 lines, so an isEOF that never turns true fails the
        // comparison instead of hanging the test.
        for (int guard = 0; method("isEOF") == "0" && guard < 100; ++guard) {
            lines.push_back(method("readLine"));
        }
        EXPECT_EQ(method("readLine"), "");
        return lines;
    }

    WorkingFolder mWorking;
    FileObject* mFile = nullptr;
};

} // namespace

TEST_F(FileObjects, ReadsLinesEndedByCrLfCrOrLf) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> lines;
    };
    // CR LF is one line end but LF CR is two, so "a\n\rb" has an empty line in the middle. A line
    // end at the very end of the text opens no further line: "x\r\ny\r\n" gives two lines, not
    // three.
    const Case cases[] = {
        {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"final line end", "x\r\ny\r\n", {"x", "y"}},
        {"empty", "", {}},
        {"empty lines", "\n\nz\r\n\r\nw", {"", "", "z", "", "w"}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"lone line end", "\r", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeKnown("data/lines.txt", c.contents);
        ASSERT_EQ(method("openForRead", {"data/lines.txt"}), "1");
        EXPECT_EQ(readAllLines(), c.lines);
        EXPECT_EQ(method("isEOF"), "1");
        // Closes the file before the next case writes other contents to the same path.
        method("close");
    }
}

// An archive entry declaring 4 GB of its few bytes: the open fails, nothing is left open.
TEST_F(FileObjects, AnEntryLyingAboutItsSizeIsNotOpened) {
    std::string archive = TestZip::build({{"lie.txt", "one\ntwo\n"}});
    // The compressed size stays true and only the unpacked size lies: 0xFFFFFFF0 is the 4294967280
    // bytes named in the expected message.
    TestZip::declareSizes(archive, 0, TestZip::compressedSize(archive, 0), 0xFFFFFFF0u);
    mWorking.folder().write("m/lies.zip", archive);
    // The scan makes the archive's entries known under its name without the extension, so
    // "lie.txt" in "m/lies.zip" is asked for as "m/lies/lie.txt".
    ResManager::get()->scanDirectory("m");
    CapturedLog log;
    EXPECT_EQ(method("openForRead", {"m/lies/lie.txt"}), "0");
    EXPECT_EQ(
        log.containing("FileObject::readAll: could not read 4294967280 bytes of 'm/lies/lie.txt'")
            .size(),
        1u);
    // The failed open must leave the object as if nothing had ever been opened.
    EXPECT_EQ(method("isEOF"), "1");
    EXPECT_EQ(method("readLine"), "");
}

TEST_F(FileObjects, NothingOpenReadsAsEndOfFile) {
    EXPECT_EQ(method("isEOF"), "1");
    EXPECT_EQ(method("readLine"), "");
    // With nothing open the line is dropped, and the calls after it still work.
    method("writeLine", {"lost"});
    EXPECT_EQ(method("openForRead", {"data/unknown.txt"}), "0");
    EXPECT_EQ(method("isEOF"), "1");
    // Being on disk does not help: the manager was not told of this file, so it cannot be opened
    // to read.
    mWorking.folder().write("data/unlisted.txt", "not known to the manager");
    EXPECT_EQ(method("openForRead", {"data/unlisted.txt"}), "0");
}

TEST_F(FileObjects, WritesAppendsAndReadsBack) {
    // The folder "out" does not exist yet, so opening to write has to create it.
    ASSERT_EQ(method("openForWrite", {"out/log.txt"}), "1");
    method("writeLine", {"one"});
    method("writeLine", {""});
    method("close");
    // Every line gets CR LF, so the empty one is a bare line end.
    EXPECT_EQ(onDisk("out/log.txt"), "one\r\n\r\n");

    ASSERT_EQ(method("openForAppend", {"out/log.txt"}), "1");
    method("writeLine", {"three"});
    // Opening to read closes, and so flushes, the file being written.
    ASSERT_EQ(method("openForRead", {"out/log.txt"}), "1");
    // Nothing called addFile for this path, so opening a file to write must also have made it
    // known to the manager.
    EXPECT_EQ(readAllLines(), (std::vector<std::string>{"one", "", "three"}));

    ASSERT_EQ(method("openForWrite", {"out/log.txt"}), "1");
    method("writeLine", {"new"});
    method("close");
    EXPECT_EQ(onDisk("out/log.txt"), "new\r\n");

    // Appending to a file that does not exist creates it.
    ASSERT_EQ(method("openForAppend", {"out/fresh.txt"}), "1");
    method("writeLine", {"first"});
    method("close");
    EXPECT_EQ(onDisk("out/fresh.txt"), "first\r\n");
}

TEST_F(FileObjects, WritesOnlyInsideTheWorkingFolder) {
    TempDir outside;
    // Climbs out of the working folder and back down into the other one, which works as a path
    // when both folders have the same parent.
    const std::string escape =
        "../" + std::filesystem::path(outside.path()).filename().string() + "/escape.txt";
    const std::string absolute = outside.file("absolute.txt");
    // Besides the two paths outside, this lists forms refused for their shape: no folder part, a
    // doubled slash, a backslash, a drive letter and the empty text.
    const char* refused[] = {escape.c_str(),
                             absolute.c_str(),
                             "nodirectory.txt",
                             "a//b.txt",
                             "a\\b.txt",
                             "c:/b.txt",
                             ""};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(method("openForWrite", {path}), "0");
        EXPECT_EQ(method("openForAppend", {path}), "0");
        // A line written after a refused open must not end up in any file; the folder outside is
        // checked for that at the end.
        method("writeLine", {"lost"});
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

TEST_F(FileObjects, DeleteFileRemovesOnlyKnownFilesInsideTheFolder) {
    TempDir outside;
    const std::string victim = outside.write("victim.txt", "keep");
    const std::string escape =
        "../" + std::filesystem::path(outside.path()).filename().string() + "/victim.txt";
    writeKnown("data/old.txt", "old");
    mWorking.folder().write("data/unlisted.txt", "unlisted");
    struct Case {
        const char* path;
        const char* result;
        const char* message;
    };
    // The first path comes twice: once deleted it is unknown, so the second attempt fails. Paths
    // outside have a changing folder name, so their messages are matched only up to the first
    // characters.
    const Case cases[] = {
        {"data/old.txt", "1", "Deleting file 'data/old.txt'..."},
        {"data/old.txt", "0", "Unable to delete file 'data/old.txt'..."},
        {"data/unlisted.txt", "0", "Unable to delete file 'data/unlisted.txt'..."},
        {escape.c_str(), "0", "Unable to delete file '../"},
        {victim.c_str(), "0", "Unable to delete file '/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case, so the count of one cannot include messages of the case
        // before.
        CapturedLog log;
        EXPECT_EQ(call({"deleteFile", c.path}), c.result);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(mWorking.folder().file("data/old.txt")));
    // Deleting also takes the file out of the manager's list, not just off the disk.
    EXPECT_EQ(call({"isFile", "data/old.txt"}), "0");
    EXPECT_TRUE(std::filesystem::exists(mWorking.folder().file("data/unlisted.txt")));
    EXPECT_EQ(TempDir::read(victim), "keep");
}
