// YTVideoInfo: the shared request set-up of the site jobs, and the feed entry reader.
#include "game/av/ytVideoInfo.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "game/av/avPlayer.h"
#include "game/av/avConsumer.h"
#include "game/av/ffmpegTexture.h"
#include "game/av/mediaMessage.h"
#include "game/av/ytFeeds.h"

// Fetches a video's feed entry and copies it to the player, and supplies the request steps that
// the other site jobs share. startRequest connects a new CURLObject to the static receivers;
// bodyReceiver gathers the reply in mBuffer, headerReceiver judges the status, and the done or
// error receiver calls the matching handler. The handlers then either post a delayed load to
// AVConsumer or fail the texture. The three settings are static, so all jobs use the same ones.
StringTableEntry YTVideoInfo::smFeedBase = nullptr;
StringTableEntry YTVideoInfo::smLinkServicePrefix = nullptr;
StringTableEntry YTVideoInfo::smProxyBase = nullptr;

namespace {

YTVideoInfo* jobOf(void* job) {
    // The receivers are registered with a DynamicContent pointer, so the void pointer has to go
    // back to that type before the cast down to YTVideoInfo.
    return static_cast<YTVideoInfo*>(static_cast<DynamicContent*>(job));
}

const char* textOf(StringTableEntry setting) {
    return setting ? static_cast<const char*>(setting) : "";
}

void bindSetting(const char* name, StringTableEntry& setting, const char* initial) {
    // A setting that already has a value keeps it. Script is bound to the variable itself, so a
    // later change reaches the next request.
    if (!setting) {
        setting = internString(initial, true);
    }
    Con::bindNativeVariable(name, TypeCaseString, &setting);
}

} // namespace

void YTVideoInfo::registerGlobals() {
    bindSetting("$pref::Media::videoFeedBase", smFeedBase, "http://gdata.youtube.com");
    // No public link service or stream proxy is known: without them the resolver's
    // fallbacks do not start.
    bindSetting("$pref::Media::linkServicePrefix", smLinkServicePrefix, "");
    bindSetting("$pref::Media::streamProxyBase", smProxyBase, "");
}

const char* YTVideoInfo::siteBase() {
    return textOf(FFMPEGTexture::smVideoSiteBase);
}

YTVideoInfo::YTVideoInfo(FFMPEGTexture* texture)
    : mTexture(texture), mBuffer(BufferGrowBytes, BufferKeepBytes) {
    setErrorReceiver(errorReceiver, static_cast<DynamicContent*>(this));
    setDoneReceiver(doneReceiver, static_cast<DynamicContent*>(this));
}

YTVideoInfo::~YTVideoInfo() {
    // The transfer ends before the buffer's storage goes, because bodyReceiver appends to it.
    DynamicContent::abort();
    mBuffer.releaseStorage();
}

std::string YTVideoInfo::videoId() const {
    return ytVideoIdOf(getURL());
}

bool YTVideoInfo::start() {
    const std::string id = videoId();
    if (id.empty() || !textOf(smFeedBase)[0]) {
        return false;
    }
    return request(std::string(textOf(smFeedBase)) + "/feeds/api/videos/" + id, false);
}

bool YTVideoInfo::abortFinished() {
    // Worked out before the abort, which ends the transfer. While request is running, mRequesting
    // makes this false, so an abort during the set-up does not make a job start its next request.
    const bool finished = getTransfer() && !mRequesting;
    DynamicContent::abort();
    return finished;
}

bool YTVideoInfo::request(const std::string& address, bool followRedirects) {
    mRequesting = true;
    const bool started = startRequest(address, followRedirects);
    mRequesting = false;
    return started;
}

bool YTVideoInfo::startRequest(const std::string& address, bool followRedirects) {
    // A clean-up left over from the last transfer must not strike the new one. The old transfer is
    // then ended before the buffer is cleared, so that its bytes cannot mix with the new reply.
    cancelPendingCleanup();
    DynamicContent::abort();
    mBuffer.clear();
    CURLObject* transfer = new CURLObject;
    transfer->setScriptCallbacks(false);
    adoptTransfer(transfer);
    if (!configureTransfer(bodyReceiver, headerReceiver, false, true, true)) {
        return false;
    }
    const bool configured = transfer->setURL(address.c_str(), true) &&
                            (!followRedirects || (transfer->setFollowLocation(true) &&
                                                  transfer->setAutoReferrer(true)));
    if (!configured || !transfer->start()) {
        DynamicContent::abort();
        return false;
    }
    // Kept for parse, which accepts an entry only if its id matches this address.
    mRequestAddress = address;
    return true;
}

std::string YTVideoInfo::takeReply() {
    // Copying and clearing share one lock, so no bytes are cleared without having been copied.
    mBuffer.lock();
    std::string reply(reinterpret_cast<const char*>(mBuffer.items()), mBuffer.count());
    mBuffer.clear();
    mBuffer.unlock();
    return reply;
}

void YTVideoInfo::postDelayedLoad() {
    AVConsumer::instance().postMessage(MsgDelayedLoad, mTexture->owner());
}

void YTVideoInfo::failTexture() {
    mTexture->fail();
}

bool YTVideoInfo::onSuccessDone() {
    if (parse()) {
        postDelayedLoad();
    } else {
        // An entry that was fetched but refused stops the media, whereas a fetch that fails goes
        // on through onErrorDone.
        failTexture();
    }
    return DynamicContent::onSuccessDone();
}

// Playback goes on without the entry's data.
bool YTVideoInfo::onErrorDone() {
    mBuffer.clear();
    postDelayedLoad();
    return DynamicContent::onErrorDone();
}

bool YTVideoInfo::parse() {
    YTEntryData entry;
    if (!readYTVideoEntry(takeReply().c_str(), mRequestAddress.c_str(), entry)) {
        return false;
    }
    // Without an owner the data is dropped, yet the entry still counts as read.
    if (AVPlayer* player = mTexture->owner()) {
        player->setTitle(entry.description.c_str());
        player->setArtist(entry.title.c_str());
        player->mDuration = entry.seconds;
        player->setAlbum(getURL());
    }
    return true;
}

void YTVideoInfo::bodyReceiver(void* job, const char* data, U32 size) {
    YTVideoInfo* self = jobOf(job);
    CURLObject* transfer = self->getTransfer();
    if (transfer && !self->mBuffer.append(data, size)) {
        // A reply that could not be stored whole fails the transfer, so it is not parsed as if
        // complete.
        transfer->markFailed();
    }
}

// A status above 399 fails the transfer; a 200 ends header collection.
void YTVideoInfo::headerReceiver(void* job, const char* data, U32 size) {
    CURLObject* transfer = jobOf(job)->getTransfer();
    if (!transfer || transfer->hasFailed()) {
        return;
    }
    transfer->parseHeaders(data, size);
    // A 404 fails the transfer. A 302 does neither, so headers are still collected for the
    // response that follows the redirect, and its 200 ends the collection.
    if (transfer->getHTTPStatus() > 399) {
        transfer->markFailed();
    } else if (transfer->getHTTPStatus() == 200) {
        transfer->setHeader(false);
    }
}

void YTVideoInfo::errorReceiver(void* job, S32) {
    jobOf(job)->onErrorDone();
}

void YTVideoInfo::doneReceiver(void* job, S32) {
    jobOf(job)->onSuccessDone();
}
