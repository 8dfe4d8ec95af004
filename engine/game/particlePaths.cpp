// The link to the effects pack's particle paths, installed at the pack's start.
#include "game/particlePaths.h"

namespace {
const ParticlePathLink* particlePathsGLink = nullptr;
} // namespace

void setParticlePathLink(const ParticlePathLink* link) {
    particlePathsGLink = link;
}

const ParticlePathLink* particlePathLink() {
    return particlePathsGLink;
}

bool isParticlePath(SimObject* object) {
    const Point3F* points = nullptr;
    U32 count = 0;
    F32 mult = 0.0f;
    return object && particlePathsGLink &&
           particlePathsGLink->describePath(object, &points, &count, &mult);
}
