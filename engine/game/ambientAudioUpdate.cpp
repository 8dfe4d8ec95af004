// The game's part of the ambient manager's frame: finding where the control camera is.
#include "audio/ambientAudioManager.h"

namespace {

// The place is found from the client's game connection and its control camera's view
// transform: a ray 2,000 units down from the camera against the interiors gives the
// interior and its inside value, and the water blocks tell whether the listener is under
// water. The control camera and the container's ray are not part of the game yet, so no
// place is found, and the frame stops the interior sounds as it does without a camera.
bool findCameraPlace(AmbientPlace&) {
    return false;
}

} // namespace

void AmbientAudioManager::update() {
    AmbientPlace place;
    const bool located = findCameraPlace(place);
    applyPlace(located, place);
}
