// Tests of reading zip central directories and local headers from real archives.
#include "core/zipArchive.h"

#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small zip archives in memory, writes them to a temporary folder and checks what
// ZipArchiveDirectory lists after opening them. Damaged archives are made by building a good one
// and then changing bytes or declared sizes. The tests separate two outcomes: a broken structure
// makes open fail with nothing listed, while a single bad entry is left out and the others stay.
// Listed holds the compared fields of an entry as plain values. The last test reads one local
// header straight from a memory stream.
struct Listed {
    std::string directory;
    std::string name;
    U32 size;
    bool compressed;
};

// Cuts the archive's folder off the front of each directory, so expected values need not name the
// temporary path: "<base>/ui" becomes "/ui", and a top-level entry gets "". A directory that does
// not begin with base stays whole and so shows up as a mismatch.
std::vector<Listed> listing(const ZipArchiveDirectory& archive, const std::string& base) {
    std::vector<Listed> out;
    for (const ZipDirectoryEntry& entry : archive.getEntries()) {
        std::string directory = entry.directory;
        if (directory.compare(0, base.size(), base) == 0) {
            directory = directory.substr(base.size());
        }
        out.push_back({directory, entry.name, entry.uncompressedSize, entry.compressed});
    }
    return out;
}

// EXPECT_EQ on two vectors of Listed compares their elements with this.
bool operator==(const Listed& a, const Listed& b) {
    return a.directory == b.directory && a.name == b.name && a.size == b.size &&
           a.compressed == b.compressed;
}

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// Listed. Without it a failed comparison would print raw bytes.
void PrintTo(const Listed& l, std::ostream* out) {
    *out << l.directory << "|" << l.name << "|" << l.size << "|" << l.compressed;
}

} // namespace

TEST(ZipArchiveDirectory, ListsStoredAndDeflatedEntriesUnderTheArchiveFolder) {
    TempDir dir;
    const std::string archive =
        dir.write("pack/Art.zip", TestZip::build({
                                      {"readme.txt", "read me", TestZip::Stored, ""},
                                      {"ui/", "", TestZip::Stored, ""}, // a folder
                                      {"ui/a.png", std::string(300, 'a'), TestZip::Deflated, ""},
                                      {"ui\\b.png", "bee", TestZip::Stored, ""},
                                      {"ui/empty.txt", "", TestZip::Stored, ""},
                                      {"ui/c.txt", "sea", TestZip::Deflated, "a file comment"},
                                      {"lzma.bin", "not really lzma", 14, ""},
                                      {"models/deep/x.dts", "shape", TestZip::Deflated, ""},
                                  }));
    ZipArchiveDirectory directory;
    ASSERT_TRUE(directory.open(archive.c_str()));
    // Six of the eight entries remain: the folder "ui/" and the entry with method 14 are not
    // listed. A backslash separates folders like a slash, and the size is the unpacked one, 300
    // for a.png.
    const std::vector<Listed> expected = {
        {"", "readme.txt", 7, false}, {"/ui", "a.png", 300, true},
        {"/ui", "b.png", 3, false},   {"/ui", "empty.txt", 0, false},
        {"/ui", "c.txt", 3, true},    {"/models/deep", "x.dts", 5, true},
    };
    EXPECT_EQ(listing(directory, dir.file("pack/Art")), expected);
    // The archive's folder is its path without ".zip", and a top-level entry carries it with no
    // slash at the end.
    EXPECT_STREQ(directory.getEntries()[0].directory, dir.file("pack/Art").c_str());
}

TEST(ZipArchiveDirectory, RefusesArchivesItCannotReadWhole) {
    TempDir dir;
    const std::string good = TestZip::build({{"a/one.txt", "1"}, {"a/two.txt", "22"}});
    const U32 central = TestZip::centralDirectoryOffset(good);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // An end record without a comment takes 22 bytes, so the last 21 bytes of a good archive are
    // one too few. The last three cases start as good copies and are damaged below by index, so a
    // case inserted before them shifts those indexes.
    std::vector<Case> cases = {
        {"archive comment", TestZip::build({{"a/one.txt", "1"}}, "a comment")},
        {"shorter than an end record", good.substr(good.size() - 21)},
        {"empty file", ""},
        {"wrong central signature", good},
        {"second disk", good},
        {"central directory cut short", good},
    };
    // Replaces the K of the "PK" that opens the first central header.
    cases[3].bytes[central + 1] = 'X';
    // The end record starts 22 bytes before the end and holds this disk's number at offset 4,
    // hence size - 18.
    cases[4].bytes[good.size() - 18] = 1; // number of this disk
    // Removes 40 bytes from inside the first central header, so the size and offset in the end
    // record no longer fit the file.
    cases[5].bytes.erase(central + 10, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("bad.zip", c.bytes);
        ZipArchiveDirectory directory;
        EXPECT_FALSE(directory.open(path.c_str()));
        // A failed open must not leave the entries it had read so far.
        EXPECT_TRUE(directory.getEntries().empty());
    }
    ZipArchiveDirectory directory;
    EXPECT_FALSE(directory.open(dir.file("missing.zip").c_str()));
    EXPECT_FALSE(directory.open(dir.path().c_str())); // a folder
    // The same object has just failed twice, so this also shows that a failure does not spoil a
    // later open.
    ASSERT_TRUE(directory.open(dir.write("good.zip", good).c_str()));
    EXPECT_EQ(directory.getEntries().size(), 2u);
}

TEST(ZipArchiveDirectory, LeavesOutNamesThatWouldLeaveTheArchiveFolder) {
    TempDir dir;
    // Some of these would still end up inside the folder, such as "a//b.txt", "./c.txt" and
    // "d\..\e.txt". An empty, "." or ".." part is enough to leave a name out, with backslashes
    // treated as separators too.
    const std::vector<std::string> unsafe = {"../evil.txt", "/abs.txt", "a/../../b.txt",
                                             "a//b.txt",    "./c.txt",  "d\\..\\e.txt"};
    std::vector<TestZip::Entry> entries = {{"fine/ok.txt", "ok"}};
    for (const std::string& name : unsafe) {
        entries.push_back({name, "bad"});
    }
    const std::string path = dir.write("x.zip", TestZip::build(entries));
    CapturedLog log;
    ZipArchiveDirectory directory;
    ASSERT_TRUE(directory.open(path.c_str()));
    ASSERT_EQ(directory.getEntries().size(), 1u);
    EXPECT_STREQ(directory.getEntries()[0].name, "ok.txt");
    // One line is logged for each refused name, while open itself still succeeds.
    EXPECT_EQ(log.containing("unsafe entry name").size(), unsafe.size());
}

// Sizes no real archive can have: the entry is left out with a line, the others stay.
TEST(ZipArchiveDirectory, LeavesOutEntriesWhoseSizesCannotBeTrue) {
    struct Case {
        const char* what;
        U16 method;
        U32 compressedGrowth; // added to the real compressed size
        U32 uncompressed;
        const char* logged; // empty when the entry stays listed
    };
    // lying.cs really holds 9 bytes. In the second case 9 + 191 = 200 equals the declared unpacked
    // size, so the two sizes agree and only the check against the start of the directory can catch
    // it.
    const Case cases[] = {
        {"stored, declaring 60 of its 9 bytes", TestZip::Stored, 0, 60,
         "stored entry 'lying.cs' in %s declares 60 bytes but holds 9"},
        {"stored, both sizes reaching into the directory", TestZip::Stored, 191, 200,
         "entry 'lying.cs' in %s reaches into the directory"},
        {"deflated, reaching into the directory", TestZip::Deflated, 1000, 9,
         "entry 'lying.cs' in %s reaches into the directory"},
        // Only reading shows this one false: its reader stops at its compressed bytes.
        {"deflated, declaring 4 GB", TestZip::Deflated, 0, 0xFFFFFFF0u, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string archive = TestZip::build(
            {{"lying.cs", "$x = 12;\n", c.method}, {"after.cs", "$y = 2;", TestZip::Stored}});
        // Changes the declared sizes of entry 0 alone; the data and after.cs stay as built.
        TestZip::declareSizes(archive, 0, TestZip::compressedSize(archive, 0) + c.compressedGrowth,
                              c.uncompressed);
        const std::string path = dir.write("lies.zip", archive);
        CapturedLog log;
        ZipArchiveDirectory directory;
        ASSERT_TRUE(directory.open(path.c_str()));
        const bool left = c.logged[0] != '\0';
        ASSERT_EQ(directory.getEntries().size(), left ? 1u : 2u);
        // Holds whether or not lying.cs was left out, because after.cs comes second in the
        // archive.
        EXPECT_STREQ(directory.getEntries().last().name, "after.cs");
        if (left) {
            char line[512];
            // The %s in the expected text stands for the archive's path, which is known only once
            // the file is written.
            snprintf(line, sizeof(line), c.logged, path.c_str());
            EXPECT_EQ(log.containing(line).size(), 1u) << line;
        }
    }
}

TEST(ZipLocalHeader, LeavesTheStreamAtTheDataOrWhereItWas) {
    std::string bytes = TestZip::build({{"some/name.txt", "payload", TestZip::Stored}});
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    ZipLocalHeader header;
    ASSERT_TRUE(header.read(stream));
    EXPECT_EQ(header.method, 0);
    // A zip stores the name without a closing zero, so the header has to add one for this
    // comparison to end.
    EXPECT_STREQ(header.fileName.data(), "some/name.txt");
    char data[7];
    // Reading with no seek in between shows that the stream stands just behind the name, at the
    // first data byte.
    ASSERT_TRUE(stream.readBytes(sizeof(data), data));
    EXPECT_EQ(std::string(data, sizeof(data)), "payload");

    // Offset 3 lies inside the first header's signature, so the four bytes there do not match. The
    // failed read must put the stream back at 3, not leave it behind the bytes it tried.
    ASSERT_TRUE(stream.seek(3)); // not at a header
    EXPECT_FALSE(header.read(stream));
    EXPECT_EQ(stream.tell(), 3u);
}
