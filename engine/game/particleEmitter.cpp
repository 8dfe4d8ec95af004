// ParticleEmitter: life, the sprinkler emission along a segment and at a point, and the
// aging and movement of its particles.
#include "game/particleEmitter.h"

#include "core/log.h"
#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/sky.h"

#include <cmath>

namespace {

// Throws particles from a moving or fixed place and carries them through their lives. An emission
// call passes canEmit, then births particles at the head of a linked list taken from the shared
// pool, each aged to the end of the step it was born in. The first particle brings the emitter
// into the scene and the client tick list. From then on advanceFrame ages, removes and moves the
// particles, while tick refreshes the box and zones and carries out a deletion that advanceFrame
// has marked. The datablock must be set before registration, since the lifetime is drawn from it
// there.
const Point3F ParticleEmitterGravity(0.0f, 0.0f, -9.81f);
const Point3F HalfUnit(0.5f, 0.5f, 0.5f);

Point3F particleEmitterCross(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

// Takes its vector by value, so the caller's own vector keeps its length.
Point3F particleEmitterNormalised(Point3F v) {
    v.normalize();
    return v;
}

// v turned by angle radians about axis (the library's angle-axis rotation).
Point3F rotated(const Point3F& v, const Point3F& axis, F32 angle) {
    Matrix44F turn;
    AngleAxis4F(axis, angle).toMatrix(turn);
    Point3F out;
    turn.rotateVectorTo(v, out);
    return out;
}

Point3F lerp(const Point3F& a, const Point3F& b, F32 t) {
    Point3F out;
    out.interpolate(a, b, t);
    return out;
}

// t is not clamped; updateParticle passes values from 0 to 1.
ColorF lerp(const ColorF& a, const ColorF& b, F32 t) {
    return ColorF(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                  a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t);
}

// value + (r mod (2v + 1)) - v for a variance v, else value.
S32 particleEmitterVaried(S32 value, S32 variance, MRandomLCG& random) {
    // Without a variance no number is drawn, which leaves the sequence shared by the emitters
    // where it was.
    if (variance == 0) {
        return value;
    }
    // The draw gives 0 to 2v, and taking v off centres it: 100 with variance 20 has a span of 41
    // and yields 80 to 120.
    const U32 span = U32(variance) * 2 + 1;
    return value + S32(random.nextRaw() % span) - variance;
}

} // namespace

ParticleEmitter::ParticleEmitter() {
    // The object exists on the client alone, so it is marked as a ghost itself and is not offered
    // for ghosting.
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
    for (ColorF& color : mColors) {
        color = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Starting frames with z as the axis, so the vectors have a direction before any ejection
    // frame has been computed.
    mFrameVector.set(0.0f, 0.0f, 1.0f);
    mFrameVectorNormalised.set(0.0f, 0.0f, 1.0f);
    mConeAxis.set(0.0f, 0.0f, 1.0f);
    mConeEdgeLow.set(0.0f, 0.0f, 1.0f);
    mConeEdgeHigh.set(0.0f, 0.0f, 1.0f);
    mDiscAxis.set(0.0f, 0.0f, 1.0f);
    mDiscX.set(1.0f, 0.0f, 0.0f);
}

// An emitter freed without registration still returns what it holds.
ParticleEmitter::~ParticleEmitter() {
    // After a normal onRemove the list is already empty and this does nothing.
    deleteParticles();
}

// The fixed seed gives the same sequence in each run. Emitters share it, so an added or removed
// draw in one of them changes what the others get afterwards.
MRandomLCG& ParticleEmitter::random() {
    static MRandomLCG generator(1);
    return generator;
}

// ---- Life ---------------------------------------------------------------------------------

bool ParticleEmitter::onNewDataBlock(GameBaseData* dataBlock) {
    // A null or foreign datablock is refused before mEmitterData changes, so an earlier one stays
    // in use.
    ParticleEmitterData* data = asParticleEmitterData(dataBlock);
    if (!data) {
        Con::logError("ParticleEmitter::onNewDataBlock: %s is no ParticleEmitterData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    mEmitterData = data;
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    scriptOnNewDataBlock();
    return true;
}

bool ParticleEmitter::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Out of the tick list until the first particle.
    tickListUnlink();
    // A result of 0 or less means no end, as lifetimeOver tests for a positive value. Otherwise
    // emission stops once more than this many milliseconds have been counted by advanceFrame,
    // while the particles already thrown live on.
    mLifetimeMs =
        particleEmitterVaried(mEmitterData->lifetimeMS, mEmitterData->lifetimeVarianceMS, random());
    // With no particle yet the box is a unit cube around the origin.
    setObjBox(Box3F(-HalfUnit, HalfUnit));
    recomputeWorldBox();
    buildPathCurves();
    return true;
}

// Gives back the curves and particles while the object is still registered, and the parent's
// removal comes last.
void ParticleEmitter::onRemove() {
    deletePathCurves();
    deleteParticles();
    removeFromWorld();
    Parent::onRemove();
}

void ParticleEmitter::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    mBoxDirty = false;
}

// One never joined to the scene has no particle and is not ticked: it goes at once.
void ParticleEmitter::deleteWhenEmpty() {
    mDeleteWhenEmpty = true;
    // With particles left the deletion waits: advanceFrame marks the emitter dead when the list
    // runs empty, and the next tick deletes it. In the other cases the object goes during this
    // call, so the caller must not use its pointer afterwards.
    if (mParticles && isProperlyAdded()) {
        return;
    }
    if (isProperlyAdded()) {
        deleteSelf();
    } else {
        // An unregistered emitter must have come from new. Its destructor hands back particles it
        // may hold.
        delete this;
    }
}

void ParticleEmitter::deleteParticles() {
    ParticlePool* pool = ParticlePool::instance();
    while (mParticles) {
        Particle* particle = mParticles;
        // The link is read before the pool gets the particle back, as it belongs to the pool after
        // that.
        mParticles = particle->next;
        if (pool) {
            pool->give(particle);
        }
    }
}

// The array size in the parameter is not enforced by the language, so the caller has to pass at
// least KeyCount values. They take effect only when the datablock sets useEmitterSizes.
void ParticleEmitter::setSizes(const F32 sizes[KeyCount]) {
    for (U32 i = 0; i < KeyCount; ++i) {
        mSizes[i] = sizes[i];
    }
}

void ParticleEmitter::setColors(const ColorF colors[KeyCount]) {
    for (U32 i = 0; i < KeyCount; ++i) {
        mColors[i] = colors[i];
    }
}

void ParticleEmitter::setFixedBox(const Box3F& box) {
    setObjBox(box);
    recomputeWorldBox();
    // From here on updateBBox returns early, so births in a segment no longer change the box.
    mBoxFixed = true;
}

// Walks the whole list, so the cost grows with the number of live particles.
U32 ParticleEmitter::particleCount() const {
    U32 count = 0;
    for (const Particle* particle = mParticles; particle; particle = particle->next) {
        ++count;
    }
    return count;
}

ColorF ParticleEmitter::averageColor() const {
    ColorF sum(0.0f, 0.0f, 0.0f, 0.0f);
    const U32 count = particleCount();
    // Leaves before the division below, which would otherwise be by zero.
    if (count == 0) {
        return ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    for (const Particle* particle = mParticles; particle; particle = particle->next) {
        sum.red += particle->color.red;
        sum.green += particle->color.green;
        sum.blue += particle->color.blue;
        // Alpha is averaged like the other three channels.
        sum.alpha += particle->color.alpha;
    }
    const F32 scale = 1.0f / F32(count);
    return ColorF(sum.red * scale, sum.green * scale, sum.blue * scale, sum.alpha * scale);
}

// ---- Births -------------------------------------------------------------------------------

bool ParticleEmitter::canEmit() const {
    // These tests are what beginBirth depends on: it uses the pool and indexes the kinds without
    // checking either.
    return mEmitterData && !mEmitterData->dataBlocks.empty() && ParticlePool::instance() &&
           !lifetimeOver();
}

Particle* ParticleEmitter::beginBirth(const Point3F& position, Point3F& base, F32& speed) {
    Particle* particle = ParticlePool::instance()->take(this);
    // The newborn goes to the head of the list, and advanceNewest relies on finding it there.
    particle->next = mParticles;
    mParticles = particle;
    const U32 kinds = U32(mEmitterData->dataBlocks.size());
    // Scales the raw number to 0 up to the number of kinds. With three kinds a raw value of
    // 1073741824 gives 1.5, which rounds up to 2 and picks index 1. A raw 0 would give -1, so the
    // index is clamped.
    const F64 draw = F64(random().nextRaw()) * (1.0 / 2147483648.0) * F64(kinds);
    S32 index = S32(std::ceil(draw)) - 1;
    index = index < 0 ? 0 : index >= S32(kinds) ? S32(kinds) - 1 : index;
    particle->dataBlock = mEmitterData->dataBlocks[index];
    // A constrained particle keeps its position relative to the emit point, which updateParticle
    // adds later, so its base is the origin.
    base = particle->dataBlock->constrainPos ? Point3F(0.0f, 0.0f, 0.0f) : position;
    const F32 variance = mEmitterData->velocityVariance;
    // Spreads the speed evenly around the ejection velocity: 5 with variance 1 gives 4 to 6.
    speed = mEmitterData->ejectionVelocity + (random().nextUnitFloat() * 2.0f * variance - variance);
    return particle;
}

// The caller must have set the particle's velocity, because initializeParticle builds on it. The
// age is given in full here, and updateParticle does not add to it, so the catch-up move after a
// birth does not count the time twice.
void ParticleEmitter::finishBirth(Particle* particle, const Point3F& direction,
                                  const Point3F& velocity, U32 ageMs) {
    particle->ejectionDirection = direction;
    particle->acceleration.set(0.0f, 0.0f, 0.0f);
    particle->age = ageMs;
    particle->dataBlock->initializeParticle(particle, velocity, random());
}

void ParticleEmitter::addParticle(const Point3F& position, const Point3F& axis,
                                  const Point3F& velocity, const Point3F& perpendicular,
                                  U32 ageMs) {
    Point3F base;
    F32 speed = 0.0f;
    Particle* particle = beginBirth(position, base, speed);
    const ParticleEmitterData& data = *mEmitterData;
    const F32 theta = data.thetaMin + random().nextUnitFloat() * (data.thetaMax - data.thetaMin);
    // The reference part turns with the emitter's clock: at 2000 ms and 90 degrees per second it
    // stands at 180, and the random part adds up to phiVariance.
    const F32 phi = random().nextUnitFloat() * data.phiVariance +
                    F32(mInternalClockMs) * 0.001f * data.phiReferenceVel;
    // The first turn tips the axis by theta about the perpendicular, and the second swings the
    // result around the axis by phi. The other order would lose phi, because turning the axis
    // about itself changes nothing.
    Point3F direction = rotated(axis, perpendicular, theta * Math::DegreesToRadians);
    direction = rotated(direction, axis, phi * Math::DegreesToRadians);
    particle->relativePosition = base + direction * data.ejectionOffset;
    particle->position = particle->relativePosition;
    // Inverting affects the velocity alone: the particle still starts at the ejection offset and
    // flies back along the direction.
    particle->velocity = direction * (data.ejectionInvert ? -speed : speed);
    finishBirth(particle, direction, velocity, ageMs);
}

// ---- Segment emission ---------------------------------------------------------------------

void ParticleEmitter::emitFromLastPosition(const Point3F& point, bool useLastPosition,
                                           const Point3F& axis, const Point3F& velocity, U32 ms) {
    // start can refer to mLastPosition itself, so emitSegment must not write that member until it
    // has made its last interpolation.
    const Point3F& start = useLastPosition && mHasLastPosition ? mLastPosition : point;
    emitParticles(start, point, axis, velocity, ms);
}

void ParticleEmitter::emitParticles(const Point3F& start, const Point3F& end, const Point3F& axis,
                                    const Point3F& velocity, U32 ms) {
    if (!canEmit()) {
        return;
    }
    SegmentBirth birth;
    birth.axis = &axis;
    // A cross product with a nearly parallel vector is too short to normalise well, so an axis
    // close to z is crossed with y instead. The axis (0, 0, 1) gives (-1, 0, 0). The limit of 0.9
    // supposes an axis of unit length.
    birth.perpendicular = std::fabs(axis.z) < 0.9f
                              ? particleEmitterCross(axis, Point3F(0.0f, 0.0f, 1.0f))
                              : particleEmitterCross(axis, Point3F(0.0f, 1.0f, 0.0f));
    birth.perpendicular.normalize();
    emitSegment(birth, start, end, velocity, ms);
}

void ParticleEmitter::birthAt(const SegmentBirth& birth, const Point3F& position,
                              const Point3F& velocity, U32 ageMs) {
    // A set axis marks the sprinkler emission; without one the datablock's emitter type decides.
    // The pointer refers to the caller's vector and is valid only during the emission call.
    if (birth.axis) {
        addParticle(position, *birth.axis, velocity, birth.perpendicular, ageMs);
        return;
    }
    switch (mEmitterData->emitterType) {
    case ParticleEmitterData::Cone:
        addConeParticle(position, velocity, ageMs);
        break;
    case ParticleEmitterData::Disc:
        addDiscParticle(position, velocity, ageMs);
        break;
    case ParticleEmitterData::Path:
        addPathParticles(position, velocity, ageMs);
        break;
    default:
        addVectorParticle(position, velocity, ageMs);
        break;
    }
}

// The step's particles at their period, each aged to the step's end; what is left of a
// period carries over to the next call.
void ParticleEmitter::emitSegment(const SegmentBirth& birth, const Point3F& start,
                                  const Point3F& end, const Point3F& velocity, U32 ms) {
    const ParticleEmitterData& data = *mEmitterData;
    const U32 pending = mNextParticleTimeMs;
    bool boxChanged = false;
    // No birth falls in this step: 30 ms pending and a step of 20 leave 10. The end point is still
    // stored, so the next segment starts where this one stopped.
    if (pending != 0 && pending > ms) {
        mInternalClockMs += ms;
        mNextParticleTimeMs -= ms;
        mLastPosition = end;
        mHasLastPosition = true;
        return;
    }
    if (pending != 0) {
        mInternalClockMs += pending;
        // The division is safe from zero, since pending is above 0 and no greater than ms here.
        birthAt(birth, lerp(start, end, F32(pending) / F32(ms)), velocity, ms - pending);
        boxChanged |= updateBBox();
        advanceNewest(ms - pending);
        // Cleared before the loop, which stores a new remainder only when a period runs past the
        // step. A birth exactly at the end leaves 0.
        mNextParticleTimeMs = 0;
    }
    // With 10 ms pending, a step of 100 and a period of 40, births fall at 10, 50 and 90 with ages
    // 90, 50 and 10. The next would fall at 130, so 30 is carried over. The loop moves on by the
    // period alone and relies on the datablock keeping it above its variance.
    for (U32 c = pending; c < ms;) {
        const U32 period =
            U32(particleEmitterVaried(data.ejectionPeriodMS, data.periodVarianceMS, random()));
        if (c + period > ms) {
            mNextParticleTimeMs = c + period - ms;
            // Adds the rest of the step, so that the clock has advanced by exactly ms over the
            // whole call.
            mInternalClockMs += ms - c;
            break;
        }
        mInternalClockMs += period;
        c += period;
        birthAt(birth, lerp(start, end, F32(c) / F32(ms)), velocity, ms - c);
        // Measured before advanceNewest, which can move or remove the newborn, so the box includes
        // the place of birth.
        boxChanged |= updateBBox();
        if (!data.overrideAdvance) {
            advanceNewest(ms - c);
        }
    }
    if (boxChanged) {
        mBoxDirty = true;
    }
    // Comes after the births because an emitter without particles does not join.
    joinScene();
    mLastPosition = end;
    mHasLastPosition = true;
}

void ParticleEmitter::advanceNewest(U32 ms) {
    Particle* newest = mParticles;
    if (!newest || ms == 0) {
        return;
    }
    // The newest is the head of the list, so it has no predecessor to pass. A step equal to the
    // lifetime still moves the particle, and the next advanceFrame of at least 1 ms removes it.
    if (ms > newest->totalLifetime) {
        removeParticle(newest, nullptr);
        return;
    }
    updateParticle(newest, ms, mFadeAmount);
}

void ParticleEmitter::emitAtPoint(const Point3F& point, const Point3F& normal, F32 radius,
                                  const Point3F& velocity, S32 count) {
    if (!canEmit()) {
        return;
    }
    // A missing normal counts as straight up. The two cross products below then span the plane
    // across it.
    const Point3F up = normal.isNearlyZero() ? Point3F(0.0f, 0.0f, 1.0f) : normal;
    Point3F x = std::fabs(up.z) < 0.98f ? particleEmitterCross(up, Point3F(0.0f, 0.0f, 1.0f))
                                        : particleEmitterCross(up, Point3F(0.0f, 1.0f, 0.0f));
    x.normalize();
    const Point3F y = particleEmitterNormalised(particleEmitterCross(up, x));
    for (S32 i = 0; i < count; ++i) {
        const F32 a = -radius + random().nextUnitFloat() * 2.0f * radius;
        const F32 b = -radius + random().nextUnitFloat() * 2.0f * radius;
        // Unlike the two sideways draws this one is not negative, which keeps the burst on the
        // normal's side: radius 2 gives -2 to 2 across and 0 to 2 along it.
        const F32 c = random().nextUnitFloat() * radius;
        const Point3F offset = y * a + x * b + up * c;
        // The offset serves as the axis and the normal as the vector that theta turns about, so
        // theta swings the throw around the normal. The age is 0, as a burst takes no time.
        addParticle(point + offset, particleEmitterNormalised(offset), velocity, up, 0);
    }
    const Point3F reach(radius, radius, radius);
    setObjBox(Box3F(point - reach, point + reach));
    recomputeWorldBox();
    mBoxDirty = true;
    joinScene();
    // Forgets the last end point, so a following emitFromLastPosition starts at its own point and
    // does not trail from an older place.
    mHasLastPosition = false;
}

// ---- Box and scene ------------------------------------------------------------------------

bool ParticleEmitter::updateBBox() {
    if (mBoxFixed || !mParticles) {
        return false;
    }
    // The newest particle gets half a unit of margin on each side, so the box has volume even with
    // one particle; the others extend it by their bare positions.
    Box3F box(mParticles->position - HalfUnit, mParticles->position + HalfUnit);
    for (const Particle* particle = mParticles->next; particle; particle = particle->next) {
        box.min.keepMinimum(particle->position);
        box.max.keepMaximum(particle->position);
    }
    setObjBox(box);
    return true;
}

void ParticleEmitter::joinScene() {
    // Being in a container means the emitter has joined already, which lets the emission calls
    // come here each time.
    if (!mParticles || getContainer() || !isProperlyAdded()) {
        return;
    }
    addToWorld();
    TickList::client().append(this);
}

void ParticleEmitter::tick(const MoveCommand* move) {
    // Births only set this mark, so many of them between two ticks cost a single refiling. The
    // zones are left and entered again because the new box may touch others.
    if (mBoxDirty) {
        recomputeWorldBox();
        if (Container* container = getContainer()) {
            container->refileIfMoved(this);
        }
        if (SceneGraph* graph = getSceneGraph()) {
            graph->removeFromZones(this);
            graph->addToZones(this);
        }
        applyRenderTransform(getTransform());
        mBoxDirty = false;
    }
    if (mDead) {
        // Stays the last statement, as the object may be gone after it.
        deleteSelf();
    }
}

// ---- Aging --------------------------------------------------------------------------------

void ParticleEmitter::advanceFrame(F32 seconds) {
    // Counts whole milliseconds: a frame of 0.0165 s is taken as 16, and one shorter than a
    // millisecond changes nothing.
    const U32 ms = U32(seconds * 1000.0f);
    mElapsedMs += S32(ms);
    if (ms == 0) {
        return;
    }
    Particle* previous = nullptr;
    for (Particle* particle = mParticles; particle;) {
        // Read before a removal hands the particle to the pool. previous moves on only past
        // survivors, so several removals in a row still unlink from the right place.
        Particle* next = particle->next;
        particle->age += ms;
        if (particle->age >= particle->totalLifetime) {
            removeParticle(particle, previous);
        } else {
            previous = particle;
        }
        particle = next;
    }
    // Only marks the emitter; the next tick does the deletion.
    if (!mParticles && mDeleteWhenEmpty) {
        mDead = true;
        return;
    }
    for (Particle* particle = mParticles; particle; particle = particle->next) {
        updateParticle(particle, ms, mFadeAmount);
    }
}

// previous must be the particle directly before this one, or null when it is the head; a wrong one
// would cut others out of the list.
void ParticleEmitter::removeParticle(Particle* particle, Particle* previous) {
    (previous ? previous->next : mParticles) = particle->next;
    if (ParticlePool* pool = ParticlePool::instance()) {
        pool->give(particle);
    }
}

void ParticleEmitter::updateParticle(Particle* particle, U32 ms, F32 fade) const {
    const ParticleData& kind = *particle->dataBlock;
    const F32 dt = F32(ms) * 0.001f;
    const Point3F& wind = Sky::currentWindVelocity();
    const Point3F acceleration =
        particle->acceleration - particle->velocity * kind.dragCoefficient -
        wind * kind.windCoefficient + ParticleEmitterGravity * kind.gravityCoefficient;
    // The velocity changes first and the new one moves the particle. With drag 0.5 and no other
    // force, 10 units per second over 100 ms becomes 9.5 and moves it 0.95.
    particle->velocity.addInPlace(acceleration * dt);
    particle->relativePosition.addInPlace(particle->velocity * dt);
    // A constrained particle follows the emit point, as the point is added again at each update.
    particle->position = kind.constrainPos ? mLastEmitPoint + particle->relativePosition
                                           : particle->relativePosition;

    // The emitter can replace the colours and sizes, but the key times come from the particle's
    // kind either way.
    const ColorF* colors = mEmitterData->useEmitterColors ? mColors : kind.colors;
    const F32* sizes = mEmitterData->useEmitterSizes ? mSizes : kind.sizes;
    // A lifetime that arrived as 0 ms counts as over.
    const F32 t = particle->totalLifetime ? F32(particle->age) / F32(particle->totalLifetime)
                                          : 1.0f;
    // Stands when t lies past the last key time, for example 0.9 with a last time of 0.8.
    particle->color = kind.colors[KeyCount - 1];
    particle->size = kind.sizes[KeyCount - 1];
    for (U32 i = 1; i < KeyCount; ++i) {
        // Finds the first key at or after t and blends from the one before. With times 0, 0.4, 1,
        // 1 and t = 0.7 it stops at key 2 with f = 0.5, so sizes 1 and 3 give 2.
        if (kind.times[i] >= t) {
            const F32 span = kind.times[i] - kind.times[i - 1];
            // Two keys at one time: the later one holds.
            const F32 f = span > 0.0f ? (t - kind.times[i - 1]) / span : 1.0f;
            particle->color = lerp(colors[i - 1], colors[i], f);
            particle->size = sizes[i - 1] + (sizes[i] - sizes[i - 1]) * f;
            break;
        }
    }
    // The fade scales alpha along with the colour, and an amount of 1 leaves both as they are.
    if (mEmitterData->fadeColor) {
        particle->color = ColorF(particle->color.red * fade, particle->color.green * fade,
                                 particle->color.blue * fade, particle->color.alpha * fade);
    }
    if (mEmitterData->fadeSize) {
        particle->size *= fade;
    }
}
