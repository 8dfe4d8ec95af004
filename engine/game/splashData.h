// SplashData: the datablock of a splash, the rings of liquid thrown up where something hits
// a liquid surface, with up to three particle emitters and one explosion. Scripts declare
// it; the server sends it to every client, which loads its textures.
#pragma once

#include "dgl/textureHandle.h"
#include "game/gameBaseData.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class AudioProfile;
class ExplosionData;
class ParticleEmitterData;

class SplashData : public GameBaseData {
public:
    DECLARE_CONOBJECT(SplashData, GameBaseData);

    static constexpr U32 EmitterCount = 3;
    static constexpr U32 KeyCount = 4;
    static constexpr U32 TextureCount = 2;

    static void registerFields();

    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    AudioProfile* soundProfile = nullptr;
    Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
    ParticleEmitterData* emitterList[EmitterCount] = {};
    S32 delayMS = 0;
    S32 delayVariance = 0;
    S32 lifetimeMS = 1000;
    S32 lifetimeVariance = 0;
    F32 width = 4.0f;
    S32 numSegments = 10;
    F32 velocity = 5.0f;
    F32 height = 0.0f;
    F32 acceleration = 0.0f;
    F32 times[KeyCount] = {0.0f, 1.0f, 1.0f, 1.0f};
    ColorF colors[KeyCount] = {ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f),
                               ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)};
    StringTableEntry textureName[TextureCount] = {nullptr, nullptr};
    F32 texWrap = 1.0f;
    F32 texFactor = 3.0f;
    F32 ejectionFreq = 5.0f;
    F32 ejectionAngle = 45.0f;
    F32 ringLifetime = 1.0f;
    F32 startRadius = 0.5f;
    ExplosionData* explosion = nullptr;

    // The ids received from the server (0 when none), until the preload resolves them.
    SimObjectId emitterIds[EmitterCount] = {};
    SimObjectId explosionId = 0;
    // Loaded on clients from the texture names.
    TextureHandle textures[TextureCount];
};

DECLARE_DATABLOCK_PTR_TYPE(SplashData);

// The object as a SplashData, or null when it is none (or null).
SplashData* asSplashData(SimObject* object);
