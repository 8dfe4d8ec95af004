// AmbientAudioManager's frame: the camera's place, asked of the place finder the game
// installs.
#include "audio/ambientAudioManager.h"

namespace {
// Borrowed, not owned: nothing here deletes it, so an installed finder must stay alive until it is
// replaced or cleared with null.
const AmbientPlaceFinder* gFinder = nullptr;
} // namespace

void AmbientAudioManager::setPlaceFinder(const AmbientPlaceFinder* finder) {
    gFinder = finder;
}

// The reset keeps an earlier call's values out; with no finder it answers true and leaves the
// default place.
bool AmbientAudioManager::getOutsideScale(const Point3F& camera, AmbientPlace& place) {
    place = AmbientPlace();
    return !gFinder || gFinder->findPlace(*this, camera, place);
}

void AmbientAudioManager::update() {
    AmbientPlace place;
    Point3F position;
    bool located = gFinder && gFinder->findCamera(position);
    if (located) {
        located = getOutsideScale(position, place);
    }
    if (located && !place.interior) {
        // A true located implies a finder, hence no second null test.
        gFinder->findWater(place);
    }
    applyPlace(located, place);
}
