// Debris: construction, the launch rolled at add, the flight with its bounces, the trail
// emitters and the end of life.
#include "game/debris.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "game/explosion.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "math/mathUtils.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Flies one piece of debris on the client, from its add to its deletion. A caller sets the
// datablock, and optionally a part, position and velocity, before the add; onAdd then rolls
// lifetime, bounces, spin and speed from the datablock. Each frame advanceFrame spends lifetime,
// moves the piece through step and bounce, and feeds the trail emitters the stretch just covered.
// Spent bounces may explode, right or freeze the piece, and once the lifetime reaches 0 the next
// tick deletes it.
IMPLEMENT_CONOBJECT(Debris);

namespace {

constexpr F32 NoTerminalVelocity = 0.0001f;
constexpr F32 SnapLift = 0.1f;
// One row per emitter slot, scaled by mSize in createEmitters: with mSize 2 the first slot's keys
// become 1, 2, 3 and 3.
const F32 EmitterSizes[DebrisData::EmitterCount][ParticleEmitter::KeyCount] = {
    {0.5f, 1.0f, 1.5f, 1.5f},
    {0.0f, 0.5f, 1.0f, 1.0f},
};

// Every squared component at most 0.0001, or no length at all.
bool isStill(const Point3F& v) {
    return v.isNearlyZero() || v.length() == 0.0f;
}

F32 unitRandom() {
    return ProcessRandom.nextUnitFloat();
}

} // namespace

// The lifetime and bounce count rolled here hold only until onAdd replaces them from the
// datablock. The upward velocity can matter longer: if no caller sets another, rollLaunch takes
// its direction from it.
Debris::Debris() {
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
    mVelocity.set(0.0f, 0.0f, 4.0f);
    mLifetime = 1.0f + 9.0f * unitRandom();
    mLastPos = getPosition();
    mNumBounces = S32(ProcessRandom.nextRaw() & 1);
    addTypeMask(DebrisObjectType);
}

Debris::~Debris() = default;

void Debris::setPart(const std::shared_ptr<TSShapeInstance>& source,
                     std::unique_ptr<ShapePart> part) {
    // The detail holds a raw pointer to the part, so it goes before the part is replaced. The old
    // part in turn goes before its source is let go, an order releasePart keeps too.
    mPartDetail.reset();
    mPart = std::move(part);
    mPartSource = mPart ? source : nullptr;
    if (mPart) {
        mPartDetail.reset(new ShapePartDetail(mPart.get()));
    }
}

void Debris::releasePart() {
    mPartDetail.reset();
    mPart.reset();
    mPartSource.reset();
}

void Debris::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("lifetime", TypeF32, Offset(mLifetime, Debris));
    endFieldGroup("Misc");
}

void Debris::setPositionVelocity(const Point3F& position, const Point3F& velocity) {
    setPosition(position);
    mVelocity = velocity;
}

bool Debris::onNewDataBlock(GameBaseData* dataBlock) {
    DebrisData* data = asDebrisData(dataBlock);
    // Checked before the parent sees the block, so one of another class is refused with
    // mDebrisData unchanged.
    if (!data) {
        Con::logError("Debris::onNewDataBlock: %s is no DebrisData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mDebrisData = data;
    scriptOnNewDataBlock();
    return true;
}

// ---- Add and removal -------------------------------------------------------------------

bool Debris::onAdd() {
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!server || !Parent::onAdd()) {
        return false;
    }
    const DebrisData& data = *mDebrisData;
    mLifetime = data.lifetime + (2.0f * unitRandom() - 1.0f) * 2.0f * data.lifetimeVariance -
                data.lifetimeVariance;
    createEmitters();
    // In unsigned arithmetic: a variance set by script after the checks stays defined.
    const U32 span = U32(data.bounceVariance) * 2u + 1u;
    // The count lands within bounceVariance of numBounces: 3 and 1 give a span of 3 and a count of
    // 2, 3 or 4.
    mNumBounces = S32(U32(data.numBounces) + ProcessRandom.nextRaw() % span -
                      U32(data.bounceVariance));
    rollLaunch();

    addToWorld();
    TickList::client().append(this);
    server->addObject(this);
    return true;
}

void Debris::createEmitters() {
    for (U32 i = 0; i < DebrisData::EmitterCount; ++i) {
        ParticleEmitterData* emitterData = mDebrisData->emitters[i];
        if (!emitterData) {
            continue;
        }
        ParticleEmitter* emitter = new ParticleEmitter;
        // If either step fails the slot stays null, which emit skips, and the piece flies without
        // that trail.
        if (!emitter->setDataBlock(emitterData) || !emitter->addToSim()) {
            Con::logWarning("Could not register emitter for particle of class: %s",
                            emitterData->getObjectName() ? emitterData->getObjectName() : "");
            delete emitter;
            continue;
        }
        F32 sizes[ParticleEmitter::KeyCount];
        for (U32 key = 0; key < ParticleEmitter::KeyCount; ++key) {
            sizes[key] = EmitterSizes[i][key] * mSize;
        }
        emitter->setSizes(sizes);
        mEmitters[i] = emitter;
    }
}

// Spin, the bounce factors, the box and the launch speed.
void Debris::rollLaunch() {
    const DebrisData& data = *mDebrisData;
    const F32 spinRange = data.maxSpinSpeed - data.minSpinSpeed;
    // Spin is in degrees per second. With a range of 100 to 300 and rolls of 0.5, x gets 200 and z
    // gets 0.3 * 200 = 60.
    mXRotSpeed = data.minSpinSpeed + unitRandom() * spinRange;
    mYRotSpeed = 0.0f;
    const F32 zSpeed = data.minSpinSpeed + unitRandom() * spinRange;
    mZRotSpeed = (0.4f * unitRandom() + 0.1f) * zSpeed;
    mElasticity = data.elasticity;
    mFriction = data.friction;

    if (ResourceObject* entry = data.shapeResource.getEntry()) {
        setObjBox(data.shape()->bounds);
        mShapeInstance.reset(new TSShapeInstance(entry, true));
        mShapeDetail.reset(new ShapeInstanceDetail(mShapeInstance.get()));
    } else {
        setObjBox(Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f)));
    }
    // A part's box replaces the one chosen above, and its radius replaces the 0.2 set in the
    // header.
    if (mPart) {
        mRadius = mPart->radius * 0.5f;
        setObjBox(mPart->bounds);
    }
    recomputeWorldBox();
    mInitialTransform = getTransform();

    // A datablock velocity of 0 keeps the caller's speed. Otherwise just the direction survives:
    // 10 with a variance of 2 launches at 8 to 12.
    if (data.velocity != 0.0f) {
        const F32 speed =
            data.velocity + mRandomFloatInRange(-data.velocityVariance, data.velocityVariance);
        mVelocity.normalize();
        mVelocity = mVelocity * speed;
    }
    if (data.useRadiusMass) {
        // Raising the radius to baseRadius first keeps k at 1 or below, so a larger piece rebounds
        // less and spins slower: baseRadius 1 and radius 4 give k = 0.25, and an elasticity of 0.3
        // becomes 0.075.
        mRadius = std::max(mRadius, data.baseRadius);
        const F32 k = data.baseRadius / mRadius;
        mElasticity *= k;
        mFriction *= k;
        mXRotSpeed *= k;
        mYRotSpeed *= k;
        mZRotSpeed *= k;
    }
}

void Debris::onRemove() {
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter) {
            emitter->deleteSelf();
        }
        emitter = nullptr;
    }
    releasePart();
    removeFromWorld();
    Parent::onRemove();
}

// ---- Life ----------------------------------------------------------------------------

void Debris::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (mLifetime <= 0.0f) {
        deleteSelf();
    }
}

void Debris::advanceFrame(F32 seconds) {
    mElapsedTime += seconds;
    mLifetime -= seconds;
    if (mLifetime <= 0.0f) {
        mLifetime = 0.0f;
        return;
    }
    // Taken before the move, so that emit gets both ends of it. A static piece still ages and
    // emits, from one spot.
    mLastPos = getPosition();
    if (!mInStaticMode) {
        step(seconds);
    }
    emit(seconds);
}

void Debris::step(F32 dt) {
    const Point3F angles(mXRotSpeed * dt * Math::DegreesToRadians, mYRotSpeed * dt * Math::DegreesToRadians,
                         mZRotSpeed * dt * Math::DegreesToRadians);
    Matrix44F turn;
    MathBackend::eulerToMatrix(angles, turn);
    const Point3F position = getPosition();
    Matrix44F turned = getTransform();
    turned.postMultiply(turn);
    turned.setColumn(3, position);
    setTransform(turned);

    const F32 g = mDebrisData->gravModifier * Gravity;
    const F32 terminal = mDebrisData->terminalVelocity;
    // A piece over the limit is cut back to it and gets no gravity this frame; otherwise gravity
    // may carry it slightly past. With a limit of 20 and dt 0.1, a fall at 19.5 becomes 20.481,
    // then 20.
    if (terminal > NoTerminalVelocity && mVelocity.length() > terminal) {
        mVelocity.normalize();
        mVelocity = mVelocity * terminal;
    } else {
        mVelocity.z += g * dt;
    }
    const Point3F newPos = position + mVelocity * dt;
    if (!bounce(newPos, dt)) {
        setPosition(newPos);
        return;
    }
    // Counted after the bounce, so 0 and 1 both run out at the first one. A piece that neither
    // explodes nor turns static flies on and comes back here at each later bounce.
    --mNumBounces;
    if (mNumBounces <= 0) {
        onBouncesSpent();
    }
}

bool Debris::bounce(const Point3F& newPos, F32 dt) {
    const Point3F p = getPosition();
    const Point3F d = newPos - p;
    // Guards the division by length; step then moves the piece without a ray test.
    if (isStill(d)) {
        return false;
    }
    const F32 length = d.length();
    const Point3F u = d * (1.0f / length);
    // The ray reaches mRadius past the target so that the piece's edge, not its centre, meets the
    // surface: a move of 0.1 with radius 0.2 probes 0.3.
    const Point3F end = newPos + u * mRadius;
    const F32 ratio = length / (end - p).length();
    const U32 mask = mDebrisData->ignoreWater
                         ? TerrainObjectType | InteriorObjectType
                         : TerrainObjectType | InteriorObjectType | WaterObjectType;
    RayHitInfo hit;
    if (!Container::clientContainer().rayCast(p, end, mask, &hit)) {
        return false;
    }
    const Point3F& n = hit.normal;
    // Mirror, then friction on the part along the surface, then elasticity on the whole. With
    // normal (0, 0, 1), friction 0.2 and elasticity 0.3, (3, 0, -4) becomes (3, 0, 4), then (2.4,
    // 0, 4), then (0.72, 0, 1.2).
    mVelocity = mVelocity - n * (2.0f * mDot(mVelocity, n));
    mVelocity = mVelocity - (mVelocity - n * mDot(mVelocity, n)) * mFriction;
    mVelocity = mVelocity * mElasticity;
    setPosition(p + u * (hit.t * ratio) + mVelocity * dt);
    mXRotSpeed *= mElasticity;
    mYRotSpeed *= mElasticity;
    mZRotSpeed *= mElasticity;
    return true;
}

void Debris::onBouncesSpent() {
    // The three flags act independently. The explosion comes first, before the snap lifts the
    // piece, and the lifetime drops to 0 even when the datablock names no explosion.
    if (mDebrisData->explodeOnMaxBounce) {
        explode();
        mLifetime = 0.0f;
    }
    if (mDebrisData->snapOnMaxBounce) {
        Point3F forward;
        getTransform().getColumn(1, forward);
        Matrix44F upright;
        mOrientationFromDirection(upright, Point3F(forward.x, forward.y, 0.0f));
        upright.setColumn(3, getPosition() + Point3F(0.0f, 0.0f, SnapLift));
        setTransform(upright);
    }
    if (mDebrisData->staticOnMaxBounce) {
        mInStaticMode = true;
    }
}

void Debris::explode() {
    ExplosionData* data = mDebrisData->explosion;
    if (!data) {
        return;
    }
    const Point3F position = getPosition();
    Explosion* explosion = new Explosion;
    explosion->setDataBlock(data);
    Matrix44F at;
    at.setColumn(3, position);
    explosion->setTransform(at);
    explosion->placeAt(position, Point3F(0.0f, 0.0f, 1.0f));
    if (!explosion->addToSim()) {
        delete explosion;
    }
}

void Debris::emit(F32 dt) {
    Point3F axis = -mVelocity;
    // A piece at rest has no direction to normalize, so its axis points straight up; a moving one
    // emits against its velocity.
    if (isStill(axis)) {
        axis.set(0.0f, 0.0f, 1.0f);
    }
    axis.normalize();
    const Point3F position = getPosition();
    const U32 ms = U32(dt * 1000.0f);
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter) {
            emitter->emitParticles(mLastPos, position, axis, mVelocity, ms);
        }
    }
}

// ---- Script -----------------------------------------------------------------------------

namespace {

// "%f %f %f" with missing numbers left 0.
Point3F scanPoint(const char* text) {
    Point3F point(0.0f, 0.0f, 0.0f);
    std::sscanf(text, "%f %f %f", &point.x, &point.y, &point.z);
    return point;
}

} // namespace

// Called before the add, the given speed lasts only if the datablock's velocity is 0; called
// later, it is used as it stands.
ConsoleMethod(Debris, init, bool, 4, 4, "(position, velocity)") {
    object->setPositionVelocity(scanPoint(argv[2]), scanPoint(argv[3]));
    return true;
}
