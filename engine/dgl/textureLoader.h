// TextureLoaderManager: reads picture files into bitmaps on the thread "TextureLoader", so
// that delayed textures become real without a file read on the main thread. The main
// thread files requests by key, asks a request's state while it draws (which queues a
// waiting request for the thread) and takes the finished picture; the thread only reads
// files through the resource manager and never touches textures or GL.
#pragma once

#include "platform/types.h"

class GBitmap;

class TextureLoaderManager {
public:
    // What status answers.
    enum Status : S32 { Pending = 0, Loaded = 1, Failed = 2, NotRequested = 3 };

    // Game start: binds "$pref::OpenGL::backgroundLoadTextures" and starts the thread.
    static void init();
    // Game shutdown: stops the thread and refuses further requests; nothing when the loader
    // was not started.
    static void shutdown();

    // Files path under key (the path itself when key is null); a key asked again counts
    // once more. False when the loader is not running or background loading is off.
    static bool request(const char* path, const char* key);
    // The key's state; a pending request is queued for the thread again.
    static S32 status(const char* key);
    // The finished picture, still owned by the loader; null unless loaded.
    static GBitmap* bitmapFor(const char* key);
    // The caller has taken the picture: the request forgets it and may be read again.
    static bool consume(const char* key);
    // Forgets every request and frees the pictures no one took.
    static bool clear();
    static void dumpStats();
    // Requests each picture listed in "platform/client/fullsize.txt" under its name
    // without extension.
    static void loadManifest();

    static bool smBackgroundLoadTextures; // "$pref::OpenGL::backgroundLoadTextures"
};
