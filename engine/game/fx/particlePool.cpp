// Creation and destruction of the shared particle pool.
#include "game/fx/particlePool.h"

#include "core/log.h"

void ParticlePool::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ParticlePool::create");
}

void ParticlePool::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ParticlePool::destroy");
}
