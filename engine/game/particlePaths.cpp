// The link to the effects pack's particle paths, installed at the pack's start.
#include "game/particlePaths.h"

namespace {
const ParticlePathLink* gLink = nullptr;
} // namespace

void setParticlePathLink(const ParticlePathLink* link) {
    gLink = link;
}

const ParticlePathLink* particlePathLink() {
    return gLink;
}

bool isParticlePath(SimObject* object) {
    const Point3F* points = nullptr;
    U32 count = 0;
    F32 mult = 0.0f;
    return object && gLink && gLink->describePath(object, &points, &count, &mult);
}
