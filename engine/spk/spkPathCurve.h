// spkPathCurve: the runtime curve of a path: a smooth curve through the points, keyed at
// even parameters, and a time map that spends time on each stretch in proportion to its
// straight length, so the curve is traversed at a nearly even speed from the start time to
// the end time; afterwards it holds its end, cycles or oscillates.
#pragma once

#include "math/mPoint.h"
#include "spk/spkCurve.h"

class spkPathCurve {
public:
    enum LoopType : S32 { LoopConstant = 0, LoopCycle = 1, LoopOscillate = 2 };

    void buildPath(S32 count, const Point3F* points, F32 startTime, F32 endTime);
    void setLoopType(S32 type) { mLoopType = type; }
    S32 getLoopType() const { return mLoopType; }
    S32 getPointCount() const { return mPointCount; }
    // The time since the start at which the path reaches point i; 0 outside the points.
    F32 getPointTime(S32 index) const;
    // Replaces point i (ignored outside the points); refit makes the curve pass it.
    void setPoint(S32 index, const Point3F& point);
    // New tangents through the current points, and both curves sorted again.
    void refit();
    Point3F evaluatePosition(F32 time) const;
    Point3F evaluateTangent(F32 time) const;
    // The time map's input for a time: clamped before the start, and past the end held,
    // cycled or reflected by the loop type.
    F32 mapTime(F32 time) const;

private:
    spkCurve3D mPath;
    spkCurve mTimeMap;
    S32 mPointCount = 0;
    F32 mStartTime = 0.0f;
    F32 mEndTime = 0.0f;
    S32 mLoopType = LoopConstant;
};
