// TerrainRender: the terrain texture caches.
#pragma once

class TerrainRender {
public:
    // Sets the caches up (game start).
    static void init();
    // Empties them (end of exit).
    static void reset();
};
