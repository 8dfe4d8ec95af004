// ParticleEmitterData: its class registration and field type.
#include "game/particleEmitterData.h"

IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ParticleEmitterData);

ParticleEmitterData* asParticleEmitterData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ParticleEmitterData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ParticleEmitterData*>(object);
}
