// spkCurve and spkCurve3D: keys, sorting, the segment search and Hermite evaluation.
#include "spk/spkCurve.h"

#include <algorithm>

namespace {
const Point3F Unset(0.0f, 0.0f, 0.0f);
} // namespace

// ---- spkCurve -----------------------------------------------------------------------------

void spkCurve::addKey(F32 time, F32 value) {
    mKeys.push_back({time, value});
    // Until the next sort, evaluate answers 0 even for times the old keys covered.
    mSorted = false;
}

void spkCurve::sort() {
    if (mKeys.empty()) {
        return;
    }
    // Keys of equal time keep the order they were added in. Between the first and last times,
    // evaluate then starts from the last added of them, which makes a step in the curve.
    std::stable_sort(mKeys.begin(), mKeys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    mStartTime = mKeys.front().time;
    mStartValue = mKeys.front().value;
    mEndTime = mKeys.back().time;
    mEndValue = mKeys.back().value;
    mSorted = true;
}

F32 spkCurve::getKeyTime(S32 index) const {
    return index >= 0 && U32(index) < mKeys.size() ? mKeys[U32(index)].time : 0.0f;
}

// Indices before the first key read as the first, past the last as the last.
Point2F spkCurve::keyPoint(S32 index) const {
    const S32 last = S32(mKeys.size()) - 1;
    // The clamp lets evaluate ask for neighbours at -1 or past the end; a tangent there becomes
    // half the one-sided difference. At least one key must exist.
    const Key& key = mKeys[U32(index < 0 ? 0 : (index > last ? last : index))];
    return Point2F(key.time, key.value);
}

F32 spkCurve::evaluate(F32 time) const {
    if (!mSorted) {
        return 0.0f;
    }
    if (time <= mStartTime || mKeys.size() == 1) {
        return mStartValue;
    }
    if (time >= mEndTime) {
        return mEndValue;
    }
    // The start time lies before the time and the end time past it, so some key does.
    S32 k = 0;
    // Needs no bounds check because the exits above leave a later key past the time. With keys at
    // 0, 1 and 3, time 2 stops at k = 1 and gives the fraction (2 - 1) / (3 - 1) = 0.5.
    while (mKeys[U32(k) + 1].time <= time) {
        ++k;
    }
    const Point2F p0 = keyPoint(k);
    const Point2F p1 = keyPoint(k + 1);
    const Point2F m0 = (p1 - keyPoint(k - 1)) * 0.5f;
    const Point2F m1 = (keyPoint(k + 2) - p0) * 0.5f;
    Point2F out;
    // The fraction is linear in time and only the value is returned; out.x is not used. The
    // divisor is positive, since the key at k + 1 lies past the time and the key at k does not.
    mEval.eval2D(out, p0, p1, m0, m1, (time - p0.x) / (p1.x - p0.x));
    return out.y;
}

// ---- spkCurve3D ---------------------------------------------------------------------------

void spkCurve3D::addKey(F32 parameter, const Point3F& point) {
    if (parameter < 0.0f || parameter > 1.0f) {
        return;
    }
    mKeys.push_back({parameter, point, Point3F(0.0f, 0.0f, 0.0f)});
    mReady = false;
}

void spkCurve3D::setKeyPoint(S32 index, const Point3F& point) {
    if (index < 0 || U32(index) >= mKeys.size()) {
        return;
    }
    // The index is a position in the current key order, which sort may change. The curve stays
    // ready, so the start and end copies are updated below; a sole key updates both.
    mKeys[U32(index)].point = point;
    if (index == 0) {
        mStartPoint = point;
    }
    if (U32(index) == mKeys.size() - 1) {
        mEndPoint = point;
    }
}

// Reads neighbours by position, so the keys must already be in parameter order. An end key stands
// in for its missing neighbour: values 0, 2, 6 give tangents 1, 3, 2.
void spkCurve3D::computeTangents() {
    const S32 last = S32(mKeys.size()) - 1;
    for (S32 i = 0; i <= last; ++i) {
        const Point3F& before = mKeys[U32(i > 0 ? i - 1 : 0)].point;
        const Point3F& after = mKeys[U32(i < last ? i + 1 : last)].point;
        mKeys[U32(i)].tangent = (after - before) * 0.5f;
    }
}

void spkCurve3D::sort() {
    if (mKeys.empty()) {
        return;
    }
    if (mKeys.size() > 1) {
        std::stable_sort(mKeys.begin(), mKeys.end(),
                         [](const Key& a, const Key& b) { return a.parameter < b.parameter; });
    }
    mStartPoint = mKeys.front().point;
    mEndPoint = mKeys.back().point;
    // Must come before the evaluateTangent calls below, which return zero while the curve is not
    // ready.
    mReady = true;
    if (mKeys.size() > 1) {
        mStartTangent = evaluateTangent(0.0f);
        mEndTangent = evaluateTangent(1.0f);
    }
}

S32 spkCurve3D::findSegment(F32 parameter) const {
    for (U32 k = 0; k + 1 < mKeys.size(); ++k) {
        // The strict comparison passes over segments without length, so of several keys at one
        // parameter the last starts the segment.
        if (mKeys[k + 1].parameter > parameter) {
            return S32(k);
        }
    }
    return -1;
}

F32 spkCurve3D::localParameter(S32 segment, F32 parameter) const {
    const F32 start = mKeys[U32(segment)].parameter;
    const F32 span = mKeys[U32(segment) + 1].parameter - start;
    // The zero case can arise at parameter 1, where evaluateTangent takes the last segment without
    // a search, even if its two keys coincide.
    return span > 0.0f ? (parameter - start) / span : 0.0f;
}

Point3F spkCurve3D::evaluate(F32 parameter) const {
    if (!mReady) {
        return Unset;
    }
    if (parameter <= 0.0f || mKeys.size() == 1) {
        return mStartPoint;
    }
    if (parameter >= 1.0f) {
        return mEndPoint;
    }
    // Past the last key (one below 1) the curve stays at its end.
    const S32 k = findSegment(parameter);
    if (k < 0) {
        return mEndPoint;
    }
    const Key& a = mKeys[U32(k)];
    const Key& b = mKeys[U32(k) + 1];
    Point3F out;
    mEval.eval3D(out, a.point, b.point, a.tangent, b.tangent, localParameter(k, parameter));
    return out;
}

Point3F spkCurve3D::evaluateTangent(F32 parameter) const {
    if (!mReady) {
        return Unset;
    }
    if (parameter < 0.0f || mKeys.size() == 1) {
        return mStartTangent;
    }
    if (parameter > 1.0f) {
        return mEndTangent;
    }
    // With the last key at 1 a search would find nothing past it, so the last segment is taken
    // directly. At least two keys remain here, so the index is not negative.
    S32 k = parameter == 1.0f ? S32(mKeys.size()) - 2 : findSegment(parameter);
    if (k < 0) {
        return mEndTangent;
    }
    const Key& a = mKeys[U32(k)];
    const Key& b = mKeys[U32(k) + 1];
    Point3F out;
    mEval.evalTangent3D(out, a.point, b.point, a.tangent, b.tangent,
                        localParameter(k, parameter));
    return out;
}
