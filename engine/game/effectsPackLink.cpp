// The link the effects pack installs.
#include "game/effectsPackLink.h"

namespace {
const EffectsPackLink* gLink = nullptr;
} // namespace

void setEffectsPackLink(const EffectsPackLink* link) {
    gLink = link;
}

const EffectsPackLink* effectsPackLink() {
    return gLink;
}
