// GameConnection: the control object and the client's lag icon.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/log.h"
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
