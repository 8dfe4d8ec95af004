// spkCurve: a keyed value over time, evaluated with Hermite segments whose tangents are the
// half differences of the neighbouring keys (time and value alike). spkCurve3D: keyed points
// over a parameter in [0, 1] with uniform Catmull-Rom tangents. Both are evaluated only
// after sort; keys added afterwards need another sort.
#pragma once

#include "math/mPoint.h"
#include "spk/spkHermiteEval.h"

#include <vector>

class spkCurve {
public:
    void addKey(F32 time, F32 value);
    // Orders the keys by time and records the first and last; nothing without keys.
    void sort();
    // 0 for an index outside the keys.
    F32 getKeyTime(S32 index) const;
    U32 getKeyCount() const { return U32(mKeys.size()); }
    // 0 until sorted; held at the first and last key's values outside their times.
    F32 evaluate(F32 time) const;

private:
    struct Key {
        F32 time;
        F32 value;
    };
    Point2F keyPoint(S32 index) const;

    spkHermiteEval mEval;
    F32 mStartTime = 0.0f;
    F32 mStartValue = 0.0f;
    F32 mEndTime = 0.0f;
    F32 mEndValue = 0.0f;
    bool mSorted = false;
    std::vector<Key> mKeys;
};

class spkCurve3D {
public:
    // Dropped outside 0 .. 1; the key's tangent is zero until computeTangents.
    void addKey(F32 parameter, const Point3F& point);
    // Replaces a key's point (and the start or end point for the first or last key);
    // ignored outside the keys. The tangents stay until computeTangents.
    void setKeyPoint(S32 index, const Point3F& point);
    void computeTangents();
    void sort();
    U32 getKeyCount() const { return U32(mKeys.size()); }
    // (0, 0, 0) until sorted.
    Point3F evaluate(F32 parameter) const;
    // The derivative with respect to the segment's own parameter; (0, 0, 0) until sorted.
    Point3F evaluateTangent(F32 parameter) const;

private:
    struct Key {
        F32 parameter;
        Point3F point;
        Point3F tangent;
    };
    // The segment k with the first key k + 1 past the parameter; -1 when none is.
    S32 findSegment(F32 parameter) const;
    // The segment's own parameter; 0 for a segment without length.
    F32 localParameter(S32 segment, F32 parameter) const;

    spkHermiteEval mEval;
    Point3F mStartPoint = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mEndPoint = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mStartTangent = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mEndTangent = Point3F(0.0f, 0.0f, 0.0f);
    bool mReady = false;
    std::vector<Key> mKeys;
};
