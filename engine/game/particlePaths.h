// The particle emitters' paths. The effects pack's path datablocks and path curves stand
// above the game, so the pack installs this link at its start; without it no object is a
// path and an emitter of the "path" type has no curves.
#pragma once

#include "math/mPoint.h"

class SimObject;

// A smooth curve through a path's points over the parameter range 0 to 1.
class ParticlePathCurve {
public:
    virtual ~ParticlePathCurve() = default;
    virtual U32 getPointCount() const = 0;
    // Ignored outside the points; refit makes the curve pass the new point.
    virtual void setPoint(U32 index, const Point3F& point) = 0;
    virtual void refit() = 0;
    virtual Point3F evaluatePosition(F32 parameter) const = 0;
    virtual Point3F evaluateTangent(F32 parameter) const = 0;
};

struct ParticlePathLink {
    // The object's points and multiplier when it is a path datablock; false otherwise.
    bool (*describePath)(SimObject* object, const Point3F** points, U32* count, F32* mult);
    // A new curve through the points.
    ParticlePathCurve* (*buildCurve)(U32 count, const Point3F* points);
};

// Null removes the link.
void setParticlePathLink(const ParticlePathLink* link);
const ParticlePathLink* particlePathLink();
// Whether the object is a path datablock, through the link.
bool isParticlePath(SimObject* object);
