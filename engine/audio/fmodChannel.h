// FModChannel: the state machine of one internet-radio station. It opens the station's
// stream without blocking, polls it until it is ready, starts it with a two-second fade-in,
// fades it out over two seconds when another station takes over, and retries a failed
// station after a back-off that grows with the failed opens. One channel exists per
// address, from its first push until the radio shuts down.
//
// Everything runs on the main thread under the radio's mutex, except the metadata and end
// callbacks, which the backend's thread runs under the same mutex.
#pragma once

#include "audio/radioBackend.h"
#include "core/stringTable.h"

#include <optional>
#include <set>
#include <string>

class Mutex;

enum FModChannelState : S32 {
    CHANNEL_READY = 1,
    CHANNEL_LOADING = 2,
    CHANNEL_LOADED = 3,
    CHANNEL_FADEIN = 4,
    CHANNEL_PLAYING = 5,
    CHANNEL_FADEOUT = 7,
    CHANNEL_CLOSED = 8,
    CHANNEL_STREAM_EXITED = 9,
    CHANNEL_LOAD_ABORTING = 10,
    CHANNEL_LOAD_FAILURE = 11,
    CHANNEL_PLAY_FAILURE = 12,
    CHANNEL_RELOAD_TIMEOUT = 13,
};

// The state's name; "UNKNOWN STATE" for any other number.
const char* fmodChannelStateName(S32 state);
// The radio's text for a backend error code; "Unknown error" for an unknown one.
const char* fmodErrorText(S32 code);

// What every channel shares with the radio.
struct FModRadioContext {
    Mutex* mutex = nullptr;   // the radio's one mutex
    U32 (*clock)() = nullptr; // milliseconds
    // URLs whose stream is opening: not opened again meanwhile.
    std::set<StringTableEntry> loadedStreams;
    U32 lastMetadataMs = 0; // of the last metadata callback of any channel
};

class FModChannel {
public:
    static constexpr U32 FadeMs = 2000;
    static constexpr U32 ReloadStepMs = 10000;
    static constexpr S32 MaxLoadAttempts = 10;
    // A stream still opening after this long has failed to load (and is tried again later).
    static constexpr U32 LoadTimeoutMs = 30000;
    // Metadata older than this is forgotten when new metadata comes.
    static constexpr U32 MetadataLifeMs = 5000;

    // A channel of an empty or null URL is named "blankurl" and never opens.
    FModChannel(FModRadioContext& context, const char* url);
    FModChannel(const FModChannel&) = delete;
    FModChannel& operator=(const FModChannel&) = delete;

    // CLOSED becomes READY, FADEOUT becomes FADEIN.
    void start();
    // FADEIN or PLAYING.
    bool isPlaying() const;
    // From FADEIN or PLAYING the fade-out begins; in other states this is the fade-out's
    // step: the volume falls over FadeMs, then the stream closes.
    void fadeOut(F32 master);
    // The channel's own volume (0..255); applied at once while playing.
    void setVolume(S32 volume, F32 master);
    void closeStream();
    // The per-frame step of the state.
    void update(F32 master);

    S32 getState() const { return mState; }
    void setState(S32 state) { mState = state; }
    StringTableEntry getURL() const { return mURL; }
    S32 getVolume() const { return mVolume; }
    S32 getLoadAttempts() const { return mLoadAttempts; }
    RadioStreamId getStream() const { return mStream; }
    S32 getChannel() const { return mChannel; }
    // "" when unset.
    std::string getArtist() const;
    std::string getTitle() const;
    std::string getAlbum() const;
    std::string getComment() const;

private:
    // The backend's callbacks; userData is the channel.
    static void onMetadata(void* userData, RadioStreamId stream, const char* name,
                           const char* value);
    static void onStreamEnd(void* userData, RadioStreamId stream);

    void teeUp();
    void load();
    void checkLoadingState();
    bool playStream();
    void play();
    void fadeInStep(F32 master);
    void reloadWhenDue();
    // Stops and closes the backend's stream, if any, and forgets it.
    void releaseStream();
    void forgetMetadata();
    void markLoading(bool loading);
    U32 now() const { return mContext.clock(); }

    FModRadioContext& mContext;
    RadioStreamId mStream = 0;
    S32 mChannel = -1;
    S32 mState = CHANNEL_CLOSED;
    bool mEffectsWanted = false;
    std::optional<std::string> mArtist;
    std::optional<std::string> mTitle;
    std::optional<std::string> mAlbum;
    std::optional<std::string> mComment;
    StringTableEntry mURL;
    S32 mVolume = 0;
    U32 mFadeStartMs = 0;
    U32 mReloadWaitStartMs = 0;
    U32 mLoadStartMs = 0;
    S32 mLoadAttempts = 0;
};
