// Explosion: its placement, the delay and the start (debris, sub-explosions, shape, sound,
// burst and emitters), the camera shake, the ticks to its end, its light, and the script
// function "calcExplosionCoverage".
#include "game/explosion.h"

#include "audio/audio.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/cameraEffects.h"
#include "game/clientControl.h"
#include "game/debris.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "math/mathUtils.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Runs one explosion from registration to its own deletion. The creator sets the datablock, calls
// placeAt and registers it; onAdd then draws the delay and lifetime and either starts at once or
// leaves the start to tick. Starting spawns debris, sub-explosions, shape, sound and particles.
// Afterwards tick moves the clock towards the ending time, advanceFrame feeds the emitters and the
// animation, and registerLights blends the light from the same clock. All explosions draw from one
// shared random generator, so the order of draws affects every later result. The coverage function
// at the end is separate and works on server objects.
IMPLEMENT_CONOBJECT(Explosion);

namespace {

constexpr F32 DebrisLift = 0.5f;
constexpr F32 MinimumOffset = 0.001f;

// value + (r mod (2 variance + 1)) - variance in unsigned arithmetic.
U32 varied(S32 value, S32 variance, MRandomLCG& random) {
    // The span covers both sides of the value: 1000 with variance 100 gives span 201, so the
    // remainder is 0 to 200 and the result 900 to 1100. A variance of 0 returns the value but
    // still uses up one draw.
    const U32 span = U32(variance) * 2u + 1u;
    return U32(value) + random.nextRaw() % span - U32(variance);
}

} // namespace

MRandomLCG& Explosion::random() {
    // Built on first use and shared from then on; the fixed seed makes the sequence the same in
    // each run.
    static MRandomLCG generator(S32(3735928559u));
    return generator;
}

Explosion::Explosion() {
    // Never offered to clients as a ghost, yet flagged as one, so that code asking isGhost treats
    // it as a client object.
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
    addTypeMask(ExplosionObjectType);
    mRandomAngle = random().nextUnitFloat() * Math::TwoPi;
}

Explosion::~Explosion() = default;

bool Explosion::onNewDataBlock(GameBaseData* dataBlock) {
    // Anything other than an ExplosionData is refused, which lets the rest of the class use
    // mExplosionData without checking its type.
    ExplosionData* data = asExplosionData(dataBlock);
    if (!data) {
        Con::logError("Explosion::onNewDataBlock: %s is no ExplosionData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Stored only once the parent has accepted the datablock, so a refusal leaves the old pointer
    // in place. The script callback comes last and sees the finished state.
    mExplosionData = data;
    scriptOnNewDataBlock();
    return true;
}

// Has to come before registration: with no delay, onAdd starts the explosion immediately from this
// position, normal and strength.
void Explosion::placeAt(const Point3F& position, const Point3F& normal, F32 strength) {
    setPosition(position);
    mNormal = normal;
    mStrength = strength;
    mFogAmount = 0.0f;
}

// ---- Add and removal -------------------------------------------------------------------

bool Explosion::onAdd() {
    // Without a connection to a server the explosion refuses to register, and its creator has to
    // delete it.
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!server || !Parent::onAdd()) {
        return false;
    }
    // The datablock must be set by now, as everything below reads it.
    const ExplosionData& data = *mExplosionData;
    mDelayMs = S32(varied(data.delayMS, data.delayVariance, random()));
    mEndingTimeMs = varied(data.lifetimeMS, data.lifetimeVariance, random());
    if (std::fabs(data.offset) > MinimumOffset) {
        // Comes before the shake and the start, so that both work from the displaced position.
        applyOffset();
    }
    if (data.shakeCamera) {
        shakeLocalCamera();
    }
    // With no delay the start happens before joining the world, so the object enters it with the
    // shape's box and scale already set.
    if (mDelayMs == 0 && !explode()) {
        Parent::onRemove();
        return false;
    }
    addToWorld();
    TickList::client().append(this);
    server->addObject(this);
    // Joins the light set only if at least one end of the radius range is not zero.
    if (data.lightStartRadius != 0.0f || data.lightEndRadius != 0.0f) {
        mLight.type = LightDescription::Point;
        mLight.radius = data.lightStartRadius;
        mLight.color = data.lightStartColor;
        Sim::lightSet()->addObject(this);
    }
    return true;
}

// A random displacement on the normal's side of the surface.
void Explosion::applyOffset() {
    MRandomLCG& r = random();
    // Y, the axis turned onto the normal, is drawn from 0 to 1 and the others from -1 to 1, which
    // keeps the point on the outer side. After normalising, the distance is exactly the offset,
    // not a random part of it.
    const F32 x = 2.0f * r.nextUnitFloat() - 1.0f;
    const F32 y = r.nextUnitFloat();
    const F32 z = 2.0f * r.nextUnitFloat() - 1.0f;
    Point3F d(x, y, z);
    d.normalize();
    d = d * mExplosionData->offset;
    Matrix44F frame;
    mOrientationFromDirection(frame, mNormal);
    frame.rotateVector(d);
    setPosition(getPosition() + d);
}

void Explosion::shakeLocalCamera() {
    SceneObject* control = clientControl().controlObject();
    // No shake without a controlled object, or when the control chain uses the eye point.
    if (!control || clientControl().controlChainUsesEyePoint()) {
        return;
    }
    const ExplosionData& data = *mExplosionData;
    const F32 d = (getPosition() - control->getPosition()).length();
    // Written as a negation so that a distance that is not a number is refused too. It also keeps
    // a zero radius away from the division below.
    if (!(d < data.camShakeRadius)) {
        return;
    }
    // The amplitude drops steeply: full at the centre, 1 / 36 at half the radius (falloff 6), and
    // close to 1 / 121 at the edge.
    const F32 falloff = 1.0f + 10.0f * d / data.camShakeRadius;
    CameraShake* shake = new CameraShake;
    shake->setDuration(data.camShakeDuration);
    shake->setFrequency(data.camShakeFreq);
    shake->setAmplitude(data.camShakeAmp * (1.0f / (falloff * falloff)));
    shake->setFalloff(data.camShakeFalloff);
    shake->randomizePhases();
    CameraEffectList::get().add(shake);
}

void Explosion::onRemove() {
    // The running emitters end with the explosion. The one-shot burst is not in this array and
    // lives on until its particles are gone.
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter) {
            emitter->deleteSelf();
        }
        emitter = nullptr;
    }
    removeFromWorld();
    Parent::onRemove();
}

// ---- The start -----------------------------------------------------------------------

bool Explosion::explode() {
    // Set first, so that tick cannot start the explosion a second time.
    mStarted = true;
    if (mExplosionData->debris) {
        spawnDebris();
    }
    spawnSubExplosions();
    startShape();
    if (mExplosionData->soundProfile) {
        alxPlay(mExplosionData->soundProfile, &getTransform());
    }
    startParticles();
    return true;
}

void Explosion::spawnDebris() {
    const ExplosionData& data = *mExplosionData;
    const S32 count = S32(varied(data.debrisNum, data.debrisNumVariance, random()));
    // Pieces start half a unit up, clear of the surface the explosion sits on.
    const Point3F start = getPosition() + Point3F(0.0f, 0.0f, DebrisLift);
    for (S32 i = 0; i < count; ++i) {
        Point3F direction;
        mRandomDirectionInCone(direction, mNormal, data.debrisThetaMin, data.debrisThetaMax,
                               data.debrisPhiMin, data.debrisPhiMax);
        // The random factor lies between -1 and 1, so velocity 2 with variance 0.5 gives speeds
        // from 1.5 to 2.5.
        const F32 speed = (2.0f * random().nextUnitFloat() - 1.0f) * data.debrisVelocityVariance +
                          data.debrisVelocity;
        Debris* piece = new Debris;
        piece->setDataBlock(data.debris);
        piece->setTransform(getTransform());
        piece->setPositionVelocity(start, direction * speed);
        // A piece that fails to register still belongs to this loop, which deletes it.
        if (!piece->addToSim()) {
            Con::logWarning("Could not register debris for class: %s",
                            data.getObjectName() ? data.getObjectName() : "");
            delete piece;
        }
    }
}

// A chain of sub-explosions ends at MaxGeneration, so that a datablock naming itself (or a
// longer cycle) cannot start explosions without end.
void Explosion::spawnSubExplosions() {
    for (ExplosionData* sub : mExplosionData->subExplosion) {
        if (!sub) {
            continue;
        }
        // The first explosion has generation 0 and each child one more, so generation 3 still
        // starts children and generation 4 does not. Returning here, instead of continuing, gives
        // one warning however many children are named.
        if (mGeneration >= MaxGeneration) {
            const char* name = mExplosionData->getObjectName();
            Con::logWarning("Explosion: sub-explosions of %s nested deeper than %u are not "
                            "started",
                            name ? name : "", MaxGeneration);
            return;
        }
        Explosion* explosion = new Explosion;
        explosion->mGeneration = mGeneration + 1;
        explosion->setDataBlock(sub);
        explosion->setTransform(getTransform());
        // Follows setTransform because placeAt keeps the rotation. Children always get strength 1,
        // whatever the parent's own strength.
        explosion->placeAt(getPosition(), mNormal, 1.0f);
        if (!explosion->addToSim()) {
            delete explosion;
        }
    }
}

void Explosion::startShape() {
    const ExplosionData& data = *mExplosionData;
    ResourceObject* entry = data.shapeResource.getEntry();
    // Without a shape or an ambient sequence the lifetime drawn in onAdd stays in force.
    if (!entry || data.ambientSequence < 0) {
        return;
    }
    mShapeInstance.reset(new TSShapeInstance(entry, true));
    mAmbientThread = mShapeInstance->newAnimThread();
    mShapeInstance->assignThreadSequence(mAmbientThread, data.ambientSequence, 0.0f);
    mShapeInstance->setThreadRate(mAmbientThread, data.playSpeed);
    // The clock restarts so that the animation gets its full time even after a delay.
    mCurrentTimeMs = 0;
    const F32 duration = mShapeInstance->threadDuration(mAmbientThread);
    // The animation's length replaces the drawn lifetime: 2 seconds at speed 0.5 gives 4000 ms.
    // The absolute value keeps the time positive for a shape played backwards.
    mEndingTimeMs = U32(duration / std::fabs(data.playSpeed) * 1000.0f);
    const Point3F& scale = getScale();
    // Multiplies the scale the object already has, so a creator's own scale is kept.
    setScale(Point3F(scale.x * data.explosionScale.x, scale.y * data.explosionScale.y,
                     scale.z * data.explosionScale.z));
    setObjBox(data.shape()->bounds);
    recomputeWorldBox();
}

void Explosion::startParticles() {
    const ExplosionData& data = *mExplosionData;
    if (data.particleEmitter) {
        ParticleEmitter* burst = new ParticleEmitter;
        burst->setDataBlock(data.particleEmitter);
        if (burst->addToSim()) {
            // Emits only after registration has succeeded. The density is multiplied by the
            // strength and cut to a whole number: 10 at strength 0.25 passes 2.
            burst->emitAtPoint(getPosition(), mNormal, data.particleRadius,
                               Point3F(0.0f, 0.0f, 0.0f),
                               S32(F32(data.particleDensity) * mStrength));
            burst->deleteWhenEmpty();
        } else {
            delete burst;
        }
    }
    for (U32 i = 0; i < ExplosionData::EmitterCount; ++i) {
        if (!data.emitter[i]) {
            continue;
        }
        ParticleEmitter* emitter = new ParticleEmitter;
        // If the datablock is refused, registration is not tried. The slot then stays null, and
        // the loops over mEmitters skip it.
        if (!emitter->setDataBlock(data.emitter[i]) || !emitter->addToSim()) {
            Con::logWarning("Could not register emitter for particle of class: %s",
                            data.getObjectName() ? data.getObjectName() : "");
            delete emitter;
            continue;
        }
        mEmitters[i] = emitter;
    }
}

// ---- Time ------------------------------------------------------------------------------

void Explosion::tick(const MoveCommand* move) {
    Parent::tick(move);
    mCurrentTimeMs += TickMs;
    // Time moves in steps of 32 ms, so a life of 1000 ends on the 32nd tick, at 1024. Returning at
    // once keeps a deleted explosion from starting.
    if (mCurrentTimeMs >= mEndingTimeMs) {
        deleteSelf();
        return;
    }
    // The delay must be exceeded, not just reached: a delay of 100 starts on the fourth tick, at
    // 128.
    if (S32(mCurrentTimeMs) > mDelayMs && !mStarted) {
        explode();
    }
}

void Explosion::advanceFrame(F32 seconds) {
    if (seconds == 0.0f) {
        return;
    }
    updateEmitters(seconds);
    if (mAmbientThread) {
        mShapeInstance->advanceThreadTime(seconds, mAmbientThread);
    }
}

void Explosion::updateEmitters(F32 dt) {
    const Point3F position = getPosition();
    // Cut to whole milliseconds: a frame of 0.0165 seconds passes 16.
    const U32 ms = U32(dt * 1000.0f);
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        // Slots are empty until the start, so nothing is emitted during the delay.
        if (emitter) {
            emitter->emitParticles(position, position, mNormal, Point3F(0.0f, 0.0f, 0.0f), ms);
        }
    }
}

// ---- Light -----------------------------------------------------------------------------

void Explosion::registerLights(LightManager* manager, bool lightingScene) {
    if (lightingScene || !mExplosionData) {
        return;
    }
    const ExplosionData& data = *mExplosionData;
    // The elapsed share of the life; an ending time of 0 counts as finished, which avoids the
    // division. With radii 10 and 2, a share of 0.25 gives 10 + 0.25 * (2 - 10) = 8, and the
    // colour blends the same way.
    const F32 t = mEndingTimeMs ? F32(mCurrentTimeMs) / F32(mEndingTimeMs) : 1.0f;
    mLight.position = renderPosition();
    mLight.radius = data.lightStartRadius + t * (data.lightEndRadius - data.lightStartRadius);
    const ColorF& a = data.lightStartColor;
    const ColorF& b = data.lightEndColor;
    mLight.color = ColorF(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                          a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t);
    manager->submitLight(&mLight);
}

// ---- Script ----------------------------------------------------------------------------

namespace {

// Whether a ray through the container from start to end hits something of the mask.
bool rayHits(Container* container, const Point3F& start, const Point3F& end, U32 mask) {
    RayHitInfo hit;
    return container->rayCast(start, end, mask, &hit);
}

// Returns 1 or 0, nothing between. The target is the centre of the object's box, scaled and then
// moved into the world.
F32 coverage(SceneObject* object, const Point3F& position, U32 mask) {
    Point3F target = object->getObjBox().center();
    const Point3F& scale = object->getScale();
    target.set(target.x * scale.x, target.y * scale.y, target.z * scale.z);
    object->getTransform().transformPointInPlace(target);
    Container* container = object->getContainer();
    // Keeps the rays from hitting the object itself. It has to be undone on every path, hence the
    // single return at the end.
    object->suspendCollision();
    F32 result = 1.0f;
    if (rayHits(container, position, target, mask)) {
        // A blocked straight line gets a second try by way of a point one unit above the position,
        // so a low obstacle does not shield the object. Both legs must be clear for the result to
        // stay 1.
        const Point3F raised = position + Point3F(0.0f, 0.0f, 1.0f);
        result =
            rayHits(container, position, raised, mask) || rayHits(container, raised, target, mask)
                ? 0.0f
                : 1.0f;
    }
    object->resumeCollision();
    return result;
}

} // namespace

ConsoleFunction(calcExplosionCoverage, F32, 4, 4, "") {
    Point3F position(0.0f, 0.0f, 0.0f);
    std::sscanf(argv[1], "%f %f %f", &position.x, &position.y, &position.z);
    SceneObject* object = dynamic_cast<SceneObject*>(Sim::lookupObject(argv[2]));
    if (!object) {
        Con::logWarning("calcExplosionCoverage: couldn't find object: %s", argv[2]);
        // An object that cannot be checked counts as fully exposed.
        return 1.0f;
    }
    if (object->isGhost() || !object->getContainer()) {
        Con::logWarning("calcExplosionCoverage: object is on the client, or not in the container "
                        "system");
        return 1.0f;
    }
    // The mask is read as decimal, so text in hexadecimal form such as "0x10" stops at the x and
    // gives 0.
    return coverage(object, position, U32(std::strtoul(argv[3], nullptr, 10)));
}
