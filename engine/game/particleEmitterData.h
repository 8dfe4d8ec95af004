// ParticleEmitterData: the datablock of a particle emitter (dust puffs, splashes).
#pragma once

#include "game/gameBaseData.h"

class ParticleEmitterData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ParticleEmitterData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(ParticleEmitterData);

// The object as a ParticleEmitterData, or null when it is none (or null).
ParticleEmitterData* asParticleEmitterData(SimObject* object);
