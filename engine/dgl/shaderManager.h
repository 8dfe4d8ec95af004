// ShaderManager: the shader effects and their preference.
#pragma once

class ShaderManager {
public:
    // Binds the shader preference and registers the ".fx" create function (game start).
    static void init();
};
