// GameConnection: the control object, the client's lag icon and the server's sound
// requests.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "game/gameConnectionEvents.h"
#include "game/shapeBase.h"
#include "platform/platformString.h"

// A shape driven by another connection is released by it first, so each shape has one.
void GameConnection::setControlObject(ShapeBase* object) {
    Con::logDebugIn(Con::LogSystem::Network, "GameConnection.setControlObject: %0x",
                    object ? object->getId() : 0);
    if (getControlObject() == object) {
        return;
    }
    if (ShapeBase* old = getControlObject()) {
        old->setControllingClient(nullptr);
    }
    if (object) {
        GameConnection* other = object->getControllingClient();
        if (other && other != this) {
            other->setControlObject(nullptr);
        }
        object->setControllingClient(this);
    }
    mControlObject = object;
    setScopeObject(object);
    if (isProperlyAdded()) {
        char id[16];
        formatBuffer(id, sizeof(id), "%u", object ? object->getId() : 0);
        Con::executeObjectMethod(this, 2, "onControlObjectChanged", id);
    }
}

void GameConnection::detectLag() {
    const S32 quietMs = S32(Sim::currentTime() - mLastPacketTimeMs);
    const bool lagging = quietMs > smLagThresholdMs;
    if (lagging == mLagShown) {
        return;
    }
    mLagShown = lagging;
    Con::executeObjectMethod(this, 2, "setLagIcon", lagging ? "true" : "false");
}

// ---- Sound requests -----------------------------------------------------------------------

void GameConnection::play2D(AudioProfile* profile) {
    postNetEvent(new Sim2DAudioEvent(profile));
}

void GameConnection::play3D(AudioProfile* profile, const Matrix44F* transform) {
    if (!transform) {
        play2D(profile);
        return;
    }
    ShapeBase* control = getControlObject();
    if (control) {
        Point3F at;
        transform->getColumn(3, at);
        const Point3F from = control->getPosition();
        const F32 reach = profile->mDescription ? profile->mDescription->getSettings().maxDistance
                                                : SoundSettings().maxDistance;
        const Point3F d(at.x - from.x, at.y - from.y, at.z - from.z);
        if (d.x * d.x + d.y * d.y + d.z * d.z >= reach * reach) {
            return;
        }
    }
    postNetEvent(new Sim3DAudioEvent(profile, *transform));
}
