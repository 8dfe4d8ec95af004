// ParticleEmitter: the client-side object that throws particles for its owner (dust puffs,
// splashes, foot puffs). It is not a script class and is never ghosted: each client runs
// its own, in its client tick list.
#pragma once

#include "game/gameBase.h"

class ParticleEmitterData;

class ParticleEmitter : public GameBase {
    typedef GameBase Parent;

public:
    ParticleEmitter();

    bool onNewDataBlock(GameBaseData* dataBlock) override;

    ParticleEmitterData* emitterData() const { return mEmitterData; }
    // The emitter deletes itself once its last particle has died.
    void deleteWhenEmpty();
    bool isDeleteWhenEmpty() const { return mDeleteWhenEmpty; }

private:
    ParticleEmitterData* mEmitterData = nullptr;
    bool mDeleteWhenEmpty = false;
};
