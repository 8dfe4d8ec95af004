// ParticleEmitter: the client-side object that throws, moves, ages and draws particles for
// its owner (emitter nodes, splashes, foot puffs). It is not a script class and is never
// ghosted: each client runs its own, in its client tick list. The owner gives it a
// ParticleEmitterData, registers it and feeds it with one of the emission calls; it joins
// the client scene, container and tick list with its first particle.
//
// particleEmitter.cpp holds life, emission and update; particleEmitterShapes.cpp the shaped
// emitter types; particleEmitterRender.cpp the drawing.
#pragma once

#include "core/vector.h"
#include "game/particlePool.h"
#include "game/gameBase.h"
#include "game/particlePaths.h"
#include "lighting/kvParticleLighting.h"
#include "math/mBox.h"
#include "math/mColor.h"

#include <memory>

class MRandomLCG;
class ParticleEmitterData;

class ParticleEmitter : public GameBase {
    typedef GameBase Parent;

public:
    static constexpr U32 KeyCount = 4;

    ParticleEmitter();
    ~ParticleEmitter() override;

    bool onAdd() override;
    void onRemove() override;
    void setTransform(const Matrix44F& transform) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;

    // ---- Emission (positions in world space, steps in milliseconds) ----
    // Sprinkler emission along start..end; velocity is handed on to the particles.
    void emitParticles(const Point3F& start, const Point3F& end, const Point3F& axis,
                       const Point3F& velocity, U32 ms);
    // From the last end point (when asked and one is stored) or from point, to point.
    void emitFromLastPosition(const Point3F& point, bool useLastPosition, const Point3F& axis,
                              const Point3F& velocity, U32 ms);
    // A burst of count particles within radius of point, on the normal's side.
    void emitAtPoint(const Point3F& point, const Point3F& normal, F32 radius,
                     const Point3F& velocity, S32 count);
    // The emitter types "vector", "cone", "path" and "disc", in the ejection frames.
    void emitShapedParticles(const Point3F& start, const Point3F& end, const Point3F& velocity,
                             U32 ms);
    void emitShapedFromLastPosition(const Point3F& point, bool useLastPosition,
                                    const Point3F& velocity, U32 ms);
    // Remembers point as the origin of emitter-relative particles and emits in the frame
    // of transform.
    void emitFromTransform(const Matrix44F& transform, const Point3F& point,
                           const Point3F& velocity, U32 ms);
    void updateEjectionFrames(const Matrix44F& transform);
    // One curve per path datablock of the emitter datablock, over the parameters 0 to 1.
    void buildPathCurves();
    void deletePathCurves();
    U32 pathCurveCount() const { return U32(mPathCurves.size()); }

    // ---- Settings ----
    void setSizes(const F32 sizes[KeyCount]);
    void setColors(const ColorF colors[KeyCount]);
    void setFadeAmount(F32 amount) { mFadeAmount = amount; }
    // Emission no longer moves the object box.
    void setFixedBox(const Box3F& box);
    // The emitter deletes itself once its last particle has died.
    void deleteWhenEmpty();
    bool isDeleteWhenEmpty() const { return mDeleteWhenEmpty; }
    // Every particle back to the pool at once.
    void deleteParticles();

    // Draws the particles with the current projection and model-view (camera) matrices;
    // cameraPosition places oriented particles.
    void renderParticles(const Point3F& cameraPosition);

    // ---- Reading ----
    ParticleEmitterData* emitterData() const { return mEmitterData; }
    // Newest first.
    const Particle* firstParticle() const { return mParticles; }
    U32 particleCount() const;
    // Mean red, green and blue of the live particles with alpha 1; (0, 0, 0, 1) with none.
    ColorF averageColor() const;
    U32 internalClockMs() const { return mInternalClockMs; }
    U32 nextParticleTimeMs() const { return mNextParticleTimeMs; }
    S32 lifetimeMs() const { return mLifetimeMs; }
    bool isDead() const { return mDead; }
    bool isBoxDirty() const { return mBoxDirty; }

    // Kinds, periods, lifetimes, speeds, spins and sprinkler angles: one generator for every
    // emitter, seeded 1.
    static MRandomLCG& random();

private:
    // The birth every emitter type shares: the particle at the head of the list, its kind
    // and its speed.
    Particle* beginBirth(const Point3F& position, Point3F& base, F32& speed);
    void finishBirth(Particle* particle, const Point3F& direction, const Point3F& velocity,
                     U32 ageMs);
    void addParticle(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                     const Point3F& perpendicular, U32 ageMs);
    void addVectorParticle(const Point3F& position, const Point3F& velocity, U32 ageMs);
    void addConeParticle(const Point3F& position, const Point3F& velocity, U32 ageMs);
    void addDiscParticle(const Point3F& position, const Point3F& velocity, U32 ageMs);
    // One particle on every path curve.
    void addPathParticles(const Point3F& position, const Point3F& velocity, U32 ageMs);
    // The shaped types' speed and birth offset after the fade flags.
    F32 fadedSpeed(F32 speed) const;
    F32 fadedOffset() const;

    // One birth of the segment emission: at position, with age ageMs.
    struct SegmentBirth {
        const Point3F* axis = nullptr;
        Point3F perpendicular;
    };
    void birthAt(const SegmentBirth& birth, const Point3F& position, const Point3F& velocity,
                 U32 ageMs);
    void emitSegment(const SegmentBirth& birth, const Point3F& start, const Point3F& end,
                     const Point3F& velocity, U32 ms);
    // Ages the newest particle to the end of the step, or drops it when that outlives it.
    void advanceNewest(U32 ms);
    bool lifetimeOver() const { return mLifetimeMs > 0 && mElapsedMs > mLifetimeMs; }
    bool canEmit() const;
    bool updateBBox();
    void joinScene();
    void updateParticle(Particle* particle, U32 ms, F32 fade) const;
    void removeParticle(Particle* particle, Particle* previous);
    void drawParticle(const Particle& particle, const Matrix44F& cameraToEmitter,
                      const Point3F& cameraPosition);

    ParticleEmitterData* mEmitterData = nullptr;
    bool mBoxDirty = true;
    Particle* mParticles = nullptr;
    U32 mInternalClockMs = 0;
    U32 mNextParticleTimeMs = 0;
    Point3F mLastPosition;
    bool mHasLastPosition = false;
    bool mDeleteWhenEmpty = false;
    bool mDead = false;
    S32 mLifetimeMs = 0;
    S32 mElapsedMs = 0;
    F32 mSizes[KeyCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    ColorF mColors[KeyCount];
    F32 mFadeAmount = 1.0f;
    Point3F mFrameVector;
    Point3F mFrameVectorNormalised;
    Point3F mConeAxis;
    Point3F mConeEdgeLow;
    Point3F mConeEdgeHigh;
    Point3F mDiscAxis;
    Point3F mDiscX;
    // A path's curve, its multiplier and its points as the datablock gives them, which the
    // ejection frames turn.
    struct PathCurve {
        std::unique_ptr<ParticlePathCurve> curve;
        F32 mult = 1.0f;
        Vector<Point3F> points;
    };
    Vector<PathCurve> mPathCurves;
    bool mBoxFixed = false;
    Point3F mLastEmitPoint;
    // The lighting add-on's lighting of the particles while they are drawn.
    kvParticleLighting mLighting;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
