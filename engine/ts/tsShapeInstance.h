// TSShapeInstance: one object's animated view of a shape (here only the shape it views), the
// shape settings and the shape layer's start-up and shutdown calls.
#pragma once

#include "platform/types.h"

class TSShape;

class TSShapeInstance {
public:
    // An instance viewing the shape, which outlives it.
    explicit TSShapeInstance(TSShape* shape) : mShape(shape) {}

    // The shared shape; its objects are the instance's objects, index for index.
    TSShape* getShape() const { return mShape; }

    // Binds the shape preferences (platform start).
    static void registerPreferences();
    // Releases the texture the shape layer holds (shutdown).
    static void releaseSharedTexture();

    // "$pref::TS::skipLoadDLs": finest detail levels whose meshes are not loaded.
    static S32 smSkipLoadDLs;

private:
    TSShape* mShape;
};
