// ParticleEmitter: binding to its datablock and deletion once empty.
#include "game/particleEmitter.h"

#include "core/log.h"
#include "game/particleEmitterData.h"

ParticleEmitter::ParticleEmitter() {
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
}

bool ParticleEmitter::onNewDataBlock(GameBaseData* dataBlock) {
    mEmitterData = asParticleEmitterData(dataBlock);
    if (!mEmitterData) {
        Con::logError("ParticleEmitter::onNewDataBlock: %s is no ParticleEmitterData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    return Parent::onNewDataBlock(dataBlock);
}

// No particle lives yet, so the emitter is empty at once; one never registered is only
// freed.
void ParticleEmitter::deleteWhenEmpty() {
    mDeleteWhenEmpty = true;
    if (isProperlyAdded()) {
        deleteSelf();
    } else {
        delete this;
    }
}
