// RadioBackend: the stream player under the internet-radio channels. It opens radio
// streams without blocking, reports how far each open has come, plays opened streams on
// numbered channels at volumes 0..255, and gives the spectrum of what it mixes. Metadata
// and the end of a stream are reported from the backend's own thread.
//
// Callbacks run with none of the backend's locks held, so a callback may wait for a lock
// that the main thread holds while it calls the backend. A callback may still arrive just
// after its stream was closed: it names the stream, so the receiver can tell. After close
// returns, no callback runs any more.
#pragma once

#include "platform/types.h"

// Streams are numbered from 1; 0 names none.
typedef U32 RadioStreamId;

class RadioBackend {
public:
    // Open states of a stream.
    enum OpenState : S32 {
        StreamReady = 0,
        StreamInvalid = -1,    // no such stream
        StreamOpening = -2,    // answered, its format not yet known
        StreamFailed = -3,     // not found, refused, or undecodable
        StreamConnecting = -4, // no answer yet
        StreamBuffering = -5,  // receiving, not yet enough to play
    };

    // Error codes, numbered as the radio's error texts.
    enum Error : S32 {
        NoError = 0,
        NotInitialised = 2,
        OutputDeviceFailed = 3,
        PlayFailed = 5,
        FileNotFound = 9,
        UnknownFormat = 10,
        InvalidParameter = 14,
        NoFreeChannel = 16,
    };

    // How much of a stream is held: the output device's buffer, and the received bytes
    // kept ahead of the decoder, of which a share must arrive before a stream is ready.
    struct Buffering {
        U32 outputBufferMs = 100;
        U32 streamBufferMs = 100;
        U32 networkBufferBytes = 44100;
        U32 prebufferPercent = 60;
        U32 rebufferPercent = 80;
    };

    // (user data, stream, name, value): one metadata item such as ("title", "...").
    typedef void (*MetadataCallback)(void* userData, RadioStreamId stream, const char* name,
                                     const char* value);
    typedef void (*EndCallback)(void* userData, RadioStreamId stream);

    virtual ~RadioBackend() = default;

    // Opens the output at the mixing rate with that many channels; false (with the error
    // code set) when there is no output device.
    virtual bool init(U32 mixRateHz, U32 channelCount, const Buffering& buffering) = 0;
    // Closes every stream and the output; no callback runs after it returns.
    virtual void close() = 0;
    // The code of the last failure.
    virtual S32 getError() const = 0;

    // Starts opening the address and returns at once; 0 when it cannot even begin.
    virtual RadioStreamId openStream(const char* url) = 0;
    virtual S32 getOpenState(RadioStreamId stream) const = 0;
    // The status line the stream's server answered last ("" when none).
    virtual const char* getLastServerStatus(RadioStreamId stream) const = 0;
    // Plays a ready stream on a free channel, paused; the channel, or -1.
    virtual S32 playPaused(RadioStreamId stream) = 0;
    virtual void stopStream(RadioStreamId stream) = 0;
    // False when there was no such stream.
    virtual bool closeStream(RadioStreamId stream) = 0;
    virtual void setMetadataCallback(RadioStreamId stream, MetadataCallback callback,
                                     void* userData) = 0;
    virtual void setEndCallback(RadioStreamId stream, EndCallback callback, void* userData) = 0;

    // Channel operations; a channel that plays nothing ignores them.
    virtual void setVolume(S32 channel, S32 volume) = 0; // 0..255
    virtual void setPaused(S32 channel, bool paused) = 0;
    virtual void setLooping(S32 channel, bool looping) = 0;
    virtual bool isPlaying(S32 channel) const = 0;

    // The magnitudes (0..1) of SpectrumBins frequency bins of the mix, lowest first; null
    // while nothing is initialised.
    static constexpr U32 SpectrumBins = 512;
    virtual const F32* getSpectrum() = 0;

    // The backend in use; the stream player of this platform unless one was installed.
    static RadioBackend* get();
    // Installs a backend (tests); null goes back to the platform's own.
    static void install(RadioBackend* backend);
};
