// The client's control object, as installed by the session.
#include "game/clientControl.h"

namespace {

// Before game start the client controls nothing.
class NoControl : public ClientControl {
public:
    SceneObject* controlObject() override { return nullptr; }
    bool controlChainUsesEyePoint() override { return false; }
    bool isFirstPersonView() override { return false; }
    bool cameraTransform(Matrix44F*) override { return false; }
};

NoControl gNoControl;
ClientControl* gControl = &gNoControl;

} // namespace

void setClientControl(ClientControl* control) {
    gControl = control ? control : &gNoControl;
}

ClientControl& clientControl() {
    return *gControl;
}
