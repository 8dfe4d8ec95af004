// ParticlePool: the particles shared by every emitter.
#pragma once

class ParticlePool {
public:
    // The shared pool (game start) and its destruction (exit).
    static void create();
    static void destroy();
};
