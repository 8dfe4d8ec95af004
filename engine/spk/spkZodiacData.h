// spkZodiacData: a textured disc projected onto the ground under an effect: its texture,
// radius and vertical reach, rotation, growth, colour, blend and the surfaces it shows on.
// The zodiac lists and the residue manager read its flag word (spkZodiacFlags).
//
// Stream, after GameBaseData's: texture (sized string); radius, verticalRange x and y,
// startAngle, rotationRate, growInTime, shrinkOutTime, growthRate (f32); color (colour); the
// flag word (32 bits), from which the receiver sets blend and every bool.
#pragma once

#include "dgl/textureHandle.h"
#include "game/gameBaseData.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class spkZodiacData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkZodiacData, GameBaseData);

    enum Blend : S32 { BlendNormal = 0, BlendAdditive = 1, BlendSubtractive = 2 };

    spkZodiacData() = default;
    static void registerFields();
    // Builds the flag word from the fields.
    bool onAdd() override;
    // Clients load the texture; on both sides a vertical range of 0 0 becomes the radius.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // Degrees, at t seconds with the speed factor.
    F32 calcRotationAngle(F32 t, F32 speedFactor) const;
    U32 zodiacFlags() const { return mZodiacFlags; }
    // The flag word the fields give now.
    U32 computeFlags() const;
    const TextureHandle& texture() const { return mTexture; }

    StringTableEntry textureName = nullptr;
    F32 radius = 1.0f;
    Point2F verticalRange = Point2F(0.0f, 0.0f);
    bool scaleVerticalRange = true;
    F32 startAngle = 0.0f;   // degrees
    F32 rotationRate = 0.0f; // degrees per second
    F32 growInTime = 0.0f;
    F32 shrinkOutTime = 0.0f;
    F32 growthRate = 0.0f; // radius units per second
    ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    S32 blend = BlendNormal;
    bool showOnTerrain = true;
    bool showOnInteriors = true;
    bool trackOrientConstraint = false;
    bool interiorHorizontalOnly = false;
    bool interiorIgnoreVertical = false;
    bool interiorIgnoreBackfaces = false;
    bool interiorIgnoreOpaque = false;
    bool interiorIgnoreTransparent = true;

    // The flag word, built at onAdd or as received.
    U32 mZodiacFlags = 0;

private:
    TextureHandle mTexture;
};

DECLARE_DATABLOCK_PTR_TYPE(spkZodiacData);
