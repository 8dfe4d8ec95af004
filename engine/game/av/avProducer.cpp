// AVProducer: the pipeline's start and stop, the player registry, the frame step and the
// main thread's messages.
#include "game/av/avProducer.h"

#include "core/log.h"
#include "game/av/avConsumer.h"
#include "game/av/avPlayer.h"
#include "game/av/videoTexture.h"
#include "game/gameProcess.h"

#include <SDL.h>

#include <algorithm>

namespace {
// Linked whole into programs, the pipeline joins the client frame at start.
const bool gFrameStepInstalled = (setMediaFrameStep(&AVProducer::processFrame), true);
} // namespace

AVProducer& AVProducer::instance() {
    static AVProducer producer;
    return producer;
}

// FFmpeg needs no registration of its formats and codecs; the audio subsystem's start is
// counted by SDL, so the radio's own use of it is not disturbed.
void AVProducer::init() {
    AVProducer& producer = instance();
    if (producer.isOpen()) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        producer.mAudioStarted = true;
    } else {
        Con::logErrorIn(Con::LogSystem::Media, "Could not initialize SDL %s", SDL_GetError());
    }
    producer.initQueue();
    AVConsumer::instance().initQueue();
}

void AVProducer::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "AVProducer::shutdown");
    AVProducer& producer = instance();
    AVConsumer::instance().shutdownQueue();
    producer.shutdownQueue();
    if (producer.mAudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        producer.mAudioStarted = false;
    }
}

// A callback may delete any player: the walk goes over a copy and skips those gone.
void AVProducer::processFrame() {
    AVProducer& producer = instance();
    const std::vector<AVPlayer*> players = producer.mPlayers;
    for (AVPlayer* player : players) {
        if (producer.isRegistered(player)) {
            player->frameUpdate();
        }
    }
    producer.drainQueued();
}

void AVProducer::registerPlayer(AVPlayer* player) {
    if (std::find(mPlayers.begin(), mPlayers.end(), player) == mPlayers.end()) {
        mPlayers.push_back(player);
    }
}

void AVProducer::unregisterPlayer(AVPlayer* player) {
    const auto found = std::find(mPlayers.begin(), mPlayers.end(), player);
    if (found != mPlayers.end()) {
        mPlayers.erase(found);
    }
}

bool AVProducer::isRegistered(const AVPlayer* player) const {
    for (const AVPlayer* registered : mPlayers) {
        if (registered == player) {
            return true;
        }
    }
    return false;
}

void AVProducer::handleMessage(MediaMessage& message) {
    AVPlayer* player = static_cast<AVPlayer*>(message.target);
    VideoTexture* texture = player ? player->texture() : nullptr;
    if (!texture) {
        return;
    }
    switch (message.kind) {
    case MsgLoad:
        player->load();
        break;
    case MsgStop:
        player->stop();
        break;
    case MsgPlay:
        player->play();
        break;
    case MsgSeek:
        player->seek(message.value);
        break;
    case MsgPostLoad:
        texture->postLoad();
        break;
    case MsgPostStop:
        texture->postStop();
        break;
    case MsgPostPlay:
        texture->postPlay();
        break;
    case MsgPostSeek:
        texture->postSeek();
        break;
    default:
        break;
    }
}
