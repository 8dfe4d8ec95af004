// Readers of the video site's replies: the data feed entry of one video, one page of a
// playlist feed, and the stream-information reply that names a direct stream address.
// They read text only; the jobs that fetch the replies are in ytVideoInfo.h.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// The text after the first "=" of a page address (".../watch?v=ID" gives "ID"); empty
// when there is none.
std::string ytVideoIdOf(const char* url);

struct YTEntryData {
    std::string title;
    std::string description;
    S32 seconds = 0;
};

// Reads a video's feed entry fetched from requestAddress. False, with the reason logged,
// for an entry marked racy or one whose id is not the request address (case aside).
bool readYTVideoEntry(const char* text, const char* requestAddress, YTEntryData& entry);

struct YTPlaylistPage {
    bool hasTitle = false;
    std::string title;
    // The page addresses of the taken entries, in order; an entry without "media:group"
    // is taken with an empty address.
    std::vector<std::string> addresses;
};

// Reads one playlist feed page into page.addresses (appended); the title is taken only
// while the page has none. False when the text is no XML document with a "feed".
bool readYTPlaylistPage(const char* text, YTPlaylistPage& page);

// The direct stream address in a stream-information reply: format 5, else 34, else the
// format that sorts first, of its "fmt_url_map"; else the token address on siteBase; else
// empty.
std::string ytStreamAddressFrom(const std::string& reply, const char* siteBase,
                                const std::string& videoId);
