// The client's control object as the effects below the shapes see it: an explosion shakes
// the camera of a control object near it, a light's flare is tested from the control
// camera. The session installs the game connection's answers at game start
// (setClientControl); without them the client has no control object.
#pragma once

#include "platform/types.h"

struct Matrix44F;
class SceneObject;

class ClientControl {
public:
    virtual ~ClientControl() = default;
    // The control object of the connection to the server; null without one.
    virtual SceneObject* controlObject() = 0;
    // Whether an object controlled from the control object, at any depth, looks through
    // its eye point.
    virtual bool controlChainUsesEyePoint() = 0;
    // Whether the control object is seen in first person.
    virtual bool isFirstPersonView() = 0;
    // The control camera without a blend step; false without one.
    virtual bool cameraTransform(Matrix44F* transform) = 0;
};

// Null removes them.
void setClientControl(ClientControl* control);
ClientControl& clientControl();
