// Reading PLS and M3U playlists and the icy-* lines of a SHOUTcast reply.
#include "game/av/playlistReader.h"

#include "core/log.h"
#include "core/textLineReader.h"
#include "game/av/playlistText.h"
#include "core/urlForLog.h"

namespace {

constexpr U32 Media = Con::LogSystem::Media;

// The item number of a key such as "File1", "Title1", "Length1" or "Ref1": the first
// non-zero number read from the key at character 3, 4, 5 or 6; 0 when none.
S32 itemNumberOf(const char* key) {
    const U32 length = U32(std::strlen(key));
    // In "File12" character 3 starts "e12", which gives no number, and character 4 starts "12".
    // "Ref1" is found at 3, "Title1" at 5 and "Length1" at 6. The test against length keeps a
    // short key from being read past its end.
    for (U32 at = 3; at <= 6 && at < length; ++at) {
        if (const S32 number = stringToInt(key + at)) {
            return number;
        }
    }
    return 0;
}

// The PLS item being collected: its number, and the address that stays for the next
// item until another replaces it.
struct PLSItemState {
    S32 number = 0; // 0 until the first numbered key
    PLSText address;
    PLSText title;
    // Stays -1 when the item has no length key.
    S32 length = -1;
};

// Handles one key and its value, with the unfinished item carried in item from call to call. An
// item is closed when a key with another number arrives, so the keys of one item are expected side
// by side. For File1=a, Title1=A, File2=b, the third key adds {a, A, -1} and starts item 2. The
// last item has no key after it, so the caller adds it.
void readPLSKey(const char* key, const char* value, const char* address, PLSItemState& item,
                Playlist& playlist) {
    // These two keys describe the whole list and have no number, so they must be taken before
    // itemNumberOf, which would have them dropped.
    if (stringCompareNoCase(key, "version") == 0) {
        playlist.version = stringToInt(value);
        return;
    }
    if (stringCompareNoCase(key, "numberofentries") == 0) {
        playlist.numberOfEntries = stringToInt(value);
        return;
    }
    const S32 number = itemNumberOf(key);
    if (number == 0) {
        Con::logDebugIn(Media, "PLSDemuxer::parse() - couldn't find number of items %s",
                        urlForLog(address).c_str());
        return;
    }
    // Number 0 means that no item has begun, so the first key closes nothing.
    if (number != item.number && item.number != 0) {
        if (item.address) {
            playlist.items.push_back({*item.address, item.title, item.length});
        } else {
            Con::logDebugIn(Media, "PLSDemuxer::parse() - no file= part found for item %d, %s",
                            item.number, urlForLog(address).c_str());
        }
        // Title and length belong to one item: an item 2 without a title must not show that of
        // item 1.
        item.title.reset();
        item.length = -1;
    }
    item.number = number;
    if (beginsWithNoCase(key, "file") || beginsWithNoCase(key, "Ref")) {
        item.address = value;
    } else if (beginsWithNoCase(key, "title")) {
        item.title = value;
    } else if (beginsWithNoCase(key, "length")) {
        item.length = stringToInt(value);
    } else {
        // The number of an unknown key has already been taken over above, so such a key can still
        // close the item before it.
        Con::logDebugIn(Media, "PLSDemuxer::parse() - unknown key found in pls file: %s, %s", key,
                        urlForLog(address).c_str());
    }
}

// A web address stays as it is; any other name is taken relative to the list's folder.
std::string resolveAddress(const char* line, const char* listAddress) {
    if (beginsWithNoCase(line, "http://") || beginsWithNoCase(line, "https://")) {
        return line;
    }
    const std::string list(listAddress);
    const std::string::size_type slash = list.rfind('/');
    // For the list "music/list.m3u" the folder is "music", and the line "song.mp3" becomes
    // "music/song.mp3".
    const std::string folder = slash == std::string::npos ? list : list.substr(0, slash);
    return folder + "/" + line;
}

// The value of an "icy-name:value" line: after the first ":", blanks skipped.
const char* valueAfterColon(const char* line) {
    // Only the first colon separates, so a value that is itself a web address keeps its own. The
    // result points into line and lasts no longer than that buffer.
    const char* colon = stringFindChar(line, ':');
    if (!colon) {
        return "";
    }
    const char* value = colon + 1;
    while (*value == ' ' || *value == '\t') {
        ++value;
    }
    return value;
}

} // namespace

Playlist readPLSPlaylist(const char* text, U32 size, const char* address) {
    Playlist playlist;
    PLSItemState item;
    TextLineReader lines(text, size);
    char line[PlaylistLineChars];
    while (lines.next(line, sizeof(line))) {
        if (beginsWithNoCase(line, "ICY 200 OK")) {
            Con::logWarningIn(Media, "PLSDemuxer::parse() - This is an IceCast URL");
            // The reply is a stream and not a list, so items read from earlier lines are dropped.
            playlist.items.clear();
            playlist.isStream = true;
            return playlist;
        }
        // Section lines have no "=", and would be logged as invalid below.
        if (beginsWithNoCase(line, "[playlist]") || beginsWithNoCase(line, "[Reference]")) {
            continue;
        }
        // The line is cut in two at its first "=", so an address with "?id=5" in it stays whole in
        // the value.
        char* equals = stringFindChar(line, '=');
        if (!equals) {
            Con::logDebugIn(Media, "PLSDemuxer::parse() - invalid line in pls file: %s", line);
            continue;
        }
        *equals = '\0';
        readPLSKey(line, equals + 1, address, item, playlist);
    }
    // Adds the item still open at the end of the text, which no later key has closed.
    if (item.address) {
        playlist.items.push_back({*item.address, item.title, item.length});
    } else if (playlist.items.empty()) {
        Con::logDebugIn(Media, "PLSDemuxer::parse() - no file= part found for item %d",
                        item.number);
    }
    return playlist;
}

Playlist readM3UPlaylist(const char* text, U32 size, const char* address, bool mp3ContentType) {
    Playlist playlist;
    playlist.isStream = mp3ContentType;
    PLSText pending;
    PLSText title;
    S32 length = -1;
    TextLineReader lines(text, size);
    char line[PlaylistLineChars];
    // When the content type already says MP3, no line is read, since the body is sound and not
    // text.
    while (!playlist.isStream && lines.next(line, sizeof(line))) {
        if (beginsWithNoCase(line, "ICY 200 OK")) {
            playlist.isStream = true;
        } else if (beginsWith(line, "#EXTINF:")) {
            // "#EXTINF:123,Some Song" gives the length 123 and the title "Some Song". Without a
            // comma the title read earlier stays.
            const char* info = line + std::strlen("#EXTINF:");
            length = stringToInt(info);
            if (const char* comma = stringFindChar(info, ',')) {
                title = comma + 1;
            }
        } else if (line[0] != '#') {
            // Each address line replaces the one before, and the entry is added only after the
            // loop, so the list yields at most one.
            pending = resolveAddress(line, address);
        }
    }
    if (playlist.isStream) {
        Con::logDebugIn(Media, "M3UDemuxer::parse() - This is an IceCast/MP3 URL");
    } else if (pending) {
        // An entry without a title shows its resolved address instead.
        playlist.items.push_back({*pending, title ? title : pending, length});
    } else {
        Con::logWarningIn(Media, "M3UDemuxer::parse() - No valid URLs found.");
    }
    return playlist;
}

// Fills data from the header lines of a reply. Fields whose line does not occur keep the value the
// caller gave them.
void readIcyLines(const char* text, U32 size, PLSIcyData& data) {
    // Each row names the member that its line fills, as text or as a number; a row with neither is
    // only logged.
    struct Field {
        const char* name;
        PLSText PLSIcyData::*text;
        S32 PLSIcyData::*number;
    };
    // Tried in this order; the first found in a line decides.
    static const Field Fields[] = {
        {"icy-name", &PLSIcyData::name, nullptr},
        {"icy-description", &PLSIcyData::description, nullptr},
        {"icy-genre", &PLSIcyData::genre, nullptr},
        {"icy-url", &PLSIcyData::url, nullptr},
        {"content-type", &PLSIcyData::contentType, nullptr},
        {"icy-br", nullptr, &PLSIcyData::bitrate},
        {"icy-metaint", nullptr, &PLSIcyData::metaint},
        {"icy-notice", nullptr, nullptr},
    };
    TextLineReader lines(text, size);
    char line[PlaylistLineChars];
    while (lines.next(line, sizeof(line))) {
        if (beginsWithNoCase(line, "ICY 200 OK")) {
            data.isIcy = true;
            continue;
        }
        for (const Field& field : Fields) {
            // The name may stand anywhere in the line, so the order of the rows matters: a line
            // "icy-name:icy-url fans" sets the name and, because of the break, leaves url alone.
            if (!contains(line, field.name)) {
                continue;
            }
            const char* value = valueAfterColon(line);
            if (field.text) {
                data.*field.text = value;
            } else if (field.number) {
                // "icy-br: 128" sets bitrate to 128.
                data.*field.number = stringToInt(value);
            } else {
                Con::logDebugIn(Media, "Icy Notice: %s", value);
            }
            break;
        }
    }
}
