// Splash: adding (lifetime, emitters, explosion), the ticks to its end, and the frame's
// colours, emitters and rings.
#include "game/splash.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "math/mFinite.h"
#include "math/mQuat.h"
#include "math/mScalar.h"
#include "sim/netConnection.h"

#include <cmath>

// A splash runs on two clocks: fixed ticks decide when it stops emitting and when it is deleted,
// and frames move, colour and emit its rings. The datablock and transform must be set before
// registration, since onAdd draws the lifetime and starts the emitters and explosion from them.
// Each frame advances the existing rings before new ones are appended, so mRings stays ordered
// from oldest to newest, the order in which drawing joins neighbours. Once mDead is set no ring is
// added, and the remaining ones run out before the splash deletes itself.
IMPLEMENT_CO_NETOBJECT(Splash);

namespace {

constexpr F32 SplashGravity = 9.8f;
constexpr F64 DegreesToRadians = 0.017453292519943295;

// low + (raw mod (high - low + 1)) in unsigned arithmetic.
U32 randomInRange(MRandomLCG& random, S32 low, S32 high) {
    // Adding 1 makes high reachable, and equal bounds give a modulus of 1, hence low itself.
    return U32(low) + random.nextRaw() % (U32(high) - U32(low) + 1u);
}

} // namespace

MRandomLCG& Splash::random() {
    // One generator serves all splashes and is built on the first call with a fixed seed, so a
    // splash's lifetime depends on how many draws came before it.
    static MRandomLCG generator(S32(0xDEADBEEFu));
    return generator;
}

Splash::Splash() = default;

Splash::~Splash() = default;

bool Splash::onNewDataBlock(GameBaseData* dataBlock) {
    SplashData* data = asSplashData(dataBlock);
    // The type is checked before the parent accepts the block, so a block of another class leaves
    // mSplashData as it was.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // The member is set before the script callback, which may therefore already see the new block.
    mSplashData = data;
    scriptOnNewDataBlock();
    return true;
}

// The position and normal steer the particle emitters, but the rings start from the object's
// transform, so a creator has to set both.
void Splash::placeAt(const Point3F& position, const Point3F& normal, F32 value) {
    mInitialPosition = position;
    mInitialNormal = normal;
    mPlacementValue = value;
}

// ---- Adding and removing ----------------------------------------------------------------

bool Splash::onAdd() {
    NetConnection* server = NetConnection::getConnectionToServer();
    // The connection is tested first, so without a server the parent's onAdd is not run at all.
    if (!server || !Parent::onAdd() || !mSplashData) {
        return false;
    }
    const SplashData& data = *mSplashData;
    // A negative low bound wraps as unsigned and the sum wraps back: lifetimeMS 1000 with a
    // variance of 100 gives 900 to 1100.
    mEndingTimeMs =
        data.lifetimeMS + randomInRange(random(), -data.lifetimeVariance, data.lifetimeVariance);
    // Starting with one full interval already elapsed makes the first frame emit a ring at once
    // instead of waiting 1 / ejectionFreq seconds.
    mTimeSinceLastRing = data.ejectionFreq > 0.0f ? 1.0f / data.ejectionFreq : 0.0f;
    // Every splash added runs its emitters and explosion: only a process with a connection
    // to a server adds one.
    createEmitters();
    spawnExplosion();
    setObjBox(Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f)));
    recomputeWorldBox();
    addToWorld();
    TickList::client().append(this);
    server->addObject(this);
    return true;
}

void Splash::createEmitters() {
    for (U32 i = 0; i < SplashData::EmitterCount; ++i) {
        ParticleEmitterData* data = mSplashData->emitterList[i];
        if (!data) {
            continue;
        }
        ParticleEmitter* emitter = new ParticleEmitter;
        if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
            Con::logWarning("Could not register emitter for particle of class: %s",
                            mSplashData->getObjectName() ? mSplashData->getObjectName() : "");
            // An emitter that fails to register is still owned here and must be freed; its slot
            // stays null, which updateEmitters and onRemove skip.
            delete emitter;
            continue;
        }
        mEmitters[i] = emitter;
    }
}

void Splash::spawnExplosion() {
    if (!mSplashData->explosion) {
        return;
    }
    auto* explosion = new Explosion;
    explosion->setDataBlock(mSplashData->explosion);
    explosion->setTransform(getTransform());
    explosion->placeAt(getPosition(), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    // The splash keeps no pointer to a registered explosion, so removing the splash does not touch
    // it.
    if (!explosion->addToSim()) {
        delete explosion;
    }
}

void Splash::onRemove() {
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter) {
            emitter->deleteSelf();
        }
        emitter = nullptr;
    }
    mRings.clear();
    removeFromWorld();
    Parent::onRemove();
}

// ---- Network ----------------------------------------------------------------------------

U32 Splash::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flag tells the reader whether a position follows, so unpackUpdate must read in exactly
    // this order after the parent's part.
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        stream->writePoint3F(mInitialPosition);
    }
    return remaining;
}

void Splash::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (!stream->readBool()) {
        return;
    }
    Point3F position;
    stream->readPoint3F(&position);
    // The position is checked before it is stored, so a broken packet leaves the old one in place.
    if (stream->hasError() || !isFinite(position)) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    mInitialPosition = position;
    setPosition(position);
}

// ---- Time -------------------------------------------------------------------------------

void Splash::tick(const MoveCommand* move) {
    Parent::tick(move);
    mCurrentTimeMs += TickMs;
    // Time advances in steps of 32 ms, so an end at 1000 ms is reached on tick 32, at 1024 ms.
    if (mCurrentTimeMs >= mEndingTimeMs) {
        mDead = true;
    }
    if (isGhost() || !mSplashData) {
        return;
    }
    // Waiting one more ring lifetime lets the last ring finish: with an end at 1000 ms and a
    // ringLifetime of 1 second, deletion comes on tick 63, at 2016 ms.
    if (F32(mCurrentTimeMs) >= F32(mEndingTimeMs) + mSplashData->ringLifetime * 1000.0f) {
        deleteSelf();
    }
}

void Splash::advanceFrame(F32 seconds) {
    if (seconds == 0.0f || !mSplashData) {
        return;
    }
    mElapsedTime += seconds;
    updateColor();
    updateEmitters(seconds);
    // Existing rings move before new ones are added, because emitRings advances its own rings and
    // they would otherwise move twice.
    updateRings(seconds);
    if (!mDead) {
        emitRings(seconds);
    }
}

void Splash::updateColor() {
    const SplashData& data = *mSplashData;
    for (Ring& ring : mRings) {
        const F32 t = ring.elapsed / ring.lifetime;
        for (U32 i = 1; i < SplashData::KeyCount; ++i) {
            // The first key at or after t ends the blend. With times 0, 1, 1, 1 and t = 0.5, that
            // is key 1 with f = 0.5; a t past the last key leaves the colour unchanged.
            if (t <= data.times[i]) {
                const F32 span = data.times[i] - data.times[i - 1];
                // Two keys at the same time would divide by zero, so the later colour is taken
                // whole.
                const F32 f = span != 0.0f ? (t - data.times[i - 1]) / span : 1.0f;
                const ColorF& a = data.colors[i - 1];
                const ColorF& b = data.colors[i];
                ring.color =
                    ColorF(a.red * (1.0f - f) + b.red * f, a.green * (1.0f - f) + b.green * f,
                           a.blue * (1.0f - f) + b.blue * f, a.alpha * (1.0f - f) + b.alpha * f);
                break;
            }
        }
    }
}

void Splash::updateEmitters(F32 dt) {
    // Fractions of a millisecond are cut off: a frame of 0.0167 s passes 16 ms.
    const U32 ms = U32(S32(dt * 1000.0f));
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter) {
            emitter->emitParticles(mInitialPosition, mInitialPosition, mInitialNormal,
                                   Point3F(0.0f, 0.0f, 0.0f), ms);
        }
    }
}

void Splash::updateRings(F32 dt) {
    for (auto ring = mRings.begin(); ring != mRings.end();) {
        ring->elapsed += dt;
        // The negated test also removes a ring whose age or lifetime is not a number. Erasing
        // returns the next ring, so the iterator is not advanced again.
        if (!(ring->elapsed < ring->lifetime)) {
            ring = mRings.erase(ring);
            continue;
        }
        updateRing(*ring, dt);
        ++ring;
    }
}

void Splash::updateRing(Ring& ring, F32 dt) {
    const F32 acceleration = mSplashData->acceleration;
    for (RingPoint& point : ring.points) {
        // The datablock's acceleration acts along the direction of travel, and only after the
        // splash's lifetime has ended.
        if (mDead) {
            Point3F direction = point.velocity;
            direction.normalize();
            point.velocity = point.velocity + direction * (acceleration * dt);
        }
        // Velocity changes first and the new value moves the point: a vertical speed of 3 with dt
        // 0.1 becomes 2.02 and lifts the point by 0.202.
        point.velocity.z -= SplashGravity * dt;
        point.position = point.position + point.velocity * dt;
    }
}

void Splash::emitRings(F32 dt) {
    const F32 frequency = mSplashData->ejectionFreq;
    if (!(frequency > 0.0f)) {
        return;
    }
    mTimeSinceLastRing += dt;
    F32 rings = frequency * mTimeSinceLastRing;
    // Comparing as floats first keeps a huge value out of the integer conversion.
    U32 count = rings < F32(MaxRingsPerFrame) ? U32(S32(rings)) : MaxRingsPerFrame;
    if (count == MaxRingsPerFrame) {
        // A frequency this high would fill the frame with rings; the rest are dropped.
        mTimeSinceLastRing = 0.0f;
    } else {
        // The unused part of an interval is carried over: at frequency 5 with 0.25 s gathered, one
        // ring is made and 0.05 s remains.
        mTimeSinceLastRing -= F32(count) / frequency;
    }
    // Counting down adds the furthest advanced ring first, which keeps the list oldest first. With
    // dt 0.25, frequency 10 and nothing carried in, two rings are advanced 0.175 s and then 0.05
    // s.
    for (S32 i = S32(count) - 1; i >= 0; --i) {
        Ring ring = createRing();
        updateRing(ring, dt * F32(i) / F32(count) + mTimeSinceLastRing);
        mRings.push_back(std::move(ring));
    }
}

Splash::Ring Splash::createRing() {
    const SplashData& data = *mSplashData;
    // The sum is taken in 64 bits so that the largest numSegments cannot overflow. 10 segments
    // give 11 points, and negative values end up as 1.
    const S64 wanted = S64(data.numSegments) + 1;
    const U32 count = wanted < 1 ? 1u : wanted > S64(MaxRingPoints) ? MaxRingPoints : U32(wanted);
    const Point3F ejection(0.0f, 0.0f, 1.0f);
    // The ejection axis is vertical, so the side axis is ejection x (0, 1, 0).
    Point3F side;
    mCrossProduct(ejection, Point3F(0.0f, 1.0f, 0.0f), side);
    side.normalize();
    Matrix44F theta;
    AngleAxis4F(side, F32(F64(data.ejectionAngle) * DegreesToRadians)).toMatrix(theta);
    Point3F origin;
    getTransform().getColumn(3, origin);
    Ring ring;
    ring.points.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        const F32 t = F32(i) / F32(count);
        Matrix44F phi;
        AngleAxis4F(ejection, t * Math::TwoPi).toMatrix(phi);
        Point3F direction;
        // The angle tilts the throw away from vertical, then phi turns it about the vertical axis
        // to the point's place on the circle. At 45 degrees and velocity 5 each point rises at
        // about 3.54.
        theta.rotateVectorTo(ejection, direction);
        phi.rotateVector(direction);
        Point3F offset;
        phi.rotateVectorTo(side, offset);
        ring.points[i].position = origin + offset * data.startRadius;
        ring.points[i].velocity = direction * data.velocity;
    }
    ring.color = data.colors[0];
    ring.lifetime = data.ringLifetime;
    ring.elapsed = 0.0f;
    // The texture row repeats every second: at 2.25 s with texFactor 3 it is 0.75.
    ring.v = data.texFactor * std::fmod(mElapsedTime, 1.0f);
    return ring;
}
