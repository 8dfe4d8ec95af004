// The particle path link: a path datablock's points and multiplier, and path curves over
// the parameters 0 to 1 behind the game's curve interface.
#include "spk/spkParticlePaths.h"

#include "game/particlePaths.h"
#include "spk/spkPathCurve.h"
#include "spk/spkPathData.h"

namespace {

// Connects the game's particle emitters to the pack's paths through a link of two functions.
// describePath hands out a path datablock's points and multiplier, and buildCurve wraps given
// points in a curve used through the ParticlePathCurve interface.
class EmitterPathCurve : public ParticlePathCurve {
public:
    EmitterPathCurve(U32 count, const Point3F* points) {
        mCurve.buildPath(S32(count), points, 0.0f, 1.0f);
    }
    U32 getPointCount() const override { return U32(mCurve.getPointCount()); }
    void setPoint(U32 index, const Point3F& point) override { mCurve.setPoint(S32(index), point); }
    void refit() override { mCurve.refit(); }
    Point3F evaluatePosition(F32 parameter) const override {
        return mCurve.evaluatePosition(parameter);
    }
    Point3F evaluateTangent(F32 parameter) const override {
        return mCurve.evaluateTangent(parameter);
    }

private:
    spkPathCurve mCurve;
};

// On false the outputs are left untouched. On success the points are passed by pointer, so they
// still belong to the datablock.
bool describePath(SimObject* object, const Point3F** points, U32* count, F32* mult) {
    spkPathData* path = asPathData(object);
    if (!path) {
        return false;
    }
    *points = path->getPoints();
    *count = path->getPointCount();
    *mult = path->mult;
    return true;
}

ParticlePathCurve* buildCurve(U32 count, const Point3F* points) {
    // Nothing here keeps the pointer, so deleting the curve falls to the caller.
    return new EmitterPathCurve(count, points);
}

const ParticlePathLink SpkParticlePathsLink = {&describePath, &buildCurve};

} // namespace

void spkParticlePaths::install() {
    setParticlePathLink(&SpkParticlePathsLink);
}

void spkParticlePaths::remove() {
    // Clears the link only while it is still this one, so another link set since then survives.
    if (particlePathLink() == &SpkParticlePathsLink) {
        setParticlePathLink(nullptr);
    }
}
