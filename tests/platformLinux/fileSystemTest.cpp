// Tests of the whole-file and folder utilities and the special folders.
#include "platform/platformFileSystem.h"

#include "core/vector.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets a file's modification time to the given seconds since 1970.
void setModificationTime(const std::string& path, time_t seconds) {
    // The first entry is the access time, the second the modification time. A failed assertion
    // leaves just this helper, and the calling test runs on.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Cuts the temporary folder off by its length, so the text does not depend on where the test runs:
// a one-byte A.txt in top gives "/top|A.txt|1". The record's directory must begin with top, since
// the prefix is not compared.
std::string recordText(const FileInfo& record, const std::string& top) {
    std::string directory = record.directory;
    return directory.substr(top.size()) + "|" + record.fileName + "|" +
           std::to_string(record.sizeBytes);
}

} // namespace

TEST(DeleteFile, DeletesOnlyWhatItMay) {
    TempDir dir;
    // The slash makes the path one character longer than DeleteFileMaxPathLength. Such a path is
    // refused without a warning, unlike a missing file.
    const std::string longPath = "/" + std::string(DeleteFileMaxPathLength, 'x');
    struct Case { std::string path; bool deleted; bool warned; };
    // The files are written while this array is built, before the first deletion. In the second
    // row the comma operator creates Mixed.TXT and then yields the lower-case path, so the
    // deletion has to find the file ignoring letter case.
    const Case cases[] = {
        {dir.write("plain.txt", "x"), true, false},
        {(dir.write("Mixed.TXT", "x"), dir.file("mixed.txt")), true, false},
        {dir.file("missing.txt"), false, true},
        {longPath, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        CapturedLog log;
        EXPECT_EQ(deleteFile(c.path.c_str()), c.deleted);
        EXPECT_EQ(log.containing("Failed to delete " + c.path + ": ").size(), c.warned ? 1u : 0u);
    }
    EXPECT_FALSE(deleteFile(nullptr));
    // Shows that both existing files are really gone, whichever spelling was used to delete them.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(MakeDirectoryPath, CreatesTheFoldersBeforeTheLastSlash) {
    TempDir dir;
    // The part after the last slash counts as a file name and is not created; with a trailing
    // slash, as in the next call, d is a folder too.
    EXPECT_TRUE(makeDirectoryPath(dir.file("a/b/c.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b")));
    EXPECT_FALSE(fs::exists(dir.file("a/b/c.txt")));

    EXPECT_TRUE(makeDirectoryPath(dir.file("a/b/d/").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/d")));

    // An existing folder in another letter case is used, not doubled.
    fs::create_directory(dir.file("Data"));
    EXPECT_TRUE(makeDirectoryPath(dir.file("data/new/x.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.file("Data/new")));
    EXPECT_FALSE(fs::exists(dir.file("data")));

    CapturedLog log;
    EXPECT_FALSE(makeDirectoryPath(std::string(2000, 'z').c_str()));
    EXPECT_EQ(log.containing("makeDirectoryPath: path too long").size(), 1u);
}

TEST(DumpPath, ListsVisibleFilesDepthFirstInNameOrder) {
    TempDir dir;
    dir.write("top/b.txt", "bb");
    dir.write("top/A.txt", "a");
    dir.write("top/sub/inner.dat", "12345");
    dir.write("top/sub/deeper/x", "");
    dir.write("top/.hidden", "secret");
    dir.write("top/.svn/entries", "svn");
    dir.write("top/zeta/z.txt", "z");
    // The link leads from sub back to top. If dumpPath followed it, the walk would come round to
    // the same files again; the expected list has no entry below loop.
    fs::create_directory_symlink(dir.file("top"), dir.file("top/sub/loop"));

    Vector<FileInfo> records;
    // The folder is asked for as TOP, yet the records must carry its real spelling, as recordText
    // keeps the letters of the directory.
    ASSERT_TRUE(dumpPath(dir.file("TOP").c_str(), records));
    std::vector<std::string> texts;
    for (const FileInfo& record : records) {
        texts.push_back(recordText(record, dir.path()));
    }
    // Files and folders are sorted together by name within a folder, and a folder's contents
    // appear at its place: deeper comes before inner.dat, and sub before zeta. Empty files are
    // listed with size 0, names starting with a dot are left out.
    const std::vector<std::string> expected = {
        "/top|A.txt|1",         "/top|b.txt|2",      "/top/sub/deeper|x|0",
        "/top/sub|inner.dat|5", "/top/zeta|z.txt|1",
    };
    EXPECT_EQ(texts, expected);

    // A missing folder and a plain file both fail, and neither adds a record.
    Vector<FileInfo> none;
    EXPECT_FALSE(dumpPath(dir.file("absent").c_str(), none));
    EXPECT_FALSE(dumpPath(dir.file("top/b.txt").c_str(), none));
    EXPECT_EQ(none.size(), 0u);
}

TEST(IsDirectory, ComparesTheNameExactly) {
    TempDir dir;
    dir.write("parent/Common/file.txt", "x");
    dir.write("parent/plain.txt", "x");
    struct Case { const char* parent; const char* name; bool result; };
    // The parent is looked up ignoring letter case, the name is not. A name must be a single
    // folder directly inside the parent: "Common/.." is refused although that path leads to an
    // existing folder.
    const Case cases[] = {
        {"parent", "Common", true},     {"parent", "common", false},  {"PARENT", "Common", true},
        {"parent", "plain.txt", false}, {"parent", "missing", false}, {"parent", "", false},
        {"parent", "Common/..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " " + c.name);
        EXPECT_EQ(isDirectory(dir.file(c.parent).c_str(), c.name), c.result);
    }
    EXPECT_FALSE(isDirectory(nullptr, "Common"));
}

TEST(FileQueries, RegularFilesAndTheirSizes) {
    TempDir dir;
    dir.write("five.bin", "12345");
    dir.write("empty.bin", "");
    fs::create_directory(dir.file("folder"));
    struct Case { std::string path; bool regular; S32 size; };
    // A size of -1 means there is no regular file, which keeps a missing file or a folder apart
    // from an empty file with size 0.
    const Case cases[] = {
        {dir.file("five.bin"), true, 5},  {dir.file("FIVE.BIN"), true, 5},
        {dir.file("empty.bin"), true, 0}, {dir.file("folder"), false, -1},
        {dir.file("missing"), false, -1}, {"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isRegularFile(c.path.c_str()), c.regular);
        EXPECT_EQ(getFileSize(c.path.c_str()), c.size);
    }
    EXPECT_FALSE(isRegularFile(nullptr));
}

TEST(CopyFile, ReplacesTheDestinationButNeverItsOwnSource) {
    TempDir dir;
    const std::string source = dir.write("source.txt", "fresh contents");
    const std::string destination = dir.write("out/destination.txt", "stale and longer text");
    // The old destination text has 21 bytes and the new one 14, so a copy that failed to drop the
    // old tail would show up in the comparison.
    EXPECT_TRUE(copyFile(dir.file("SOURCE.txt").c_str(), destination.c_str()));
    EXPECT_EQ(TempDir::read(destination), "fresh contents");

    // Source.TXT names the source itself once letter case is ignored. Emptying the destination
    // before copying would destroy the contents, so the source is read back afterwards.
    EXPECT_FALSE(copyFile(source.c_str(), dir.file("Source.TXT").c_str()));
    EXPECT_EQ(TempDir::read(source), "fresh contents");

    EXPECT_FALSE(copyFile(dir.file("missing").c_str(), dir.file("copy").c_str()));
    EXPECT_FALSE(fs::exists(dir.file("copy")));

    fs::create_directory(dir.file("folder"));
    // A source that cannot be copied must be refused before the destination is touched, which
    // still holds the earlier copy.
    EXPECT_FALSE(copyFile(dir.file("folder").c_str(), destination.c_str()));
    EXPECT_EQ(TempDir::read(destination), "fresh contents");

    const std::string big(100000, 'q');
    dir.write("big.bin", big);
    // These permission bits include execute rights, which a newly created data file does not
    // normally get, so finding them on the copy shows they were carried over.
    chmod(dir.file("big.bin").c_str(), 0751);
    EXPECT_TRUE(copyFile(dir.file("big.bin").c_str(), dir.file("big2.bin").c_str()));
    EXPECT_EQ(TempDir::read(dir.file("big2.bin")), big);
    EXPECT_EQ(fs::status(dir.file("big2.bin")).permissions(), fs::perms(0751));

    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives entries in no fixed order, so the names are sorted before
    // comparing. Folders are in the list as well.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"big.bin", "big2.bin", "destination.txt",
                                               "folder",  "out",      "source.txt"};
    EXPECT_EQ(names, expected); // no half-made copies left behind
}

TEST(ReplaceFile, MovesTheReplacementOntoTheTarget) {
    TempDir dir;
    const std::string replacement = dir.write("new.cfg", "new");
    const std::string target = dir.write("old.cfg", "old");
    EXPECT_TRUE(replaceFile(replacement.c_str(), target.c_str()));
    EXPECT_EQ(TempDir::read(target), "new");
    EXPECT_FALSE(fs::exists(replacement));

    CapturedLog log;
    // The replacement is missing, so the target must keep its contents, and one error names both
    // paths.
    EXPECT_FALSE(replaceFile(dir.file("gone.cfg").c_str(), target.c_str()));
    EXPECT_EQ(TempDir::read(target), "new");
    const std::string message =
        "failed file replacement: " + dir.file("gone.cfg") + " to " + target + ", error code: ";
    // This has to stop the test when no message was found, because the next lines index the first
    // one.
    ASSERT_EQ(log.containing(message).size(), 1u);
    EXPECT_EQ(log.containing(message)[0].level, Con::LevelError);
    EXPECT_EQ(log.containing(message)[0].systems, Con::LogSystem::Logging);
}

TEST(FileTimes, TouchMakesAFileNewer) {
    TempDir dir;
    const std::string path = dir.write("timed.txt", "x");
    setModificationTime(path, 1000000000); // 2001-09-09 01:46:40 UTC
    FileTime created = 0;
    FileTime written = 0;
    ASSERT_TRUE(getFileTimes(dir.file("TIMED.txt").c_str(), &created, &written));
    // A FileTime counts steps of 100 nanoseconds from the start of 1601. 11644473600 seconds lie
    // between that and 1970, so the file's time is 12644473600 seconds times 10000000.
    EXPECT_EQ(written, (1000000000ull + 11644473600ull) * 10000000ull);

    // The written time lies in 2001, so the current time is later by far and the comparison does
    // not depend on the clock's resolution.
    ASSERT_TRUE(touchFile(path.c_str()));
    FileTime touched = 0;
    ASSERT_TRUE(getFileTimes(path.c_str(), nullptr, &touched));
    EXPECT_EQ(fileTimeOrder(written, touched), -1);
    EXPECT_FALSE(getFileTimes(dir.file("missing").c_str(), &created, &written));
    EXPECT_FALSE(touchFile(dir.file("missing").c_str()));
}

TEST(FileTimes, OrderComparesUnsignedValues) {
    struct Case { FileTime a; FileTime b; S32 order; };
    // The last two rows guard the full unsigned range: comparing just the low 32 bits would put
    // 0x100000000 below 0xFFFFFFFF, and a signed comparison would make 0x8000000000000000 negative
    // and so smaller than 1.
    const Case cases[] = {
        {1, 2, -1},
        {2, 1, 1},
        {7, 7, 0},
        {0x100000000ull, 0xFFFFFFFFull, 1},
        {0x8000000000000000ull, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(fileTimeOrder(c.a, c.b), c.order);
    }
}

TEST(MakeTempFileName, CreatesAnEmptyUniqueFile) {
    char first[512];
    char second[512];
    ASSERT_TRUE(makeTempFileName("envtmp", first, sizeof(first)));
    ASSERT_TRUE(makeTempFileName("envtmp", second, sizeof(second)));
    const std::string folder = getTempDirectory();
    // A match at position 0 means the path starts with the folder and the prefix. The folder
    // already ends in a slash, so nothing is put between them.
    EXPECT_EQ(std::string(first).rfind(folder + "envtmp", 0), 0u) << first;
    EXPECT_STRNE(first, second);
    EXPECT_EQ(getFileSize(first), 0);
    // These files lie in the shared temporary folder, not in a TempDir, so the test has to remove
    // them itself.
    unlink(first);
    unlink(second);

    CapturedLog log;
    // Four bytes cannot hold even the six letters of the prefix. The second refused call has room
    // enough, but its prefix would lead out of the temporary folder. Both failures are logged,
    // hence two messages.
    char small[4];
    EXPECT_FALSE(makeTempFileName("envtmp", small, sizeof(small)));
    EXPECT_FALSE(makeTempFileName("../escape", first, sizeof(first)));
    EXPECT_EQ(log.containing("failed to create temporary file with prefix (").size(), 2u);
}

TEST(SpecialFolders, WorkingAndTemporaryFolders) {
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof(current)), nullptr);
    EXPECT_STREQ(getWorkingDirectory(), current);
    // This compares addresses, not text: repeated calls must return the same stored string.
    EXPECT_EQ(getWorkingDirectory(), getWorkingDirectory());
    const std::string temp = getTempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_STREQ(getVirtualStoreDir(), "");
}

TEST(SpecialFolders, UserDataFolderNameFollowsTheFirstInstallationFlag) {
    struct Case { bool standalone, staging, stagingRc, alpha; const char* name; };
    // When several flags are set the first in the order standalone, staging, stagingRc, alpha
    // decides. The rows set later flags too, so a changed order of checks would give another name.
    const Case cases[] = {
        {false, false, false, false, "Brackenloft/Orbly"},
        {true, true, true, true, "Brackenloft/Orbly-Standalone"},
        {false, true, true, false, "Brackenloft/Orbly-Staging"},
        {false, false, true, true, "Brackenloft/Orbly-StagingRC"},
        {false, false, false, true, "Brackenloft/Orbly-Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationFlags flags;
        flags.standalone = c.standalone;
        flags.staging = c.staging;
        flags.stagingRc = c.stagingRc;
        flags.alpha = c.alpha;
        EXPECT_STREQ(userDataFolderName(flags), c.name);
    }
}

// The folder is computed once per process; this is the only test that asks for it.
TEST(SpecialFolders, UserDataDirectoryIsCreatedBelowTheDataHome) {
    TempDir dir;
    // The variable and the flags have to be in place before the first getUserDataDirectory call,
    // because that call fixes the result for the process. The share folder does not exist yet and
    // must be created along the way.
    setenv("XDG_DATA_HOME", dir.file("share").c_str(), 1);
    InstallationFlags flags;
    flags.standalone = true;
    setInstallationFlags(flags);
    const std::string folder = getUserDataDirectory();
    unsetenv("XDG_DATA_HOME");
    // The flags are shared by the whole process, so they go back to their defaults for the tests
    // that follow.
    setInstallationFlags(InstallationFlags());
    EXPECT_EQ(folder, dir.file("share/Brackenloft/Orbly-Standalone"));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(ExcludedDirectories, MatchExactly) {
    addExcludedDirectory("Common");
    addExcludedDirectory("base");
    EXPECT_TRUE(isExcludedDirectory("Common"));
    EXPECT_TRUE(isExcludedDirectory("base"));
    EXPECT_FALSE(isExcludedDirectory("common"));
    EXPECT_FALSE(isExcludedDirectory("Commo"));
    EXPECT_FALSE(isExcludedDirectory(nullptr));
    // The list outlives the test. Clearing it keeps these names from affecting later tests, and
    // the last check shows that it worked.
    clearExcludedDirectories();
    EXPECT_FALSE(isExcludedDirectory("Common"));
}
