// A ring of camera knots evaluated at a fractional knot index ("time"), with a table that
// converts between time and distance along the curve so motion can run at a given speed.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

class CameraSpline {
public:
    struct Knot {
        // Knot types and segment shapes as script names them.
        enum Type : S32 { Normal = 0, PositionOnly = 1, Kink = 2 };
        enum Path : S32 { Linear = 0, Spline = 1 };

        Point3F position;
        Quat4F rotation;
        F32 speed = 0.0f; // units per second from this knot on
        S32 type = Normal;
        S32 path = Linear; // shape of the segment that starts here
        Knot* previous = nullptr;
        Knot* next = nullptr;

        Knot() = default;
        Knot(const Point3F& p, const Quat4F& r, F32 s, S32 knotType, S32 pathType)
            : position(p), rotation(r), speed(s), type(knotType), path(pathType) {}
    };

    CameraSpline() = default;
    ~CameraSpline();
    CameraSpline(const CameraSpline&) = delete;
    CameraSpline& operator=(const CameraSpline&) = delete;

    // Takes ownership; the knot goes at the end of the ring.
    void append(Knot* knot);
    // Takes ownership; the knot becomes the first.
    void insertFirst(Knot* knot);
    // Stepping index times from the first knot, wrapping; null when empty.
    Knot* knotAt(S32 index) const;
    Knot* first() const { return mFirst; }
    // Takes the knot out of the ring and gives it back to the caller.
    Knot* unlink(Knot* knot);
    void clear();
    S32 count() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }

    // The knot at time t; with positionOnly only the position is filled in. An empty
    // spline gives a default knot.
    void evaluate(F32 t, Knot& out, bool positionOnly);
    F32 distanceAtTime(F32 t);
    F32 timeAtDistance(F32 distance);
    F32 timeAfterDistance(F32 t, F32 distance);
    F32 timeAfterMilliseconds(F32 t, F32 milliseconds);
    // Rebuilds the time-distance table when a knot changed since the last build.
    void rebuildTimeMap();

private:
    struct TimeMapEntry {
        F32 time;
        F32 distance;
    };

    Point3F positionAt(F32 t);
    void blendRotationAndSpeed(F32 t, S32 index, Knot* a, Knot* b, Knot& out);

    Knot* mFirst = nullptr;
    S32 mCount = 0;
    bool mDirty = true;
    Vector<TimeMapEntry> mTimeMap;
};
