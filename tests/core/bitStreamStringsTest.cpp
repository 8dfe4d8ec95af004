// Tests of the bit stream's string encoding: the Huffman code itself, golden bytes with and
// without the prefix history, and malformed strings that must be refused.
#include "core/bitStream.h"

#include "core/bitStreamHuffman.h"
#include "core/crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The buffer is declared ahead of the stream because members are built in declaration order and
// the stream takes the vector's data pointer. Resizing bytes afterwards would leave the stream on
// old storage.
struct Packet {
    Packet() : bytes(512, 0), stream(bytes.data(), 512) {}
    // tell() rounds up to whole bytes, so a last byte that is only partly used is included: 34
    // bits give 5 bytes.
    std::vector<U8> written() const {
        return std::vector<U8>(bytes.begin(), bytes.begin() + stream.tell());
    }
    std::vector<U8> bytes;
    BitStream stream;
};

std::string hex(const std::vector<U8>& bytes) {
    std::string text;
    // Two hex digits, a space and the terminator fill these four bytes exactly.
    char digits[4];
    for (U8 b : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", b);
        text += digits;
    }
    return text;
}

// Sends each text through a writer and back through a reader, each with its own history
// when withHistory is set; returns the bits used and checks every text arrives.
U32 roundTrip(const std::vector<std::string>& texts, bool withHistory, U32 maxLength,
              std::vector<U8>& bytes) {
    // Both histories start as empty strings and then develop separately, so a reader that updated
    // its copy differently from the writer would garble a later text.
    char writerHistory[BitStream::StringHistorySize] = {};
    char readerHistory[BitStream::StringHistorySize] = {};
    Packet packet;
    if (withHistory) {
        packet.stream.setStringHistory(writerHistory);
    }
    for (const std::string& text : texts) {
        packet.stream.writeSizedString(text.c_str(), maxLength);
    }
    EXPECT_FALSE(packet.stream.hasError());
    bytes = packet.written();
    // The reader ends at the last written byte, so a decoder that runs well past the record sets
    // its error instead of reading the zeros behind it.
    BitStream reader(packet.bytes.data(), packet.stream.tell());
    if (withHistory) {
        reader.setStringHistory(readerHistory);
    }
    for (const std::string& text : texts) {
        char received[BitStream::StringHistorySize];
        reader.readSizedString(received);
        // The expected text is cut as the writer cuts it: to the caller's maximum, and never
        // beyond 255 characters.
        EXPECT_EQ(std::string(received), text.substr(0, std::min(maxLength, 255u)));
    }
    EXPECT_FALSE(reader.hasError());
    // Equal positions show that the reader consumed exactly the bits written, which a comparison
    // of the texts alone would not reveal.
    EXPECT_EQ(reader.getBitPosition(), packet.stream.getBitPosition());
    return packet.stream.getBitPosition();
}

} // namespace

TEST(HuffmanCoder, CodeTableIsTheSharedOne) {
    const HuffmanCoder& coder = HuffmanCoder::instance();
    // Every code and length, as both peers must build them (any other tie-break or merge
    // order changes this checksum).
    U32 crc = InitialCrc;
    // Both extremes start outside the expected lengths of 4 to 15 bits, so the loop has to replace
    // them.
    U32 shortest = 99;
    U32 longest = 0;
    for (U32 symbol = 0; symbol < 256; ++symbol) {
        const U32 code = coder.code(static_cast<U8>(symbol));
        // The code is split low byte first by shifts, not copied from memory, so the checksum is
        // the same on hosts of either byte order. The length is the fifth byte, because the same
        // number in a different width is a different code.
        const U8 record[5] = {static_cast<U8>(code), static_cast<U8>(code >> 8),
                              static_cast<U8>(code >> 16), static_cast<U8>(code >> 24),
                              static_cast<U8>(coder.codeLength(static_cast<U8>(symbol)))};
        crc = crc32Update(record, 5, crc);
        shortest = std::min(shortest, coder.codeLength(static_cast<U8>(symbol)));
        longest = std::max(longest, coder.codeLength(static_cast<U8>(symbol)));
    }
    EXPECT_EQ(crc, 0x65943E94u);
    EXPECT_EQ(shortest, 4u);
    EXPECT_EQ(longest, 15u);

    struct Case {
        U8 symbol;
        U32 code;
        U32 bits;
    };
    // A few entries are spelled out so that a failure shows more than a changed checksum: common
    // characters at the shortest length and 0x80 at the longest.
    const Case cases[] = {{' ', 7, 4}, {'e', 15, 4}, {'a', 9, 4}, {0x80, 17134, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(coder.code(c.symbol), c.code);
        EXPECT_EQ(coder.codeLength(c.symbol), c.bits);
    }
}

// Without a history a text costs a presence bit, a coded-or-raw bit, 8 bits of length and then its
// characters. Ten spaces take 10 + 10 * 4 = 50 bits. Ten 0x80 bytes would need 15 bits each when
// coded, so they go raw in 10 + 10 * 8 = 90. An empty text is the presence bit alone.
TEST(BitStream, StringsWithoutHistoryAreCodedOrRaw) {
    struct Case {
        const char* name;
        std::string text;
        U32 maxLength;
        U32 bits;
        std::vector<U8> bytes;
    };
    const Case cases[] = {
        {"empty: one bit", "", 255, 1, {0x00}},
        {"hello", "hello", 255, 34, {0x17, 0xCC, 0x3F, 0x86, 0x02}},
        {"ten spaces, 4 bits each",
         std::string(10, ' '),
         255,
         50,
         {0x2B, 0xDC, 0xDD, 0xDD, 0xDD, 0xDD, 0x01}},
        {"ten 0x80 bytes, raw",
         std::string(10, '\x80'),
         255,
         90,
         {0x29, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}},
        {"cut to the maximum", "abcdefghij", 5, 35, {0x17, 0xE4, 0x0E, 0x87, 0x07}},
        {"pangram",
         "The quick brown fox jumps over the lazy dog 0123456789",
         255,
         331,
         {0xDB, 0xAC, 0xE7, 0xBF, 0xC8, 0xE6, 0x19, 0x4F, 0x6E, 0x67, 0x5A, 0xD0, 0x6D, 0xEA,
          0xE4, 0x16, 0x1E, 0xD5, 0xED, 0x54, 0x7A, 0x3B, 0x98, 0xFF, 0x46, 0x46, 0x52, 0xB9,
          0xA0, 0xFD, 0x09, 0xE2, 0xBE, 0xA3, 0x3B, 0xAB, 0x3B, 0x10, 0x9D, 0x15, 0xA2, 0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<U8> bytes;
        EXPECT_EQ(roundTrip({c.text}, false, c.maxLength, bytes), c.bits);
        EXPECT_EQ(bytes, c.bytes) << hex(bytes);
    }
}

// With a history, a prefix flag follows the presence bit, and 8 bits of prefix length follow it
// when it is set. Repeating "abc" costs 1 + 1 + 8 + 1 + 8 = 19 bits against 27 the first time, 46
// in all. Repeating "ab" shares just two characters, so it is sent whole both times, 22 bits each.
TEST(BitStream, StringsWithHistoryReuseThePreviousPrefix) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        U32 maxLength;
        U32 bits;
        std::vector<U8> bytes;
    };
    const Case cases[] = {
        {"three equal characters: prefix 3 and an empty rest",
         {"abc", "abc"},
         255,
         46,
         {0x1D, 0xC8, 0x1D, 0x7E, 0x00, 0x00}},
        {"two equal characters are not worth a prefix",
         {"ab", "ab"},
         255,
         44,
         {0x15, 0xC8, 0x5D, 0x05, 0x72, 0x07}},
        {"a run of names",
         {"player", "playground", "pla", "xy"},
         255,
         134,
         {0x35, 0xA8, 0x47, 0x56, 0xDE, 0x26, 0x68, 0xD0, 0x9B, 0x7A, 0x0A, 0x0F, 0x00, 0x88, 0x00,
          0x5E, 0x1E}},
        {"the history holds the text cut to the maximum",
         {"abcdefgh", "abcdefXY"},
         6,
         61,
         {0x35, 0xC8, 0x1D, 0x0E, 0xBF, 0x6D, 0x00, 0x00}},
        {"an empty text leaves the history alone", {"", "ab"}, 255, 23, {0x2A, 0x90, 0x3B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<U8> bytes;
        EXPECT_EQ(roundTrip(c.texts, true, c.maxLength, bytes), c.bits);
        EXPECT_EQ(bytes, c.bytes) << hex(bytes);
    }
}

TEST(BitStream, LongestStringsFillTheirBufferExactly) {
    // 255 is the largest length 8 bits can carry; with its terminator the text takes 256 bytes of
    // the receiving buffer.
    const std::string longest(255, 'q');
    std::vector<U8> bytes;
    // A maximum above 255 is held to 255; a full prefix leaves an empty rest.
    roundTrip({longest, longest + "more", std::string(254, 'q') + "r"}, true, 400, bytes);
    roundTrip({longest}, false, 255, bytes);
}

namespace {

// A hand-made string record: presence, then (with history) a prefix of prefixLength when
// it is given, then a raw rest of restLength copies of 'z'.
void writeForgedString(BitStream& stream, bool withPrefix, U32 prefixLength, U32 restLength) {
    stream.writeBool(true);
    // This flag is part of the record only when the reader has a history. A reader without one
    // would take it for the coded-or-raw bit.
    stream.writeBool(withPrefix);
    if (withPrefix) {
        stream.writeUnsigned(prefixLength, 8);
    }
    // The rest is marked raw so that each character takes exactly 8 bits and the record's size
    // follows from restLength alone.
    stream.writeBool(false);
    stream.writeUnsigned(restLength, 8);
    for (U32 i = 0; i < restLength; ++i) {
        stream.writeUnsigned('z', 8);
    }
}

} // namespace

TEST(BitStream, MalformedStringsSetTheErrorAndChangeNothing) {
    struct Case {
        const char* name;
        U32 historyLength;
        U32 prefix;
        U32 rest;
        U32 cutToBytes;
        bool ok;
    };
    // The prefix and rest together may reach 255 characters: 250 + 5 passes, 250 + 10 does not.
    // The cut record needs 19 + 20 * 8 = 179 bits but gets 64, so it ends inside its sixth
    // character.
    const Case cases[] = {
        {"prefix and rest fill the buffer", 250, 250, 5, 0, true},
        {"prefix and rest overflow the history", 250, 250, 10, 0, false},
        {"longest prefix and longest rest", 255, 255, 255, 0, false},
        {"prefix longer than the history", 4, 200, 0, 0, false},
        {"record cut short", 10, 5, 20, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The longest forged record is 19 + 255 * 8 = 2059 bits, or 258 bytes, so the writer
        // itself never runs out of room.
        std::vector<U8> bytes(600, 0);
        BitStream writer(bytes.data(), 600);
        writeForgedString(writer, true, c.prefix, c.rest);
        // Zero means that the whole record is handed to the reader.
        const U32 size = c.cutToBytes ? c.cutToBytes : writer.tell();

        char history[BitStream::StringHistorySize] = {};
        const std::string previous(c.historyLength, 'h');
        // The terminator is not copied; the zeroed array supplies it.
        std::copy(previous.begin(), previous.end(), history);
        BitStream reader(bytes.data(), size);
        reader.setStringHistory(history);
        char received[BitStream::StringHistorySize];
        // A nonempty start value makes the later check for an empty string meaningful, since it
        // can pass only if the reader wrote the terminator.
        received[0] = 'x';
        reader.readSizedString(received);
        EXPECT_EQ(reader.hasError(), !c.ok);
        if (c.ok) {
            const std::string expected = previous.substr(0, c.prefix) + std::string(c.rest, 'z');
            EXPECT_EQ(std::string(received), expected);
            EXPECT_EQ(std::string(history), expected);
            continue;
        }
        EXPECT_EQ(received[0], '\0');
        // The history must survive a refused record, because the next prefix is measured against
        // it.
        EXPECT_EQ(std::string(history), previous);
    }
}
