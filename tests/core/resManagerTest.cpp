// Tests of the resource manager's registry: mod paths, scans, archives as folders, lookups,
// streams, created files and the missing-file list, on real folders and archives.
#include "core/resManager.h"

#include "core/fileStream.h"
#include "core/stream.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every test runs in a fresh working folder with a fresh manager.
class ResManagerTest : public testing::Test {
protected:
    // googletest builds the fixture's members before SetUp, so the working folder is in place when
    // the manager is created, and TearDown destroys the manager before that folder goes.
    void SetUp() override { ResManager::create(true); }
    void TearDown() override { ResManager::destroy(); }

    ResManager& manager() { return *ResManager::get(); }
    std::string write(const std::string& path, const std::string& contents) {
        return mWorking.folder().write(path, contents);
    }

    // The whole contents through the manager; "<null>" when it cannot be opened, and
    // "<short>" when reading fails.
    std::string contents(const char* path) {
        // The stream belongs to the manager and has to go back through closeFile, so the bytes are
        // copied out first and the result is chosen after the close.
        Stream* stream = manager().openFile(path);
        if (!stream) {
            return "<null>";
        }
        std::string bytes(stream->size(), '\0');
        // An empty file counts as read without a call to readBytes, so it gives "" and not
        // "<short>".
        const bool read = bytes.empty() || stream->readBytes(stream->size(), bytes.data());
        manager().closeFile(stream);
        return read ? bytes : "<short>";
    }

    // Collects the paths findMatch yields, in its order. A null token starts the search and each
    // call moves it on. The caller has to release the path it receives, so the text is copied into
    // the vector before memoryFree.
    std::vector<std::string> matches(const char* expression) {
        std::vector<std::string> found;
        ResourceObject* token = nullptr;
        char* path = nullptr;
        while (manager().findMatch(expression, &path, &token)) {
            found.push_back(path);
            memoryFree(path);
        }
        return found;
    }

private:
    WorkingFolder mWorking;
};

const std::string BigText = [] {
    std::string text;
    for (U32 i = 0; text.size() < 5u * 1024 * 1024; ++i) {
        text += "line " + std::to_string(i * 7919u % 100003u) + "\n";
    }
    return text;
}();

} // namespace

TEST_F(ResManagerTest, ModPathsTakeFoldersAndArchivesOfTheWorkingFolder) {
    // common is a folder and dev exists only as dev.zip. The other names must be refused: a .svn
    // folder, a regular file, a name with nothing behind it, the parent folder, and an archive
    // that is real but lies one folder down.
    write("common/main.cs", "common main");
    write("dev.zip", TestZip::build({{"tools/t.cs", "from dev.zip"}}));
    write(".svn/entries", "x");
    write("notes", "a regular file");
    std::filesystem::create_directory("sub");
    write("sub/other.zip", TestZip::build({{"o.cs", "o"}}));

    CapturedLog log;
    const char* names[] = {"common", "dev", ".svn", "notes", "missing", "..", "sub/other"};
    manager().setModPaths(7, names);
    // Accepted names are joined with semicolons in the order given; the refused ones leave no gap.
    EXPECT_STREQ(manager().getModPaths(), "common;dev");
    for (const char* refused : {".svn", "notes", "missing", "..", "sub/other"}) {
        SCOPED_TRACE(refused);
        const std::string line =
            std::string("setModPaths: invalid mod path directory name: '") + refused + "'";
        EXPECT_EQ(log.containing(line).size(), 1u);
    }
    EXPECT_EQ(contents("common/main.cs"), "common main");
    EXPECT_EQ(contents("dev/tools/t.cs"), "from dev.zip");
    // The archive file is an entry of its own, beside the folder dev that stands for its contents.
    // It lies directly in the working folder and is looked up with a leading "./".
    ResourceObject* archive = manager().findEntry("./dev.zip");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->flags, ResourceObject::OnDisk);

    // Nothing accepted: the text stays.
    const char* none[] = {"missing"};
    manager().setModPaths(1, none);
    EXPECT_STREQ(manager().getModPaths(), "common;dev");
    // Entries not found again are stale: still found, no longer opened.
    ResourceObject* stale = manager().findEntry("common/main.cs");
    // A non-null entry is therefore no proof that the file opens; the flags have to be checked as
    // well.
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->flags, ResourceObject::Stale);
    EXPECT_EQ(contents("common/main.cs"), "<null>");
}

TEST_F(ResManagerTest, ArchiveEntriesOpenAsStreamsAndLooseFilesOverrideThem) {
    // The contents of m/a.zip appear as a folder m/a, named after the archive without its
    // extension, so x/y.txt becomes m/a/x/y.txt. The last entry claims method 14, which is neither
    // stored nor deflated.
    write("m/a.zip", TestZip::build({
                         {"x/y.txt", "from the archive", TestZip::Stored},
                         {"x/z.txt", "deflated in the archive", TestZip::Deflated},
                         {"deep/er/n.txt", "nested", TestZip::Deflated},
                         {"empty.txt", "", TestZip::Stored},
                         {"big.txt", BigText, TestZip::Deflated},
                         {"lzma.bin", "no", 14},
                     }));
    // This is the same path that x/y.txt of the archive gets, so the scan has two candidates for
    // one entry and the file on disk must win.
    write("m/a/x/y.txt", "loose");
    manager().scanDirectory("m");
    struct Case {
        const char* path;
        std::string contents;
        S32 flags;
    };
    // The rows cover a nested folder, a zero-length entry, a large one and the archive itself. The
    // archive's contents stay blank here because the loop compares contents for InZip entries
    // only.
    const Case cases[] = {
        {"m/a/x/y.txt", "loose", ResourceObject::OnDisk},
        {"m/a/x/z.txt", "deflated in the archive", ResourceObject::InZip},
        {"m/a/deep/er/n.txt", "nested", ResourceObject::InZip},
        {"m/a/empty.txt", "", ResourceObject::InZip},
        {"m/a/big.txt", BigText, ResourceObject::InZip},
        {"m/a.zip", "", ResourceObject::OnDisk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceObject* entry = manager().findEntry(c.path);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags, c.flags);
        if (c.flags == ResourceObject::InZip) {
            // The comparison sits inside EXPECT_TRUE so that a mismatch in big.txt does not print
            // two strings of 5 MiB.
            EXPECT_TRUE(contents(c.path) == c.contents);
            EXPECT_EQ(manager().fileSizeOf(c.path), c.contents.size());
        }
    }
    // The loop checked just the flags of the loose file; reading it proves that the bytes come
    // from the disk too.
    EXPECT_EQ(contents("m/a/x/y.txt"), "loose");
    // An entry with an unsupported method is not registered at all, rather than found and then
    // refused on opening.
    EXPECT_EQ(manager().findEntry("m/a/lzma.bin"), nullptr);
}

TEST_F(ResManagerTest, BrokenArchiveEntriesGiveNoStream) {
    std::string bytes = TestZip::build(
        {{"p/stored.txt", "stored", TestZip::Stored}, {"p/moved.txt", "moved", TestZip::Stored}});
    // The local header of the first entry claims method 14; the second is not where the
    // central directory says.
    bytes[8] = 14;
    // The search starts at offset 4 to pass the signature at the start of the archive and land on
    // the second local header. Overwriting its K leaves "PQ", so no header is recognised at the
    // offset the central directory gives.
    bytes[bytes.find("PK\x03\x04", 4) + 1] = 'Q';
    write("z/pack.zip", bytes);
    // An archive comment puts extra bytes after the end-of-directory record. Such an archive is
    // logged and its contents stay unregistered, while the archive file itself is still an entry.
    write("z/comment.zip", TestZip::build({{"c.txt", "c"}}, "commented"));
    CapturedLog log;
    manager().scanDirectory("z");
    EXPECT_EQ(
        log.containing("Error opening zip (z/comment.zip), need to handle this better...").size(),
        1u);
    EXPECT_NE(manager().findEntry("z/comment.zip"), nullptr);
    EXPECT_EQ(manager().findEntry("z/comment/c.txt"), nullptr);

    // Both opens give null, but along different paths. Here the header is recognised and its
    // method is refused, without the "Not in the zip!" line. For moved.txt the header is not
    // recognised, and the log names the entry without its folder and the archive with its path.
    EXPECT_EQ(contents("z/pack/p/stored.txt"), "<null>");
    EXPECT_TRUE(log.containing("Not in the zip!").empty());
    EXPECT_EQ(contents("z/pack/p/moved.txt"), "<null>");
    EXPECT_EQ(log.containing("ResourceManager::loadStream: 'moved.txt' Not in the zip! "
                             "(z/pack.zip)")
                  .size(),
              1u);
}

TEST_F(ResManagerTest, LookupsIgnoreCaseAndOpenTheFileAsSpelledOnDisk) {
    write("Common/UI/Main.cs", "main");
    write("data/a.txt", "lower");
    write("data/A.txt", "upper case twin");
    write("rootfile.cs", "in the working folder");
    manager().scanDirectory("common");
    manager().scanDirectory("data");
    // Adding a file by its bare name does not make it findable under that name, as the misses
    // below show.
    manager().addFile("rootfile.cs");

    ResourceObject* entry = manager().findEntry("COMMON/ui/main.CS");
    ASSERT_NE(entry, nullptr);
    // Both spellings must lead to the same entry object, not to two entries with equal contents.
    EXPECT_EQ(entry, manager().findEntry("Common/UI/Main.cs"));
    // The entry keeps the spelling found on disk, although the scan was asked for "common" and the
    // lookup used capitals.
    EXPECT_STREQ(entry->path, "Common/UI");
    EXPECT_STREQ(entry->name, "Main.cs");
    // No file is spelled this way on disk, so on a case-sensitive disk the open works because the
    // entry's own spelling is used.
    EXPECT_EQ(contents("common/ui/MAIN.cs"), "main");
    EXPECT_STREQ(manager().getEntryDirectory("common/ui/main.cs"), "Common/UI");

    // Two spellings on a case-sensitive disk: the one registered last (byte order) is the
    // entry, and it is the file that opens.
    ResourceObject* twin = manager().findEntry("DATA/A.TXT");
    ASSERT_NE(twin, nullptr);
    // 'A' is 65 and 'a' is 97, so a.txt comes after A.txt in byte order and takes the entry. The
    // size must belong to the same file: 5 bytes for "lower", where the twin has 15.
    EXPECT_STREQ(twin->name, "a.txt");
    EXPECT_EQ(contents("data/A.txt"), "lower");
    EXPECT_EQ(twin->fileSize, 5u);

    struct Case {
        const char* path;
    };
    // A lookup needs both a folder part and a file name. A bare name, a name after a lone slash, a
    // path ending in a slash and the empty text all miss, as does a file in an unknown folder.
    const Case misses[] = {{"rootfile.cs"}, {"/rootfile.cs"}, {"common/ui/"}, {""}, {"nope/x"}};
    for (const Case& c : misses) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(manager().findEntry(c.path), nullptr);
    }
}

TEST_F(ResManagerTest, DownloadedFilesAreFoundBelowTheCacheFolder) {
    write("dc/cache/textures/t.png", "cached");
    write("textures/u.png", "own");
    manager().scanDirectory("dc");
    manager().scanDirectory("textures");
    ResourceObject* cached = manager().findWithCacheFallback("Textures/T.png");
    ASSERT_NE(cached, nullptr);
    // The returned entry carries its real location, so a caller can tell that the copy comes from
    // the cache.
    EXPECT_STREQ(cached->path, "dc/cache/textures");
    // Plain findEntry does not look in the cache; the fallback has to be asked for.
    EXPECT_EQ(manager().findEntry("textures/t.png"), nullptr);
    EXPECT_STREQ(manager().findWithCacheFallback("textures/u.png")->name, "u.png");
    EXPECT_EQ(manager().findWithCacheFallback("t.png"), nullptr);

    // Removing the path forgets only the path itself; the cached copy stays.
    EXPECT_TRUE(manager().removeFile("textures/t.png"));
    EXPECT_NE(manager().findWithCacheFallback("textures/t.png"), nullptr);
    EXPECT_TRUE(manager().removeFile("textures/u.png"));
    EXPECT_EQ(manager().findWithCacheFallback("textures/u.png"), nullptr);
    // The path has neither an entry nor a cached copy left, so a second removal reports false.
    EXPECT_FALSE(manager().removeFile("textures/u.png"));
}

TEST_F(ResManagerTest, MissingFilesAreRecordedWhileTracking) {
    // This miss happens before tracking starts and must be absent from the list taken below.
    manager().findEntry("a/untracked.png");
    manager().setMissingFileTracking(true);
    CapturedLog log;
    manager().findEntry("a/b.png");
    manager().findEntry("a/c.png");
    // Adding a file that is not on disk is recorded just like a failed lookup.
    manager().addFile("a/d.png");
    EXPECT_EQ(log.containing("> Missing file: a/b.png (no scope)").size(), 1u);

    Vector<char*> taken;
    // The vector already holds a/b.png, which shows that takeMissingFiles appends and skips a path
    // that is there: three paths come out, not four. The loop below releases each string with
    // memoryFree, so this one has to be a heap copy and not a literal.
    taken.pushBack(stringDuplicate("a/b.png", __FILE__, __LINE__));
    ASSERT_TRUE(manager().takeMissingFiles(taken));
    std::vector<std::string> paths;
    for (char* path : taken) {
        paths.push_back(path);
        memoryFree(path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"a/b.png", "a/c.png", "a/d.png"}));
    Vector<char*> none;
    // Taking the list also empties it, and false means that there was nothing to take.
    EXPECT_FALSE(manager().takeMissingFiles(none));

    manager().findEntry("a/e.png");
    manager().setMissingFileTracking(false); // empties the list
    manager().setMissingFileTracking(true);
    EXPECT_FALSE(manager().takeMissingFiles(none));
}

TEST(ResManagerPaths, WritablePathsStayInsideTheWorkingFolder) {
    struct Case {
        const char* path;
        bool writable;
    };
    // ".." is refused as a whole component wherever it stands, even in "a/..", which would not
    // leave the folder, while "..b" is an ordinary name. Empty components, a leading or trailing
    // slash, a drive letter and backslashes are refused as well, and null is treated like the
    // empty path.
    const Case cases[] = {
        {"prefs/config.cs", true},
        {"a/b/c.txt", true},
        {"./a/b.txt", true},
        {"a/..b/c", true},
        {"top.txt", true},
        {"../escape.txt", false},
        {"a/../../b.txt", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"c:/windows/x", false},
        {"a\\..\\b", false},
        {"a//b.txt", false},
        {"a/", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(ResManager::isWritablePath(c.path), c.writable);
    }
}

TEST_F(ResManagerTest, FilesCreatedForWritingAreRegisteredAndStayInside) {
    FileStream file;
    // The folders saves and saves/new do not exist yet; createFileForWrite has to make them.
    ASSERT_TRUE(manager().createFileForWrite(file, "saves/new/prefs.cs", File::Write));
    ASSERT_TRUE(file.writeLine("$pref = 1;"));
    // FileStream buffers its writes, so the file is closed before its contents are read back.
    file.close();
    ResourceObject* entry = manager().findEntry("saves/new/prefs.cs");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, ResourceObject::OnDisk);
    EXPECT_EQ(contents("saves/new/prefs.cs"), "$pref = 1;\r\n");

    CapturedLog log;
    const std::string outside =
        "../" + std::filesystem::current_path().filename().string() + "-escaped.txt";
    EXPECT_FALSE(manager().createFileForWrite(file, outside.c_str(), File::Write));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(manager().createFileForWrite(file, "/tmp/absolute.txt", File::Write));
    EXPECT_EQ(log.containing("ResManager::createFileForWrite: refused path").size(), 2u);
    // isWritablePath accepts a bare name, yet createFileForWrite turns one down. It does so
    // without a "refused path" line: the count goes from 2 here to 4 at the end, one each for the
    // scan and the single file.
    EXPECT_FALSE(manager().createFileForWrite(file, "noslash.txt", File::Write));
    EXPECT_FALSE(std::filesystem::exists("noslash.txt"));

    // Scans and single files are held to the same folder.
    manager().scanDirectory("..");
    manager().addFile("../x.txt");
    EXPECT_EQ(log.containing("refused path").size(), 4u);
}

TEST_F(ResManagerTest, FindMatchListsEachCurrentPathOnceAndSurvivesRemovals) {
    write("m/p.zip", TestZip::build({{"q/one.txt", "1"}, {"q/two.txt", "2"}}));
    write("m/p/q/one.txt", "loose one"); // the same path as an archive entry
    write("m/p/q/three.txt", "3");
    write("m/p/q/skip.dat", "x");
    // Registered first, then replaced by the archive's entry, then by the scan's.
    ASSERT_TRUE(manager().addFile("m/p/q/one.txt"));
    manager().scanDirectory("m");
    manager().scanDirectory("m"); // a rescan registers nothing twice
    // The pattern ignores case and the paths come back as registered. one.txt stays ahead of
    // two.txt although the scan replaced its entry, and skip.dat does not fit the pattern.
    EXPECT_EQ(matches("M/P/Q/*.TXT"),
              (std::vector<std::string>{"m/p/q/one.txt", "m/p/q/two.txt", "m/p/q/three.txt"}));
    EXPECT_EQ(contents("m/p/q/one.txt"), "loose one");

    // Forgetting the entry just returned does not lose the place.
    ResourceObject* token = nullptr;
    char* path = nullptr;
    ASSERT_TRUE(manager().findMatch("m/p/q/*.txt", &path, &token));
    EXPECT_STREQ(path, "m/p/q/one.txt");
    memoryFree(path);
    // The token is the entry findMatch returned last. Freeing it in the middle of a search is
    // allowed, and the next call goes on with two.txt instead of starting over.
    manager().freeEntry(token);
    ASSERT_TRUE(manager().findMatch("m/p/q/*.txt", &path, &token));
    EXPECT_STREQ(path, "m/p/q/two.txt");
    memoryFree(path);
    EXPECT_EQ(manager().findEntry("m/p/q/one.txt"), nullptr);
    // One byte each for two.txt, three.txt and skip.dat; the nine bytes of the forgotten one.txt
    // no longer count.
    EXPECT_EQ(manager().totalSizeOfMatches("m/p/q/*"), 3u);
}

TEST_F(ResManagerTest, ReadsFileTimesOfDiskEntries) {
    write("t/file.txt", "x");
    manager().scanDirectory("t");
    // Both times start at zero so that a write time left unfilled would fail the last check. The
    // creation time is requested but its value is not checked.
    FileTime created = 0;
    FileTime written = 0;
    EXPECT_TRUE(manager().findEntry("t/file.txt")->readFileTimes(&created, &written));
    EXPECT_GT(written, 0u);
}
