// AVProducer: the media producer behind the in-world video and audio players.
#pragma once

class AVProducer {
public:
    // Stops the producer (shutdown, not on a dedicated server).
    static void shutdown();
};
