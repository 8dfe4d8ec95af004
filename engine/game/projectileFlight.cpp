// The trail emitters, flight axis, water test and launch state of the projectile and the
// spell's missile.
#include "game/projectileFlight.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"

#include <algorithm>

namespace {

// Sets up the trail emitters of a flying object and codes its launch state to and from a bit
// stream. The stream carries no field names, so writeLaunch and readLaunch must keep the same
// order, scales and bit widths; both take them from the constants here and in the header.
constexpr F32 PackedPointScale = 0.01f;
constexpr F32 MovingSpeed = 0.02f;
constexpr F32 SpeedScale = 32.0f;

} // namespace

namespace ProjectileFlight {

void startTrailEmitters(SimObjectPtr<ParticleEmitter> (&emitters)[2], ParticleEmitterData* air,
                        ParticleEmitterData* water, const char* ownerName) {
    ParticleEmitterData* const blocks[2] = {air, water};
    for (U32 i = 0; i < 2; ++i) {
        if (!blocks[i]) {
            continue;
        }
        ParticleEmitter* emitter = new ParticleEmitter;
        // addToSim is tried only once the datablock has been taken; after a failure of either, the
        // slot in emitters keeps what it held.
        if (!emitter->setDataBlock(blocks[i]) || !emitter->addToSim()) {
            Con::logWarning("Could not register particle emitter for particle of class: %s",
                            ownerName ? ownerName : "");
            delete emitter;
            continue;
        }
        emitters[i] = emitter;
    }
}

Point3F unitOrUp(const Point3F& v) {
    if (v.isNearlyZero()) {
        return Point3F(0.0f, 0.0f, 1.0f);
    }
    Point3F unit = v;
    unit.normalize();
    return unit;
}

bool isUnderwater(const Point3F& point) {
    return WaterBlock::anyHoldsPoint(Container::clientContainer(), point);
}

void writeLaunch(BitStream* stream, const Point3F& position, const Point3F& velocity, U32 tick) {
    stream->writePackedPoint(position, PackedPointScale);
    const F32 speed = velocity.length();
    // The flag also guards the division by speed below.
    if (stream->writeBool(speed > MovingSpeed)) {
        stream->writeDirection(velocity * (1.0f / speed), DirectionBits);
        const F32 scaled = speed * SpeedScale;
        // The bound is tested as a float, before the cast, since a float too large for U32 has no
        // defined conversion. The cast drops the fraction: 10.02 gives 320 and reads back as 10.0,
        // and 0.03 gives 0.
        stream->writeUnsigned(scaled < F32(MaxSentSpeed) ? U32(scaled) : MaxSentSpeed, SpeedBits);
    }
    // A tick of 5000 goes out as 4095.
    stream->writeUnsigned(std::min(tick, (1u << TickBits) - 1), TickBits);
}

void readLaunch(BitStream* stream, Point3F& position, Point3F& velocity, U32& tick) {
    stream->readPackedPoint(position, PackedPointScale);
    velocity.set(0.0f, 0.0f, 0.0f);
    if (stream->readBool()) {
        Point3F direction;
        stream->readDirection(direction, DirectionBits);
        velocity = direction * (F32(stream->readUnsigned(SpeedBits)) / SpeedScale);
    }
    tick = stream->readUnsigned(TickBits);
}

} // namespace ProjectileFlight
