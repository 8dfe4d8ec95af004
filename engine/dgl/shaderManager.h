// ShaderManager: the shader effects, their preference and the effect context the OpenGL
// device starts and stops.
#pragma once

class ShaderManager {
public:
    // Binds the shader preference and registers the ".fx" create function (game start).
    static void initSettings();
    // Starts the effect context after the OpenGL device made a rendering context current.
    static void init();
    // Releases every effect and ends the context before the rendering context goes.
    static void shutdown();
    // True unless "$pref::ShaderManager::disableShaders" is set.
    static bool shadersEnabled();
};
