// A scripted radio backend for the radio's tests: each address answers a list of open
// states in turn (the last one repeating), every operation is recorded, and the test
// plays the backend thread by calling the installed callbacks itself.
#pragma once

#include "audio/radioBackend.h"

#include <map>
#include <string>
#include <vector>

class FakeRadioBackend : public RadioBackend {
public:
    struct Stream {
        std::string url;
        std::vector<S32> openStates; // answered in turn, the last one repeating
        S32 channel = -1;
        bool closed = false;
        MetadataCallback metadata = nullptr;
        void* metadataUserData = nullptr;
        EndCallback end = nullptr;
        void* endUserData = nullptr;
    };

    bool init(U32 mixRateHz, U32 channelCount, const Buffering& buffering) override;
    void close() override { ++closes; }
    S32 getError() const override { return error; }

    RadioStreamId openStream(const char* url) override;
    S32 getOpenState(RadioStreamId stream) const override;
    const char* getLastServerStatus(RadioStreamId) const override { return serverStatus.c_str(); }
    S32 playPaused(RadioStreamId stream) override;
    void stopStream(RadioStreamId stream) override;
    bool closeStream(RadioStreamId stream) override;
    void setMetadataCallback(RadioStreamId stream, MetadataCallback callback,
                             void* userData) override;
    void setEndCallback(RadioStreamId stream, EndCallback callback, void* userData) override;

    void setVolume(S32 channel, S32 volume) override;
    void setPaused(S32 channel, bool paused) override;
    void setLooping(S32, bool) override {}
    bool isPlaying(S32 channel) const override;
    const F32* getSpectrum() override { return hasSpectrum ? spectrum : nullptr; }

    // ---- Script and record ----
    // The open states new streams of the address answer; [0] when none was set.
    std::map<std::string, std::vector<S32>> openStatesByURL;
    bool initSucceeds = true;
    bool noFreeChannel = false;
    S32 error = NoError;
    std::string serverStatus;
    bool hasSpectrum = false;
    F32 spectrum[SpectrumBins] = {};

    std::vector<Stream> streams; // stream id - 1
    std::map<S32, S32> volumes;  // channel -> last volume set
    std::map<S32, bool> paused;
    U32 inits = 0;
    U32 closes = 0;
    U32 opensOf(const std::string& url) const;
    Stream* stream(RadioStreamId id);

private:
    mutable std::map<RadioStreamId, U32> mAnswered;
    S32 mNextChannel = 0;
};
