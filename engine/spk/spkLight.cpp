// spkLight: a client's dynamic light, submitted each frame at the object's place.
#include "spk/spkLight.h"

#include "console/sim.h"
#include "game/gameConnection.h"

// Shows a datablock's light on a client by submitting a private copy of it for each ordinary
// frame. onNewDataBlock must have supplied the description before registerLights has anything to
// submit. Position, dimming and direction are worked out afresh on the copy, so the shared
// datablock stays unchanged.
IMPLEMENT_CONOBJECT(spkLight);

namespace {

// The kinds whose direction turns with the object.
bool isAimed(S32 type) {
    return type == LightDescription::Spot || type == LightDescription::Vector ||
           type == LightDescription::KVStaticSpot;
}

void scaleColour(ColorF& colour, F32 factor) {
    colour.red *= factor;
    colour.green *= factor;
    colour.blue *= factor;
    colour.alpha *= factor;
}

} // namespace

spkLight::spkLight() {
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
}

bool spkLight::onAdd() {
    GameConnection* server = GameConnection::getConnectionToServer();
    // The connection is tested first, so without a server the parent's registration is not begun.
    if (!server || !Parent::onAdd()) {
        return false;
    }
    addToWorld();
    server->addObject(this);
    Sim::lightSet()->addObject(this);
    return true;
}

void spkLight::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

bool spkLight::onNewDataBlock(GameBaseData* dataBlock) {
    auto* data = dynamic_cast<spkLightData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mLightData = data;
    // Kept unrotated: registerLights turns this vector, not its last result, so rotations do not
    // add up over frames.
    mDirection = data->light.direction;
    return true;
}

void spkLight::registerLights(LightManager* manager, bool lightingScene) {
    if (lightingScene || !visible || !mLightData) {
        return;
    }
    // Starting from a fresh copy keeps dimming from compounding: a factor of 0.5 gives half the
    // colour in each frame, not a quarter in the second.
    mLight = mLightData->light;
    mLight.position = renderPosition();
    if (intensityFactor < 1.0f) {
        scaleColour(mLight.color, intensityFactor);
        scaleColour(mLight.ambientColor, intensityFactor);
    }
    if (isAimed(mLight.type)) {
        getRenderTransform().rotateVectorTo(mDirection, mLight.direction);
    }
    manager->submitLight(&mLight);
}

bool spkLight::queueRenderImages(SceneRenderPass*, U32, U32, bool) {
    return false;
}
