// AVProducer: the main thread's end of the media pipeline: its message queue, the registry
// of players, the start and stop of the pipeline and its step in every client frame.
#pragma once

#include "game/av/syncdBuffer.h"

#include <vector>

class AVPlayer;

class AVProducer : public SyncdBuffer {
public:
    static AVProducer& instance();

    // Script "initAVPlayer": the audio output, this queue, then the worker's. A second call
    // while running does nothing.
    static void init();
    // The consumer, this queue, then the audio output (platform shutdown).
    static void shutdown();
    // Last in the client's frame: every registered player's frame update, then the messages
    // queued so far.
    static void processFrame();

    void handleMessage(MediaMessage& message) override;

    // Each player once, in order of registration.
    void registerPlayer(AVPlayer* player);
    void unregisterPlayer(AVPlayer* player);
    bool isRegistered(const AVPlayer* player) const;
    const std::vector<AVPlayer*>& players() const { return mPlayers; }

    bool isAudioStarted() const { return mAudioStarted; }

private:
    std::vector<AVPlayer*> mPlayers;
    bool mAudioStarted = false;
};
