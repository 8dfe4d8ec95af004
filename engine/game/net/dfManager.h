// DFManager: the in-world advertising engine.
#pragma once

class DFManager {
public:
    // Starts the engine ("-standalone", platform start) and stops it (shutdown).
    static void init();
    static void uninit();
    // Advances the engine by one frame (each rendered frame).
    static void update();
};
