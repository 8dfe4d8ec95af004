// The adapter descriptors, one static instance per effect type. They register in the order
// of their definitions below, which decides the adapter of a datablock two of them accept.
#include "spk/spkEA_Actions.h"
#include "spk/spkEA_Engine.h"
#include "spk/spkEA_Objects.h"

namespace {

spkEA_AnimClipDesc gAnimClipDesc;
spkEA_AnimLockDesc gAnimLockDesc;
spkEA_CameraShakeDesc gCameraShakeDesc;
spkEA_DamageDesc gDamageDesc;
spkEA_DebrisDesc gDebrisDesc;
spkEA_ExplosionDesc gExplosionDesc;
spkEA_LightDesc gLightDesc;
spkEA_MachineGunDesc gMachineGunDesc;
spkEA_ModelDesc gModelDesc;
spkEA_MooringDesc gMooringDesc;
spkEA_ParticleEmitterDesc gParticleEmitterDesc;
spkEA_ProjectileDesc gProjectileDesc;
spkEA_ScriptEventDesc gScriptEventDesc;
spkEA_SoundDesc gSoundDesc;
spkEA_StaticShapeDesc gStaticShapeDesc;
spkEA_QVLLightDesc gQVLLightDesc;
spkEA_VolumeLightDesc gVolumeLightDesc;
spkEA_ZodiacDesc gZodiacDesc;

} // namespace
