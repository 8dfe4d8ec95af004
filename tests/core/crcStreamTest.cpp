// CRC-32 over whole streams.
#include "core/crc.h"

#include "core/fileStream.h"
#include "core/memStream.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string sample(U32 size) {
    std::string bytes;
    // The i / 7 term keeps the bytes from repeating every 256: position 0 gives 0, while position
    // 256 gives 36, as 256 * 31 adds nothing to the low byte.
    for (U32 i = 0; i < size; ++i) {
        bytes += static_cast<char>(i * 31 + i / 7);
    }
    return bytes;
}

} // namespace

TEST(Crc32OfStream, MatchesTheCrcOfTheBytesFromAnyStartingPosition) {
    for (U32 size : {0u, 1u, 4095u, 4096u, 4097u, 10000u}) {
        SCOPED_TRACE(size);
        std::string bytes = sample(size);
        const U32 expected = crc32Update(bytes.data(), static_cast<S32>(size), InitialCrc);
        MemStream stream(size, bytes.data(), true, false);
        // Starting in the middle shows that crc32OfStream goes back to the beginning by itself,
        // since the expected value covers every byte.
        stream.seek(size / 2);
        EXPECT_EQ(crc32OfStream(stream, InitialCrc), expected);
        EXPECT_EQ(stream.tell(), 0u);
    }
}

TEST(Crc32OfStream, ContinuesFromTheGivenValueOverAFile) {
    TempDir dir;
    const std::string bytes = sample(70000);
    const std::string path = dir.write("sum.bin", bytes);
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::Read));
    // The result must equal the CRC of "prefix" followed by the file's bytes, which a non-initial
    // start value makes visible.
    const U32 start = crc32Update("prefix", 6, InitialCrc);
    EXPECT_EQ(crc32OfStream(stream, start), crc32Update(bytes.data(), 70000, start));
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_EQ(stream.getStatus(), IoStatus::Ok);
}
