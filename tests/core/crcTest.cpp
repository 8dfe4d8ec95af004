// CRC-32 without the final complement.
#include "core/crc.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32, MatchesKnownValues) {
    struct Case { const char* text; U32 crc; };
    // Each is the complement of the common CRC-32 of the same bytes.
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0xCADBBE3Du},
        {"123456789", ~0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crc32Update(c.text, static_cast<S32>(std::strlen(c.text)), InitialCrc), c.crc);
    }
}

TEST(Crc32, ContinuesAcrossPieces) {
    const char* text = "123456789";
    U32 whole = crc32Update(text, 9, InitialCrc);
    U32 pieces = crc32Update(text + 4, 5, crc32Update(text, 4, InitialCrc));
    EXPECT_EQ(pieces, whole);
}
