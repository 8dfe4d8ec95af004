// The inner state of StreamRadioBackend, shared by its files: the streams, the channels,
// the output and the stream thread.
#pragma once

#include "audio/icyStreamReader.h"
#include "audio/streamRadioBackend.h"
#include "platform/platformMutex.h"
#include "platform/platformThread.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;
struct mpg123_handle_struct;
struct kiss_fftr_state;

// Stereo float frames in a ring of fixed size.
class SampleRing {
public:
    explicit SampleRing(U32 frames) : mSamples(size_t(frames) * 2), mFrames(frames) {}

    U32 available() const { return mCount; }
    U32 space() const { return mFrames - mCount; }
    // Writes at most space() frames.
    void write(const F32* samples, U32 frames);
    // Reads at most available() frames; the number read.
    U32 read(F32* samples, U32 frames);

private:
    std::vector<F32> mSamples;
    U32 mFrames;
    U32 mFirst = 0;
    U32 mCount = 0;
};

// A metadata item found in a stream (ID3 tags, SHOUTcast titles).
struct RadioMetadata {
    std::string name;
    std::string value;
};

// A metadata item or the end of a stream with its receiver, taken under the lock and told
// with no lock held.
struct RadioEvent {
    RadioStreamId stream;
    RadioBackend::MetadataCallback metadataCallback; // null for an end
    RadioBackend::EndCallback endCallback;
    void* userData;
    RadioMetadata metadata;
};

struct RadioStream {
    RadioStream(RadioStreamId id, const char* url, U32 networkBufferBytes)
        : id(id), url(url), networkBufferBytes(networkBufferBytes),
          ring(StreamRadioBackend::RingFrames) {}

    const RadioStreamId id;
    const std::string url;
    const U32 networkBufferBytes;

    // ---- Under the backend's lock ----
    S32 openState = RadioBackend::StreamConnecting;
    std::string serverStatus;
    SampleRing ring;
    S32 channel = -1;
    bool ended = false; // the end was reported
    RadioBackend::MetadataCallback metadataCallback = nullptr;
    void* metadataUserData = nullptr;
    RadioBackend::EndCallback endCallback = nullptr;
    void* endUserData = nullptr;
    std::vector<RadioMetadata> pendingMetadata; // found, not yet told

    // ---- The stream thread's own ----
    CURL* handle = nullptr;
    curl_slist* requestHeaders = nullptr;
    S32 httpStatus = 0;
    std::string statusLine;
    std::string contentType; // of the last response; "" when it gave none
    U32 metaint = 0;
    bool bodyStarted = false;
    IcyStreamReader icy;
    std::vector<U8> received; // audio bytes waiting for the decoder
    U64 receivedTotal = 0;
    bool transferPaused = false;
    bool transferDone = false;
    bool failed = false;
    std::string refusal; // why it holds no MP3 audio; the backend's error becomes 10
    bool refusalTold = false;
    mpg123_handle_struct* decoder = nullptr;
    U64 fedBytes = 0; // given to the decoder
    bool formatKnown = false;
    bool decoderEmpty = false;       // the decoder asked for more and nothing was left
    std::vector<std::string> titles; // found in the body by the transfer
};

struct StreamRadioBackend::State {
    struct Channel {
        RadioStreamId stream = 0;
        S32 volume = 255;
        bool paused = true;
        bool looping = false;
    };

    Mutex lock;
    std::atomic<S32> error{0};
    bool initialised = false;
    U32 mixRateHz = 44100;
    Buffering buffering;
    U32 device = 0; // the SDL output device
    std::map<RadioStreamId, std::unique_ptr<RadioStream>> streams;
    std::vector<std::unique_ptr<RadioStream>> closed; // for the stream thread to free
    std::vector<Channel> channels;
    RadioStreamId nextStream = 1;
    std::vector<F32> mixScratch;
    // The last SpectrumPoints mono samples of the mix, a ring from recentFirst.
    std::vector<F32> recent;
    U32 recentFirst = 0;
    kiss_fftr_state* fft = nullptr;
    std::vector<F32> spectrum;
    mutable std::string statusCopy; // getLastServerStatus's answer
    // The stream thread.
    CURLM* multi = nullptr;
    std::atomic<bool> quitting{false};
    std::unique_ptr<Thread> thread;

    RadioStream* find(RadioStreamId id) const;
    void wake();
};

// The stream thread's loop (streamRadioTransfer.cpp).
S32 runRadioStreams(void* state);
// Releases a stream's transfer and decoder; stream thread, or after it has stopped.
void freeRadioStream(StreamRadioBackend::State& state, RadioStream& stream);
// The output callback: mixes the channels into frames of stereo floats (SDL's callback).
void mixRadioChannels(void* state, U8* output, int bytes);
