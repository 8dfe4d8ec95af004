// spkLightData and spkLight: a dynamic light as an effect. The datablock holds one light
// description; the light object, which lives on clients only and is never sent, submits a
// copy of it each frame at its own position, dimmed by its intensity factor.
//
// spkLightData stream, after GameBaseData's: type (3 bits); direction (three f32); color
// red, green, blue, ambientColor red, green, blue, radius, kvSpotAngle (f32; alphas are not
// sent); kvCastsShadows (byte); kvLocalAmbientAmount (f32); kvSmoothSpotLight,
// kvDoubleSidedAmbient (bytes); kvLightingModelName (sized string); kvUseNormals,
// kvDiffuseRestrictZone, kvAmbientRestrictZone (bytes).
#pragma once

#include "game/gameBase.h"
#include "sceneGraph/lightManager.h"

class spkLightData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkLightData, GameBaseData);

    static constexpr U32 TypeBits = 3;
    static constexpr U32 LightingModelCount = 6;
    // The lighting-model names, long forms and the short forms script may give instead.
    static const char* const LightingModelNames[LightingModelCount];
    static const char* const LightingModelShortNames[LightingModelCount];

    spkLightData();
    static void registerFields();
    // On the server: halves a legacy light's colour and expands a short lighting-model name.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    LightDescription light;
    bool madeForLegacyLighting = false;
};

DECLARE_DATABLOCK_PTR_TYPE(spkLightData);

class spkLight : public GameBase {
public:
    DECLARE_CONOBJECT(spkLight, GameBase);

    // A local object of the client.
    spkLight();

    // Clients only: refused without a connection to a server.
    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void registerLights(LightManager* manager, bool lightingScene) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;

    spkLightData* lightData() const { return mLightData; }
    // The description last submitted.
    const LightDescription& light() const { return mLight; }

    // Set by the adapter: the effect's strength (below 1 dims the colours) and scope.
    F32 intensityFactor = 1.0f;
    bool visible = true;

private:
    spkLightData* mLightData = nullptr;
    LightDescription mLight;
    Point3F mDirection = Point3F(0.0f, 0.0f, -1.0f);
};
