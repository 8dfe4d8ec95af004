// spkHermiteEval: the cubic Hermite basis and its derivative, for two and three components.
#include "spk/spkHermiteEval.h"

namespace {

// Evaluates one curve segment as a weighted sum of its two end points and two tangents. t is
// turned into four weights by pointBasis for a place on the curve or by tangentBasis for its
// derivative, and combine applies them to either point type. The Unit forms pass the fixed x-axis
// tangents to the general forms. t is not clamped, so a value outside [0, 1] extrapolates.
struct Basis {
    F32 p0, p1, m0, m1;
};

// At t = 0 only p0 has weight 1 and at t = 1 only p1, so the curve meets both end points. At t =
// 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
Basis pointBasis(F32 t) {
    const F32 t2 = t * t;
    const F32 t3 = t2 * t;
    return {2.0f * t3 - 3.0f * t2 + 1.0f, -2.0f * t3 + 3.0f * t2, t3 - 2.0f * t2 + t, t3 - t2};
}

// The term-by-term derivative of pointBasis, in the same member order. At t = 0.5 the weights are
// -1.5, 1.5, -0.25 and -0.25.
Basis tangentBasis(F32 t) {
    const F32 t2 = t * t;
    return {6.0f * t2 - 6.0f * t, -6.0f * t2 + 6.0f * t, 3.0f * t2 - 4.0f * t + 1.0f,
            3.0f * t2 - 2.0f * t};
}

template <class P>
P combine(const Basis& h, const P& p0, const P& p1, const P& m0, const P& m1) {
    return p0 * h.p0 + p1 * h.p1 + m0 * h.m0 + m1 * h.m1;
}

const Point3F UnitTangent3(1.0f, 0.0f, 0.0f);
const Point2F UnitTangent2(1.0f, 0.0f);

} // namespace

void spkHermiteEval::eval3D(Point3F& out, const Point3F& p0, const Point3F& p1,
                            const Point3F& m0, const Point3F& m1, F32 t) const {
    // combine returns a finished value before out is assigned, so out may be the same object as
    // one of the inputs.
    out = combine(pointBasis(t), p0, p1, m0, m1);
}

void spkHermiteEval::eval3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1,
                                F32 t) const {
    eval3D(out, p0, p1, UnitTangent3, UnitTangent3, t);
}

void spkHermiteEval::eval2D(Point2F& out, const Point2F& p0, const Point2F& p1,
                            const Point2F& m0, const Point2F& m1, F32 t) const {
    out = combine(pointBasis(t), p0, p1, m0, m1);
}

void spkHermiteEval::eval2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1,
                                F32 t) const {
    eval2D(out, p0, p1, UnitTangent2, UnitTangent2, t);
}

void spkHermiteEval::evalTangent3D(Point3F& out, const Point3F& p0, const Point3F& p1,
                                   const Point3F& m0, const Point3F& m1, F32 t) const {
    out = combine(tangentBasis(t), p0, p1, m0, m1);
}

void spkHermiteEval::evalTangent3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1,
                                       F32 t) const {
    evalTangent3D(out, p0, p1, UnitTangent3, UnitTangent3, t);
}

void spkHermiteEval::evalTangent2D(Point2F& out, const Point2F& p0, const Point2F& p1,
                                   const Point2F& m0, const Point2F& m1, F32 t) const {
    out = combine(tangentBasis(t), p0, p1, m0, m1);
}

void spkHermiteEval::evalTangent2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1,
                                       F32 t) const {
    evalTangent2D(out, p0, p1, UnitTangent2, UnitTangent2, t);
}
