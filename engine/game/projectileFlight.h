// What the projectile and the spell's missile share in flight: the air and water trail
// emitters, the flight axis, the water test, and the launch state their ghost updates open
// with (the position packed at 0.01; a flag for a speed above 0.02, then the direction in
// 10 bits and the speed x 32, at most 8191, in 13 bits; the tick in 12 bits). What they show
// and play on clients is game/projectileLook.h.
#pragma once

#include "console/simObjectPtr.h"
#include "math/mPoint.h"
#include "platform/types.h"

class BitStream;
class ParticleEmitter;
class ParticleEmitterData;

namespace ProjectileFlight {

constexpr U32 DirectionBits = 10;
constexpr U32 SpeedBits = 13;
constexpr U32 MaxSentSpeed = 8191;
constexpr U32 TickBits = 12;

// Registers an emitter for each datablock given, air first, then water; one that does not
// register is dropped with a warning naming the owner.
void startTrailEmitters(SimObjectPtr<ParticleEmitter> (&emitters)[2], ParticleEmitterData* air,
                        ParticleEmitterData* water, const char* ownerName);

// The unit direction of v; (0, 0, 1) for a v with every squared component tiny.
Point3F unitOrUp(const Point3F& v);
// Whether a water block of the client scene holds the point.
bool isUnderwater(const Point3F& point);

// The tick goes held to what 12 bits carry.
void writeLaunch(BitStream* stream, const Point3F& position, const Point3F& velocity, U32 tick);
// A still launch reads as velocity (0, 0, 0).
void readLaunch(BitStream* stream, Point3F& position, Point3F& velocity, U32& tick);

} // namespace ProjectileFlight
