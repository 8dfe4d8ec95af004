// fxLightData: the look and animation of an animated light (fxLight): its colour,
// brightness, radius, offset and flare rotation, each fixed or played from a string of
// letter keys, and its flare. Shared by every light that uses it.
#pragma once

#include "game/gameBaseData.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class fxLightData : public GameBaseData {
public:
    DECLARE_CONOBJECT(fxLightData, GameBaseData);

    // Flare blending.
    enum BlendModes : S32 {
        BlendAdditive = 0,     // source alpha, one
        BlendAlpha = 1,        // source alpha, one minus source alpha
        BlendPureAdditive = 2, // one, one
    };

    fxLightData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    bool lightOn = true;
    F32 radius = 10.0f;
    F32 brightness = 1.0f;
    ColorF colour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

    bool flareOn = false;
    bool flareTP = true;
    StringTableEntry flareBitmap;
    ColorF flareColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    bool constantSizeOn = false;
    F32 constantSize = 1.0f;
    F32 nearSize = 3.0f;
    F32 farSize = 0.5f;
    F32 nearDistance = 10.0f;
    F32 farDistance = 30.0f;
    F32 fadeTime = 0.1f;
    S32 blendMode = BlendAdditive;

    bool animColour = false;
    bool animBrightness = false;
    bool animRadius = false;
    bool animOffsets = false;
    bool animRotation = false;
    bool linkFlare = true;
    bool linkFlareSize = false;

    ColorF minColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF maxColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 minBrightness = 0.0f;
    F32 maxBrightness = 1.0f;
    F32 minRadius = 0.1f;
    F32 maxRadius = 20.0f;
    Point3F startOffset = Point3F(-5.0f, 0.0f, 0.0f);
    Point3F endOffset = Point3F(5.0f, 0.0f, 0.0f);
    F32 minRotation = 0.0f;
    F32 maxRotation = 359.0f;

    bool singleColourKeys = true;
    StringTableEntry redKeys;
    StringTableEntry greenKeys;
    StringTableEntry blueKeys;
    StringTableEntry brightnessKeys;
    StringTableEntry radiusKeys;
    StringTableEntry offsetKeys;
    StringTableEntry rotationKeys;

    F32 colourTime = 5.0f;
    F32 brightnessTime = 5.0f;
    F32 radiusTime = 5.0f;
    F32 offsetTime = 5.0f;
    F32 rotationTime = 5.0f;

    bool lerpColour = true;
    bool lerpBrightness = true;
    bool lerpRadius = true;
    bool lerpOffset = true;
    bool lerpRotation = true;
};

DECLARE_DATABLOCK_PTR_TYPE(fxLightData);
