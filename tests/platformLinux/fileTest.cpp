// Tests of File: statuses of each operation, letter-case-blind lookup and appending.
#include "platform/platformFile.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Exercises File against real files in temporary folders, comparing the status of open, read,
// write, seek and close with what lands on disk. Reads go through readFrom, which bundles status,
// count and bytes for one comparison; writes are checked after close by reading the file back
// independently. This helper makes text that cycles through 26 characters, so bytes taken from a
// wrong offset usually differ from the expected ones.
std::string bytesOf(U32 count, char first) {
    std::string text;
    for (U32 i = 0; i < count; ++i) {
        text += static_cast<char>(first + i % 26);
    }
    return text;
}

// Reads count bytes and returns them, with the status and count the File gave.
struct ReadResult {
    IoStatus status;
    U32 count;
    std::string bytes;
};

ReadResult readFrom(File& file, U32 count) {
    std::string buffer(count, '\0');
    // The odd start value exposes a read that never sets the count: the buffer would then grow to
    // 12345 bytes instead of shrinking to what was read.
    U32 got = 12345;
    const IoStatus status = file.read(count, buffer.data(), &got);
    buffer.resize(got);
    return {status, got, buffer};
}

} // namespace

TEST(File, NewAndClosedFilesRefuseEverything) {
    // A File that was never opened answers Closed to reads, writes and seeks, reports size 0, and
    // can be closed without harm.
    File file;
    char byte = 0;
    EXPECT_EQ(file.getStatus(), IoStatus::Closed);
    EXPECT_EQ(file.read(1, &byte), IoStatus::Closed);
    EXPECT_EQ(file.write(1, &byte), IoStatus::Closed);
    EXPECT_EQ(file.setPosition(0, true), IoStatus::Closed);
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_EQ(file.close(), IoStatus::Closed);
}

TEST(File, OpenFailuresMapToStatuses) {
    TempDir dir;
    dir.write("folder/inside.txt", "x");
    const std::string tooLong(FilePathMaxLength + 1, 'a');
    // The mode is kept as a plain number because 7 is not one of the access modes; it is cast at
    // the call.
    struct Case { std::string path; U32 mode; IoStatus status; };
    const Case cases[] = {
        {dir.file("missing.txt"), File::Read, IoStatus::IoError},
        {dir.file("missingFolder/new.txt"), File::Write, IoStatus::IoError},
        {dir.file("folder"), File::Read, IoStatus::UnknownError},
        {dir.file("x.txt"), 7, IoStatus::IllegalCall},
        {tooLong, File::Write, IoStatus::UnknownError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80) + " mode " + std::to_string(c.mode));
        File file;
        EXPECT_EQ(file.open(c.path.c_str(), static_cast<File::AccessMode>(c.mode)), c.status);
        EXPECT_FALSE(file.hasCapability(File::FileRead));
        EXPECT_FALSE(file.hasCapability(File::FileWrite));
    }
    // The illegal mode must be rejected before the file system is touched, so no x.txt may appear.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.txt")));
}

TEST(File, ShortReadGivesEndOfStreamThenReadsNothing) {
    TempDir dir;
    const std::string contents = bytesOf(100, 'a');
    const std::string path = dir.write("hundred.bin", contents);
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::Read), IoStatus::Ok);
    EXPECT_EQ(file.getSize(), 100u);
    EXPECT_EQ(file.setPosition(60, true), IoStatus::Ok);

    // From position 60 just 40 of the 100 requested bytes are left. They are still delivered, and
    // EndOfStream reports the shortfall.
    ReadResult last = readFrom(file, 100);
    EXPECT_EQ(last.status, IoStatus::EndOfStream);
    EXPECT_EQ(last.bytes, contents.substr(60));

    ReadResult after = readFrom(file, 10);
    EXPECT_EQ(after.status, IoStatus::EndOfStream);
    EXPECT_EQ(after.count, 0u);

    // Positioning is allowed at the end and makes the file readable again.
    EXPECT_EQ(file.setPosition(-10, false), IoStatus::Ok);
    // The relative seek went from 100 back to 90, so exactly the last ten bytes remain.
    EXPECT_EQ(readFrom(file, 10).bytes, contents.substr(90));
    // Seeking to the end or beyond it reports EndOfStream, not an error.
    EXPECT_EQ(file.setPosition(100, true), IoStatus::EndOfStream);
    EXPECT_EQ(file.setPosition(250, true), IoStatus::EndOfStream);
    EXPECT_EQ(file.close(), IoStatus::Closed);
}

TEST(File, WritesContinueAfterEndOfStream) {
    TempDir dir;
    const std::string path = dir.write("rw.bin", "abc");
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::ReadWrite), IoStatus::Ok);
    // Asking for 5 of 3 bytes leaves the position at 3. The write then adds "def" there, which
    // gives position and size 6; the write of zero bytes succeeds and moves nothing.
    EXPECT_EQ(readFrom(file, 5).status, IoStatus::EndOfStream);
    EXPECT_EQ(file.write(3, "def"), IoStatus::Ok);
    EXPECT_EQ(file.write(0, "x"), IoStatus::Ok);
    EXPECT_EQ(file.getPosition(), 6u);
    EXPECT_EQ(file.getSize(), 6u);
    file.close();
    EXPECT_EQ(TempDir::read(path), "abcdef");
}

TEST(File, EachModeHasItsCapabilitiesAndKeepsOrTruncates) {
    TempDir dir;
    struct Case { U32 mode; bool canRead; bool canWrite; const char* after; };
    const Case cases[] = {
        {File::Read, true, false, "old"},
        {File::Write, false, true, "NEW"},
        {File::ReadWrite, true, true, "NEW"},
        {File::WriteAppend, false, true, "oldNEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The file is written anew for each mode, since an earlier row may have changed it.
        // ReadWrite keeps the old contents, but its three new bytes land on the three old ones
        // from position 0.
        const std::string path = dir.write("mode.txt", "old");
        File file;
        ASSERT_EQ(file.open(path.c_str(), static_cast<File::AccessMode>(c.mode)), IoStatus::Ok);
        EXPECT_EQ(file.hasCapability(File::FileRead), c.canRead);
        EXPECT_EQ(file.hasCapability(File::FileWrite), c.canWrite);
        const IoStatus wrote = file.write(3, "NEW");
        // Writing to a file opened for reading gives IllegalCall, which differs from the Closed of
        // a file that is not open.
        EXPECT_EQ(wrote, c.canWrite ? IoStatus::Ok : IoStatus::IllegalCall);
        file.close();
        EXPECT_EQ(TempDir::read(path), c.after);
    }
}

TEST(File, AppendingNeverOverwritesTheStart) {
    TempDir dir;
    const std::string path = dir.write("keys.cs", "first line\n");
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::WriteAppend), IoStatus::Ok);
    // The position starts at the end of the existing text: "first line" and its line break are 11
    // bytes.
    EXPECT_EQ(file.getPosition(), 11u);
    EXPECT_EQ(file.write(7, "second\n"), IoStatus::Ok);
    // Even a file moved back to its start only grows at the end.
    EXPECT_EQ(file.setPosition(0, true), IoStatus::Ok);
    EXPECT_EQ(file.write(6, "third\n"), IoStatus::Ok);
    file.close();
    EXPECT_EQ(TempDir::read(path), "first line\nsecond\nthird\n");
}

TEST(File, FindsExistingPathsIgnoringLetterCase) {
    TempDir dir;
    dir.write("data/foo.png", "picture");
    struct Case { const char* path; const char* contents; };
    // Backslashes count as separators, and doubled slashes and "." parts are skipped, in addition
    // to letter case being ignored.
    const Case cases[] = {
        {"data/foo.png", "picture"},
        {"Data/Foo.PNG", "picture"},
        {"DATA\\FOO.png", "picture"},
        {"data//./FOO.png", "picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        File file;
        ASSERT_EQ(file.open(dir.file(c.path).c_str(), File::Read), IoStatus::Ok);
        EXPECT_EQ(readFrom(file, 7).bytes, c.contents);
    }
    File missing;
    EXPECT_EQ(missing.open(dir.file("Data/Bar.png").c_str(), File::Read), IoStatus::IoError);
}

TEST(File, CreatesFilesInsideExistingFoldersFoundIgnoringCase) {
    TempDir dir;
    dir.write("data/foo.png", "old");
    File file;
    // DATA resolves to the existing data folder, while the new file keeps the spelling it was
    // given. The second open finds foo.png itself and empties it, so no sibling FOO.PNG may
    // appear.
    ASSERT_EQ(file.open(dir.file("DATA/New.txt").c_str(), File::Write), IoStatus::Ok);
    file.close();
    ASSERT_EQ(file.open(dir.file("Data/FOO.PNG").c_str(), File::Write), IoStatus::Ok);
    EXPECT_EQ(file.write(3, "new"), IoStatus::Ok);
    file.close();

    EXPECT_TRUE(std::filesystem::exists(dir.file("data/New.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("DATA")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/FOO.PNG")));
    EXPECT_EQ(TempDir::read(dir.file("data/foo.png")), "new");
}

TEST(File, ExactNameWinsOverOtherCaseVariants) {
    // Two names that differ just in letter case need a case-sensitive file system. For README.TXT
    // neither matches exactly, and Readme.txt wins because 'R' (0x52) sorts before 'r' (0x72).
    TempDir dir;
    dir.write("Readme.txt", "upper");
    dir.write("readme.txt", "lower");
    struct Case { const char* name; const char* contents; };
    const Case cases[] = {
        {"Readme.txt", "upper"},
        {"readme.txt", "lower"},
        {"README.TXT", "upper"}, // several variants: the byte-wise smallest name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        ASSERT_EQ(file.open(dir.file(c.name).c_str(), File::Read), IoStatus::Ok);
        EXPECT_EQ(readFrom(file, 5).bytes, c.contents);
    }
}
