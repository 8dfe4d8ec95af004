// FModChannel: opening, polling, playing and fading a station, its retries and the
// metadata its stream reports.
#include "audio/fmodChannel.h"

#include "core/log.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

namespace {

// Takes the place of a null or empty URL, so mURL always has text. teeUp recognises it and closes
// the channel without asking the backend for a stream.
const char* const BlankURL = "blankurl";

struct StateName {
    S32 state;
    const char* name;
};

const StateName StateNames[] = {
    {CHANNEL_READY, "CHANNEL_READY"},
    {CHANNEL_LOADING, "CHANNEL_LOADING"},
    {CHANNEL_LOADED, "CHANNEL_LOADED"},
    {CHANNEL_FADEIN, "CHANNEL_FADEIN"},
    {CHANNEL_PLAYING, "CHANNEL_PLAYING"},
    {CHANNEL_FADEOUT, "CHANNEL_FADEOUT"},
    {CHANNEL_CLOSED, "CHANNEL_CLOSED"},
    {CHANNEL_STREAM_EXITED, "CHANNEL_STREAM_EXITED"},
    {CHANNEL_LOAD_ABORTING, "CHANNEL_LOAD_ABORTING"},
    {CHANNEL_LOAD_FAILURE, "CHANNEL_LOAD_FAILURE"},
    {CHANNEL_PLAY_FAILURE, "CHANNEL_PLAY_FAILURE"},
    {CHANNEL_RELOAD_TIMEOUT, "CHANNEL_RELOAD_TIMEOUT"},
};

// Indexed directly by the error code, so the order must not change: code 9 gives "File not found".
const char* const ErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

// FMOD volumes are integers: products are truncated.
S32 scaledVolume(F32 value) {
    return S32(value);
}

} // namespace

const char* fmodChannelStateName(S32 state) {
    for (const StateName& entry : StateNames) {
        if (entry.state == state) {
            return entry.name;
        }
    }
    return "UNKNOWN STATE";
}

const char* fmodErrorText(S32 code) {
    // Signed, so that the comparison below works for negative codes too. With 19 texts, codes 0 to
    // 18 have one.
    const S32 count = S32(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]));
    return code >= 0 && code < count ? ErrorTexts[code] : "Unknown error";
}

FModChannel::FModChannel(FModRadioContext& context, const char* url) : mContext(context) {
    if (url && url[0]) {
        Con::logInfo("FModChannel: Channel created with url %s", url);
        mURL = internString(url, true);
    } else {
        mURL = internString(BlankURL, true);
    }
}

// A closed channel becomes ready, and the next update opens it; one that is fading out turns back
// to fading in. In any other state the call does nothing.
void FModChannel::start() {
    if (mState == CHANNEL_CLOSED) {
        mState = CHANNEL_READY;
    } else if (mState == CHANNEL_FADEOUT) {
        mState = CHANNEL_FADEIN;
    }
}

// Fading out does not count as playing. fadeOut relies on that to tell its first call from the
// later ones, and setVolume to leave a falling volume alone.
bool FModChannel::isPlaying() const {
    return mState == CHANNEL_FADEIN || mState == CHANNEL_PLAYING;
}

// ---- Opening -------------------------------------------------------------------------------

void FModChannel::teeUp() {
    if (mState == CHANNEL_FADEOUT) {
        mState = CHANNEL_FADEIN;
        return;
    }
    if (mState != CHANNEL_READY) {
        Con::logWarning("FModChannel: teeUp() called in state: %s", fmodChannelStateName(mState));
        return;
    }
    mState = CHANNEL_LOADING;
    if (mContext.loadedStreams.count(mURL) != 0) {
        Con::logInfo("FModChannel not loading new stream because the previous one is still "
                     "loading");
        return;
    }
    // The state is already CHANNEL_LOADING at this point, so it has to be set again, or update
    // would poll a stream that was never asked for.
    if (stringCompare(mURL, BlankURL) == 0) {
        Con::logDebug("FModChannel: Skipping blank URL. Setting state to CHANNEL_CLOSED");
        mState = CHANNEL_CLOSED;
        return;
    }
    Con::logDebug("FModChannel: Adding %s to loadedStreams", mURL);
    // Marked before load(), because load() takes the mark away again when it gives up.
    markLoading(true);
    load();
}

void FModChannel::load() {
    // mLoadAttempts goes up with each try below and returns to 0 once a stream is ready, so it
    // counts the tries since the last success.
    if (mLoadAttempts > MaxLoadAttempts) {
        Con::logInfo("FModChannel: %d load attempts made. We will not try loading %s again.",
                     MaxLoadAttempts, mURL);
        // Left in the shared set, the URL would keep looking as if it were still being opened.
        markLoading(false);
        mState = CHANNEL_CLOSED;
        return;
    }
    Con::logInfo("FModChannel: Trying to load %s", mURL);
    // A stream left from an earlier try (ended or failed to play) goes first.
    releaseStream();
    if (mEffectsWanted) {
        Con::logInfo("FModChannel not opening %s... Need to figure out how to open non blocking "
                     "with fx enabled",
                     mURL);
    } else {
        mStream = RadioBackend::get()->openStream(mURL);
    }
    // checkLoadingState measures its timeout from here, so each try gets the full time.
    mLoadStartMs = now();
    ++mLoadAttempts;
}

// One poll per update. Buffering, connecting and opening leave the state alone, so the next frame
// asks again. Ready leads to CHANNEL_LOADED, and the remaining answers to CHANNEL_LOAD_FAILURE,
// which update turns into a later retry.
void FModChannel::checkLoadingState() {
    const S32 openState = RadioBackend::get()->getOpenState(mStream);
    Con::logDebug("FModChannel: Loading state checked on %s : %d", mURL, openState);
    switch (openState) {
    case RadioBackend::StreamReady:
        Con::logDebug("FModChannel: URL %s is open and ready", mURL);
        mState = CHANNEL_LOADED;
        mLoadAttempts = 0;
        break;
    case RadioBackend::StreamBuffering:
        Con::logDebug("FModChannel: CheckLoadingState - stream is buffering data");
        break;
    case RadioBackend::StreamConnecting:
        Con::logDebug("FModChannel: CheckLoadingState -  stream is still trying to connect to "
                      "remote host");
        break;
    case RadioBackend::StreamOpening:
        Con::logDebug("FModChannel: Stream is still opening or performing a SetSubStream "
                      "command: %s",
                      mURL);
        break;
    case RadioBackend::StreamFailed:
        Con::logDebug("FModChannel: CheckLoadingState - stream failed to open. (file not found, "
                      "out of memory or other error).");
        Con::logInfo("FModChannel: %s failed to open: %s", mURL,
                     fmodErrorText(RadioBackend::get()->getError()));
        mState = CHANNEL_LOAD_FAILURE;
        break;
    case RadioBackend::StreamInvalid:
        Con::logDebug("FModChannel: Invalid stream handle: %s", mURL);
        mState = CHANNEL_LOAD_FAILURE;
        break;
    default:
        Con::logError("FModChannel: CheckLoadingState - we received an invalid return value "
                      "from FSOUND_StreamGetOpenState");
        mState = CHANNEL_LOAD_FAILURE;
        break;
    }
    // The state is tested as well, so a stream found ready by this very poll is kept even if it
    // took longer than the limit.
    if (mState == CHANNEL_LOADING && now() - mLoadStartMs > LoadTimeoutMs) {
        Con::logInfo("FModChannel: %s did not load within %u ms", mURL, LoadTimeoutMs);
        mState = CHANNEL_LOAD_FAILURE;
    }
}

// ---- Playing and fading --------------------------------------------------------------------

// Without a channel the stream cannot be heard: that is a failure to play.
bool FModChannel::playStream() {
    RadioBackend* backend = RadioBackend::get();
    // Started paused, silenced, then released: unpausing before the volume is 0 could let a moment
    // of sound out ahead of the fade-in.
    mChannel = backend->playPaused(mStream);
    if (mChannel == -1) {
        Con::logInfo("FModChannel: PlayStream error:%s", fmodErrorText(backend->getError()));
        return false;
    }
    backend->setVolume(mChannel, 0);
    backend->setPaused(mChannel, false);
    backend->setLooping(mChannel, true);
    // The callbacks get this channel as their user data, so it has to exist for as long as they
    // can be called.
    backend->setMetadataCallback(mStream, onMetadata, this);
    backend->setEndCallback(mStream, onStreamEnd, this);
    // The stream may have failed since it was reported ready, so it is asked once more. On false,
    // play() sets CHANNEL_PLAY_FAILURE, and the next update releases the stream and any channel it
    // got.
    const S32 openState = backend->getOpenState(mStream);
    if (openState == RadioBackend::StreamInvalid || openState == RadioBackend::StreamFailed) {
        Con::logInfo("FModChannel: PlayStream error: %s\n", backend->getLastServerStatus(mStream));
        return false;
    }
    return true;
}

void FModChannel::play() {
    if (mState == CHANNEL_LOAD_ABORTING) {
        closeStream();
        return;
    }
    if (!playStream()) {
        mState = CHANNEL_PLAY_FAILURE;
        return;
    }
    mFadeStartMs = now();
    mState = CHANNEL_FADEIN;
}

void FModChannel::fadeInStep(F32 master) {
    // Unsigned subtraction stays right when the millisecond clock wraps: from 4294967290 to 10
    // gives 16.
    const U32 elapsed = now() - mFadeStartMs;
    RadioBackend* backend = RadioBackend::get();
    if (elapsed < FadeMs) {
        // 0.0005 per millisecond reaches 1 after 2000 ms, so it has to change together with
        // FadeMs. With master 1 and mVolume 200, 500 ms gives 0.25 * 200 = 50.
        backend->setVolume(mChannel, scaledVolume(master * F32(elapsed) * 0.0005f * F32(mVolume)));
        return;
    }
    // Sets the full level explicitly, since the last step of the fade normally falls short of it.
    backend->setVolume(mChannel, scaledVolume(master * F32(mVolume)));
    mState = CHANNEL_PLAYING;
}

void FModChannel::fadeOut(F32 master) {
    // The first call only switches the state and starts the clock. Later calls, made by update,
    // lower the volume with the time that is left, and the one after FadeMs closes the stream.
    if (isPlaying()) {
        mState = CHANNEL_FADEOUT;
        mFadeStartMs = now();
        return;
    }
    const U32 elapsed = now() - mFadeStartMs;
    if (elapsed < FadeMs) {
        RadioBackend::get()->setVolume(
            mChannel, scaledVolume(F32(FadeMs - elapsed) * 0.0005f * F32(mVolume) * master));
        return;
    }
    closeStream();
}

void FModChannel::setVolume(S32 volume, F32 master) {
    // Kept in every state, because the fades and the end of the fade-in compute from mVolume. A
    // channel fading out picks the new level up at its next step.
    mVolume = volume;
    if (isPlaying()) {
        RadioBackend::get()->setVolume(mChannel, scaledVolume(F32(volume) * master));
    }
}

void FModChannel::closeStream() {
    Con::logDebug("FModChannel: CloseStream called for %s", mURL);
    RadioBackend* backend = RadioBackend::get();
    // False after a fade-out, as CHANNEL_FADEOUT is not a playing state; such a stream goes
    // straight to the close below.
    if (isPlaying() && backend->isPlaying(mChannel)) {
        backend->stopStream(mStream);
    }
    if (mStream != 0 && mState != CHANNEL_READY) {
        const bool closed = backend->closeStream(mStream);
        Con::logDebug("FModChannel: Stream closed(%s). Result: %d", mURL, closed ? 1 : 0);
    }
    // A stream closed while opening is no longer opening.
    if (mState == CHANNEL_LOADING) {
        markLoading(false);
    }
    // Set after the checks above, which still need the old state.
    mState = CHANNEL_CLOSED;
    forgetMetadata();
    // Once this is 0, a late callback for the old stream no longer matches and is ignored.
    mStream = 0;
    mChannel = -1;
}

// Stops and closes the stream but, unlike closeStream, leaves the state, the metadata and the
// loading mark alone. load() needs this because it runs in CHANNEL_LOADING and must stay there.
void FModChannel::releaseStream() {
    if (mStream == 0) {
        return;
    }
    RadioBackend* backend = RadioBackend::get();
    backend->stopStream(mStream);
    backend->closeStream(mStream);
    mStream = 0;
    mChannel = -1;
}

// ---- The frame -----------------------------------------------------------------------------

void FModChannel::update(F32 master) {
    // Each call handles the state it finds on entry, so a channel made ready is opened in one
    // frame and first polled in the next. CHANNEL_PLAYING, CHANNEL_CLOSED and
    // CHANNEL_LOAD_ABORTING have no work here and wait for another call or the end callback.
    switch (mState) {
    case CHANNEL_READY:
        teeUp();
        break;
    case CHANNEL_LOADING:
        checkLoadingState();
        break;
    case CHANNEL_LOADED:
        // The opening is over, so other channels may load this URL again.
        markLoading(false);
        Con::logInfo("FModChannel: %s successfully loaded. Starting to play.", mURL);
        play();
        break;
    case CHANNEL_FADEIN:
        fadeInStep(master);
        break;
    case CHANNEL_FADEOUT:
        fadeOut(master);
        break;
    case CHANNEL_LOAD_FAILURE:
        Con::logInfo("FModChannel: %s failed to load, closing the stream.", mURL);
        closeStream();
        // closeStream drops the mark only in CHANNEL_LOADING, and the state here is
        // CHANNEL_LOAD_FAILURE, so it has to be done separately.
        markLoading(false);
        // Must follow closeStream, which sets CHANNEL_CLOSED and would otherwise end the retries.
        mState = CHANNEL_RELOAD_TIMEOUT;
        mReloadWaitStartMs = now();
        break;
    case CHANNEL_STREAM_EXITED:
    case CHANNEL_PLAY_FAILURE:
        releaseStream();
        mState = CHANNEL_RELOAD_TIMEOUT;
        mReloadWaitStartMs = now();
        break;
    case CHANNEL_RELOAD_TIMEOUT:
        reloadWhenDue();
        break;
    default:
        break;
    }
}

void FModChannel::reloadWhenDue() {
    // The wait grows with the failed tries: one step when mLoadAttempts is 0, as after a stream
    // that had loaded and then ended, and four steps after three tries.
    if (now() - mReloadWaitStartMs <= U32(mLoadAttempts + 1) * ReloadStepMs) {
        return;
    }
    // The wait is not started afresh here, so the check repeats on each update until the URL
    // leaves the set.
    if (mContext.loadedStreams.count(mURL) != 0) {
        Con::logDebug("FModChannel: Would like to reload %s but it will not because it is still "
                      "loading",
                      mURL);
        return;
    }
    mState = CHANNEL_READY;
    mReloadWaitStartMs = now();
}

void FModChannel::markLoading(bool loading) {
    if (loading) {
        mContext.loadedStreams.insert(mURL);
    } else if (mContext.loadedStreams.erase(mURL) != 0) {
        Con::logDebug("FModChannel: Removing %s from loadedStreams", mURL);
    }
}

// ---- Metadata ------------------------------------------------------------------------------

void FModChannel::forgetMetadata() {
    mArtist.reset();
    mTitle.reset();
    mAlbum.reset();
    mComment.reset();
}

// Returns a copy, and empty text when the stream has not reported the field. The three getters
// below do the same.
std::string FModChannel::getArtist() const {
    return mArtist.value_or("");
}

std::string FModChannel::getTitle() const {
    return mTitle.value_or("");
}

std::string FModChannel::getAlbum() const {
    return mAlbum.value_or("");
}

std::string FModChannel::getComment() const {
    return mComment.value_or("");
}

// The backend's value is copied before it is converted to the program's code page.
void FModChannel::onMetadata(void* userData, RadioStreamId stream, const char* name,
                             const char* value) {
    FModChannel* channel = static_cast<FModChannel*>(userData);
    // Taken before the channel is looked at, so that the stream comparison and the changes that
    // follow happen under one lock.
    ScopedMutexLock lock(*channel->mContext.mutex);
    if (stream != channel->mStream) {
        return;
    }
    FModRadioContext& context = channel->mContext;
    const U32 now = channel->now();
    // Fields come one per call. One that follows soon after the last joins the same set; after a
    // longer gap the old artist, title and so on are dropped first, so they do not mix with the
    // new ones. The time is kept in the context, not in the channel.
    if (now - context.lastMetadataMs > MetadataLifeMs) {
        channel->forgetMetadata();
    }
    context.lastMetadataMs = now;
    std::string text(value ? value : "");
    utf8ToWindows1252InPlace(&text[0]);
    // The conversion can shorten the text, since an accented letter takes two bytes in UTF-8 and
    // one in Windows-1252. "Café" goes from 5 bytes to 4, and the resize cuts off what remains
    // behind the new end.
    text.resize(stringLength(text.c_str()));
    struct Field {
        const char* name;
        std::optional<std::string> FModChannel::*text;
    };
    static const Field Fields[] = {
        {"artist", &FModChannel::mArtist},
        {"title", &FModChannel::mTitle},
        {"album", &FModChannel::mAlbum},
        {"comment", &FModChannel::mComment},
    };
    for (const Field& field : Fields) {
        // A null name or one not in the table stores nothing, though it has already renewed the
        // time above.
        if (name && stringCompareNoCase(name, field.name) == 0) {
            channel->*field.text = text;
            return;
        }
    }
}

void FModChannel::onStreamEnd(void* userData, RadioStreamId stream) {
    FModChannel* channel = static_cast<FModChannel*>(userData);
    ScopedMutexLock lock(*channel->mContext.mutex);
    // The end of a stream this channel has since replaced or closed must not disturb its present
    // state.
    if (stream != channel->mStream) {
        return;
    }
    Con::logInfo("FModChannel: Stream Exited, state=%s", fmodChannelStateName(channel->mState));
    // Only the state changes inside the callback. The next update releases the stream and begins
    // the wait before reloading.
    channel->mState = CHANNEL_STREAM_EXITED;
}
