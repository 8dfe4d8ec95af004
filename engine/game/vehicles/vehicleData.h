// VehicleData: the shared description of the drivable vehicles: body physics, collision
// tolerances, impacts and their sounds, steering and jet limits, the chase camera, the
// dust, damage and splash emitters and the water sounds (the members it shares with the
// rigid shape's datablock in RigidBodyShapeData). The kinds' datablocks derive from it.
#pragma once

#include "console/dataBlockPtrType.h"
#include "game/rigidBodyShape.h"
#include "math/mPoint.h"

class AudioProfile;
class ParticleEmitterData;

class VehicleData : public RigidBodyShapeData {
public:
    DECLARE_CONOBJECT(VehicleData, RigidBodyShapeData);

    enum Body : U32 { SoftImpactSound = 0, HardImpactSound = 1, BodySoundCount = 2 };
    static constexpr U32 DamageEmitterCount = 3;
    static constexpr U32 DamageOffsetCount = 2;
    static constexpr U32 DamageLevelCount = 2;
    static constexpr U32 SplashEmitterCount = 2;

    VehicleData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    // How many damage offsets are used: numDmgEmitterAreas within 0 .. 2.
    U32 damageAreaCount() const;

    F32 jetForce = 500.0f;
    F32 jetEnergyDrain = 0.8f;
    F32 minJetEnergy = 1.0f;
    AudioProfile* body[BodySoundCount] = {};
    // Received ids until preload resolves them.
    SimObjectId bodyId[BodySoundCount] = {};
    F32 minRollSpeed = 0.0f;
    F32 maxSteeringAngle = 0.785f;
    F32 maxDrag = 0.0f;
    F32 minDrag = 0.0f;
    ParticleEmitterData* dustEmitter = nullptr;
    SimObjectId dustEmitterId = 0;
    F32 triggerDustHeight = 3.0f;
    F32 dustHeight = 1.0f;
    ParticleEmitterData* damageEmitter[DamageEmitterCount] = {};
    SimObjectId damageEmitterId[DamageEmitterCount] = {};
    ParticleEmitterData* splashEmitter[SplashEmitterCount] = {};
    SimObjectId splashEmitterId[SplashEmitterCount] = {};
    Point3F damageEmitterOffset[DamageOffsetCount];
    F32 damageLevelTolerance[DamageLevelCount] = {};
    F32 numDmgEmitterAreas = 0.0f;
    F32 splashFreqMod = 300.0f;
    F32 splashVelEpsilon = 0.5f;
    F32 exitSplashSoundVelocity = 2.0f;
    F32 softSplashSoundVelocity = 1.0f;
    F32 mediumSplashSoundVelocity = 2.0f;
    F32 hardSplashSoundVelocity = 3.0f;
    F32 collDamageThresholdVel = 20.0f;
    F32 collDamageMultiplier = 0.05f;
};

DECLARE_DATABLOCK_PTR_TYPE(VehicleData);
