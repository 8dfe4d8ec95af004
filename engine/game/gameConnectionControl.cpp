// GameConnection: the control object, the client's lag icon and the server's sound
// requests.
#include "game/gameConnection.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "game/camera.h"
#include "game/gameConnectionEvents.h"
#include "game/player.h"
#include "game/shapeBase.h"

// A shape driven by another connection or object is released by it first, so each shape
// has one driver.
void GameConnection::setControlObject(ShapeBase* object) {
    Con::logDebugIn(Con::LogSystem::Network, "GameConnection.setControlObject: %0x",
                    object ? object->getId() : 0);
    // Naming the current object again, or null when there is none, changes nothing: the assignment
    // count stays and the script is not called.
    if (getControlObject() == object) {
        return;
    }
    if (ShapeBase* old = getControlObject()) {
        old->setControllingClient(nullptr);
    }
    if (object) {
        if (ShapeBase* controller = object->getControllingObject()) {
            controller->setControlObject(nullptr);
        }
        // The other connection runs this whole method with null, which also clears the shape's
        // controlling client. That is why this connection is set as the driver only afterwards; in
        // the reverse order the release would wipe it.
        GameConnection* other = object->getControllingClient();
        if (other && other != this) {
            other->setControlObject(nullptr);
        }
        object->setControllingClient(this);
    }
    // Each real change, including one to null, advances the assignment count and marks the control
    // state as undelivered.
    mControlObject = object;
    ++mControlAssignment;
    mControlStateDelivered = false;
    setScopeObject(object);
    // The script is called last, so it already sees the new control object. Id 0 tells it there is
    // none.
    if (isProperlyAdded()) {
        const Con::NumberText id{U32(object ? object->getId() : 0)};
        Con::executeObjectMethod(this, 2, "onControlObjectChanged", id.text);
    }
}

// A camera counts as present at the body when it orbits no other member's avatar.
bool GameConnection::isPresentAtBody() const {
    ShapeBase* control = getControlObject();
    if (!control) {
        return false;
    }
    Camera* camera = dynamic_cast<Camera*>(control);
    if (!camera) {
        return true;
    }
    GameBase* orbited = camera->orbitObject();
    // A camera that orbits nothing counts as away from the body.
    if (!orbited) {
        return false;
    }
    // Orbiting something that is not a Player counts as present, and so does orbiting the member's
    // own player.
    return !dynamic_cast<Player*>(orbited) || orbited == getPlayerObject();
}

// Where the member is: the control object, or what its camera orbits.
Matrix44F GameConnection::getHere() const {
    ShapeBase* control = getControlObject();
    if (!control) {
        Con::logError("GameConnection::getHere():No control object");
        return Matrix44F();
    }
    Camera* camera = dynamic_cast<Camera*>(control);
    // An orbited object gives its render transform, while the control object itself, including a
    // camera that orbits nothing, gives its plain transform.
    GameBase* orbited = camera ? camera->orbitObject() : nullptr;
    return orbited ? orbited->getRenderTransform() : control->getTransform();
}

void GameConnection::detectLag() {
    const S32 quietMs = S32(Sim::currentTime() - mLastPacketTimeMs);
    const bool lagging = quietMs > smLagThresholdMs;
    // Only a change of state reaches the script, not every check. Silence exactly as long as the
    // threshold is not yet lag.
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
    // Without a control object there is no point to measure from, so the sound is sent whatever
    // its distance.
    ShapeBase* control = getControlObject();
    if (control) {
        Point3F at;
        transform->getColumn(3, at);
        const Point3F from = control->getPosition();
        const F32 reach = profile->mDescription ? profile->mDescription->getSettings().maxDistance
                                                : SoundSettings().maxDistance;
        const Point3F d(at.x - from.x, at.y - from.y, at.z - from.z);
        // Squares are compared to spare a root, and a sound exactly at the limit is dropped: with
        // a reach of 50 and an offset of (30, 40, 0), 900 + 1600 equals 2500 and nothing is sent.
        if (d.x * d.x + d.y * d.y + d.z * d.z >= reach * reach) {
            return;
        }
    }
    postNetEvent(new Sim3DAudioEvent(profile, *transform));
}
