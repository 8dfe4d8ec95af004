// ShaderManager: the shader effects, their preference, the one effect context the OpenGL
// device starts and stops, and the list of live effects rebuilt when the device changes.
#pragma once

#include "platform/types.h"

#include <vector>

class CgContext;
class ResourceInstance;
class Stream;

class ShaderManager {
public:
    // A loaded effect: the technique chosen for the hardware, its passes and its parameters
    // by name. A pass is an opaque handle, null past the last one. The ".fx" effects
    // (CGGLShaderEffect) derive from it; renderers draw through this interface only.
    class ShaderEffect {
    public:
        typedef const void* Pass;
        virtual ~ShaderEffect() = default;
        // Creates the effect and chooses its technique again.
        virtual void restore() = 0;
        virtual void release() = 0;
        // Chooses the first technique the hardware validates; false when none does.
        virtual bool SetValidTechnique() = 0;
        virtual Pass firstPass() = 0;
        virtual void setPassState(Pass pass) = 0;
        virtual void resetPassState(Pass pass) = 0;
        virtual Pass nextPass(Pass pass) = 0;
        // Each false when the effect has no such parameter.
        virtual bool setFloat(const char* name, const F32* value) = 0;
        virtual bool setFloat3(const char* name, F32 x, F32 y, F32 z) = 0;
        virtual bool setFloat4(const char* name, F32 x, F32 y, F32 z, F32 w) = 0;
        // Sixteen floats, row-major.
        virtual bool setMatrix(const char* name, const F32* matrix) = 0;
        // A GL texture name as the sampler's texture.
        virtual bool setSampler(const char* name, U32 glName) = 0;
    };
    // An effect read from an ".fx" file (dgl/cgglShaderEffect.h).
    class CGGLShaderEffect;

    // The most of an ".fx" file read as its text; the rest is cut.
    static constexpr U32 MaxEffectTextBytes = 10000;

    // Binds the shader preference and registers the ".fx" create function (game start).
    static void initSettings();
    // Starts the effect context after the OpenGL device made a rendering context current,
    // and restores every tracked effect in it.
    static void init();
    // Releases every tracked effect and ends the context before the rendering context goes.
    static void shutdown();
    // True unless "$pref::ShaderManager::disableShaders" is set.
    static bool shadersEnabled();
    // The ".fx" create function: an effect of the file's text, or null.
    static ResourceInstance* constructShaderFX(Stream& stream);
    // Releases and restores every tracked effect in creation order ("reloadShaders").
    static void reloadShaders();

    // The context between init and shutdown; null otherwise.
    static CgContext* context() { return smContext; }
    // Adds the effect unless it is tracked already.
    static void trackEffect(ShaderEffect* effect);
    // False, with an error logged, when the effect was not tracked.
    static bool stopTrackingEffect(ShaderEffect* effect);
    static const std::vector<ShaderEffect*>& trackedEffects() { return smTrackedEffects; }

private:
    static CgContext* smContext;
    static U8 smDisableShaders; // a console bool
    static std::vector<ShaderEffect*> smTrackedEffects;
};
