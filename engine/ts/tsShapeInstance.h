// TSShapeInstance: one object's animated view of a shape; here the shape layer's start-up
// and shutdown calls.
#pragma once

class TSShapeInstance {
public:
    // Binds the shape preferences (platform start).
    static void registerPreferences();
    // Releases the texture the shape layer holds (shutdown).
    static void releaseSharedTexture();
};
