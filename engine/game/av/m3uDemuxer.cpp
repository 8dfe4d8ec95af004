// M3UDemuxer: the M3U list's parse.
#include "game/av/m3uDemuxer.h"

#include "core/log.h"
#include "game/av/playlistText.h"
#include "core/urlForLog.h"

IMPLEMENT_CONOBJECT(M3UDemuxer);

// Returns true only when the list gave an entry and probing has started. The parsed flag is set
// first, so it holds on the failing paths too.
bool M3UDemuxer::parse() {
    setParsed(true);
    const char* address = getURL();
    const bool mp3 = beginsWith(getTransfer()->getHeaderValue("Content-Type"), "audio/mpeg");
    // Must come before the entry count is read, since it hands the entries over to this object.
    takePlaylist(readM3UPlaylist(receivedText(), receivedSize(), address, mp3));
    if (getEntryCount() == 0) {
        Con::logDebugIn(Con::LogSystem::Media, "M3UDemuxer::parse() - No entries for %s",
                        urlForLog(address).c_str());
        reportError("Invalid Shoutcast PLS file.");
        return false;
    }
    if (!startProbing()) {
        Con::logInfoIn(Con::LogSystem::Media, "M3UDemuxer::parse() - Could not process PLS for %s",
                       urlForLog(address).c_str());
        reportError(nullptr);
        return false;
    }
    return true;
}
