// The adapter descriptors, one static instance per effect type. They register in the order
// of their definitions below, which decides the adapter of a datablock two of them accept.
#include "spk/spkEA_Actions.h"
#include "spk/spkEA_Engine.h"

namespace {

spkEA_AnimClipDesc gAnimClipDesc;
spkEA_AnimLockDesc gAnimLockDesc;
spkEA_CameraShakeDesc gCameraShakeDesc;
spkEA_DamageDesc gDamageDesc;
spkEA_DebrisDesc gDebrisDesc;
spkEA_ExplosionDesc gExplosionDesc;
spkEA_ParticleEmitterDesc gParticleEmitterDesc;
spkEA_ScriptEventDesc gScriptEventDesc;
spkEA_SoundDesc gSoundDesc;
spkEA_QVLLightDesc gQVLLightDesc;
spkEA_VolumeLightDesc gVolumeLightDesc;
spkEA_ZodiacDesc gZodiacDesc;

} // namespace
