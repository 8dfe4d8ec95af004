// FFMPEGTexture: the media checks, the one active decoder and the texture's thread.
#include "game/av/ffmpegTexture.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "game/av/avPlayer.h"
#include "game/av/avProducer.h"
#include "game/av/ffmpegObject.h"
#include "game/av/mediaAddress.h"
#include "game/av/playlistText.h"
#include "game/av/videoRenderer.h"
#include "game/av/ytVideoInfo.h"

#include <cstring>

// Claimed in prepareSource by a swap from null, and given up through dropActive on reset, at the
// end of the thread and on destruction.
std::atomic<FFMPEGTexture*> FFMPEGTexture::smActive{nullptr};
StringTableEntry FFMPEGTexture::smVideoSiteBase = nullptr;

namespace {

constexpr U32 FfmpegTextureMediaLog = Con::LogSystem::Media;

const char* mediaNameOf(const AVPlayer* player) {
    return player ? static_cast<const char*>(player->mMediaFileName) : "";
}

// A base address that was never set becomes "", which isValidMedia takes to mean that there is no
// video site.
const char* videoSiteBase() {
    return FFMPEGTexture::smVideoSiteBase ? static_cast<const char*>(FFMPEGTexture::smVideoSiteBase)
                                          : "";
}

} // namespace

VideoTexture* FFMPEGRenderer::createTexture() {
    return new FFMPEGTexture;
}

FFMPEGTexture::FFMPEGTexture() = default;

FFMPEGTexture::~FFMPEGTexture() {
    dropActive();
}

// Gives up the claim only if this texture holds it, so resetting or destroying an idle texture
// cannot take the decoder from another one. The exchange writes the current holder into its first
// argument when it fails, hence the local copy of this.
void FFMPEGTexture::dropActive() {
    FFMPEGTexture* self = this;
    smActive.compare_exchange_strong(self, nullptr);
}

void FFMPEGTexture::reset() {
    mSourceState = SourcePlain;
    {
        ScopedMutexLock lock(mDecoderMutex);
        delete mDecoder;
        mDecoder = nullptr;
    }
    dropActive();
    mInfoReader.reset();
    mResolver.reset();
    // The next entry of the same playlist plays without reading the playlist again.
    if (mPlaylistReader && std::strcmp(mPlaylistReader->getURL(), mediaNameOf(owner())) == 0) {
        // prepareSource refuses to walk a playlist while the state is SourcePlain, so a kept
        // reader needs the state set back to SourcePlaylist with it.
        mSourceState = SourcePlaylist;
    } else {
        mPlaylistReader.reset();
    }
    VideoTexture::reset();
}

void FFMPEGTexture::setNextPlayIndex(S32 index) {
    // Kept even without a reader: requestYTPlaylisgGen hands it to the playlist reader it creates
    // later.
    mPlayIndex = index;
    if (mPlaylistReader) {
        mPlaylistReader->setCurrentIndex(index);
    }
}

S32 FFMPEGTexture::getPlayIndex() {
    return mPlayIndex = mPlaylistReader ? mPlaylistReader->getCurrentIndex() : 0;
}

S32 FFMPEGTexture::getPlaylistSize() {
    // A single medium counts as a list of one.
    return mPlaylistReader ? mPlaylistReader->getEntryCount() : 1;
}

std::string FFMPEGTexture::resolvedAddress() const {
    return mResolver ? mResolver->getStreamAddress() : std::string();
}

void FFMPEGTexture::workerStop() {
    // Asks the decoder to close, waits for the thread to end, and only then posts the notice to
    // the main thread. The decoder mutex must be released before the wait, because runThread takes
    // it to clear mDecoder; holding it here would leave both threads waiting for each other.
    ScopedMutexLock stop(mStopLock);
    {
        ScopedMutexLock lock(mDecoderMutex);
        if (mDecoder) {
            mDecoder->requestClose();
        }
    }
    VideoTexture::workerStop(); // waits for the thread, and so for the decoder's end
    AVProducer::instance().postMessage(MsgPostStop, owner());
}

bool FFMPEGTexture::isBusy() {
    ScopedMutexLock lock(mDecoderMutex);
    // The readers count as busy because a deferred source has the state Idle while they work, and
    // workerPlay and workerSeek would otherwise fail it.
    return VideoTexture::isBusy() || mDecoder || mInfoReader || mResolver || mPlaylistReader;
}

std::string FFMPEGTexture::sourceAddress() const {
    if (mSourceState == SourceResolved && mResolver && !mResolver->getStreamAddress().empty()) {
        return mResolver->getStreamAddress();
    }
    return mediaNameOf(owner());
}

// Builds the decoder, runs it to its end and deletes it, all on this thread. The mutex is held
// only while mDecoder changes, not during run, so that workerStop can reach the decoder and ask it
// to close meanwhile.
void FFMPEGTexture::runThread() {
    bool exists = false;
    {
        ScopedMutexLock lock(mDecoderMutex);
        exists = mDecoder != nullptr;
    }
    if (exists) {
        fail();
    } else if (const std::string address = sourceAddress(); !address.empty()) {
        FFMPEGObject* decoder = new FFMPEGObject(address.c_str(), this, owner()->mSync,
                                                 mSourceState == SourceResolved);
        {
            ScopedMutexLock lock(mDecoderMutex);
            mDecoder = decoder;
        }
        decoder->run();
        {
            ScopedMutexLock lock(mDecoderMutex);
            // Cleared under the mutex before the delete, so workerStop finds either a live decoder
            // or null.
            mDecoder = nullptr;
        }
        delete decoder;
    }
    dropActive();
    if (failed.load()) {
        fail();
    }
}

bool FFMPEGTexture::workerPlay() {
    if (!isBusy()) {
        fail();
        return false;
    }
    return AVProducer::instance().postMessage(MsgPostPlay, owner());
}

bool FFMPEGTexture::workerSeek(F32) {
    if (!isBusy()) {
        fail();
        return false;
    }
    AVProducer::instance().postMessage(MsgPostSeek, owner());
    return true;
}

bool FFMPEGTexture::delayedLoad() {
    // Each stage of a deferred source comes through here again. The stages set the state back to
    // Idle when they defer, so Busy here means that a load is still under way.
    if (getState() == Busy) {
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::delayedLoad() - already in a progress load state %s",
                        mediaNameOf(owner()));
        fail();
        return false;
    }
    setState(Busy);
    switch (prepareSource()) {
    case Deferred:
        return true;
    case Ready:
        return AVProducer::instance().postMessage(MsgPostLoad, owner());
    default:
        fail();
        return false;
    }
}

S32 FFMPEGTexture::prepareSource() {
    FFMPEGTexture* expected = nullptr;
    // On failure expected receives the current holder. The claim therefore succeeds when nobody
    // holds the decoder, and also when this texture already does, as it does on the later stages
    // of a deferred source.
    if (!smActive.compare_exchange_strong(expected, this) && expected != this) {
        return Refused; // another screen holds the decoder
    }
    if (mPlaylistReader) {
        const S32 state = mSourceState;
        const S32 index = mPlaylistReader->getCurrentIndex();
        // SourceResolved is left out: once an entry has its stream, reset must bring the state
        // back to SourcePlaylist before the next entry can load.
        const bool walking =
            state == SourcePlaylist || state == SourceInfo || state == SourceDecoding;
        // With 3 entries the indexes 0 to 2 pass, and an entry with an empty address is refused as
        // well.
        if (!walking || index < 0 || index >= mPlaylistReader->getEntryCount() ||
            !mPlaylistReader->getEntryAddress(index)[0]) {
            return Refused;
        }
        return loadFFMPEG(mPlaylistReader->getEntryAddress(index));
    }
    const char* address = mediaNameOf(owner());
    if (!address[0]) {
        return Refused;
    }
    return loadFFMPEG(address);
}

// Takes the source one stage further on each call. A site video goes from SourcePlain to
// SourceInfo on the first call (entry reader started, Deferred), to SourceDecoding on the second
// (resolver started, Deferred) and to SourceResolved on the third, which starts the thread and
// returns Ready. A local file or a plain web address passes isValidMedia and starts the thread on
// the first call.
S32 FFMPEGTexture::loadFFMPEG(const char* address) {
    if (mSourceState == SourcePlain || mSourceState == SourcePlaylist) {
        const S32 valid = isValidMedia(address);
        if (valid == Refused || valid == Deferred) {
            return valid;
        }
    } else if (mSourceState == SourceInfo) {
        mResolver.reset(new YTURLDecoder(this));
        mResolver->setURL(address);
        if (!mResolver->start()) {
            mResolver.reset();
            Con::logErrorIn(FfmpegTextureMediaLog,
                            "FFMPEGTexture::loadFFMPEG - could not start url decoding: %s",
                            address);
            return Refused;
        }
        mSourceState = SourceDecoding;
        // Without this the next delayedLoad would find Busy and fail.
        setState(Idle);
        return Deferred;
    } else if (mSourceState == SourceDecoding) {
        // Must be set before the thread starts, since sourceAddress uses the resolver's stream
        // address only in this state.
        mSourceState = SourceResolved;
    }
    if (!startThread("FFMPEGTexture")) {
        Con::logErrorIn(FfmpegTextureMediaLog, "FFMPEGTexture::loadFFMPEG - already threaded: %s",
                        address);
        return Refused;
    }
    return Ready;
}

S32 FFMPEGTexture::isValidMedia(const char* address) {
    switch (checkMediaAddress(address).source) {
    case MediaSource::Local:
        return Ready;
    case MediaSource::Web: {
        const char* site = videoSiteBase();
        // Only an address on the video site needs a reader first; with no base address set, every
        // web address is Ready.
        return site[0] && beginsWith(address, site) ? requestSiteMedia(address) : Ready;
    }
    case MediaSource::OtherScheme:
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::isValidMedia: We only support HTTP & file protocols: %s",
                        address);
        return Refused;
    default:
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::isValidMedia: local media must lie inside the resource "
                        "folders: %s",
                        address);
        return Refused;
    }
}

S32 FFMPEGTexture::requestSiteMedia(const char* address) {
    const S32 kind = classifySiteURL(address, videoSiteBase());
    if (kind == SiteUnsupported) {
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::isValidMedia - unsupported YouTube URL token: %s", address);
        return Refused;
    }
    const bool started =
        kind == SiteVideo ? requestYTVideoInfo(address) : requestYTPlaylisgGen(address);
    if (!started) {
        return Refused;
    }
    // The load goes on when the reader has data, and delayedLoad accepts it only if the state is
    // no longer Busy.
    setState(Idle);
    return Deferred;
}

bool FFMPEGTexture::requestYTVideoInfo(const char* address) {
    mInfoReader.reset(new YTVideoInfo(this));
    mInfoReader->setURL(address);
    if (!mInfoReader->start()) {
        // A reader that did not start must not stay, or isBusy would go on reporting work.
        mInfoReader.reset();
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::requestYTVideoInfo - could not start metadata "
                        "gathering for YouTube video: %s",
                        address);
        return false;
    }
    mSourceState = SourceInfo;
    return true;
}

bool FFMPEGTexture::requestYTPlaylisgGen(const char* address) {
    mPlaylistReader.reset(new YTPlaylistGen(this));
    mPlaylistReader->setURL(address);
    if (!mPlaylistReader->start()) {
        mPlaylistReader.reset();
        Con::logErrorIn(FfmpegTextureMediaLog,
                        "FFMPEGTexture::requestYTPlaylisgGen - couldn't start playlist "
                        "gathering: %s",
                        address);
        return false;
    }
    mSourceState = SourcePlaylist;
    // Applies the index that setNextPlayIndex stored before this reader existed.
    mPlaylistReader->setCurrentIndex(mPlayIndex);
    return true;
}

// Both tests on the beginning must pass before the base length is skipped, so site always points
// inside the address. If "watch?v=abc" follows the base, the result is SiteVideo; a page that also
// names a playlist is still a video, since that test comes first. Null arguments and an empty base
// give SiteUnsupported.
S32 FFMPEGTexture::classifySiteURL(const char* address, const char* siteBase) {
    if (!address || !siteBase || !siteBase[0] || !beginsWith(address, "http://") ||
        !beginsWith(address, siteBase)) {
        return SiteUnsupported;
    }
    const char* site = address + std::strlen(siteBase);
    if (std::strstr(site, "watch?v=")) {
        return SiteVideo;
    }
    return std::strstr(site, "view_play_list?p=") ? SitePlaylist : SiteUnsupported;
}
