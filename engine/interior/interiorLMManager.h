// InteriorLMManager: the registry of interior light maps.
#pragma once

class InteriorLMManager {
public:
    // Creates the registry (platform start) and destroys it (shutdown).
    static void init();
    static void shutdown();
};
