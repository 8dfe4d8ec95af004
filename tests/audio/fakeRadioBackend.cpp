// The scripted radio backend.
#include "fakeRadioBackend.h"

// Keeps opened streams in a vector, where a stream's id is its index plus one, and volume and
// pause settings in maps by channel. A stream goes from openStream through polls of getOpenState
// to playPaused, which gives it a fresh channel number that stays paused until setPaused clears
// it. Closed streams remain in the vector, so ids stay stable and tests can inspect them
// afterwards.
bool FakeRadioBackend::init(U32, U32, const Buffering&) {
    ++inits;
    if (!initSucceeds) {
        error = OutputDeviceFailed;
    }
    return initSucceeds;
}

RadioStreamId FakeRadioBackend::openStream(const char* url) {
    Stream opened;
    opened.url = url;
    auto scripted = openStatesByURL.find(url);
    opened.openStates =
        scripted != openStatesByURL.end() ? scripted->second : std::vector<S32>{StreamReady};
    // Growing the vector may move its elements, so a Stream pointer or reference taken earlier
    // must not be used after another open.
    streams.push_back(opened);
    return RadioStreamId(streams.size());
}

FakeRadioBackend::Stream* FakeRadioBackend::stream(RadioStreamId id) {
    return id >= 1 && id <= streams.size() ? &streams[id - 1] : nullptr;
}

S32 FakeRadioBackend::getOpenState(RadioStreamId id) const {
    if (id < 1 || id > streams.size() || streams[id - 1].closed) {
        return StreamInvalid;
    }
    const std::vector<S32>& states = streams[id - 1].openStates;
    // A new id starts at 0. With two scripted states, successive polls read index 0, then 1, then
    // 1 again.
    U32& answered = mAnswered[id];
    const S32 state = states[answered < states.size() ? answered : states.size() - 1];
    ++answered;
    return state;
}

S32 FakeRadioBackend::playPaused(RadioStreamId id) {
    Stream* played = stream(id);
    if (!played || noFreeChannel) {
        error = NoFreeChannel;
        return -1;
    }
    played->channel = mNextChannel++;
    paused[played->channel] = true;
    return played->channel;
}

void FakeRadioBackend::stopStream(RadioStreamId id) {
    if (Stream* stopped = stream(id)) {
        paused[stopped->channel] = true;
    }
}

bool FakeRadioBackend::closeStream(RadioStreamId id) {
    Stream* closed = stream(id);
    // A second close answers false, as an unknown id does.
    if (!closed || closed->closed) {
        return false;
    }
    closed->closed = true;
    return true;
}

void FakeRadioBackend::setMetadataCallback(RadioStreamId id, MetadataCallback callback,
                                           void* userData) {
    if (Stream* target = stream(id)) {
        target->metadata = callback;
        target->metadataUserData = userData;
    }
}

void FakeRadioBackend::setEndCallback(RadioStreamId id, EndCallback callback, void* userData) {
    if (Stream* target = stream(id)) {
        target->end = callback;
        target->endUserData = userData;
    }
}

void FakeRadioBackend::setVolume(S32 channel, S32 volume) {
    volumes[channel] = volume;
}

void FakeRadioBackend::setPaused(S32 channel, bool on) {
    paused[channel] = on;
}

bool FakeRadioBackend::isPlaying(S32 channel) const {
    auto found = paused.find(channel);
    // A channel that was never played or paused has no entry and counts as not playing.
    return found != paused.end() && !found->second;
}

U32 FakeRadioBackend::opensOf(const std::string& url) const {
    U32 count = 0;
    for (const Stream& opened : streams) {
        count += opened.url == url ? 1 : 0;
    }
    return count;
}
