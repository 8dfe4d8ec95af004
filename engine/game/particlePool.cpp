// The shared particle pool: its life and the free list.
#include "game/particlePool.h"

#include "core/log.h"

namespace {

// Serves particles from blocks through a linked free list, so most births need no allocation. take
// pops the head and give pushes a record back, while the blocks themselves remain with the pool.
// create must run before instance yields a pool, and destroy frees the blocks, so no emitter may
// hold a particle beyond it.
ParticlePool* gPool = nullptr;

} // namespace

void ParticlePool::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ParticlePool::create");
    if (!gPool) {
        gPool = new ParticlePool;
    }
}

void ParticlePool::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ParticlePool::destroy");
    delete gPool;
    gPool = nullptr;
}

ParticlePool* ParticlePool::instance() {
    return gPool;
}

void ParticlePool::grow() {
    std::unique_ptr<Particle[]> block(new Particle[BlockSize]);
    for (U32 i = 0; i < BlockSize; ++i) {
        // The last record links to the previous free list, so growing loses no free records.
        block[i].poolLink = i + 1 < BlockSize ? &block[i + 1] : mFree;
    }
    mFree = &block[0];
    mBlocks.pushBack(std::move(block));
}

Particle* ParticlePool::take(ParticleEmitter* emitter) {
    if (!mFree) {
        grow();
    }
    Particle* particle = mFree;
    mFree = particle->poolLink;
    *particle = Particle();
    // Set after the record is cleared, which would otherwise wipe the owner.
    particle->emitter = emitter;
    return particle;
}

void ParticlePool::give(Particle* particle) {
    particle->emitter = nullptr;
    particle->next = nullptr;
    particle->poolLink = mFree;
    mFree = particle;
}

U32 ParticlePool::freeCount() const {
    U32 count = 0;
    for (const Particle* particle = mFree; particle; particle = particle->poolLink) {
        ++count;
    }
    return count;
}
