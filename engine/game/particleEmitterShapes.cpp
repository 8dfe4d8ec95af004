// ParticleEmitter: the shaped emitter types "vector", "cone", "path" and "disc" in ejection
// frames taken from the emitter's transform; the path curves come from the effects pack.
#include "game/particleEmitter.h"

#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "game/particlePaths.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mScalar.h"

#include <cmath>

namespace {

// Turns the emitter's transform into ejection frames and places new particles along a vector,
// cone, disc or path. emitFromTransform sends the sprinkler type to emission about an axis; for
// other types it refreshes the frames and then emits over the segment from the last position to
// the new one. The add methods read those frames, so updateEjectionFrames has to run first
// whenever the transform changes. A birth opens with beginBirth, gets its position and velocity,
// and closes with finishBirth.
const Point3F ZAxis(0.0f, 0.0f, 1.0f);

// Takes its argument by value, so the caller's vector keeps its length.
Point3F particleEmitterShapesNormalised(Point3F v) {
    v.normalize();
    return v;
}

// Turns v about the axis by an angle in radians; the callers pass a unit axis.
Point3F particleEmitterShapesRotated(const Point3F& v, const Point3F& axis, F32 angle) {
    Matrix44F turn;
    AngleAxis4F(axis, angle).toMatrix(turn);
    Point3F out;
    turn.rotateVectorTo(v, out);
    return out;
}

} // namespace

void ParticleEmitter::emitShapedFromLastPosition(const Point3F& point, bool useLastPosition,
                                                 const Point3F& velocity, U32 ms) {
    // Without a usable last position the segment starts and ends at the same point.
    const Point3F& start = useLastPosition && mHasLastPosition ? mLastPosition : point;
    emitShapedParticles(start, point, velocity, ms);
}

void ParticleEmitter::emitShapedParticles(const Point3F& start, const Point3F& end,
                                          const Point3F& velocity, U32 ms) {
    if (!canEmit()) {
        return;
    }
    emitSegment(SegmentBirth(), start, end, velocity, ms);
}

void ParticleEmitter::emitFromTransform(const Matrix44F& transform, const Point3F& point,
                                        const Point3F& velocity, U32 ms) {
    // Recorded before the datablock test, so it is kept even when nothing can be emitted.
    mLastEmitPoint = point;
    if (!mEmitterData) {
        return;
    }
    if (mEmitterData->emitterType == ParticleEmitterData::Sprinkler) {
        Point3F axis;
        transform.rotateVectorTo(ZAxis, axis);
        emitFromLastPosition(point, true, axis, velocity, ms);
        return;
    }
    // The births below read the frames, so these must match the new transform first.
    updateEjectionFrames(transform);
    emitShapedFromLastPosition(point, true, velocity, ms);
}

// The cone and disc sets are built about z, then turned so that z points along the frame
// vector.
void ParticleEmitter::updateEjectionFrames(const Matrix44F& transform) {
    if (!mEmitterData) {
        return;
    }
    transform.rotateVectorTo(mEmitterData->vector, mFrameVector);
    // Both forms are kept: the unit one serves as a direction, while the path type's point origin
    // needs the full length.
    mFrameVectorNormalised = particleEmitterShapesNormalised(mFrameVector);
    if (mEmitterData->emitterType == ParticleEmitterData::Path) {
        for (PathCurve& path : mPathCurves) {
            // The turn starts from the stored points, not from the curve's current ones, so
            // repeated updates do not pile up rotations or rounding.
            for (U32 i = 0; i < path.points.size(); ++i) {
                Point3F turned;
                transform.rotateVectorTo(path.points[i], turned);
                path.curve->setPoint(i, turned);
            }
            // One refit after all points are set is enough, and without it the curve would not
            // pass through them.
            path.curve->refit();
        }
        return;
    }
    const bool cone = mEmitterData->emitterType == ParticleEmitterData::Cone;
    const bool disc = mEmitterData->emitterType == ParticleEmitterData::Disc;
    if (!cone && !disc) {
        return;
    }
    // Gathers the vectors that must turn together. The axis stands first, which the reversal below
    // relies on.
    Point3F* set[3] = {};
    U32 count = 0;
    if (cone) {
        mConeAxis = ZAxis;
        // The spread is the full opening angle, hence the half. A spread of 90 gives tan 45 = 1
        // and the edge (1, 0, 1), which leans 45 degrees from z.
        mConeEdgeLow.set(std::tan(mEmitterData->spreadMin * Math::DegreesToRadians * 0.5f), 0.0f, 1.0f);
        mConeEdgeHigh.set(std::tan(mEmitterData->spreadMax * Math::DegreesToRadians * 0.5f), 0.0f, 1.0f);
        set[0] = &mConeAxis;
        set[1] = &mConeEdgeLow;
        set[2] = &mConeEdgeHigh;
        count = 3;
    } else {
        mDiscAxis = ZAxis;
        mDiscX.set(1.0f, 0.0f, 0.0f);
        set[0] = &mDiscAxis;
        set[1] = &mDiscX;
        count = 2;
    }
    const Point3F& d = mFrameVectorNormalised;
    F32 cosine = mDot(ZAxis, d);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
    const F32 angle = std::acos(cosine);
    // Opposite to z the cross product vanishes and gives no axis to turn about, so the vectors are
    // negated instead. A disc negates its axis alone, since mDiscX already lies in the right
    // plane.
    if (Math::Pi - angle < 0.0001f) {
        for (U32 i = 0; i < (cone ? count : 1); ++i) {
            *set[i] = -*set[i];
        }
        return;
    }
    // Already along z: there is no usable turning axis and nothing to turn.
    if (angle <= 0.0001f) {
        return;
    }
    Point3F axis;
    // The order of the operands sets the sense of the turn; swapping them would turn the set the
    // other way.
    mCrossProduct(d, ZAxis, axis);
    axis.normalize();
    for (U32 i = 0; i < count; ++i) {
        *set[i] = particleEmitterShapesRotated(*set[i], axis, angle);
    }
}

// With fading on, speed 10 and a fade amount of 0.5 give 5.
F32 ParticleEmitter::fadedSpeed(F32 speed) const {
    return mEmitterData->fadeVelocity ? speed * mFadeAmount : speed;
}

F32 ParticleEmitter::fadedOffset() const {
    const F32 offset = mEmitterData->ejectionOffset;
    return mEmitterData->fadeOffset ? offset * mFadeAmount : offset;
}

// The particles share one direction, so any spread comes from the base point and speed that
// beginBirth supplies.
void ParticleEmitter::addVectorParticle(const Point3F& position, const Point3F& velocity,
                                        U32 ageMs) {
    Point3F base;
    F32 speed = 0.0f;
    Particle* particle = beginBirth(position, base, speed);
    const Point3F& direction = mFrameVectorNormalised;
    particle->relativePosition = base + direction * fadedOffset();
    particle->position = particle->relativePosition;
    particle->velocity = direction * fadedSpeed(speed);
    finishBirth(particle, direction, velocity, ageMs);
}

void ParticleEmitter::addConeParticle(const Point3F& position, const Point3F& velocity,
                                      U32 ageMs) {
    Point3F base;
    F32 speed = 0.0f;
    Particle* particle = beginBirth(position, base, speed);
    speed = fadedSpeed(speed);
    Point3F direction;
    // Blends the edge vectors, not their angles. Between (0, 0, 1) and (1, 0, 1) a factor of 0.5
    // gives (0.5, 0, 1), about 26.6 degrees from the axis and not 22.5.
    direction.interpolate(mConeEdgeLow, mConeEdgeHigh, mRandomFloatInRange(0.0f, 1.0f));
    direction.normalize();
    // The edges lie on one side of the axis; a random turn about it spreads the directions around
    // the whole cone.
    direction = particleEmitterShapesRotated(direction, mConeAxis,
                                             mRandomFloatInRange(0.0f, 2.0f * Math::Pi));
    particle->relativePosition = base + direction * fadedOffset();
    particle->position = particle->relativePosition;
    // Inversion flips the velocity alone. The offset and the direction given to finishBirth still
    // point outward, so the particle flies back toward its base.
    particle->velocity = direction * (mEmitterData->ejectionInvert ? -speed : speed);
    finishBirth(particle, direction, velocity, ageMs);
}

void ParticleEmitter::addDiscParticle(const Point3F& position, const Point3F& velocity,
                                      U32 ageMs) {
    Point3F base;
    F32 speed = 0.0f;
    Particle* particle = beginBirth(position, base, speed);
    speed = fadedSpeed(speed);
    const F32 radius = mRandomFloatInRange(mEmitterData->radiusMin, mEmitterData->radiusMax);
    // mDiscX is perpendicular to the axis, so the turned radius stays in the plane of the disc.
    const Point3F radial = particleEmitterShapesRotated(mDiscX * radius, mDiscAxis,
                                                        mRandomFloatInRange(0.0f, 2.0f * Math::Pi));
    particle->relativePosition = base + radial + mDiscAxis * fadedOffset();
    particle->position = particle->relativePosition;
    particle->velocity = mDiscAxis * (mEmitterData->ejectionInvert ? -speed : speed);
    finishBirth(particle, mDiscAxis, velocity, ageMs);
}

// ---- Paths --------------------------------------------------------------------------------

void ParticleEmitter::buildPathCurves() {
    // Curves are appended to those already held, so deletePathCurves must come first when
    // rebuilding, or each path would emit twice.
    const ParticlePathLink* link = particlePathLink();
    if (!mEmitterData || !link) {
        return;
    }
    for (SimDataBlock* block : mEmitterData->paths) {
        const Point3F* points = nullptr;
        U32 count = 0;
        F32 mult = 1.0f;
        // A block that is not a path is skipped and the others are still built.
        if (!link->describePath(block, &points, &count, &mult)) {
            continue;
        }
        PathCurve path;
        path.curve.reset(link->buildCurve(count, points));
        path.mult = mult;
        // Keeps the unturned points, because updateEjectionFrames overwrites the curve's own.
        for (U32 i = 0; i < count; ++i) {
            path.points.pushBack(points[i]);
        }
        mPathCurves.pushBack(std::move(path));
    }
}

void ParticleEmitter::deletePathCurves() {
    mPathCurves.clear();
}

void ParticleEmitter::addPathParticles(const Point3F& position, const Point3F& velocity,
                                       U32 ageMs) {
    // One call gives birth to a particle on each curve, so three paths yield three particles, and
    // none yield nothing.
    for (const PathCurve& path : mPathCurves) {
        Point3F base;
        F32 speed = 0.0f;
        Particle* particle = beginBirth(position, base, speed);
        speed = fadedSpeed(speed);
        const F32 along = mRandomFloatInRange(0.0f, 1.0f);
        // The curve's points are already turned by the transform; the multiplier is applied here,
        // after evaluation.
        const Point3F p = path.curve->evaluatePosition(along) * path.mult;
        Point3F direction;
        switch (mEmitterData->pathOrigin) {
        case ParticleEmitterData::OriginPoint:
            // Points away from the tip of the frame vector: with p (0, 2, 1) and the vector (0, 0,
            // 1) the direction is (0, 1, 0).
            direction = particleEmitterShapesNormalised(p - mFrameVector);
            break;
        case ParticleEmitterData::OriginVector:
            direction = mFrameVectorNormalised;
            break;
        case ParticleEmitterData::OriginTangent:
            direction = particleEmitterShapesNormalised(path.curve->evaluateTangent(along));
            break;
        default:
            // Any other origin ejects straight outward from the emitter's centre through the point
            // on the curve.
            direction = particleEmitterShapesNormalised(p);
            break;
        }
        particle->relativePosition = base + p + direction * fadedOffset();
        particle->position = particle->relativePosition;
        particle->velocity = direction * (mEmitterData->ejectionInvert ? -speed : speed);
        finishBirth(particle, direction, velocity, ageMs);
    }
}
