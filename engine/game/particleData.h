// ParticleData: the datablock of one kind of particle: how it moves, how long it lives, how
// it spins, its texture frames and its colour and size at four keys of its life.
#pragma once

#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class MRandomLCG;
struct Particle;

class ParticleData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(ParticleData, SimDataBlock);

    static constexpr U32 MaxFrames = 50;
    static constexpr U32 KeyCount = 4;
    static constexpr U32 MaxFramesPerSec = 200;

    ParticleData();
    ~ParticleData() override;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    // The checks of registration: corrects what it can (one warning each) and answers false
    // at the first value it cannot accept.
    bool validate();
    // Client: binds a texture per named frame slot and counts them.
    void loadTextures();
    // The rest of a birth: inherited velocity, constant acceleration, lifetime and spin.
    void initializeParticle(Particle* particle, const Point3F& inheritVelocity,
                            MRandomLCG& random) const;

    static void registerFields();

    F32 dragCoefficient = 0.0f;
    F32 windCoefficient = 1.0f;
    F32 gravityCoefficient = 0.0f;
    F32 inheritedVelFactor = 0.0f;
    F32 constantAcceleration = 0.0f;
    S32 lifetimeMS = 1000;
    S32 lifetimeVarianceMS = 0;
    F32 spinSpeed = 0.0f;
    F32 spinRandomMin = 0.0f;
    F32 spinRandomMax = 0.0f;
    bool useInvAlpha = false;
    bool animateTexture = false;
    S32 framesPerSec = 1;
    // textureName is the first slot.
    StringTableEntry animTexName[MaxFrames] = {};
    ColorF colors[KeyCount];
    F32 sizes[KeyCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    F32 times[KeyCount] = {0.0f, 1.0f, 2.0f, 2.0f};
    bool kvAllowLighting = false;
    bool constrainPos = false;

    TextureHandle textures[MaxFrames];
    U32 numFrames = 1;
};

DECLARE_DATABLOCK_PTR_TYPE(ParticleData);

// The object as a ParticleData, or null when it is none (or null).
ParticleData* asParticleData(SimObject* object);
