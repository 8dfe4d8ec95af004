// StreamRadioBackend: the output device, the stream table and channels as the radio sees
// them, the mix and the spectrum.
#include "audio/streamRadioBackend.h"

#include "audio/streamRadioState.h"
#include "core/log.h"
#include "math/mScalar.h"
#include "platform/platformString.h"

#include <SDL.h>
#include <curl/curl.h>
#include <kiss_fftr.h>

#include <cmath>

namespace {

// Carries the radio's calls to two other threads through one shared State. Opening a stream only
// adds a table entry; the stream thread notices it, fetches and decodes, and fills that stream's
// sample ring. The output callback drains the rings of streams that hold an unpaused channel, sums
// them and records the result for getSpectrum. Calls that touch streams or channels take the
// state's lock, while init and close work without it because the other threads are not running
// when they change the tables. init has to succeed before a stream can be opened.
constexpr U32 OutputChannels = 2;

// The largest power of two of output frames that the buffer's length holds (at least 256).
U16 outputFramesFor(U32 mixRateHz, U32 bufferMs) {
    U32 frames = 256;
    // At 44100 Hz and 100 ms the target is 4410 frames: the size doubles from 256 to 4096 and
    // stops, since 8192 would be too long. The cap of 32768 also keeps the result within U16.
    while (frames * 2 <= mixRateHz * bufferMs / 1000 && frames < 32768) {
        frames *= 2;
    }
    return U16(frames);
}

} // namespace

// ---- Sample ring ---------------------------------------------------------------------------

void SampleRing::write(const F32* samples, U32 frames) {
    // Frames beyond the free space are dropped, so unread audio is never overwritten. decode
    // avoids the loss by checking space before it reads from the decoder.
    frames = frames < space() ? frames : space();
    for (U32 i = 0; i < frames; ++i) {
        // The write position follows from the first unread frame and the count. With 22050 frames
        // in the ring, mFirst 22000 and mCount 100, the next frame goes to index 50.
        const U32 at = (mFirst + mCount + i) % mFrames;
        mSamples[size_t(at) * 2] = samples[size_t(i) * 2];
        mSamples[size_t(at) * 2 + 1] = samples[size_t(i) * 2 + 1];
    }
    mCount += frames;
}

U32 SampleRing::read(F32* samples, U32 frames) {
    // A short read is normal when the decoder lags; the caller must use the returned count, as the
    // rest of its buffer is left untouched.
    frames = frames < mCount ? frames : mCount;
    for (U32 i = 0; i < frames; ++i) {
        const U32 at = (mFirst + i) % mFrames;
        samples[size_t(i) * 2] = mSamples[size_t(at) * 2];
        samples[size_t(i) * 2 + 1] = mSamples[size_t(at) * 2 + 1];
    }
    mFirst = (mFirst + frames) % mFrames;
    mCount -= frames;
    return frames;
}

// ---- State ---------------------------------------------------------------------------------

RadioStream* StreamRadioBackend::State::find(RadioStreamId id) const {
    // The caller holds the lock, and the pointer is good only while it does. Ids start at 1, so
    // the 0 of a free channel finds nothing.
    auto found = streams.find(id);
    return found == streams.end() ? nullptr : found->second.get();
}

void StreamRadioBackend::State::wake() {
    if (multi) {
        // Ends the stream thread's wait in curl_multi_poll early, so that new work or a quit
        // request is seen at once. libcurl allows this call from another thread.
        curl_multi_wakeup(multi);
    }
}

StreamRadioBackend::StreamRadioBackend() : mState(new State) {}

StreamRadioBackend::~StreamRadioBackend() {
    close();
}

// ---- Start and stop ------------------------------------------------------------------------

bool StreamRadioBackend::init(U32 mixRateHz, U32 channelCount, const Buffering& buffering) {
    State& state = *mState;
    if (state.initialised) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Con::logWarning("StreamRadioBackend::init: no audio output: %s", SDL_GetError());
        state.error = OutputDeviceFailed;
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = int(mixRateHz);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = OutputChannels;
    wanted.samples = outputFramesFor(mixRateHz, buffering.outputBufferMs);
    wanted.callback = mixRadioChannels;
    wanted.userdata = &state;
    SDL_AudioSpec obtained{};
    // Allowing no changes makes SDL convert to the device's own format, so the callback can rely
    // on stereo floats at mixRateHz. The device opens paused, which lets the buffers below be set
    // up before the first callback.
    state.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (state.device == 0) {
        Con::logWarning("StreamRadioBackend::init: cannot open the audio output: %s",
                        SDL_GetError());
        // Balances the SDL_InitSubSystem above. The state stays uninitialised, so init can be
        // tried again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.error = OutputDeviceFailed;
        return false;
    }
    state.mixRateHz = mixRateHz;
    state.buffering = buffering;
    state.channels.assign(channelCount, State::Channel());
    // Sized from the buffer length SDL settled on, which may differ from the one asked for; the
    // callback plays silence if it is handed more frames than fit here.
    state.mixScratch.assign(size_t(obtained.samples) * OutputChannels, 0.0f);
    state.recent.assign(SpectrumPoints, 0.0f);
    state.recentFirst = 0;
    state.spectrum.assign(SpectrumBins, 0.0f);
    state.fft = kiss_fftr_alloc(int(SpectrumPoints), 0, nullptr, nullptr);
    state.multi = curl_multi_init();
    // An earlier close leaves this true, and the new thread would leave its loop at once.
    state.quitting = false;
    state.initialised = true;
    state.error = NoError;
    // Started after the multi handle, buffering and mix rate are set, because the thread uses them
    // without further checks.
    state.thread.reset(new Thread("RadioStreams", runRadioStreams, &state));
    // Callbacks begin here, once everything they read is in place.
    SDL_PauseAudioDevice(state.device, 0);
    return true;
}

void StreamRadioBackend::close() {
    State& state = *mState;
    if (!state.initialised) {
        return;
    }
    // The flag goes up before the wake, so that the woken thread finds it set when it tests its
    // loop condition.
    state.quitting = true;
    state.wake();
    state.thread.reset();
    // SDL makes no more callbacks once the device is closed, so the tables below can be emptied
    // without the lock.
    SDL_CloseAudioDevice(state.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.device = 0;
    for (auto& entry : state.streams) {
        freeRadioStream(state, *entry.second);
    }
    // Streams closed shortly before the shutdown may still be waiting here for the stream thread
    // to free them.
    for (auto& stream : state.closed) {
        freeRadioStream(state, *stream);
    }
    state.streams.clear();
    state.closed.clear();
    state.channels.clear();
    // Comes after the streams are freed, since freeRadioStream still removes each transfer from
    // this handle.
    curl_multi_cleanup(state.multi);
    state.multi = nullptr;
    kiss_fftr_free(state.fft);
    state.fft = nullptr;
    state.initialised = false;
}

S32 StreamRadioBackend::getError() const {
    // The last error stays until another replaces it or a successful init clears it; the stream
    // thread can set it too.
    return mState->error;
}

// ---- Streams -------------------------------------------------------------------------------

RadioStreamId StreamRadioBackend::openStream(const char* url) {
    State& state = *mState;
    if (!state.initialised) {
        state.error = NotInitialised;
        return 0;
    }
    if (!url || !isWebAddress(url)) {
        state.error = FileNotFound;
        return 0;
    }
    ScopedMutexLock lock(state.lock);
    const RadioStreamId id = state.nextStream++;
    // The entry has no transfer handle yet, which is how serviceStreams recognises a new stream.
    // Connection failures therefore show up later, through getOpenState.
    state.streams[id].reset(new RadioStream(id, url, state.buffering.networkBufferBytes));
    state.wake();
    return id;
}

S32 StreamRadioBackend::getOpenState(RadioStreamId stream) const {
    ScopedMutexLock lock(mState->lock);
    const RadioStream* found = mState->find(stream);
    return found ? found->openState : StreamInvalid;
}

const char* StreamRadioBackend::getLastServerStatus(RadioStreamId stream) const {
    ScopedMutexLock lock(mState->lock);
    const RadioStream* found = mState->find(stream);
    // The stream thread rewrites serverStatus, so the caller gets a copy. The pointer holds until
    // the next call, for whichever stream, replaces it.
    mState->statusCopy = found ? found->serverStatus : std::string();
    return mState->statusCopy.c_str();
}

S32 StreamRadioBackend::playPaused(RadioStreamId stream) {
    State& state = *mState;
    ScopedMutexLock lock(state.lock);
    RadioStream* found = state.find(stream);
    if (!found) {
        state.error = InvalidParameter;
        return -1;
    }
    // Playing a stream twice returns the channel it already has, with volume and pause state
    // unchanged.
    if (found->channel >= 0) {
        return found->channel;
    }
    for (U32 i = 0; i < state.channels.size(); ++i) {
        State::Channel& channel = state.channels[i];
        if (channel.stream == 0) {
            // Starts from the defaults, paused at volume 255, so nothing is heard until
            // setPaused(channel, false).
            channel = State::Channel();
            channel.stream = stream;
            found->channel = S32(i);
            return S32(i);
        }
    }
    state.error = NoFreeChannel;
    return -1;
}

void StreamRadioBackend::stopStream(RadioStreamId stream) {
    State& state = *mState;
    ScopedMutexLock lock(state.lock);
    RadioStream* found = state.find(stream);
    if (found && found->channel >= 0) {
        // Channel and stream refer to each other, so both sides are cleared together. The stream
        // stays open and can be given a channel again.
        state.channels[found->channel] = State::Channel();
        found->channel = -1;
    }
}

bool StreamRadioBackend::closeStream(RadioStreamId stream) {
    State& state = *mState;
    ScopedMutexLock lock(state.lock);
    auto found = state.streams.find(stream);
    if (found == state.streams.end()) {
        return false;
    }
    if (found->second->channel >= 0) {
        state.channels[found->second->channel] = State::Channel();
    }
    // The stream thread may be using the transfer and decoder outside the lock, so the object is
    // handed over for that thread to free rather than destroyed here.
    state.closed.push_back(std::move(found->second));
    state.streams.erase(found);
    state.wake();
    return true;
}

void StreamRadioBackend::setMetadataCallback(RadioStreamId stream, MetadataCallback callback,
                                             void* userData) {
    ScopedMutexLock lock(mState->lock);
    if (RadioStream* found = mState->find(stream)) {
        found->metadataCallback = callback;
        found->metadataUserData = userData;
    }
}

void StreamRadioBackend::setEndCallback(RadioStreamId stream, EndCallback callback,
                                        void* userData) {
    ScopedMutexLock lock(mState->lock);
    if (RadioStream* found = mState->find(stream)) {
        found->endCallback = callback;
        found->endUserData = userData;
    }
}

// ---- Channels ------------------------------------------------------------------------------

void StreamRadioBackend::setVolume(S32 channel, S32 volume) {
    ScopedMutexLock lock(mState->lock);
    // The sign is tested first, because a negative channel cast to U32 would become a huge index.
    if (channel >= 0 && U32(channel) < mState->channels.size()) {
        mState->channels[channel].volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    }
}

void StreamRadioBackend::setPaused(S32 channel, bool paused) {
    ScopedMutexLock lock(mState->lock);
    if (channel >= 0 && U32(channel) < mState->channels.size()) {
        mState->channels[channel].paused = paused;
    }
}

// A network stream has no end to loop back to: the mode is kept and changes nothing.
void StreamRadioBackend::setLooping(S32 channel, bool looping) {
    ScopedMutexLock lock(mState->lock);
    if (channel >= 0 && U32(channel) < mState->channels.size()) {
        mState->channels[channel].looping = looping;
    }
}

bool StreamRadioBackend::isPlaying(S32 channel) const {
    const State& state = *mState;
    ScopedMutexLock lock(mState->lock);
    if (channel < 0 || U32(channel) >= state.channels.size()) {
        return false;
    }
    const State::Channel& playing = state.channels[channel];
    const RadioStream* stream = state.find(playing.stream);
    // A free channel holds stream 0 and so reads as not playing. A stream that is still buffering
    // counts as playing.
    return stream && !playing.paused && !stream->ended;
}

// ---- Mix and spectrum ----------------------------------------------------------------------

void mixRadioChannels(void* userData, U8* output, int bytes) {
    StreamRadioBackend::State& state = *static_cast<StreamRadioBackend::State*>(userData);
    F32* out = reinterpret_cast<F32*>(output);
    const U32 frames = U32(bytes) / (sizeof(F32) * OutputChannels);
    // Silence is written first, so the early return and streams that run short leave no stale
    // samples in the output.
    std::fill(out, out + size_t(frames) * OutputChannels, 0.0f);
    ScopedMutexLock lock(state.lock);
    if (state.mixScratch.size() < size_t(frames) * OutputChannels) {
        return;
    }
    F32* scratch = state.mixScratch.data();
    for (const StreamRadioBackend::State::Channel& channel : state.channels) {
        // A paused channel's ring is not read, so its audio waits there until it resumes.
        RadioStream* stream = channel.paused ? nullptr : state.find(channel.stream);
        if (!stream) {
            continue;
        }
        const U32 got = stream->ring.read(scratch, frames);
        const F32 gain = F32(channel.volume) / 255.0f;
        for (size_t i = 0; i < size_t(got) * OutputChannels; ++i) {
            out[i] += scratch[i] * gain;
        }
    }
    for (U32 i = 0; i < frames; ++i) {
        F32& left = out[size_t(i) * 2];
        F32& right = out[size_t(i) * 2 + 1];
        // Clamping follows the whole sum: 0.8 + 0.6 - 0.5 stays 0.9, where clamping after each
        // channel would give 0.5.
        left = left > 1.0f ? 1.0f : (left < -1.0f ? -1.0f : left);
        right = right > 1.0f ? 1.0f : (right < -1.0f ? -1.0f : right);
        // Taken after gain and clamping, so the spectrum follows what is heard, volume included.
        state.recent[state.recentFirst] = 0.5f * (left + right);
        state.recentFirst = (state.recentFirst + 1) % StreamRadioBackend::SpectrumPoints;
    }
}

// Magnitudes of a Hann-windowed FFT of the last samples, scaled so that a full-scale sine
// reads about 1 in its bin.
const F32* StreamRadioBackend::getSpectrum() {
    State& state = *mState;
    if (!state.initialised) {
        return nullptr;
    }
    F32 window[SpectrumPoints];
    {
        // Only the copy is made under the lock, which keeps the FFT from holding up the output
        // callback. Reading from recentFirst puts the oldest sample first.
        ScopedMutexLock lock(state.lock);
        for (U32 i = 0; i < SpectrumPoints; ++i) {
            window[i] = state.recent[(state.recentFirst + i) % SpectrumPoints];
        }
    }
    for (U32 i = 0; i < SpectrumPoints; ++i) {
        window[i] *= 0.5f - 0.5f * std::cos(2.0f * Math::Pi * F32(i) / F32(SpectrumPoints - 1));
    }
    kiss_fft_cpx bins[SpectrumPoints / 2 + 1];
    kiss_fftr(state.fft, window, bins);
    for (U32 i = 0; i < SpectrumBins; ++i) {
        const F32 magnitude = std::sqrt(bins[i].r * bins[i].r + bins[i].i * bins[i].i);
        // A full-scale sine centred on a bin gives 1024 / 2 = 512, the window halves that to 256,
        // and 256 * 4 / 1024 is 1. A constant offset can reach about 2 in bin 0, hence the clamp.
        const F32 scaled = magnitude * 4.0f / F32(SpectrumPoints);
        state.spectrum[i] = scaled > 1.0f ? 1.0f : scaled;
    }
    // The array belongs to the state and is overwritten by the next call.
    return state.spectrum.data();
}
