// spkPathCurve: building the path and its time map, and evaluating both.
#include "spk/spkPathCurve.h"

#include <cmath>

// The parameters are accumulated in single precision as the time map's are, and the last
// point sits at exactly 1.
void spkPathCurve::buildPath(S32 count, const Point3F* points, F32 startTime, F32 endTime) {
    // Both curves start empty, so building again does not mix in old keys. The loop type is kept.
    mPath = spkCurve3D();
    mTimeMap = spkCurve();
    mPointCount = count;
    mStartTime = startTime;
    mEndTime = endTime;
    if (count <= 0 || !points) {
        mPointCount = 0;
        return;
    }
    // Five points give a step of 0.25; a lone point takes 0, which avoids dividing by zero.
    const F32 step = count > 1 ? 1.0f / F32(count - 1) : 0.0f;
    F32 parameter = 0.0f;
    for (S32 i = 0; i < count; ++i) {
        mPath.addKey(i == count - 1 && count > 1 ? 1.0f : parameter, points[i]);
        parameter += step;
    }
    mPath.computeTangents();

    F32 total = 0.0f;
    for (S32 j = 0; j + 1 < count; ++j) {
        total += (points[j + 1] - points[j]).length();
    }
    const F32 span = endTime - startTime;
    mTimeMap.addKey(0.0f, 0.0f);
    F32 time = 0.0f;
    F32 reached = 0.0f;
    for (S32 j = 0; j + 1 < count; ++j) {
        // Points all in one place share the span evenly.
        const F32 share = total > 0.0f ? (points[j + 1] - points[j]).length() / total
                                       : 1.0f / F32(count - 1);
        // Keys hold time since the start. Stretches of length 1 and 3 over a span of 8 get shares
        // 0.25 and 0.75, so the keys are (0, 0), (2, 0.5) and (8, 1): the middle point is reached
        // at 2.
        time += span * share;
        reached += step;
        mTimeMap.addKey(time, reached);
    }
    mPath.sort();
    mTimeMap.sort();
}

F32 spkPathCurve::getPointTime(S32 index) const {
    if (index < 0 || index >= mPointCount) {
        return 0.0f;
    }
    return mTimeMap.getKeyTime(index);
}

void spkPathCurve::setPoint(S32 index, const Point3F& point) {
    if (index >= 0 && index < mPointCount) {
        mPath.setKeyPoint(index, point);
    }
}

void spkPathCurve::refit() {
    // Only the tangents follow the moved points; the time keys stay as buildPath set them.
    mPath.computeTangents();
    mPath.sort();
    mTimeMap.sort();
}

F32 spkPathCurve::mapTime(F32 time) const {
    const F32 span = mEndTime - mStartTime;
    const F32 elapsed = time - mStartTime;
    if (time <= mStartTime) {
        return 0.0f;
    }
    if (time <= mEndTime) {
        return elapsed;
    }
    // A path without a span has nothing to repeat.
    if (span <= 0.0f) {
        return mEndTime;
    }
    // With a span of 4, an elapsed time of 10 wraps to 2.
    if (mLoopType == LoopCycle) {
        return std::fmod(elapsed, span);
    }
    if (mLoopType == LoopOscillate) {
        // Even laps run forward, odd ones back. With a span of 4, elapsed 10 is in lap 2 and gives
        // 2, while elapsed 5 is in lap 1, 1 into it, and gives 3.
        const bool even = std::fmod(std::floor(elapsed / span), 2.0f) == 0.0f;
        const F32 into = std::fmod(elapsed, span);
        return even ? into : span - into;
    }
    return mEndTime;
}

Point3F spkPathCurve::evaluatePosition(F32 time) const {
    // Goes in two steps: the loop type folds the time into the span, then the time map turns it
    // into the parameter at which the path is read.
    return mPath.evaluate(mTimeMap.evaluate(mapTime(time)));
}

Point3F spkPathCurve::evaluateTangent(F32 time) const {
    return mPath.evaluateTangent(mTimeMap.evaluate(mapTime(time)));
}
