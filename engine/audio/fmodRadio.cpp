// The internet radio: the channel table, the zone stack, the volumes and the spectrum.
#include "audio/fmodRadio.h"

#include "audio/fmodChannel.h"
#include "audio/radioBackend.h"
#include "core/log.h"
#include "platform/platformMutex.h"
#include "platform/platformTime.h"
#include "platform/platformWindow.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Keeps one channel object per station address and a stack of zone entries pointing at them, and
// turns each push, pop, mute or volume change into start() or fadeOut() on the channel involved.
// Those calls only change a channel's state; the opening, fading and retrying advance in
// fmodProcessFrame(), which has to run each frame. The state lives in one RadioState, whose mutex
// is also handed to the channels through their shared context. Helpers in the unnamed namespace
// that touch channels leave locking to the public functions, apart from topText(), which locks for
// itself.
constexpr U32 MixRateHz = 44100;
constexpr U32 FmodRadioChannelCount = 32;

// Points at a channel without owning it. Several entries may share one channel, when two zones
// name the same address.
struct FModAudioZone {
    S32 owner = 0;
    FModChannel* channel = nullptr;
    // Unset until fmodSetAttenuation() runs on this entry; the getter turns unset into "".
    std::optional<std::string> attenuation; // stored and returned only
    F32 sourceVolume = 0.0f;                // stored and returned only
};

struct RadioState {
    Mutex mutex;
    // Each channel holds a reference to this context, so it is declared before the channel table
    // and is destroyed after it.
    FModRadioContext context;
    // Keyed by the interned address; its order follows no rule a script can see.
    std::map<StringTableEntry, std::unique_ptr<FModChannel>> channels;
    std::vector<FModAudioZone> stack; // the top at the front
    F32 masterVolume = 1.0f;
    // The last value given to fmodSetTopChannelVolume(), kept even without a top. It isn't
    // refreshed when another entry becomes the top.
    F32 topChannelVolume = 0.0f;
    bool muted = false;
    F32 bands[FModSpectrumBands] = {};

    RadioState() {
        context.mutex = &mutex;
        context.clock = getRealMilliseconds;
    }
};

// Built on the first call, so the clock and the mutex pointer are set before a channel can be
// made.
RadioState& radio() {
    static RadioState state;
    return state;
}

FModChannel* topChannel() {
    RadioState& state = radio();
    return state.stack.empty() ? nullptr : state.stack.front().channel;
}

// The pointer goes into the vector, so the next push or pop invalidates it.
FModAudioZone* topEntry() {
    RadioState& state = radio();
    return state.stack.empty() ? nullptr : &state.stack.front();
}

FModChannel* channelFor(const char* url) {
    RadioState& state = radio();
    // Empty and null addresses share one key, hence one channel. Interning gives equal addresses
    // the same pointer, which is what the map compares.
    StringTableEntry key = internString(url && url[0] ? url : "blankurl", true);
    auto found = state.channels.find(key);
    if (found != state.channels.end()) {
        return found->second.get();
    }
    FModChannel* channel = new FModChannel(state.context, url);
    // The table owns the channel from here on. Stack entries stay valid while other channels are
    // added, because the map holds pointers and the objects don't move.
    state.channels[key].reset(channel);
    return channel;
}

bool pushEntry(S32 owner, FModChannel* channel) {
    RadioState& state = radio();
    // Checked before anything changes, so a refused push leaves the present top playing.
    if (state.stack.size() >= FModMaxZoneEntries) {
        Con::logError("FModAudio Stack Overflow");
        return false;
    }
    FModAudioZone entry;
    entry.owner = owner;
    entry.channel = channel;
    state.stack.insert(state.stack.begin(), entry);
    // Index 1 is the former top. If it has the same channel as the new entry, the fade-out begun
    // here is turned back into a fade-in by the start() in fmodPushStream().
    if (state.stack.size() > 1) {
        state.stack[1].channel->fadeOut(state.masterVolume);
    }
    return true;
}

// True when the top entry was the owner's and went.
bool popEntry(S32 owner) {
    RadioState& state = radio();
    if (state.stack.empty()) {
        return false;
    }
    if (state.stack.front().owner == owner) {
        FModChannel* popped = state.stack.front().channel;
        // The entry goes first, so that topChannel() below already names the new top. When both
        // entries share a station, it plays on without a fade.
        state.stack.erase(state.stack.begin());
        if (popped != topChannel()) {
            popped->fadeOut(state.masterVolume);
        }
        return true;
    }
    // Here the owner isn't on top: all its lower entries are removed, and false tells the caller
    // that the top is unchanged and needs no start().
    for (auto entry = state.stack.begin() + 1; entry != state.stack.end();) {
        if (entry->owner == owner) {
            Con::logDebug("FModAudio popping stack out of order");
            entry = state.stack.erase(entry);
        } else {
            ++entry;
        }
    }
    return false;
}

void computeSpectrumBands() {
    RadioState& state = radio();
    // Cleared first, so the bands read 0 when the backend has no spectrum.
    for (F32& band : state.bands) {
        band = 0.0f;
    }
    const F32* spectrum = RadioBackend::get()->getSpectrum();
    if (!spectrum) {
        return;
    }
    for (U32 band = 0; band < FModSpectrumBands; ++band) {
        // Band b averages bins 7b to 7b + 6: band 3 takes bins 21 to 27. The second condition
        // keeps the index inside the backend's array.
        for (U32 bin = band * FModBinsPerBand;
             bin < (band + 1) * FModBinsPerBand && bin < RadioBackend::SpectrumBins; ++bin) {
            state.bands[band] += spectrum[bin];
        }
        state.bands[band] *= 1.0f / F32(FModBinsPerBand);
    }
}

// The top channel's text under the lock; "" without a top.
std::string topText(std::string (FModChannel::*read)() const) {
    // Metadata callbacks write these texts on another thread under this mutex, so the string is
    // copied out before the lock ends.
    ScopedMutexLock lock(radio().mutex);
    const FModChannel* channel = topChannel();
    return channel ? (channel->*read)() : std::string();
}

} // namespace

bool fmodInitialize() {
    if (!isDisplayEnabled()) {
        return false;
    }
    RadioBackend* backend = RadioBackend::get();
    if (!backend->init(MixRateHz, FmodRadioChannelCount, RadioBackend::Buffering())) {
        // The message spells out the rate and channel count as text, so it doesn't follow the
        // constants. The error is read before close().
        Con::logInfo("FSOUND_Init(44100,32,0) FAILED: %s", fmodErrorText(backend->getError()));
        backend->close();
        return false;
    }
    return true;
}

// The backend is closed before the channels go, so that no callback can reach one.
void fmodShutdown() {
    Con::logInfo("Shutting down FMod");
    RadioState& state = radio();
    {
        // This block ends the lock before the backend closes, since the backend's callbacks take
        // the same mutex. The stack is emptied here too, before the channels it points at are
        // destroyed.
        ScopedMutexLock lock(state.mutex);
        for (auto& entry : state.channels) {
            entry.second->closeStream();
        }
        state.context.loadedStreams.clear();
        state.stack.clear();
    }
    RadioBackend::get()->close();
    ScopedMutexLock lock(state.mutex);
    state.channels.clear();
}

void fmodClose() {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    for (auto& entry : state.channels) {
        entry.second->closeStream();
    }
    state.stack.clear();
}

bool fmodPushStream(S32 owner, const char* url) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    // The channel is made before the checks, so it stays in the table even when the push returns
    // false.
    FModChannel* channel = channelFor(url);
    if (!isDisplayEnabled() || !pushEntry(owner, channel)) {
        return false;
    }
    if (!state.muted) {
        channel->start();
    }
    return true;
}

void fmodPopStream(S32 owner) {
    if (!isDisplayEnabled()) {
        return;
    }
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    // After an out-of-order pop popEntry() returns false, and the playing top isn't started again.
    if (popEntry(owner) && topChannel() && !state.muted) {
        topChannel()->start();
    }
}

void fmodProcessFrame() {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    computeSpectrumBands();
    // Every channel is stepped, not just the top, because replaced stations still have to finish
    // their fade-out and close.
    for (auto& entry : state.channels) {
        entry.second->update(state.masterVolume);
    }
}

F32 fmodGetSpectrumBand(S32 index) {
    if (index < 0 || index >= S32(FModSpectrumBands)) {
        return 0.0f;
    }
    return radio().bands[index];
}

F32 fmodGetEffectiveVolume() {
    ScopedMutexLock lock(radio().mutex);
    const FModChannel* channel = topChannel();
    // The channel's volume runs from 0 to 255: 255 with a master of 0.5 gives 0.5.
    return channel ? F32(channel->getVolume()) * (1.0f / 255.0f) * radio().masterVolume : 0.0f;
}

// ---- The top entry -------------------------------------------------------------------------

bool fmodIsPlaying() {
    ScopedMutexLock lock(radio().mutex);
    const FModChannel* channel = topChannel();
    return channel && channel->isPlaying();
}

bool fmodIsTopChannelAvailable() {
    return !radio().stack.empty();
}

std::string fmodCurrentStream() {
    const FModChannel* channel = topChannel();
    return channel ? std::string(channel->getURL()) : std::string();
}

std::string fmodStateString() {
    ScopedMutexLock lock(radio().mutex);
    const FModChannel* channel = topChannel();
    return channel ? std::string(fmodChannelStateName(channel->getState())) : std::string();
}

std::string fmodGetArtist() {
    return topText(&FModChannel::getArtist);
}

std::string fmodGetTitle() {
    return topText(&FModChannel::getTitle);
}

std::string fmodGetAlbum() {
    return topText(&FModChannel::getAlbum);
}

std::string fmodGetComment() {
    return topText(&FModChannel::getComment);
}

void fmodSetTopChannelVolume(F32 volume) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    state.topChannelVolume = volume;
    FModChannel* channel = topChannel();
    if (!channel) {
        return;
    }
    // With the master at zero a playing channel fades out, while one in another state is closed at
    // once. The new volume is stored in either case.
    if (state.masterVolume == 0.0f) {
        if (channel->isPlaying()) {
            channel->fadeOut(state.masterVolume);
        } else {
            channel->closeStream();
        }
    }
    // The cast drops the fraction: 0.5 becomes 127.
    channel->setVolume(S32(volume * 255.0f), state.masterVolume);
}

F32 fmodGetTopChannelVolume() {
    return radio().topChannelVolume;
}

void fmodSetMasterVolume(F32 volume) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    if (FModChannel* channel = topChannel()) {
        // Compares the old master with the new one, so only the step up from zero restarts the
        // station; the member is therefore assigned last.
        if (state.masterVolume == 0.0f && volume > 0.0f && !channel->isPlaying()) {
            channel->start();
        }
        if (volume == 0.0f && channel->isPlaying()) {
            // The fade-out gets the old master, since the new one is zero.
            channel->fadeOut(state.masterVolume);
        }
        // The channel's own volume is unchanged; setting it again applies the new master at once
        // if it is playing.
        channel->setVolume(channel->getVolume(), volume);
    }
    state.masterVolume = volume;
}

F32 fmodGetMasterVolume() {
    return radio().masterVolume;
}

void fmodSetSourceVolume(F32 volume) {
    if (FModAudioZone* entry = topEntry()) {
        entry->sourceVolume = volume;
    }
}

F32 fmodGetSourceVolume() {
    const FModAudioZone* entry = topEntry();
    return entry ? entry->sourceVolume : 0.0f;
}

void fmodSetAttenuation(const char* text) {
    if (FModAudioZone* entry = topEntry()) {
        entry->attenuation = std::string(text ? text : "");
    }
}

std::string fmodGetAttenuation() {
    const FModAudioZone* entry = topEntry();
    return entry && entry->attenuation ? *entry->attenuation : std::string();
}

void fmodSetMute(bool muted) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    // Stored even without a top, because later pushes and pops consult it before starting a
    // channel.
    state.muted = muted;
    FModChannel* channel = topChannel();
    if (!channel) {
        return;
    }
    if (muted) {
        channel->fadeOut(state.masterVolume);
    } else {
        channel->start();
    }
}

void fmodStopTopChannel() {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    FModChannel* channel = topChannel();
    // On a channel that isn't playing, fadeOut() would be a step of the fade rather than its
    // beginning, hence the test.
    if (channel && channel->isPlaying()) {
        channel->fadeOut(state.masterVolume);
    }
}

void fmodStartTopChannel() {
    ScopedMutexLock lock(radio().mutex);
    FModChannel* channel = topChannel();
    if (channel && !channel->isPlaying()) {
        channel->start();
    }
}

void fmodInfo() {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    for (U32 i = 0; i < state.stack.size(); ++i) {
        const FModChannel* channel = state.stack[i].channel;
        Con::logInfo("stack %d: %s [%s]", S32(i), channel->getURL(),
                     fmodChannelStateName(channel->getState()));
    }
}

void fmodSetClock(U32 (*clock)()) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    state.context.clock = clock ? clock : getRealMilliseconds;
}

const FModChannel* fmodFindChannel(const char* url) {
    RadioState& state = radio();
    ScopedMutexLock lock(state.mutex);
    // The table compares pointers, so the text must be interned before the lookup.
    auto found = state.channels.find(internString(url ? url : "", true));
    return found == state.channels.end() ? nullptr : found->second.get();
}

U32 fmodStackDepth() {
    return U32(radio().stack.size());
}
