// Tests of Stream's byte transfers over MemStream and FileStream, step by step with the
// status after each, and of the typed transfers built on them.
#include "core/stream.h"

#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The byte every test file and block holds at position p.
U8 patternByte(U32 position) {
    // The factor 7 makes neighbouring bytes differ but repeats every 256 positions; the division
    // shifts the values by one more every 251. Position 0 holds 0 and position 32768 holds 130, so
    // bytes taken from the wrong 32768-byte window do not match.
    return static_cast<U8>(position * 7 + position / 251);
}

std::string pattern(U32 size) {
    std::string bytes;
    for (U32 p = 0; p < size; ++p) {
        bytes += static_cast<char>(patternByte(p));
    }
    return bytes;
}

enum class Op { Read, Write, Seek };

// One operation with the outcome expected right after it. Steps build on each other, since each
// starts from the position and status the one before it left.
struct Step {
    Op op;
    U32 argument; // byte count, or the position for Seek
    bool result;
    IoStatus status;
    U32 tellAfter;
};

const char* opName(Op op) {
    return op == Op::Read ? "read" : op == Op::Write ? "write" : "seek";
}

// Runs the steps; a successful read must deliver the pattern bytes of the positions read,
// and writes put the pattern bytes of the positions written.
void runSteps(Stream& stream, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + opName(step.op) + " " +
                     std::to_string(step.argument));
        // The position is taken before the operation moves it, because the bytes to write and to
        // compare both depend on where the transfer starts.
        const U32 from = stream.tell();
        std::string bytes(step.argument, '\0');
        bool result = false;
        switch (step.op) {
        case Op::Read:
            result = stream.readBytes(step.argument, bytes.data());
            break;
        case Op::Write:
            // Writing the pattern by stream position, and not from its start, lets a later read at
            // any written position be checked by the same rule.
            for (U32 k = 0; k < step.argument; ++k) {
                bytes[k] = static_cast<char>(patternByte(from + k));
            }
            result = stream.writeBytes(step.argument, bytes.data());
            break;
        case Op::Seek:
            result = stream.seek(step.argument);
            break;
        }
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(stream.getStatus(), step.status);
        EXPECT_EQ(stream.tell(), step.tellAfter);
        // A read that falls short is judged by its result, status and position; the bytes it did
        // deliver are not compared.
        if (step.op == Op::Read && result) {
            for (U32 k = 0; k < step.argument; ++k) {
                // ASSERT stops at the first wrong byte, so a shifted window does not print
                // thousands of failures. It leaves runSteps only; the calling test goes on.
                ASSERT_EQ(static_cast<U8>(bytes[k]), patternByte(from + k)) << "at " << from + k;
            }
        }
    }
}

constexpr bool T = true;
constexpr bool F = false;
constexpr IoStatus Ok = IoStatus::Ok;
constexpr IoStatus Eos = IoStatus::EndOfStream;
constexpr IoStatus Illegal = IoStatus::IllegalCall;

} // namespace

TEST(MemStream, StepsOverAFourByteBlock) {
    U8 block[4] = {};
    MemStream stream(4, block, true, true);
    EXPECT_EQ(stream.getStatus(), Ok);
    // Reaching the end is not reported alike everywhere: a write or a seek to position 4 gives
    // EndOfStream, while a read that takes the last byte stays Ok. A seek past the end fails and
    // does not move. Transfers that are too long do what fits, move to the end and return false.
    const std::vector<Step> steps = {
        {Op::Write, 4, T, Eos, 4}, // a write that fits exactly still reaches the end
        {Op::Write, 1, F, Eos, 4},
        {Op::Seek, 0, T, Ok, 0},
        {Op::Read, 5, F, Eos, 4}, // copies the 4 bytes there are
        {Op::Seek, 5, F, IoStatus::UnknownError, 4},
        {Op::Seek, 4, T, Eos, 4},
        {Op::Seek, 1, T, Ok, 1},
        {Op::Read, 3, T, Ok, 4},
        {Op::Read, 0, T, Ok, 4},
        {Op::Seek, 2, T, Ok, 2},
        {Op::Write, 5, F, Eos, 4}, // the 2 bytes that fit are written
    };
    runSteps(stream, steps);
}

TEST(MemStream, CapabilitiesFollowTheConstruction) {
    std::string block = pattern(8);
    MemStream readOnly(8, block.data(), true, false);
    // A call the stream was not built for gives IllegalCall and moves nothing. Here the next read
    // works without a seek in between, unlike the file stream below.
    const std::vector<Step> readOnlySteps = {
        {Op::Read, 2, T, Ok, 2},
        {Op::Write, 1, F, Illegal, 2},
        {Op::Read, 2, T, Ok, 4},
    };
    runSteps(readOnly, readOnlySteps);
    MemStream writeOnly(8, block.data(), false, true);
    // A refused read does not block the write after it, and filling all 8 bytes reports the end
    // although the write succeeded.
    runSteps(writeOnly, {{Op::Read, 1, F, Illegal, 0}, {Op::Write, 8, T, Eos, 8}});
    EXPECT_TRUE(readOnly.supports(Stream::StreamPosition));
    EXPECT_TRUE(readOnly.supports(Stream::StreamRead));
    EXPECT_FALSE(readOnly.supports(Stream::StreamWrite));
    EXPECT_TRUE(writeOnly.supports(Stream::StreamWrite));
    EXPECT_FALSE(writeOnly.supports(Stream::StreamRead));
}

TEST(FileStream, ReadStepsAcrossWindowsAndTheEnd) {
    TempDir dir;
    // 70000 bytes span two full 32768-byte windows and part of a third, so the steps can cross a
    // window's end and still reach the end of the file.
    constexpr U32 Size = 70000;
    const std::string path = dir.write("data.bin", pattern(Size));
    FileStream stream;
    EXPECT_EQ(stream.getStatus(), IoStatus::Closed);
    ASSERT_TRUE(stream.open(path.c_str(), File::Read));
    EXPECT_EQ(stream.size(), Size);
    // The second step stops at 32760, eight bytes before the first window ends, so the 16-byte
    // read after it crosses 32768. As with MemStream, a read of exactly the last bytes stays Ok
    // and the next one reports the end, while a seek to the end reports it at once.
    const std::vector<Step> steps = {
        {Op::Read, 10, T, Ok, 10},
        {Op::Read, 32750, T, Ok, 32760}, // the rest of the first window, from the buffer
        {Op::Read, 16, T, Ok, 32776},    // across the window's end
        {Op::Seek, 32700, T, Ok, 32700},
        {Op::Read, 100, T, Ok, 32800},   // straight from the file
        {Op::Read, 32768, T, Ok, 65568}, // a whole window's worth
        {Op::Seek, 5, T, Ok, 5},
        {Op::Read, 4, T, Ok, 9},
        {Op::Write, 1, F, Illegal, 9}, // opened for reading only
        {Op::Read, 1, F, Illegal, 9},  // refused until repositioned
        {Op::Seek, 69990, T, Ok, 69990},
        {Op::Read, 10, T, Ok, Size}, // exactly the last bytes
        {Op::Read, 1, F, Eos, Size},
        {Op::Seek, 69995, T, Ok, 69995},
        {Op::Read, 10, F, Eos, Size}, // delivers the 5 that are left
        {Op::Read, 1, F, Eos, Size},
        {Op::Seek, Size, T, Eos, Size},
        {Op::Seek, 0, T, Ok, 0},
        {Op::Read, 4, T, Ok, 4},
    };
    runSteps(stream, steps);
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(stream.getStatus(), IoStatus::Closed);
    // Closing a stream that is already closed reports false.
    EXPECT_FALSE(stream.close());
}

TEST(FileStream, ReadWriteStepsThroughTheBuffer) {
    TempDir dir;
    const std::string path = dir.file("rw.bin");
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::ReadWrite));
    // The two writes add up to 32800 bytes, past the 32768 of one window, so the last read has to
    // combine data from both sides of the boundary. The second write succeeds while the status
    // still says EndOfStream from the failed read; the next seek clears it.
    const std::vector<Step> steps = {
        {Op::Write, 100, T, Ok, 100},
        {Op::Seek, 40, T, Ok, 40}, // inside the buffer
        {Op::Read, 60, T, Ok, 100},
        {Op::Read, 1, F, Eos, 100},
        {Op::Write, 32700, T, Eos, 32800}, // end of stream does not stop writes
        {Op::Seek, 32000, T, Ok, 32000},
        {Op::Read, 800, T, Ok, 32800},
        {Op::Seek, 0, T, Ok, 0},
        {Op::Read, 32800, T, Ok, 32800},
    };
    runSteps(stream, steps);
    EXPECT_EQ(stream.size(), 32800u);
    EXPECT_TRUE(stream.close());
    // The file is compared after the close, when no bytes can be waiting in the buffer.
    EXPECT_EQ(TempDir::read(path), pattern(32800));
}

TEST(FileStream, SizeCountsBufferedBytesAndWindowEndWritesGoStraightToTheFile) {
    TempDir dir;
    const std::string path = dir.file("out.bin");
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::Write));
    ASSERT_TRUE(stream.writeBytes(5, "hello"));
    EXPECT_EQ(stream.size(), 5u);
    // The five bytes are still in the buffer: size() counts them, but another reader of the file
    // sees nothing yet.
    EXPECT_EQ(TempDir::read(path), "");

    ASSERT_TRUE(stream.seek(32760)); // flushes the buffer
    EXPECT_EQ(TempDir::read(path), "hello");
    ASSERT_TRUE(stream.writeBytes(10, "0123456789"));
    // Ten bytes from 32760 end at 32770, past the window's end at 32768, so they go to the file at
    // once. The size on disk also includes the gap between the 5 bytes of "hello" and position
    // 32760.
    EXPECT_EQ(TempDir::read(path).size(), 32770u); // nothing waited in the buffer
    EXPECT_EQ(stream.tell(), 32770u);
    EXPECT_TRUE(stream.close());
}

TEST(FileStream, AppendingWritesAfterTheOldContents) {
    TempDir dir;
    const std::string path = dir.write("log.txt", "old line\r\n");
    // The second run opens the file again and must add to what the first one left. Neither run
    // calls close(), so the buffered lines reach the file when the stream goes out of scope.
    for (int run = 0; run < 2; ++run) {
        FileStream stream;
        ASSERT_TRUE(stream.open(path.c_str(), File::WriteAppend));
        EXPECT_FALSE(stream.supports(Stream::StreamRead));
        EXPECT_TRUE(stream.supports(Stream::StreamPosition));
        ASSERT_TRUE(stream.writeLine("new line"));
        stream.seek(0); // appending never overwrites, wherever the stream stands
        ASSERT_TRUE(stream.writeLine("last"));
    }
    EXPECT_EQ(TempDir::read(path), "old line\r\nnew line\r\nlast\r\nnew line\r\nlast\r\n");
}

// A flush writes only what came since the last one: the file opened for appending must not
// receive the lines flushed before again.
TEST(FileStream, EachFlushAppendsOnlyTheNewBytes) {
    TempDir dir;
    const std::string path = dir.write("flushed.log", "old\r\n");
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::WriteAppend));
    // The expected text grows by one line per round and is compared after each flush. A buffer
    // that kept flushed bytes would write "one" a second time in the second round.
    std::string expected = "old\r\n";
    for (const char* line : {"one", "two", "three"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(stream.writeLine(line));
        ASSERT_TRUE(stream.flush());
        expected += std::string(line) + "\r\n";
        EXPECT_EQ(TempDir::read(path), expected);
    }
    EXPECT_TRUE(stream.close());
    // The last flush left nothing waiting, so closing adds no bytes.
    EXPECT_EQ(TempDir::read(path), expected);
}

TEST(FileStream, OpenFailureAndReopen) {
    TempDir dir;
    FileStream stream;
    EXPECT_FALSE(stream.open(dir.file("missing.bin").c_str(), File::Read));
    // A failed open leaves IoError, which sets it apart from a stream that was never opened and
    // reports Closed.
    EXPECT_EQ(stream.getStatus(), IoStatus::IoError);
    const std::string path = dir.write("there.bin", "abc");
    // The file on disk is called there.bin; open must find it although the case of the name
    // differs.
    ASSERT_TRUE(stream.open(dir.file("THERE.BIN").c_str(), File::Read));
    char bytes[3];
    EXPECT_TRUE(stream.readBytes(3, bytes));
    // Reopening flushes what the first file still buffered.
    ASSERT_TRUE(stream.open(dir.file("second.bin").c_str(), File::Write));
    ASSERT_TRUE(stream.writeBytes(3, "xyz"));
    // There is no close() before this open, so the three bytes of "xyz" reach second.bin only if
    // open itself flushes them.
    ASSERT_TRUE(stream.open(path.c_str(), File::Read));
    EXPECT_EQ(TempDir::read(dir.file("second.bin")), "xyz");
}

TEST(StreamValues, NumbersAreLittleEndian) {
    U8 block[20] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.write(static_cast<U8>(0xAB)));
    ASSERT_TRUE(out.write(static_cast<S8>(-2)));
    ASSERT_TRUE(out.write(static_cast<U16>(0x1234)));
    ASSERT_TRUE(out.write(static_cast<S16>(-3)));
    ASSERT_TRUE(out.write(static_cast<U32>(0xDEADBEEF)));
    ASSERT_TRUE(out.write(static_cast<S32>(-4)));
    ASSERT_TRUE(out.write(1.5f));
    ASSERT_TRUE(out.writeBoolByte(true));
    ASSERT_TRUE(out.writeBoolByte(false));
    // In order: one byte each for 0xAB and -2, two each for 0x1234 and -3, four each for
    // 0xDEADBEEF and -4, then 1.5f as 0x3FC00000 and the two bools as 1 and 0. Each value has its
    // lowest byte first, and the total is exactly 20 bytes.
    const U8 expected[20] = {0xAB, 0xFE, 0x34, 0x12, 0xFD, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE,
                             0xFC, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x00};
    for (U32 i = 0; i < sizeof(block); ++i) {
        EXPECT_EQ(block[i], expected[i]) << "byte " << i;
    }

    MemStream in(sizeof(block), block, true, false);
    U8 u8 = 0;
    S8 s8 = 0;
    U16 u16 = 0;
    S16 s16 = 0;
    U32 u32 = 0;
    S32 s32 = 0;
    F32 f32 = 0;
    // The bools start as the opposite of what was written, so a read that stores nothing fails the
    // checks.
    bool yes = false;
    bool no = true;
    ASSERT_TRUE(in.read(&u8) && in.read(&s8) && in.read(&u16) && in.read(&s16) && in.read(&u32) &&
                in.read(&s32) && in.read(&f32) && in.readBoolByte(&yes) && in.readBoolByte(&no));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(s8, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(s16, -3);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(s32, -4);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);

    // Failed reads leave the values as they were.
    bool unchanged = true;
    // All 20 bytes are used up by now, so both reads fail for lack of data.
    U32 untouched = 77;
    EXPECT_FALSE(in.readBoolByte(&unchanged));
    EXPECT_FALSE(in.read(&untouched));
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(untouched, 77u);
}

TEST(StreamValues, SizedStringsHoldAtMost255Characters) {
    struct Case { std::string text; bool null; U32 maxLength; U32 written; };
    // The length travels in one byte, which caps the text at 255 characters whatever limit the
    // caller passes: 300 characters with a limit of 1000 still write 255. A null string is written
    // like an empty one, as a single zero byte.
    const Case cases[] = {
        {std::string(255, 'a'), false, 255, 255},
        {std::string(300, 'b'), false, 255, 255},
        {std::string(300, 'c'), false, 1000, 255},
        {"abcdef", false, 3, 3},
        {"", false, 255, 0},
        {"", true, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // The filler 0xEE differs from a length of 0, so the length byte must really have been
        // written.
        std::vector<U8> block(400, 0xEE);
        MemStream out(400, block.data(), false, true);
        EXPECT_TRUE(out.writeSizedString(c.null ? nullptr : c.text.c_str(), c.maxLength));
        // One byte for the length comes before the characters, and no terminator is stored.
        EXPECT_EQ(out.tell(), c.written + 1);
        EXPECT_EQ(block[0], c.written);

        MemStream in(400, block.data(), true, false);
        // readSizedString is not told the size of its target, so the buffer needs room for the
        // longest string, 255 characters and a terminator.
        char text[Stream::SizedStringBufferSize];
        in.readSizedString(text);
        EXPECT_EQ(std::string(text), c.text.substr(0, c.written));
    }
}

TEST(StreamValues, BrokenSizedStringsReadAsEmpty) {
    U8 shortBody[3] = {10, 'a', 'b'}; // promises 10 characters, holds 2
    MemStream cut(3, shortBody, true, false);
    char text[Stream::SizedStringBufferSize] = "junk";
    cut.readSizedString(text);
    // The two characters that were there are not handed out, and the old contents of the buffer
    // are replaced as well.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(cut.getStatus(), IoStatus::EndOfStream);

    // Without even a length byte to read, the result is the table's entry for the empty string,
    // not null.
    MemStream empty(0, nullptr, true, false);
    EXPECT_EQ(empty.readInternedString(true), internString("", true));
}

TEST(StreamValues, InternedStringsComeFromTheStringTable) {
    U8 block[32] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.writeSizedString("TexturePath"));
    ASSERT_TRUE(out.writeSizedString("texturepath"));
    MemStream in(sizeof(block), block, true, false);
    // The returned entry is compared with the one the table gives for the same text, so the string
    // must have gone through the table and not into a separate copy.
    const StringTableEntry sensitive = in.readInternedString(true);
    EXPECT_EQ(sensitive, internString("TexturePath", true));
    // This reads the second, lower-case string. With case ignored, it and the capital spelling
    // share one entry.
    EXPECT_EQ(in.readInternedString(false), internString("TEXTUREPATH", false));
}

TEST(StreamValues, LongStringsRespectTheReadersLimit) {
    U8 block[64] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.writeLongString(100, "hello world"));
    ASSERT_TRUE(out.writeLongString(5, "truncated"));
    ASSERT_TRUE(out.writeLongString(100, nullptr));
    // Each string takes a four-byte length and its characters, without a terminator: 11 for "hello
    // world", 5 for "truncated" cut by the writer's limit, and none for null.
    EXPECT_EQ(out.tell(), 4u + 11 + 4 + 5 + 4);

    MemStream in(sizeof(block), block, true, false);
    char text[16] = "untouched";
    // The length is checked against the reader's limit before characters are stored, so a string
    // that is too long is refused and not cut, unlike on the writing side.
    EXPECT_FALSE(in.readLongString(10, text)); // 11 characters exceed 10
    EXPECT_EQ(in.getStatus(), IoStatus::IoError);
    EXPECT_STREQ(text, "untouched");

    // The refused read has already moved past the start of the string, so the stream goes back to
    // read the length again.
    in.seek(0);
    ASSERT_TRUE(in.readLongString(11, text));
    EXPECT_STREQ(text, "hello world");
    ASSERT_TRUE(in.readLongString(11, text));
    EXPECT_STREQ(text, "trunc");
    ASSERT_TRUE(in.readLongString(11, text));
    EXPECT_STREQ(text, "");
}

TEST(StreamValues, TextLines) {
    struct Case { std::string bytes; U32 size; std::vector<std::string> lines; };
    // The size includes the terminator, so size 3 delivers two characters at a time and "abcd"
    // arrives as two lines; the newline then ends an empty one. Carriage returns are dropped
    // wherever they stand, which joins "a\r\rb" into "ab". With size 1 there is room for the
    // terminator alone, and reads at the end of the data give an empty line.
    const Case cases[] = {
        {"ab\r\ncd", 64, {"ab", "cd", ""}},
        {"abcd\n", 3, {"ab", "cd", "", ""}},
        {"a\r\rb\n\nc", 64, {"ab", "", "c", ""}},
        {"", 64, {"", ""}},
        {"xyz", 1, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + " size " + std::to_string(c.size));
        std::string bytes = c.bytes;
        MemStream in(static_cast<U32>(bytes.size()), bytes.data(), true, false);
        for (const std::string& expected : c.lines) {
            // The old text makes sure that a read at the end of the data still stores an empty
            // string.
            char line[64] = "junk";
            in.readTextLine(line, c.size);
            EXPECT_EQ(std::string(line), expected);
        }
    }
}

TEST(StreamValues, WriteLineEndsWithCrLf) {
    U8 block[16] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.writeLine("one"));
    ASSERT_TRUE(out.writeLine(""));
    // The block is longer than the text, so tell() supplies the length: 5 bytes for the first line
    // and 2 for the empty one.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), out.tell()), "one\r\n\r\n");
}

TEST(StreamValues, ColoursTravelAsFourBytes) {
    U8 block[8] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.writeColorI(ColorI(1, 128, 254, 7)));
    ASSERT_TRUE(out.writeColorF(ColorF(0.0f, 1.0f, 0.2f, 0.5f)));
    // The channels follow in the order red, green, blue, alpha. For the float colour, 0.2 * 255 is
    // 51, and 0.5 * 255 is 127.5, which rounds up to 128.
    const U8 expected[8] = {1, 128, 254, 7, 0, 255, 51, 128};
    for (U32 i = 0; i < sizeof(block); ++i) {
        EXPECT_EQ(block[i], expected[i]) << "byte " << i;
    }

    MemStream in(sizeof(block), block, true, false);
    ColorI bytes;
    ColorF floats;
    ASSERT_TRUE(in.readColorI(&bytes));
    ASSERT_TRUE(in.readColorF(&floats));
    EXPECT_EQ(bytes, ColorI(1, 128, 254, 7));
    // Alpha was written as 0.5 but comes back as 128 / 255, about 0.502, since one byte cannot
    // hold the exact value.
    EXPECT_EQ(floats, ColorF(0.0f, 1.0f, 0.2f, 128 / 255.0f));
}

TEST(StreamValues, FloatChannelsRoundHalfUpToBytes) {
    struct Case { F32 channel; U8 byte; };
    // The values lie on both sides of a rounding step: 0.001 * 255 is 0.255 and gives 0, 0.002 *
    // 255 is 0.51 and gives 1. Likewise 0.499 gives 127.245, so 127, while 0.5 gives 127.5, so
    // 128.
    const Case cases[] = {
        {0.0f, 0}, {0.001f, 0}, {0.002f, 1}, {0.499f, 127}, {0.5f, 128}, {1.0f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        U8 block[4] = {};
        MemStream out(sizeof(block), block, false, true);
        ASSERT_TRUE(out.writeColorF(ColorF(c.channel, 0.0f, 0.0f, 1.0f)));
        EXPECT_EQ(block[0], c.byte);
        // Every byte comes back unchanged through a float colour.
        MemStream in(sizeof(block), block, true, false);
        ColorF read;
        ASSERT_TRUE(in.readColorF(&read));
        // Converting the byte to a float and back must not drift, or colours would change a little
        // each time they are saved and loaded.
        EXPECT_EQ(read.toColorI(), ColorI(c.byte, 0, 0, 255));
    }
}

TEST(StreamValues, PointsTravelAsThreeLittleEndianFloats) {
    U8 block[12] = {};
    MemStream out(sizeof(block), block, false, true);
    ASSERT_TRUE(out.writePoint3F(Point3F(1.5f, -2.0f, 0.25f)));
    // 1.5 is 0x3FC00000, -2.0 is 0xC0000000 and 0.25 is 0x3E800000, each stored with its lowest
    // byte first, in the order x, y, z.
    const U8 expected[12] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00,
                             0x00, 0xC0, 0x00, 0x00, 0x80, 0x3E};
    for (U32 i = 0; i < sizeof(block); ++i) {
        EXPECT_EQ(block[i], expected[i]) << "byte " << i;
    }
    MemStream in(sizeof(block), block, true, false);
    Point3F point;
    ASSERT_TRUE(in.readPoint3F(&point));
    EXPECT_EQ(point, Point3F(1.5f, -2.0f, 0.25f));
}

// A colour or point cut short by the end of a file or block is refused whole: the read fails
// and leaves its target as it was, and a write that does not fit fails.
TEST(StreamValues, ValuesCutShortAreRefusedWhole) {
    // One value type with its size on the stream and functions that read and write it. The lambdas
    // capture nothing, so they fit plain function pointers and one loop can serve all three types.
    struct Case {
        const char* what;
        U32 wholeBytes;
        // Reads into a target that holds a marker; sets keptMarker when it still does.
        bool (*read)(Stream& stream, bool& keptMarker);
        bool (*write)(Stream& stream);
    };
    const Case cases[] = {
        {"ColorI", 4,
         [](Stream& stream, bool& keptMarker) {
             // The marker must differ from what a whole read delivers, or success would look like
             // an untouched target. The file holds 0, 7, 14, 21 and the memory block 0x40 in each
             // byte, so neither gives four nines.
             ColorI color(9, 9, 9, 9);
             const bool read = stream.readColorI(&color);
             keptMarker = color == ColorI(9, 9, 9, 9);
             return read;
         },
         [](Stream& stream) { return stream.writeColorI(ColorI(1, 2, 3, 4)); }},
        {"ColorF", 4,
         [](Stream& stream, bool& keptMarker) {
             ColorF color(0.75f, 0.75f, 0.75f, 0.75f);
             const bool read = stream.readColorF(&color);
             keptMarker = color == ColorF(0.75f, 0.75f, 0.75f, 0.75f);
             return read;
         },
         [](Stream& stream) { return stream.writeColorF(ColorF(1.0f, 1.0f, 1.0f)); }},
        {"Point3F", 12,
         [](Stream& stream, bool& keptMarker) {
             Point3F point(9.0f, 9.0f, 9.0f);
             const bool read = stream.readPoint3F(&point);
             keptMarker = point == Point3F(9.0f, 9.0f, 9.0f);
             return read;
         },
         [](Stream& stream) { return stream.writePoint3F(Point3F(1.0f, 2.0f, 3.0f)); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Tries each length from nothing up to the whole value, so a cut between two channels and
        // one in the middle of a float are both covered. Only the last round may succeed.
        for (U32 available = 0; available <= c.wholeBytes; ++available) {
            SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(available) + " bytes");
            const bool whole = available == c.wholeBytes;
            FileStream file;
            // The file is written anew with exactly the available bytes each round, and the stream
            // is local to the round, so no position or buffer carries over.
            ASSERT_TRUE(file.open(dir.write("cut.bin", pattern(available)).c_str(), File::Read));
            bool keptMarker = false;
            EXPECT_EQ(c.read(file, keptMarker), whole);
            EXPECT_EQ(keptMarker, !whole);

            std::vector<U8> block(available + 1, 0x40); // + 1: never a zero-sized block
            // The stream is told the available size, not the block's, so the extra byte stays out
            // of its reach.
            MemStream in(available, block.data(), true, false);
            EXPECT_EQ(c.read(in, keptMarker), whole);
            EXPECT_EQ(keptMarker, !whole);
            // Writing reuses the block, since its old contents no longer matter. A value that does
            // not fit must be reported as a failure; what a failed write leaves in the block is
            // not checked.
            MemStream out(available, block.data(), false, true);
            EXPECT_EQ(c.write(out), whole);
        }
    }
}
