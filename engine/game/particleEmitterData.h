// ParticleEmitterData: the datablock of a particle emitter: how often and how fast it throws
// particles, in which pattern, for how long, and the particle kinds it picks from.
#pragma once

#include "game/gameBaseData.h"
#include "math/mPoint.h"

#include <vector>

class ParticleData;

class ParticleEmitterData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ParticleEmitterData, GameBaseData);

    enum EmitterType : S32 {
        Sprinkler = 0,
        Vector = 1,
        Cone = 2,
        Path = 3,
        Disc = 4,
    };
    enum PathOrigin : S32 {
        OriginOrigin = 0,
        OriginPoint = 1,
        OriginVector = 2,
        OriginTangent = 3,
    };
    static constexpr U32 MaxListText = 255;

    ParticleEmitterData();
    ~ParticleEmitterData() override;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    // The checks of registration: corrects what it can and answers false at the first
    // value it cannot accept; resolves the particles and paths strings.
    bool validate();
    // The datablock list rebuilt from the received ids.
    void resolveIds();

    // The object of that id when it is a ParticleEmitterData.
    static bool lookup(SimObjectId id, ParticleEmitterData*& out);

    static void registerFields();

    S32 ejectionPeriodMS = 100;
    S32 periodVarianceMS = 0;
    F32 ejectionVelocity = 2.0f;
    F32 velocityVariance = 1.0f;
    F32 ejectionOffset = 0.0f;
    F32 thetaMin = 0.0f;
    F32 thetaMax = 90.0f;
    F32 phiReferenceVel = 0.0f;
    F32 phiVariance = 360.0f;
    bool overrideAdvance = false;
    bool orientParticles = false;
    bool orientOnVelocity = true;
    StringTableEntry particleString = nullptr;
    S32 lifetimeMS = 0;
    S32 lifetimeVarianceMS = 0;
    bool useEmitterSizes = false;
    bool useEmitterColors = false;
    S32 emitterType = Sprinkler;
    bool ejectionInvert = false;
    bool fadeColor = false;
    bool fadeSize = false;
    bool fadeVelocity = false;
    bool fadeOffset = false;
    Point3F vector;
    F32 spreadMin = 0.0f;
    F32 spreadMax = 90.0f;
    StringTableEntry pathsString;
    S32 pathOrigin = OriginOrigin;
    F32 radiusMin = 0.0f;
    F32 radiusMax = 1.0f;

    // The kinds new particles are drawn from, and their ids (what travels to clients).
    std::vector<ParticleData*> dataBlocks;
    std::vector<SimObjectId> dataBlockIds;
    // The path datablocks of the "path" type (the effects pack's), and their ids.
    std::vector<SimDataBlock*> paths;
    std::vector<SimObjectId> pathIds;

private:
    bool resolveParticleString();
    bool validatePaths();
};

DECLARE_DATABLOCK_PTR_TYPE(ParticleEmitterData);

// The object as a ParticleEmitterData, or null when it is none (or null).
ParticleEmitterData* asParticleEmitterData(SimObject* object);
