// Tests of the inflating and deflating entry streams.
#include "core/zipSubStream.h"

#include "core/fileStream.h"
#include "core/memStream.h"
#include "support/tempDir.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compressible but not trivial: words from a small generator.
std::string sampleText(U32 size) {
    std::string text;
    // The fixed seed gives the same text on each call, so a failure can be repeated; the U32
    // arithmetic wraps by definition.
    U32 state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        // The high half of the state is used because the low bits of such a generator repeat after
        // few steps. The words run from "word0 " to "word96 ".
        text += "word" + std::to_string((state >> 16) % 97) + ' ';
    }
    // The loop stops at or past the size, so the last word may have to be cut to make the length
    // exact.
    text.resize(size);
    return text;
}

// A stream over bytes that stays valid as long as the test.
struct Bytes {
    explicit Bytes(std::string data)
        : text(std::move(data)), stream(static_cast<U32>(text.size()), text.data(), true, false) {}
    // The stream points into this string's buffer, so text must stay declared before stream:
    // members are initialised in declaration order, whatever the initialiser list says.
    std::string text;
    MemStream stream;
};

} // namespace

TEST(ZipSubRStream, StoredReadsStopAtTheEntryEnd) {
    Bytes archive("0123456789" + std::string("FOLLOWING BYTES"));
    ZipSubRStream entry(false);
    ASSERT_TRUE(entry.attachTo(&archive.stream));
    // The archive holds 25 bytes and no compressed size is set, so this size of 10 alone keeps the
    // entry out of the 15 bytes that follow.
    entry.setUncompressedSize(10);
    EXPECT_EQ(entry.size(), 10u);
    EXPECT_TRUE(entry.supports(Stream::StreamRead));
    EXPECT_FALSE(entry.supports(Stream::StreamWrite));

    char got[64] = {};
    ASSERT_TRUE(entry.readBytes(8, got));
    EXPECT_EQ(std::string(got, 8), "01234567");
    // Asking past the end delivers what is left and no byte of what follows.
    std::string tail(5, '#');
    // Eight of the ten bytes are gone, so asking for five delivers "89" and leaves the last three
    // '#' untouched. The call still returns false, because a short read counts as a failed one.
    EXPECT_FALSE(entry.readBytes(5, tail.data()));
    EXPECT_EQ(entry.getStatus(), IoStatus::EndOfStream);
    EXPECT_EQ(tail, "89###");
    EXPECT_FALSE(entry.readBytes(1, got));
    EXPECT_EQ(entry.getStatus(), IoStatus::EndOfStream);

    // Seeking back must clear the end-of-stream state, or the next read would deliver nothing.
    ASSERT_TRUE(entry.seek(0));
    EXPECT_FALSE(entry.readBytes(64, got));
    EXPECT_EQ(std::string(got, 10), "0123456789");
    EXPECT_EQ(entry.tell(), 10u);
    EXPECT_FALSE(entry.writeBytes(1, "x"));
}

// An entry that declares more than it holds: reads end at its compressed bytes with the
// status of data that ran out, and never deliver a byte of what follows.
TEST(ZipSubRStream, ReadsNeverTakeMoreThanTheCompressedBytes) {
    const std::string text = sampleText(3000);
    const std::string following = "PK\x03\x04 the next header";
    struct Case {
        const char* what;
        bool compressed;
        std::string data;
        U32 uncompressed;
    };
    const Case cases[] = {
        {"stored, declaring 60 of its 9 bytes", false, "012345678", 60},
        {"deflated, declaring 0xFFFFFFF0", true, TestZip::rawDeflate(text), 0xFFFFFFF0u},
        {"deflated, declaring 0xFFFFFFEF", true, TestZip::rawDeflate(text), 0xFFFFFFEFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes archive(c.data + following);
        ZipSubRStream entry(c.compressed);
        ASSERT_TRUE(entry.attachTo(&archive.stream));
        entry.setUncompressedSize(c.uncompressed);
        entry.setCompressedSize(U32(c.data.size()));
        // 8192 bytes are more than either kind of entry holds (9 stored, 3000 inflated), so each
        // read has to run out. Neither the '#' filler nor the sample words contain "PK", so
        // finding it would mean a byte of the next header came through.
        std::string got(8192, '#');
        EXPECT_FALSE(entry.readBytes(U32(got.size()), got.data()));
        // The declared size was not reached, so this is lost data and not the ordinary
        // EndOfStream.
        EXPECT_EQ(entry.getStatus(), IoStatus::IoError);
        const std::string held = c.compressed ? text : c.data;
        EXPECT_EQ(entry.tell(), held.size());
        EXPECT_EQ(got.substr(0, held.size()), held);
        EXPECT_EQ(got.find("PK"), std::string::npos);
        // Starting over reads the same bytes again, within the same bounds.
        ASSERT_TRUE(entry.seek(0));
        std::string again(held.size(), '\0');
        EXPECT_TRUE(entry.readBytes(U32(again.size()), again.data()));
        EXPECT_EQ(again, held);
        EXPECT_FALSE(entry.readBytes(1, again.data()));
    }
}

TEST(ZipSubRStream, DamagedDataEndsTheReadWithAnError) {
    const std::string text = sampleText(20000);
    const std::string deflated = TestZip::rawDeflate(text);
    struct Case {
        const char* what;
        std::string data;
        bool compressed;
        IoStatus status;
    };
    // Each case declares 20000 bytes and holds fewer. The second is a complete deflate stream that
    // ends properly after 100 bytes. The third fails on its first bits: 0xff announces block type
    // 3, which deflate reserves, and that gives a different status from data that runs out.
    const Case cases[] = {
        {"deflate data cut short", deflated.substr(0, deflated.size() / 2), true,
         IoStatus::IoError},
        {"deflate data ends before the size", TestZip::rawDeflate(text.substr(0, 100)), true,
         IoStatus::IoError},
        {"not deflate data", std::string(5000, '\xff'), true, IoStatus::UnknownError},
        {"stored data cut short", text.substr(0, 9000), false, IoStatus::IoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes archive(c.data);
        ZipSubRStream entry(c.compressed);
        ASSERT_TRUE(entry.attachTo(&archive.stream));
        entry.setUncompressedSize(static_cast<U32>(text.size()));
        std::string got(text.size(), '\0');
        EXPECT_FALSE(entry.readBytes(static_cast<U32>(got.size()), got.data()));
        EXPECT_EQ(entry.getStatus(), c.status);
        EXPECT_FALSE(entry.readBytes(1, got.data())); // and it stays failed
    }
}

TEST(ZipSubStreams, FiveMebibytesRoundTripThroughAFile) {
    TempDir dir;
    const std::string text = sampleText(5 * 1024 * 1024);
    const std::string path = dir.file("section.bin");
    {
        FileStream file;
        ASSERT_TRUE(file.open(path.c_str(), File::Write));
        // These four bytes put the section's start at offset 4, which the reader has to seek to
        // below.
        ASSERT_TRUE(file.write(U32(0xC0FFEE))); // data before the section
        ZipSubWStream writer;
        ASSERT_TRUE(writer.attachTo(&file));
        EXPECT_TRUE(writer.supports(Stream::StreamWrite));
        EXPECT_FALSE(writer.supports(Stream::StreamRead));
        char probe = 0;
        EXPECT_FALSE(writer.readBytes(1, &probe));
        EXPECT_EQ(writer.getStatus(), IoStatus::IllegalCall);
        // The 5242880 bytes go in as 52 pieces of 100000 and a last one of 42880. The refused read
        // above must not keep these writes from succeeding.
        for (U32 at = 0; at < text.size(); at += 100000) {
            const U32 piece = std::min<U32>(100000, static_cast<U32>(text.size()) - at);
            ASSERT_TRUE(writer.writeBytes(piece, text.data() + at));
        }
        // Detach comes before the status check, so that a failure while the section is being
        // finished shows in the file's status.
        writer.detach();
        EXPECT_EQ(file.getStatus(), IoStatus::Ok);
    }
    FileStream file;
    ASSERT_TRUE(file.open(path.c_str(), File::Read));
    EXPECT_LT(file.size(), text.size() / 2);
    // The section begins where the file stands when the reader attaches, so the seek must come
    // first.
    ASSERT_TRUE(file.seek(4));
    ZipSubRStream reader;
    ASSERT_TRUE(reader.attachTo(&file));
    reader.setUncompressedSize(static_cast<U32>(text.size()));
    std::string got(text.size(), '\0');
    ASSERT_TRUE(reader.readBytes(static_cast<U32>(got.size()), got.data()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of five mebibytes.
    EXPECT_TRUE(got == text);

    // Backwards inflates again from the start; forwards skips.
    struct Seek {
        U32 position;
    };
    // Each read moves ten bytes on, so the second seek to 12 goes back from 22. The last position
    // is the size less ten, so its read ends exactly at the end of the data.
    const Seek seeks[] = {{4000000}, {12}, {12}, {5000000}, {0}, {5242870}};
    for (const Seek& s : seeks) {
        SCOPED_TRACE(s.position);
        ASSERT_TRUE(reader.seek(s.position));
        EXPECT_EQ(reader.tell(), s.position);
        char piece[10];
        ASSERT_TRUE(reader.readBytes(sizeof(piece), piece));
        EXPECT_EQ(std::string(piece, sizeof(piece)), text.substr(s.position, sizeof(piece)));
    }
    EXPECT_FALSE(reader.seek(static_cast<U32>(text.size()) + 1));
}
