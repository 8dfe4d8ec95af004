// AVPlayer: attaching the texture, the requests through its gates and the frame update.
#include "game/av/avPlayer.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/videoTexture.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"

#include <cctype>
#include <string>

namespace {

// A request: its gate answered true, the work goes to the worker; false, the retry does,
// and comes back to be asked again.
void sendRequest(AVPlayer* player, bool gateOpen, S32 work, S32 retry, F32 value = 0.0f) {
    AVConsumer::instance().postMessage(gateOpen ? work : retry, player, nullptr, 0, 0, value);
}

} // namespace

// The other names copy mMediaFileName, which works because it is declared before them in the
// class. They start as valid interned strings, so load() can read the first character without a
// null test.
AVPlayer::AVPlayer(NetObject* object)
    : mMediaFileName(internString("", true)), mTitle(mMediaFileName), mArtist(mMediaFileName),
      mAlbum(mMediaFileName), mGroupName(mMediaFileName), mLoadingTextureName(mMediaFileName),
      mInactiveTextureName(mMediaFileName), mAVPlayerName(mMediaFileName), mObject(object) {}

AVPlayer::~AVPlayer() {
    // Covers a player destroyed without detach(); after a detach the texture is null and nothing
    // is done twice.
    if (mTexture.load()) {
        detach();
    }
}

bool AVPlayer::isClientSide() const {
    // The server's copy of a networked screen is ghostable but no ghost, which gives false; its
    // ghost on a client gives true.
    return !mObject->isGhostable() || mObject->isGhost();
}

void AVPlayer::attach() {
    if (!isClientSide()) {
        mSyncStartTime = S32(getRealMilliseconds());
        return;
    }
    VideoTexture* texture = createTexture();
    if (texture) {
        texture->setOwner(this);
    }
    // Published only after the owner is set: a worker that reads the pointer through texture()
    // also sees that owner. It may be null, in which case frameUpdate does nothing.
    mTexture.store(texture, std::memory_order_release);
    AVProducer::instance().registerPlayer(this);
}

void AVPlayer::detach() {
    if (isClientSide()) {
        AVProducer::instance().unregisterPlayer(this);
    }
    // The pointer is cleared before the texture is unloaded, so messages handled from now on find
    // none. The exchange also makes a second detach return early.
    VideoTexture* texture = mTexture.exchange(nullptr, std::memory_order_acq_rel);
    if (!texture) {
        return;
    }
    texture->unloadNow();
    texture->release();
}

// A retried load comes through here again and meets every check anew, so one for a player disabled
// in the meantime is dropped.
void AVPlayer::load() {
    if (!mEnabled || !isClientSide()) {
        return;
    }
    if (mMediaFileName[0] == '\0') {
        Con::logWarningIn(Con::LogSystem::Media, "AVPlayer: no media file defined");
        return;
    }
    VideoTexture* texture = mTexture.load();
    if (!texture) {
        Con::logErrorIn(Con::LogSystem::Media, "AVPlayer: no video texture on load");
        return;
    }
    sendRequest(this, texture->requestLoad(), MsgLoad, MsgRetryLoad);
    if (mHideOnDisabled) {
        mVisible = true;
    }
}

// Unlike load(), this does not ask mEnabled, so a disabled player can still be stopped.
void AVPlayer::stop() {
    VideoTexture* texture = mTexture.load();
    if (!isClientSide() || !texture) {
        return;
    }
    sendRequest(this, texture->requestStop(), MsgStop, MsgRetryStop);
    if (mHideOnDisabled) {
        mVisible = false;
    }
}

void AVPlayer::play() {
    VideoTexture* texture = mTexture.load();
    if (isClientSide() && texture) {
        sendRequest(this, texture->requestPlay(), MsgPlay, MsgRetryPlay);
    }
}

void AVPlayer::seek(F32 seconds) {
    // Kept even when no request follows, as on the server or without a texture.
    mSeekPosition = seconds;
    VideoTexture* texture = mTexture.load();
    if (isClientSide() && texture) {
        sendRequest(this, texture->requestSeek(seconds), MsgSeek, MsgRetrySeek, seconds);
    }
}

bool AVPlayer::isStream() const {
    std::string name(mMediaFileName);
    for (char& c : name) {
        // The cast matters for bytes above 127, which may be negative as char and are not valid
        // input for tolower.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* scheme : {"http://", "https://", "mms://"}) {
        if (name.find(scheme) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The script may delete the screen and this player with it. After the call no member is read and
// the registry only compares addresses; on false the callers must return without touching the
// player.
bool AVPlayer::callScript(const char* method) {
    Con::executeObjectMethod(mObject, 1, method);
    return AVProducer::instance().isRegistered(this);
}

void AVPlayer::frameUpdate() {
    VideoTexture* texture = mTexture.load();
    if (!texture) {
        return;
    }
    if (texture->loadDone.load(std::memory_order_acquire) && !finishLoad()) {
        return;
    }
    finishMedia();
}

bool AVPlayer::finishLoad() {
    VideoTexture* texture = mTexture;
    const bool needsFrame = !texture->audioOnly.load() && !texture->hasTextureHandle();
    // Cleared before the frame texture is built, so a failed build is not tried again every frame.
    texture->loadDone.store(false, std::memory_order_release);
    // A size the frame texture cannot have has failed the load: "onError" follows.
    if (needsFrame && !texture->buildFrameTexture()) {
        return true;
    }
    // Set before the callback, so the script already finds the texture idle in "onLoad".
    texture->setState(VideoTexture::Idle);
    return callScript("onLoad");
}

bool AVPlayer::finishMedia() {
    VideoTexture* texture = mTexture;
    if (!texture->ready.load(std::memory_order_acquire) ||
        !texture->done.load(std::memory_order_acquire)) {
        return true;
    }
    // Cleared first so that one end of the media is handled once, not again in the next frame.
    texture->ready.store(false, std::memory_order_release);
    stop();
    if (!mLoop) {
        return callScript("onComplete");
    }
    const S32 next = texture->getPlayIndex() + 1;
    // Wraps at the end of the playlist: with 3 entries, index 2 gives 3 and so goes back to 0; a
    // single entry repeats itself.
    texture->setNextPlayIndex(next < texture->getPlaylistSize() ? next : 0);
    if (!callScript("onAdvance")) {
        return false;
    }
    // Comes after "onAdvance", so a media name or mEnabled changed by the script counts for this
    // load.
    load();
    return true;
}
