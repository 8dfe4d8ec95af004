// TextureManager: the managed GL textures; here its start-up, per-frame and shutdown calls.
#pragma once

#include "platform/types.h"

class TextureManager {
public:
    // Binds the texture preferences (platform start).
    static void registerPreferences();
    // Once per rendered frame: the delayed and downloaded texture work.
    static void perFrame();
    // Releases every GL texture (shutdown).
    static void releaseAll();
    // Frees the handle tables and the delayed textures (shutdown).
    static void freeTables();
    // Around a lost rendering context: every GL texture released, then rebuilt.
    static void zombify();
    static void resurrect();
    // The quick pair around mode changes: the cube maps alone.
    static void suspendCubeMaps();
    static void resurrectCubeMaps();

    // Texels loaded so far; script reads it as "Video::numTexelsLoaded".
    static S32 smNumTexelsLoaded;
};
