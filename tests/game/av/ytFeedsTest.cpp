// The site readers on replies the tests write: a video's feed entry, playlist pages and
// stream-information replies.
#include "game/av/ytFeeds.h"

#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// Gives hand-written replies to four readers and compares what comes out: one fills a record from
// an entry or refuses it, one adds to a page kept between calls, one chooses a stream address and
// one cuts out a video id. They take plain text, so nothing is fetched. EntryAddress is both the
// address asked for and, unless a row says otherwise, the id inside the entry; the reader holds
// the two against each other.
const char* const EntryAddress = "http://feed.test/feeds/api/videos/abc";

std::string entryWith(const std::string& inner, const char* id = EntryAddress) {
    return std::string("<?xml version='1.0'?><entry><id>") + id + "</id>" + inner + "</entry>";
}

} // namespace

TEST(YTVideoEntry, ReadsTitleDescriptionAndDuration) {
    struct Case {
        const char* name;
        std::string text;
        YTEntryData expected;
    };
    // The texts in the media group win over the entry's own title and content, which serve when
    // there is no group. Ids are compared without case, and an entry without a duration gives 0
    // seconds.
    const Case cases[] = {
        {"media group",
         entryWith("<title>Plain</title><content>Body</content><media:group>"
                   "<media:title>Grouped</media:title><media:description>About"
                   "</media:description><yt:duration seconds='215'/></media:group>"),
         {"Grouped", "About", 215}},
        {"entry texts only", entryWith("<title>Plain</title><content>Body</content>"),
         {"Plain", "Body", 0}},
        {"id in other case", entryWith("<title>T</title>", "HTTP://FEED.TEST/feeds/api/videos/ABC"),
         {"T", "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YTEntryData entry;
        ASSERT_TRUE(readYTVideoEntry(c.text.c_str(), EntryAddress, entry));
        EXPECT_EQ(entry.title, c.expected.title);
        EXPECT_EQ(entry.description, c.expected.description);
        EXPECT_EQ(entry.seconds, c.expected.seconds);
    }
}

TEST(YTVideoEntry, RefusesRacyWrongAndUnreadableEntries) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // The racy row carries the right id, so the racy mark alone refuses it. A reply without an
    // entry, XML or not, has an empty id and is refused by the id check.
    const Case cases[] = {
        {"racy", entryWith("<yt:racy/>"),
         "We don't allow racy material: http://feed.test/feeds/api/videos/abc"},
        {"other id", entryWith("", "http://feed.test/feeds/api/videos/xyz"),
         "Invalid id_str: http://feed.test/feeds/api/videos/xyz"},
        {"no entry", "<feed/>", "Invalid id_str: "},
        {"not XML", "status=fail&reason=none", "Invalid id_str: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        YTEntryData entry;
        EXPECT_FALSE(readYTVideoEntry(c.text.c_str(), EntryAddress, entry));
        EXPECT_FALSE(log.containing(c.logged).empty());
    }
}

TEST(YTPlaylistPage, TakesPlacedEntriesAndTheFirstTitle) {
    YTPlaylistPage page;
    // Six entries give three addresses: the one at position 0 is left out, and of the four without
    // an address two still take a place as empty strings.
    const char* first =
        "<feed><title>Mix</title>"
        "<entry><yt:position>1</yt:position><media:group>"
        "<media:player url='http://site.test/watch?v=a'/></media:group></entry>"
        "<entry><yt:position>0</yt:position><media:group>"
        "<media:player url='http://site.test/watch?v=skipped'/></media:group></entry>"
        "<entry><media:group><media:player/></media:group></entry>"
        "<entry><media:group/></entry>"
        "<entry><yt:position>2</yt:position></entry>"
        "<entry><media:group><media:player kind='x'/></media:group></entry>"
        "</feed>";
    ASSERT_TRUE(readYTPlaylistPage(first, page));
    EXPECT_EQ(page.title, "Mix");
    EXPECT_EQ(page.addresses,
              (std::vector<std::string>{"http://site.test/watch?v=a", "", ""}));
    // The second page adds to the first, 3 + 1 = 4 addresses, and its title does not replace Mix.
    // Its entry has no position and is taken all the same.
    ASSERT_TRUE(readYTPlaylistPage("<feed><title>Later</title><entry><media:group><media:player "
                                   "url='http://site.test/watch?v=b'/></media:group></entry></feed>",
                                   page));
    EXPECT_EQ(page.title, "Mix");
    EXPECT_EQ(page.addresses.size(), 4u);
    EXPECT_EQ(page.addresses.back(), "http://site.test/watch?v=b");
    EXPECT_FALSE(readYTPlaylistPage("<html/>", page));
    EXPECT_FALSE(readYTPlaylistPage("", page));
    EXPECT_EQ(page.addresses.size(), 4u);
}

TEST(YTStreamInformation, PicksTheStreamAddress) {
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
    };
    // Decoded, %7C is a bar and %2C a comma, so the first map lists format 18 and then 34, each
    // before its address. The choice goes by format and not by place: 34 beats 18, 5 beats 34 and
    // 18 beats 35. The token serves when the map gives no address.
    const Case cases[] = {
        {"34 before 18", "status=ok&fmt_url_map=18%7Chttp%3A%2F%2Fv.test%2F18%2C34%7Chttp%3A%2F%2Fv.test%2F34",
         "http://v.test/34"},
        {"5 first", "fmt_url_map=34%7Chttp://v.test/34%2C5%7Chttp://v.test/5", "http://v.test/5"},
        {"18 sorts before 35", "fmt_url_map=35%7Chttp://v.test/35%2C18%7Chttp://v.test/18",
         "http://v.test/18"},
        {"the last pair of a name wins",
         "fmt_url_map=5%7Chttp://v.test/old&fmt_url_map=18%7Chttp://v.test/new", "http://v.test/new"},
        {"token", "status=ok&token=T0K&x", "http://site.test/get_video.php?video_id=vid&t=T0K"},
        {"map without formats falls to the token", "fmt_url_map=junk&token=T",
         "http://site.test/get_video.php?video_id=vid&t=T"},
        {"nothing", "status=fail&reason=gone", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ytStreamAddressFrom(c.reply, "http://site.test", "vid"), c.expected);
    }
}

TEST(YTVideoId, IsTheTextAfterTheFirstEquals) {
    // The cut is at the first equals sign, so later parameters stay in the id; a null address or
    // one without the sign gives an empty id.
    EXPECT_EQ(ytVideoIdOf("http://site.test/watch?v=abc&feature=x"), "abc&feature=x");
    EXPECT_EQ(ytVideoIdOf("http://site.test/watch"), "");
    EXPECT_EQ(ytVideoIdOf(nullptr), "");
}
