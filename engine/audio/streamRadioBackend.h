// StreamRadioBackend: this platform's radio stream player. One stream thread fetches every
// stream over HTTP or HTTPS with libcurl (asking for SHOUTcast titles), splits off the
// titles, and decodes the MP3 audio with libmpg123 into each stream's sample ring; the
// output device's callback (SDL2) mixes the channels and keeps the last samples, whose FFT
// (kissfft) is the spectrum.
//
// Threads and locks: the main thread calls the RadioBackend operations; the stream thread
// owns the transfers and decoders; the output callback mixes. One lock guards the stream
// table, the channels, the sample rings and the spectrum samples; no callback of the radio
// is ever made while it is held.
#pragma once

#include "audio/radioBackend.h"

#include <memory>

class StreamRadioBackend : public RadioBackend {
public:
    // Received bytes wait at most this long for the decoder, in sample frames per stream.
    static constexpr U32 RingFrames = 22050;
    static constexpr U32 SpectrumPoints = 1024;

    StreamRadioBackend();
    ~StreamRadioBackend() override;

    bool init(U32 mixRateHz, U32 channelCount, const Buffering& buffering) override;
    void close() override;
    S32 getError() const override;

    RadioStreamId openStream(const char* url) override;
    S32 getOpenState(RadioStreamId stream) const override;
    const char* getLastServerStatus(RadioStreamId stream) const override;
    S32 playPaused(RadioStreamId stream) override;
    void stopStream(RadioStreamId stream) override;
    bool closeStream(RadioStreamId stream) override;
    void setMetadataCallback(RadioStreamId stream, MetadataCallback callback,
                             void* userData) override;
    void setEndCallback(RadioStreamId stream, EndCallback callback, void* userData) override;

    void setVolume(S32 channel, S32 volume) override;
    void setPaused(S32 channel, bool paused) override;
    void setLooping(S32 channel, bool looping) override;
    bool isPlaying(S32 channel) const override;

    const F32* getSpectrum() override;

    struct State;

private:
    std::unique_ptr<State> mState;
};
