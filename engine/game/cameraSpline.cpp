// Camera spline evaluation (Catmull-Rom or linear segments) and its time-distance table.
#include "game/cameraSpline.h"

#include <cmath>

#include "console/consoleVariables.h"
#include "math/mathBackend.h"

namespace {

// Evaluates a path through a ring of knots, where time 2.25 means a quarter of the way from knot 2
// to knot 3. Adding or unlinking a knot marks the time-distance table stale, and the next
// conversion that needs it rebuilds it by sampling positions. Rotation and speed are blended by
// distance and so depend on that table, while positions do not. Moving at a given speed means
// turning time into distance, adding the distance travelled and turning the sum back into time.
constexpr F32 TimeMapStep = 0.05f;
constexpr F32 DefaultEpsilon = 0.9f;

Point3F catmullRom(F32 u, const Point3F& p0, const Point3F& p1, const Point3F& p2,
                   const Point3F& p3) {
    Point3F out;
    for (U32 axis = 0; axis < 3; ++axis) {
        out[axis] = MathBackend::catmullRom(u, p0[axis], p1[axis], p2[axis], p3[axis]);
    }
    return out;
}

} // namespace

CameraSpline::~CameraSpline() {
    clear();
}

// The first knot's previous link is the last knot, so no separate tail pointer is needed.
void CameraSpline::append(Knot* knot) {
    if (!mFirst) {
        knot->previous = knot;
        knot->next = knot;
        mFirst = knot;
    } else {
        Knot* last = mFirst->previous;
        knot->previous = last;
        knot->next = mFirst;
        last->next = knot;
        mFirst->previous = knot;
    }
    ++mCount;
    mDirty = true;
}

// The ring's end is just before its first knot.
void CameraSpline::insertFirst(Knot* knot) {
    // Appending already puts the knot between the last and the first, so only mFirst has to move:
    // A B becomes A B C, which read from C is C A B.
    append(knot);
    mFirst = knot;
}

CameraSpline::Knot* CameraSpline::knotAt(S32 index) const {
    if (mCount == 0) {
        return nullptr;
    }
    // The remainder keeps the sign of index: with 4 knots, -1 gives -1 and then 3, the last knot.
    S32 steps = index % mCount;
    if (steps < 0) {
        steps += mCount;
    }
    Knot* knot = mFirst;
    while (steps-- > 0) {
        knot = knot->next;
    }
    return knot;
}

CameraSpline::Knot* CameraSpline::unlink(Knot* knot) {
    if (knot->next == knot) {
        mFirst = nullptr;
    } else {
        if (knot == mFirst) {
            mFirst = knot->next;
        }
        knot->previous->next = knot->next;
        knot->next->previous = knot->previous;
    }
    // The caller owns the knot from here on, and it keeps no links into the ring.
    knot->previous = nullptr;
    knot->next = nullptr;
    --mCount;
    mDirty = true;
    return knot;
}

void CameraSpline::clear() {
    while (mFirst) {
        delete unlink(mFirst);
    }
    mCount = 0;
}

Point3F CameraSpline::positionAt(F32 t) {
    Knot knot;
    // Only the position is asked for because rebuildTimeMap samples through here; the full
    // evaluation would need the table being built.
    evaluate(t, knot, true);
    return knot.position;
}

void CameraSpline::evaluate(F32 t, Knot& out, bool positionOnly) {
    if (mCount == 0) {
        out = Knot();
        return;
    }
    // Floor rather than a plain cast keeps u within 0 to 1 for negative times: -0.25 gives index
    // -1 and u 0.75.
    const S32 index = S32(std::floor(t));
    const F32 u = t - F32(index);
    Knot* a = knotAt(index);
    // The ring links last to first, but the path does not close: the last knot serves as its own
    // end.
    Knot* b = a->next == mFirst ? a : a->next;

    if (a->path == Knot::Spline) {
        // A kink or an end of the path stands in for its own outer neighbour, so the curve is not
        // shaped by knots beyond it.
        const Knot* p0 = (a->type == Knot::Kink || a == mFirst) ? a : a->previous;
        const Knot* p3 =
            b->type == Knot::Kink ? b : (b->next == mFirst ? b : b->next);
        out.position = catmullRom(u, p0->position, a->position, b->position, p3->position);
    } else {
        out.position = a->position * (1.0f - u) + b->position * u;
    }
    if (!positionOnly) {
        blendRotationAndSpeed(t, index, a, b, out);
    }
}

// Position-only knots take no part in the rotation and speed: those blend, by distance,
// between the nearest other knots around t.
void CameraSpline::blendRotationAndSpeed(F32 t, S32 index, Knot* a, Knot* b, Knot& out) {
    rebuildTimeMap();
    S32 start = index;
    S32 end = a == b ? index : index + 1;
    // start and end move with a and b, so they stay the times of the knots blended. With knots at
    // distances 0, 10 and 20 and the middle one position-only, time 1.5 blends knots 0 and 2 at
    // (15 - 0) / 20 = 0.75. Both searches stop at the ends of the path, whatever the type there.
    while (a->type == Knot::PositionOnly && a != mFirst) {
        a = a->previous;
        --start;
    }
    while (b->type == Knot::PositionOnly && b->next != mFirst) {
        b = b->next;
        ++end;
    }
    if (start == end) {
        out.rotation = a->rotation;
        out.speed = a->speed;
        return;
    }
    const F32 d = distanceAtTime(t);
    const F32 d0 = distanceAtTime(F32(start));
    const F32 d1 = distanceAtTime(F32(end));
    // Knots with no distance between them would divide by zero below; the later one is used.
    if (d1 == d0) {
        out.rotation = b->rotation;
        out.speed = b->speed;
        return;
    }
    const F32 l = (d - d0) / (d1 - d0);
    out.rotation.sphericalBlend(a->rotation, b->rotation, l);
    out.speed = (1.0f - l) * a->speed + l * b->speed;
}

// Samples the curve every 0.05 of a knot and keeps a sample when the curve bends enough
// to need it, at the end, and at every whole knot.
void CameraSpline::rebuildTimeMap() {
    if (!mDirty) {
        return;
    }
    mTimeMap.clear();
    mTimeMap.pushBack({0.0f, 0.0f});
    mDirty = false;
    if (mCount == 0) {
        return;
    }
    // The variable is read only during a rebuild, so a new value has no effect until the knots
    // change.
    const F32 epsilon = Con::getVariableFloat("CameraSpline::epsilon", DefaultEpsilon);
    const F32 lastTime = F32(mCount - 1);
    Point3F k0 = positionAt(0.0f);
    Point3F lastStored = k0;
    F32 length = 0.0f;
    F32 previousTime = 0.0f;
    F32 t = 0.0f;
    do {
        // Clamping makes the last sample land exactly on lastTime, which the equality test and the
        // loop's end rely on.
        t = t + TimeMapStep > lastTime ? lastTime : t + TimeMapStep;
        const Point3F k1 = positionAt(t);
        length += (k1 - k0).length();
        if ((k1 - lastStored).length() / length < epsilon || t == lastTime ||
            std::floor(previousTime) != std::floor(t)) {
            mTimeMap.pushBack({t, length});
            lastStored = k1;
        }
        previousTime = t;
        k0 = k1;
    } while (t < lastTime);
}

F32 CameraSpline::distanceAtTime(F32 t) {
    // The lookup needs two entries with different times. An empty spline has one entry, and a
    // single knot gives two at time 0.
    if (mCount < 2) {
        return 0.0f;
    }
    rebuildTimeMap();
    size_t i = 1;
    // The search stops at the last entry, so a time past the end extends the final stretch in a
    // straight line.
    while (i + 1 < mTimeMap.size() && mTimeMap[i].time < t) {
        ++i;
    }
    const TimeMapEntry& lo = mTimeMap[i - 1];
    const TimeMapEntry& hi = mTimeMap[i];
    return lo.distance + (t - lo.time) / (hi.time - lo.time) * (hi.distance - lo.distance);
}

F32 CameraSpline::timeAtDistance(F32 distance) {
    if (mCount < 2) {
        return 0.0f;
    }
    rebuildTimeMap();
    size_t i = 1;
    while (i + 1 < mTimeMap.size() && mTimeMap[i].distance < distance) {
        ++i;
    }
    const TimeMapEntry& lo = mTimeMap[i - 1];
    const TimeMapEntry& hi = mTimeMap[i];
    // Samples at the same place share a distance; the later time is taken instead of dividing by
    // zero.
    if (hi.distance == lo.distance) {
        return hi.time;
    }
    return lo.time + (distance - lo.distance) / (hi.distance - lo.distance) * (hi.time - lo.time);
}

F32 CameraSpline::timeAfterDistance(F32 t, F32 distance) {
    rebuildTimeMap();
    return timeAtDistance(distanceAtTime(t) + distance);
}

F32 CameraSpline::timeAfterMilliseconds(F32 t, F32 milliseconds) {
    rebuildTimeMap();
    Knot knot;
    evaluate(t, knot, false);
    // The speed at t is used for the whole interval: 500 ms at speed 8 advances 4 units.
    return timeAtDistance(distanceAtTime(t) + milliseconds * 0.001f * knot.speed);
}
