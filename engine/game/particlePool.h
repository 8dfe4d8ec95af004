// Particle and ParticlePool: the records every particle emitter draws from one shared pool,
// grown in blocks that live until shutdown and handed out through a free list.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <memory>

class ParticleData;
class ParticleEmitter;

struct Particle {
    Point3F position; // world position drawn
    Point3F velocity; // units per second
    Point3F acceleration;
    Point3F ejectionDirection;
    U32 totalLifetime = 0; // ms
    ParticleData* dataBlock = nullptr;
    Particle* next = nullptr; // the emitter's next particle
    U32 age = 0;              // ms
    Particle* poolLink = nullptr;
    ParticleEmitter* emitter = nullptr;
    ColorF color;
    F32 size = 0.0f;
    F32 spin = 0.0f; // degrees per second
    // The position without the emitter offset of emitter-relative particles.
    Point3F relativePosition;
};

class ParticlePool {
public:
    static constexpr U32 BlockSize = 512;

    // The shared pool (game start) and its destruction (exit).
    static void create();
    static void destroy();
    // Null before create and after destroy.
    static ParticlePool* instance();

    // A cleared particle owned by emitter; the pool grows by a block when none is free.
    Particle* take(ParticleEmitter* emitter);
    void give(Particle* particle);

    U32 blockCount() const { return U32(mBlocks.size()); }
    U32 freeCount() const;

private:
    void grow();

    Vector<std::unique_ptr<Particle[]>> mBlocks;
    Particle* mFree = nullptr;
};
