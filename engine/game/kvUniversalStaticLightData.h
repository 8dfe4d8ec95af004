// kvUniversalStaticLightData: the datablock of the lighting add-on's placeable light. To
// the animated light's look it adds whether the light is static (lit into the scene's light
// maps), point or spot, the add-on's lighting model, shadow and zone options, and where
// it sits on a shape it is attached to.
#pragma once

#include "game/fxLightData.h"
#include "math/mMatrix.h"

class kvUniversalStaticLightData : public fxLightData {
public:
    DECLARE_CONOBJECT(kvUniversalStaticLightData, fxLightData);

    kvUniversalStaticLightData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    bool staticLight = false;
    bool spotLight = false;
    F32 spotAngle = 1.0f; // full cone angle, degrees
    bool advancedLightingModel = true;
    bool effectsDTSObjects = true;
    bool castsShadows = true;
    bool diffuseRestrictZone = false;
    bool ambientRestrictZone = false;
    F32 localAmbientAmount = 0.0f;
    bool smoothSpotLight = false;
    bool doubleSidedAmbient = false;
    StringTableEntry lightingModelName;
    bool useNormals = true;
    S32 mountPoint = 0;
    // MountPosition and MountRotation are its translation and rotation.
    Matrix44F mountMatrix;
};

DECLARE_DATABLOCK_PTR_TYPE(kvUniversalStaticLightData);
