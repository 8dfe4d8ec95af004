// Sun: the mission's directional light, from azimuth and elevation, with its colour and
// ambient colour. Made on the server and ghosted to every client, where it joins
// "LightSet" (which drops it when it is deleted) and submits a sun light (type 2) to the light
// manager each frame.
#pragma once

#include "sceneGraph/lightManager.h"
#include "sim/netObject.h"

class Sun : public NetObject {
public:
    DECLARE_CONOBJECT(Sun, NetObject);

    static constexpr U32 UpdateMask = 0x1;

    Sun();
    static void registerFields();

    bool onAdd() override;
    void inspectPostApply() override;
    void registerLights(LightManager* manager, bool staticLighting) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // The direction the light shines along for the angles in degrees, after clamping the
    // azimuth to 0..359 and the elevation to -360..360.
    static Point3F directionFrom(F32 azimuth, F32 elevation);

    const LightDescription& light() const { return mLight; }
    const LightDescription& renderLight() const { return mRenderLight; }

private:
    // Normalises the direction and clamps both colours to 0..1.
    void conform();

    LightDescription mLight;
    LightDescription mRenderLight;
    F32 mAzimuth = 0.0f;
    F32 mElevation = 35.0f;
};
