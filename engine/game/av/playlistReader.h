// The readers of internet-radio playlists (PLS and M3U texts) and of a SHOUTcast reply's
// icy-* lines. They only read text: the demuxers and the probe act on what they give.
//
// Lines end at every carriage return and every line feed; empty lines are skipped, and a
// line is read cut to PlaylistLineChars - 1 characters.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>
#include <vector>

constexpr U32 PlaylistLineChars = 1024;

// A text that may be absent, which is not the same as empty.
typedef std::optional<std::string> PLSText;

// One entry of a playlist: a stream address with its title and length in seconds.
struct PlaylistItem {
    std::string address;
    PLSText title;
    S32 length = -1; // -1 when absent
};

struct Playlist {
    std::vector<PlaylistItem> items;
    S32 numberOfEntries = -1; // -1 until read from a PLS file
    S32 version = -1;
    // The playlist's address answered with a stream itself; items is then empty.
    bool isStream = false;
};

// What a probe learnt of a station.
struct PLSIcyData {
    bool isIcy = false; // the reply began "ICY 200 OK"
    PLSText name;
    PLSText description;
    PLSText genre;
    PLSText url; // the home page
    PLSText contentType;
    S32 bitrate = -1;
    S32 metaint = -1;
    // The entry that answered.
    std::string entryAddress;
    PLSText entryTitle;
    S32 entryLength = -1;
};

// PLS text: "[playlist]", then "key=value" lines: "NumberOfEntries", "Version" and the
// numbered "FileN", "TitleN", "LengthN" (or "RefN") of each item. An item without an
// address takes the one before it. address is the playlist's own, for the log.
Playlist readPLSPlaylist(const char* text, U32 size, const char* address);

// M3U text: "#EXTM3U", then "#EXTINF:length,title" lines before the addresses they
// describe; other "#" lines are comments. A name that is not an "http://" or "https://"
// address is taken relative to the folder of the list's address. Of several address lines
// the last one, with the last title and length read, becomes the item. An MP3 content
// type or an "ICY 200 OK" line makes the list a stream.
Playlist readM3UPlaylist(const char* text, U32 size, const char* address, bool mp3ContentType);

// A SHOUTcast reply's "ICY 200 OK" line (isIcy) and its icy-* and content-type lines
// ("icy-name:value") into the station data.
void readIcyLines(const char* text, U32 size, PLSIcyData& data);
