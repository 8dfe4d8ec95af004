// Splitting a SHOUTcast body into audio and titles, however it is cut into pieces.
#include "audio/icyStreamReader.h"

#include "radioFixtures.h"

#include <gtest/gtest.h>

// Feeds one body to the reader in pieces of several sizes and expects the same audio and the same
// single title block each time. Sizes next to the interval of 1000 put cuts around the metadata,
// and single bytes cut everywhere. The output vectors live across the calls, so the reader has to
// append to them. The apostrophe in the title shows that a quote inside it does not end it.
TEST(IcyStreamReader, AudioAndTitlesComeApartInAnyPieces) {
    const std::string audio(10000, 'a');
    const std::string body = RadioFixtures::icyBody(audio, 1000, "It's a - Song");
    for (size_t piece : {size_t(1), size_t(7), size_t(1000), size_t(1001), body.size()}) {
        SCOPED_TRACE(piece);
        IcyStreamReader reader(1000);
        std::vector<U8> received;
        std::vector<std::string> blocks;
        for (size_t at = 0; at < body.size(); at += piece) {
            const std::string part = body.substr(at, piece);
            reader.read(reinterpret_cast<const U8*>(part.data()), U32(part.size()), received,
                        blocks);
        }
        EXPECT_EQ(std::string(received.begin(), received.end()), audio);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(icyStreamTitle(blocks[0]), std::optional<std::string>("It's a - Song"));
    }
}

TEST(IcyStreamReader, TitlesOfBlocks) {
    struct Case {
        const char* block;
        std::optional<std::string> title;
    };
    // An empty title is a value of its own, distinct from a block without a title. A missing end
    // quote yields the rest of the block.
    const Case cases[] = {
        {"StreamTitle='A - B';StreamUrl='x';", "A - B"},
        {"StreamUrl='x';StreamTitle='';", ""},
        {"StreamTitle='cut off", "cut off"},
        {"StreamUrl='x';", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(icyStreamTitle(c.block), c.title);
    }
    // Without a metaint the body is all audio.
    IcyStreamReader reader;
    std::vector<U8> audio;
    std::vector<std::string> blocks;
    const U8 bytes[] = {1, 2, 3};
    reader.read(bytes, 3, audio, blocks);
    EXPECT_EQ(audio.size(), 3u);
    EXPECT_TRUE(blocks.empty());
}
