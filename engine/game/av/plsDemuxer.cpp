// PLSDemuxer: the PLS reader, the entry list, probing and the reports to script.
#include "game/av/plsDemuxer.h"

#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "game/av/plsURLDecoder.h"
#include "platform/platformString.h"

// Takes a playlist from fetch to verdict. start() resets the state and fetches the text, parse()
// turns it into entries and starts the front entry's probe, and the probe later calls
// probeSucceeded() or reportError(), which raise the script callbacks. The deque owns its entries
// and each entry owns its probe. The entry under probe stays at the front, and both
// probeSucceeded() and the queued deletion rely on that.
IMPLEMENT_CONOBJECT(PLSDemuxer);

PLSEntry::PLSEntry(const PlaylistItem& item)
    : address(item.address), title(item.title), length(item.length) {}

PLSEntry::~PLSEntry() {
    // Null for an entry that was never probed.
    if (probe) {
        probe->deleteSelf();
    }
}

PLSDemuxer::~PLSDemuxer() {
    clearEntries();
}

bool PLSDemuxer::start() {
    clearEntries();
    mCurrentTitle = gInternedEmpty;
    mNumberOfEntries = -1;
    mVersion = -1;
    mStation = PLSIcyData();
    mErrorText[0] = '\0';
    if (!URLParser::start()) {
        return false;
    }
    // The options must be set between the base start and transfer->start(), so that they hold when
    // the fetch begins.
    CURLObject* transfer = getTransfer();
    transfer->setFollowLocation(true);
    transfer->setAutoReferrer(true);
    transfer->setParseHeaders(true);
    // A playlist address may be a radio stream answering "ICY 200 OK".
    transfer->setAcceptUnframedReply(true);
    return transfer->start();
}

bool PLSDemuxer::parse() {
    // Marked before the text is judged: onErrorDone() reads this flag, and a bad list is then
    // reported here only.
    setParsed(true);
    takePlaylist(readPLSPlaylist(receivedText(), receivedSize(), getURL()));
    if (mEntries.empty()) {
        reportError("Invalid Shoutcast PLS file.");
        return false;
    }
    if (!startProbing()) {
        reportError(nullptr);
        return false;
    }
    return true;
}

bool PLSDemuxer::onErrorDone() {
    const bool unanswered = !isParsed();
    URLParser::onErrorDone();
    if (unanswered) {
        reportError("Invalid Shoutcast PLS file.");
    }
    return false;
}

const char* PLSDemuxer::getTitle() const {
    // An entry title that is absent or empty leaves mCurrentTitle empty, so both cases fall back
    // to the station's name.
    return mCurrentTitle[0] ? mCurrentTitle : getStationName();
}

const char* PLSDemuxer::getStationName() const {
    return mStation.name ? mStation.name->c_str() : "";
}

const char* PLSDemuxer::getHomeURL() const {
    return mStation.url ? mStation.url->c_str() : "";
}

const PLSEntry* PLSDemuxer::getEntry(U32 index) const {
    return index < mEntries.size() ? mEntries[index] : nullptr;
}

// ---- Entries and probing -------------------------------------------------------------------

void PLSDemuxer::takePlaylist(const Playlist& playlist) {
    clearEntries();
    mVersion = playlist.version;
    mNumberOfEntries = playlist.numberOfEntries;
    if (playlist.isStream) {
        // The address doubles as the title, so getTitle() gives it rather than the station's name.
        mEntries.push_back(new PLSEntry({getURL(), PLSText(getURL()), -1}));
        return;
    }
    for (const PlaylistItem& item : playlist.items) {
        mEntries.push_back(new PLSEntry(item));
    }
}

bool PLSDemuxer::startProbing() {
    while (!mEntries.empty()) {
        PLSEntry* entry = mEntries.front();
        if (!entry->probe) {
            entry->probe = new PLSURLDecoder;
            entry->probe->addToSim();
        }
        entry->probe->setDemuxer(this);
        entry->probe->setURL(entry->address.c_str());
        // Interned rather than pointed at, because getTitle() still returns it after the entry is
        // deleted.
        mCurrentTitle = internString(entry->title ? entry->title->c_str() : "", true);
        if (entry->probe->start()) {
            return true;
        }
        mEntries.pop_front();
        delete entry;
    }
    return false;
}

bool PLSDemuxer::probeSucceeded(PLSURLDecoder* probe) {
    if (mEntries.empty()) {
        return false;
    }
    PLSEntry* front = mEntries.front();
    queueFrontEntryDeletion();
    if (front->probe != probe) {
        reportError(nullptr);
        return false;
    }
    // The whole struct is copied first, as it would overwrite the entry fields set below; "onDone"
    // comes last so that script can already read the station.
    mStation = probe->getData();
    mStation.entryAddress = front->address;
    mStation.entryTitle = front->title;
    mStation.entryLength = front->length;
    if (hasMethod("onDone")) {
        Con::executeObjectMethod(this, 2, "onDone", probe->getURL());
    }
    return true;
}

void PLSDemuxer::reportError(const char* errorText) {
    if (errorText) {
        stringCopyN(mErrorText, errorText, ErrorTextChars - 1);
        // At most 255 characters are copied, and the last byte ends a text that was cut.
        mErrorText[ErrorTextChars - 1] = '\0';
    }
    if (hasMethod("onError")) {
        Con::executeObjectMethod(this, 1, "onError");
    }
}

void PLSDemuxer::queueFrontEntryDeletion() {
    Sim::queueEvent(this, new PLSEntryDeleteEvent, Sim::currentTime());
}

void PLSDemuxer::deleteFrontEntry() {
    // A queued deletion can find the list already emptied by start().
    if (mEntries.empty()) {
        return;
    }
    PLSEntry* front = mEntries.front();
    mEntries.pop_front();
    delete front;
}

void PLSDemuxer::clearEntries() {
    while (!mEntries.empty()) {
        deleteFrontEntry();
    }
}

void PLSEntryDeleteEvent::process(SimObject* target) {
    // The cast is unchecked, so the event may only be queued on a PLSDemuxer.
    static_cast<PLSDemuxer*>(target)->deleteFrontEntry();
}
