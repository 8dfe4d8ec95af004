// ExplosionData and Explosion: the client-side effect played where something blows up or
// hits: an animated, optionally viewer-facing shape, a sound, a one-shot particle burst, up
// to four emitters that run while it lives, debris, up to five sub-explosions, a camera
// shake for the local player when near, and a light that changes over its life. The
// creator gives the explosion its datablock and transform, places it and registers it; it
// then waits out its delay, starts, runs to its ending time and deletes itself. It is never
// ghosted: it exists only where it is created.
//
// explosionData.cpp holds the datablock; explosion.cpp the explosion's life, its light and
// "calcExplosionCoverage"; explosionRender.cpp its drawing.
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "game/particleEmitter.h"
#include "math/mColor.h"
#include "sceneGraph/lightManager.h"

#include <memory>

class AudioProfile;
class DebrisData;
class ParticleEmitterData;
class TSAnimThread;
class TSShape;
class TSShapeInstance;

class ExplosionData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ExplosionData, GameBaseData);

    static constexpr U32 EmitterCount = 4;
    static constexpr U32 SubExplosionCount = 5;
    static constexpr U32 KeyCount = 4;

    ExplosionData();
    ~ExplosionData() override;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();

    // The loaded shape; null without one.
    TSShape* shape() const;

    StringTableEntry explosionShape = nullptr;
    AudioProfile* soundProfile = nullptr;
    bool faceViewer = false;
    ParticleEmitterData* particleEmitter = nullptr;
    S32 particleDensity = 10;
    F32 particleRadius = 1.0f;
    Point3F explosionScale = Point3F(1.0f, 1.0f, 1.0f);
    F32 playSpeed = 1.0f;
    ParticleEmitterData* emitter[EmitterCount] = {};
    DebrisData* debris = nullptr;
    F32 debrisThetaMin = 0.0f;
    F32 debrisThetaMax = 90.0f;
    F32 debrisPhiMin = 0.0f;
    F32 debrisPhiMax = 360.0f;
    S32 debrisNum = 1;
    S32 debrisNumVariance = 0;
    F32 debrisVelocity = 2.0f;
    F32 debrisVelocityVariance = 0.0f;
    ExplosionData* subExplosion[SubExplosionCount] = {};
    S32 delayMS = 0;
    S32 delayVariance = 0;
    S32 lifetimeMS = 1000;
    S32 lifetimeVariance = 0;
    F32 offset = 0.0f;
    F32 times[KeyCount] = {0.0f, 1.0f, 1.0f, 1.0f};
    Point3F sizes[KeyCount] = {Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f),
                               Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f)};
    bool shakeCamera = false;
    Point3F camShakeFreq = Point3F(10.0f, 10.0f, 10.0f);
    Point3F camShakeAmp = Point3F(1.0f, 1.0f, 1.0f);
    F32 camShakeDuration = 1.5f;
    F32 camShakeRadius = 10.0f;
    F32 camShakeFalloff = 10.0f;
    F32 lightStartRadius = 0.0f;
    F32 lightEndRadius = 0.0f;
    ColorF lightStartColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF lightEndColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

    // The ids received from the network (0 when none), until onAdd resolves them.
    SimObjectId soundProfileId = 0;
    SimObjectId particleEmitterId = 0;
    SimObjectId debrisId = 0;
    SimObjectId emitterIds[EmitterCount] = {};
    SimObjectId subExplosionIds[SubExplosionCount] = {};

    ResourceHandle shapeResource;
    // The shape's "ambient" sequence; -1 without a shape or such a sequence.
    S32 ambientSequence = -1;

private:
    void resolveIds();
    void repairValues();
};

DECLARE_DATABLOCK_PTR_TYPE(ExplosionData);

// The object as a ExplosionData, or null when it is none (or null).
ExplosionData* asExplosionData(SimObject* object);

class Explosion : public GameBase {
public:
    DECLARE_CONOBJECT(Explosion, GameBase);

    static constexpr U32 TickMs = 32;
    // Sub-explosions of sub-explosions stop at this depth.
    static constexpr U32 MaxGeneration = 4;

    Explosion();
    ~Explosion() override;

    bool onAdd() override;
    void onRemove() override;
    void registerLights(LightManager* manager, bool lightingScene) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;

    // Before registration: the position (the rotation kept), the surface normal and the
    // strength.
    void placeAt(const Point3F& position, const Point3F& normal, F32 strength = 1.0f);

    ExplosionData* explosionData() const { return mExplosionData; }
    // 0 for an explosion not started by another.
    U32 generation() const { return mGeneration; }
    const Point3F& normal() const { return mNormal; }
    bool hasStarted() const { return mStarted; }
    U32 currentTimeMs() const { return mCurrentTimeMs; }
    U32 endingTimeMs() const { return mEndingTimeMs; }
    S32 delayMs() const { return mDelayMs; }
    ParticleEmitter* emitter(U32 index) const { return mEmitters[index]; }
    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    const LightDescription& light() const { return mLight; }
    // The object scale after the size keys for the current time.
    Point3F keyedScale() const;

    // The generator of every explosion's own draws, seeded 3735928559.
    static MRandomLCG& random();

private:
    void applyOffset();
    void shakeLocalCamera();
    bool explode();
    void spawnDebris();
    void spawnSubExplosions();
    void startShape();
    void startParticles();
    void updateEmitters(F32 dt);
    void updateSizeKeys();
    Matrix44F drawingTransform(const Point3F& cameraPosition) const;

    ExplosionData* mExplosionData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    TSAnimThread* mAmbientThread = nullptr;
    SimObjectPtr<ParticleEmitter> mEmitters[ExplosionData::EmitterCount];
    U32 mCurrentTimeMs = 0;
    U32 mEndingTimeMs = 1000;
    F32 mRandomAngle = 0.0f;
    LightDescription mLight;
    Point3F mNormal = Point3F(0.0f, 0.0f, 1.0f);
    F32 mStrength = 1.0f;
    bool mStarted = false;
    S32 mDelayMs = 0;
    F32 mFogAmount = 0.0f;
    U32 mGeneration = 0;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
