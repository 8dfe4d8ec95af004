// YTPlaylistGen: reading a playlist feed ten entries a page.
#include "game/av/ytVideoInfo.h"

#include "core/stringTable.h"
#include "game/av/ytFeeds.h"

// Collects a playlist's entry addresses by requesting page after page until one brings no entries.
// start asks for the page at mStartIndex, onSuccessDone parses the reply, and abort, once it has
// cleaned up a finished transfer, moves the index on and starts the next page. mFoundEntries
// carries the result of parse to the other steps.
bool YTPlaylistGen::start() {
    const std::string id = videoId();
    const char* feed = smFeedBase ? static_cast<const char*>(smFeedBase) : "";
    if (id.empty() || !feed[0]) {
        return false;
    }
    return request(std::string(feed) + "/feeds/api/playlists/" + id +
                       "?start-index=" + std::to_string(mStartIndex) +
                       "&max-results=" + std::to_string(PageSize),
                   false);
}

void YTPlaylistGen::abort() {
    if (!abortFinished() || !mFoundEntries) {
        return;
    }
    // Cleared before the next request, so another abort cannot skip a page that has not been read.
    mFoundEntries = false;
    mStartIndex += PageSize;
    if (!start()) {
        failTexture();
    }
}

// A page without entries completes the list.
bool YTPlaylistGen::onSuccessDone() {
    parse();
    if (!mFoundEntries) {
        postDelayedLoad();
    }
    return DynamicContent::onSuccessDone();
}

bool YTPlaylistGen::onErrorDone() {
    takeReply();
    mFoundEntries = false;
    failTexture();
    return DynamicContent::onErrorDone();
}

bool YTPlaylistGen::parse() {
    mFoundEntries = false;
    YTPlaylistPage page;
    page.hasTitle = mHasTitle;
    if (!readYTPlaylistPage(takeReply().c_str(), page)) {
        // A reply without a feed leaves mFoundEntries false and so ends the list like an empty
        // page.
        return true;
    }
    if (!mHasTitle) {
        mTitle = page.title;
        mHasTitle = true;
    }
    for (const std::string& address : page.addresses) {
        mEntries.push_back(internString(address.c_str(), true));
    }
    mFoundEntries = !page.addresses.empty();
    return true;
}

const char* YTPlaylistGen::getEntryAddress(S32 index) const {
    // An index out of range gives an empty string, not null.
    return index >= 0 && index < getEntryCount() ? static_cast<const char*>(mEntries[index]) : "";
}
