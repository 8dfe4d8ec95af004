// TextureLoaderManager: the background texture loader thread "TextureLoader".
#pragma once

class TextureLoaderManager {
public:
    // Starts the loader thread once (game start).
    static void start();
    // Stops and deletes the thread (exit); nothing when it was not started.
    static void shutdown();
};
