// Sparkwork: the effects choreography pack's settings.
#pragma once

class Sparkwork {
public:
    // Effects-pack start (game start) and shutdown (exit).
    static void init();
    static void shutdown();
};
