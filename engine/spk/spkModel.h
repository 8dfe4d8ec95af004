// spkModelData and spkModel: a shape shown as an effect. The model lives on clients only and
// is never sent; it plays one sequence of its shape, may force material flags on or off,
// fades with its effect and draws opaque and translucent parts as separate images.
//
// spkModelData stream, after GameBaseData's: shapeFile, sequence (sized strings);
// sequenceRate, alphaMult (f32); useVertexAlpha (byte); forceOnMaterialFlags,
// forceOffMaterialFlags (32 bits), sequenceOffset (f32); textureFiltering (bit); fogMult
// (f32); receiveSunLight, useAdaptiveSelfIllumination, useCustomAmbientLighting,
// customAmbientSelfIllumination (bits); customAmbientLighting (colour); receiveLMLighting
// (bit).
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "math/mColor.h"

class TSShape;

class spkModelData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkModelData, GameBaseData);

    spkModelData();
    ~spkModelData() override;
    static void registerFields();
    // Clients load the shape (and its materials, through one instance made and dropped).
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The loaded shape; null without one.
    TSShape* shape() const;

    StringTableEntry shapeFile = nullptr;
    StringTableEntry sequence = nullptr;
    F32 sequenceRate = 1.0f;
    F32 alphaMult = 1.0f;
    bool useVertexAlpha = false;
    S32 forceOnMaterialFlags = 0;
    S32 forceOffMaterialFlags = 0;
    F32 sequenceOffset = 0.0f; // seconds
    bool textureFiltering = true;
    F32 fogMult = 1.0f;
    bool receiveSunLight = true;
    bool receiveLMLighting = true;
    bool useAdaptiveSelfIllumination = false;
    bool useCustomAmbientLighting = false;
    bool customAmbientSelfIllumination = false;
    ColorF customAmbientLighting = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF customAmbientLightingWhenOff = ColorF(0.0f, 0.0f, 0.0f, 1.0f);

    ResourceHandle shapeResource;
};

DECLARE_DATABLOCK_PTR_TYPE(spkModelData);
