// TSShapeInstance: one object's animated view of a shape; here the shape settings and the
// shape layer's start-up and shutdown calls.
#pragma once

#include "platform/types.h"

class TSShapeInstance {
public:
    // Binds the shape preferences (platform start).
    static void registerPreferences();
    // Releases the texture the shape layer holds (shutdown).
    static void releaseSharedTexture();

    // "$pref::TS::skipLoadDLs": finest detail levels whose meshes are not loaded.
    static S32 smSkipLoadDLs;
};
