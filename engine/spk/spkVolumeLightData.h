// spkVolumeLightData: a volumetric light shaft, a universal static light with a texture,
// the shaft's length and extents, its subdivision and the colours at its foot and tail.
//
// Stream, after kvUniversalStaticLightData's: Texture (sized string); lpDistance,
// ShootDistance, Xextent, Yextent (f32), SubdivideU, SubdivideV (32 bits); FootColour,
// TailColour (colours).
#pragma once

#include "game/kvUniversalStaticLightData.h"
#include "math/mColor.h"

class spkVolumeLightData : public kvUniversalStaticLightData {
public:
    DECLARE_CONOBJECT(spkVolumeLightData, kvUniversalStaticLightData);

    spkVolumeLightData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    StringTableEntry texture = nullptr;
    F32 lpDistance = 8.0f;
    F32 shootDistance = 15.0f;
    F32 xExtent = 6.0f;
    F32 yExtent = 6.0f;
    S32 subdivideU = 32;
    S32 subdivideV = 32;
    ColorF footColour = ColorF(1.0f, 1.0f, 1.0f, 0.2f);
    ColorF tailColour = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
};
