// Tests of the finite checks: every component of a point, a quaternion and a matrix counts.
#include "math/mFinite.h"

#include "mathTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// These values feed the isFinite overloads for points, quaternions and matrices. The tests put a
// bad value into one component at a time, so a check that skips a component fails.
const F32 Inf = std::numeric_limits<F32>::infinity();
const F32 NaN = std::numeric_limits<F32>::quiet_NaN();
// The largest finite value must still pass. A check that summed or squared the components could
// overflow to infinity and refuse it.
const F32 Big = std::numeric_limits<F32>::max();

} // namespace

TEST(FiniteChecks, PointRefusesAnInfinityOrNotANumberInAnyComponent) {
    struct Case {
        Point3F p;
        bool finite;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},  {{Big, -Big, Big}, true},   {{Inf, 0.0f, 0.0f}, false},
        {{0.0f, -Inf, 0.0f}, false}, {{0.0f, 0.0f, NaN}, false}, {{NaN, NaN, NaN}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.p));
        EXPECT_EQ(isFinite(c.p), c.finite);
    }
}

TEST(FiniteChecks, QuaternionAndMatrixLookAtEveryComponent) {
    EXPECT_TRUE(isFinite(Quat4F()));
    EXPECT_TRUE(isFinite(Matrix44F()));
    EXPECT_TRUE(isFinite(Matrix44F(false)));
    for (F32 bad : {NaN, -Inf}) {
        for (U32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // A fresh quaternion each time leaves exactly one bad component; reusing it would let
            // an earlier one hide a component that is not checked.
            Quat4F q;
            F32* components[4] = {&q.x, &q.y, &q.z, &q.w};
            *components[i] = bad;
            EXPECT_FALSE(isFinite(q));
        }
        for (U32 i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            Matrix44F m;
            m.m[i] = bad;
            EXPECT_FALSE(isFinite(m));
        }
    }
}
