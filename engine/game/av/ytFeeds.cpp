// The site's feed entry, playlist page and stream-information readers.
#include "game/av/ytFeeds.h"

#include "core/log.h"
#include "game/net/urlCoding.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

// Turns the video site's replies into plain data and does no network work itself. The two feed
// readers walk XML through childOf and textOf, which both accept null, so an element missing
// anywhere along a path ends as an empty string. The stream reader instead cuts name=value text
// apart with split and picks one address from it. No state is kept between calls; results go to
// the caller's structures or come back as strings.
constexpr U32 YtFeedsMediaLog = Con::LogSystem::Media;

const TiXmlElement* childOf(const TiXmlNode* node, const char* name) {
    return node ? node->FirstChildElement(name) : nullptr;
}

// GetText also gives null for an element whose first child is not text, and that too becomes an
// empty string.
std::string textOf(const TiXmlElement* element) {
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// Splits text at separator; every piece, the empty ones included.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, from);
        // With no separator left, the rest becomes the last piece, so there is at least one: "a=b"
        // gives "a" and "b", and empty text gives one empty piece. ytStreamAddressFrom relies on
        // this when it reads parts[0].
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) {
            return pieces;
        }
        from = at + 1;
    }
}

} // namespace

std::string ytVideoIdOf(const char* url) {
    // Only the first "=" counts and everything after it is kept: ".../watch?v=ID&x=1" gives
    // "ID&x=1".
    const char* equals = url ? std::strchr(url, '=') : nullptr;
    return equals ? equals + 1 : "";
}

bool readYTVideoEntry(const char* text, const char* requestAddress, YTEntryData& entry) {
    TiXmlDocument document;
    document.Parse(text);
    const TiXmlElement* root = childOf(&document, "entry");
    if (childOf(root, "yt:racy")) {
        Con::logErrorIn(YtFeedsMediaLog, "YTVideoInfo::parse: We don't allow racy material: %s",
                        requestAddress);
        return false;
    }
    const std::string id = textOf(childOf(root, "id"));
    // This also catches text without an "entry" root. The entry is filled only after this check,
    // so a refusal leaves it untouched.
    if (!root || strcasecmp(id.c_str(), requestAddress) != 0) {
        Con::logErrorIn(YtFeedsMediaLog, "YTVideoInfo::parse: Invalid id_str: %s", id.c_str());
        return false;
    }
    const TiXmlElement* group = childOf(root, "media:group");
    const TiXmlElement* title = childOf(group, "media:title");
    // The fallback depends on the element being absent, not on its text: an empty media:title
    // still wins over title.
    entry.title = textOf(title ? title : childOf(root, "title"));
    const TiXmlElement* description = childOf(group, "media:description");
    entry.description = textOf(description ? description : childOf(root, "content"));
    const TiXmlElement* duration = childOf(group, "yt:duration");
    const char* seconds = duration ? duration->Attribute("seconds") : nullptr;
    entry.seconds = seconds ? S32(std::strtol(seconds, nullptr, 10)) : 0;
    return true;
}

bool readYTPlaylistPage(const char* text, YTPlaylistPage& page) {
    TiXmlDocument document;
    document.Parse(text);
    const TiXmlElement* feed = childOf(&document, "feed");
    if (!feed) {
        return false;
    }
    if (!page.hasTitle) {
        page.title = textOf(childOf(feed, "title"));
        page.hasTitle = true;
    }
    for (const TiXmlElement* entry = childOf(feed, "entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        const TiXmlElement* position = childOf(entry, "yt:position");
        // A position of 0, or one that is not a number, drops the entry; an entry without
        // yt:position stays.
        if (position && std::strtol(textOf(position).c_str(), nullptr, 10) < 1) {
            continue;
        }
        const TiXmlElement* group = childOf(entry, "media:group");
        if (!group) {
            // The empty address holds the entry's place, so later entries keep their index and the
            // page does not count as empty.
            page.addresses.emplace_back();
            continue;
        }
        const TiXmlElement* player = childOf(group, "media:player");
        // A player element with no attributes drops the entry, while one that has attributes but
        // no url is kept with an empty address.
        if (!player || !player->FirstAttribute()) {
            continue;
        }
        const char* url = player->Attribute("url");
        page.addresses.emplace_back(url ? url : "");
    }
    return true;
}

std::string ytStreamAddressFrom(const std::string& reply, const char* siteBase,
                                const std::string& videoId) {
    std::map<std::string, std::string> pairs;
    for (const std::string& pair : split(reply, '&')) {
        const std::vector<std::string> parts = split(pair, '=');
        // A repeated name keeps its last value, and a value ends at a second "=": "a=b=c" stores
        // "b".
        pairs[parts[0]] = parts.size() > 1 ? parts[1] : "";
    }
    const auto map = pairs.find("fmt_url_map");
    if (map != pairs.end()) {
        // Decoded only after the split, because a decoded address may itself contain "&" and "=".
        const std::string decoded = urlDecoded(map->second.c_str(), map->second.size());
        std::map<std::string, std::string> formats; // the first address of each format
        for (const std::string& item : split(decoded, ',')) {
            const std::string::size_type bar = item.find('|');
            if (bar != std::string::npos) {
                // emplace does not overwrite, so the first address given for a format stays.
                formats.emplace(item.substr(0, bar), item.substr(bar + 1));
            }
        }
        for (const char* preferred : {"5", "34"}) {
            const auto found = formats.find(preferred);
            if (found != formats.end()) {
                return found->second;
            }
        }
        if (!formats.empty()) {
            // The keys are sorted as text, not as numbers: of "18" and "120", "120" comes first.
            return formats.begin()->second;
        }
    }
    const auto token = pairs.find("token");
    if (token != pairs.end()) {
        return std::string(siteBase) + "/get_video.php?video_id=" + videoId + "&t=" +
               token->second;
    }
    return "";
}
