// spkCurveEval: the curve evaluator interface of the effects pack; spkHermiteEval: its cubic
// Hermite form. t is the segment's own parameter in [0, 1], p0 and p1 its end points, m0
// and m1 the tangents there; the derivatives are with respect to t.
#pragma once

#include "math/mPoint.h"

// Separates code that needs a point or a derivative on a curve segment from the polynomial behind
// it. A caller passes the whole segment with each call and gets the result in out; neither class
// here has data members, so no call depends on an earlier one. The general forms take the
// tangents, while the Unit forms fix them along x.
class spkCurveEval {
public:
    virtual ~spkCurveEval() = default;
    // To join two segments without a kink under the Hermite form, pass the first one's p1 and m1
    // as the next one's p0 and m0.
    virtual void eval3D(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0,
                        const Point3F& m1, F32 t) const = 0;
    // Both tangents (1, 0, 0).
    virtual void eval3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const = 0;
    virtual void eval2D(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0,
                        const Point2F& m1, F32 t) const = 0;
    // Both tangents (1, 0).
    virtual void eval2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const = 0;
    // The result is not normalised: its length is the rate of change over t. With p0 = (0, 0, 0),
    // p1 = (2, 0, 0) and both tangents (2, 0, 0), the Hermite form gives (2, 0, 0) at t = 0.5.
    virtual void evalTangent3D(Point3F& out, const Point3F& p0, const Point3F& p1,
                               const Point3F& m0, const Point3F& m1, F32 t) const = 0;
    virtual void evalTangent3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1,
                                   F32 t) const = 0;
    virtual void evalTangent2D(Point2F& out, const Point2F& p0, const Point2F& p1,
                               const Point2F& m0, const Point2F& m1, F32 t) const = 0;
    virtual void evalTangent2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1,
                                   F32 t) const = 0;
};

// The tangent arguments affect the shape between the ends but not the end points themselves; at t
// = 0 and t = 1 the derivative equals m0 and m1.
class spkHermiteEval : public spkCurveEval {
public:
    void eval3D(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0,
                const Point3F& m1, F32 t) const override;
    void eval3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const override;
    void eval2D(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0,
                const Point2F& m1, F32 t) const override;
    void eval2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const override;
    void evalTangent3D(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0,
                       const Point3F& m1, F32 t) const override;
    void evalTangent3DUnit(Point3F& out, const Point3F& p0, const Point3F& p1,
                           F32 t) const override;
    void evalTangent2D(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0,
                       const Point2F& m1, F32 t) const override;
    void evalTangent2DUnit(Point2F& out, const Point2F& p0, const Point2F& p1,
                           F32 t) const override;
};
