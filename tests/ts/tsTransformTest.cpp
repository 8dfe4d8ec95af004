// Tests of the stored rotation type, the polynomial rotation blend and the scale helpers.
#include "ts/tsTransform.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShortQuat, EncodesByTruncationAndDecodesByTheStoredFactor) {
    struct Case {
        F32 component;
        S16 stored;
    };
    // Encoding multiplies by 32767 and cuts toward zero: 0.5 gives 16383.5 and is stored as 16383,
    // and -0.5 as -16383. Values beyond 1 are held at the limit; 1.000037 would otherwise give
    // about 32768.2, which does not fit in an S16.
    const Case cases[] = {{1.0f, 32767},      {-0.5f, -16383},      {0.5f, 16383},
                          {0.0f, 0},          {-1.0f, -32767},      {0.70710677f, 23169},
                          {1.000037f, 32767}, {-1.000037f, -32767}, {5.0f, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        ShortQuat q;
        q.fromQuat4F(Quat4F(c.component, -c.component, 0.0f, 1.0f));
        EXPECT_EQ(q.x, c.stored);
        EXPECT_EQ(q.y, S16(-c.stored));
        EXPECT_EQ(q.w, 32767);
        if (c.component >= -1.0f && c.component <= 1.0f) {
            // Truncation loses less than one step of 1/32767. Components beyond 1 are left out
            // because clamping changes them by more than that.
            EXPECT_NEAR(q.toQuat4F().x, c.component, 1.0f / 32767.0f);
        }
    }
    // A component that is not a number is stored as 0.
    ShortQuat undefined;
    undefined.fromQuat4F(Quat4F(std::nanf(""), 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(undefined.x, 0);
    ShortQuat identity;
    identity.fromQuat4F(Quat4F());
    EXPECT_EQ(identity, (ShortQuat{0, 0, 0, 32767}));
    EXPECT_FLOAT_EQ(identity.toQuat4F().w, 1.0f);
}

TEST(BlendRotations, FlipsTheStartToTheTargetsSideAndScalesByThePolynomial) {
    const F32 half = std::sqrt(0.5f);
    const Quat4F a(half, 0.0f, 0.0f, half);
    const Quat4F minusA(-half, 0.0f, 0.0f, -half);
    // The scale polynomial taken at m = 1, where m is the squared length of the linear mix. It is
    // not exactly 1, so blending equal rotations gives a slightly long quaternion.
    const F32 unitScale = 0.454012f - 1.403517f + 1.949542f; // 1.000037 at m = 1
    struct Case {
        const char* name;
        Quat4F from;
        Quat4F to;
        F32 t;
        Quat4F expected;
    };
    // The dot product of a and -a is -1, so the start is negated first; both ends are then -a and
    // the mix is -a at any t. Without the flip the two would partly cancel.
    const Case cases[] = {
        {"a with -a gives -a", a, minusA, 0.3f,
         Quat4F(-half * unitScale, 0.0f, 0.0f, -half * unitScale)},
        {"identity with itself", Quat4F(), Quat4F(), 0.7f, Quat4F(0.0f, 0.0f, 0.0f, unitScale)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quat4F out;
        blendRotations(c.from, c.to, c.t, out);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);
        EXPECT_FLOAT_EQ(out.w, c.expected.w);
    }
    EXPECT_NEAR(unitScale, 1.000037f, 1e-6f);

    // Halfway between the identity and a quarter turn m = 0.8536 falls below the split.
    Quat4F mid;
    blendRotations(Quat4F(), a, 0.5f, mid);
    // The mix is about (0.3536, 0, 0, 0.8536), so m = 0.125 + 0.7286 = 0.8536 and s comes to about
    // 1.0824, close to 1 / sqrt(m). That brings the length back to nearly 1.
    const F32 rx = half * 0.5f;
    const F32 rw = 0.5f + half * 0.5f;
    const F32 m = rx * rx + rw * rw;
    ASSERT_LT(m, 0.857f);
    const F32 s = m * (m * 0.699368f - 1.819985f) + 2.126369f;
    EXPECT_FLOAT_EQ(mid.x, rx * s);
    EXPECT_FLOAT_EQ(mid.w, rw * s);
    EXPECT_NEAR(std::sqrt(mid.dot(mid)), 1.0f, 0.002f);
}

TEST(ShapeTransforms, ScalesMultiplyTheAxesAndTranslationsAddToTheLastColumn) {
    Matrix44F m;
    m.setColumn(3, Point3F(1, 2, 3));
    applyUniformScale(2.0f, m);
    applyAlignedScale(Point3F(1.0f, 3.0f, 0.5f), m);
    addTranslation(Point3F(10, 20, 30), m);
    // The scales build up as 2 * 1, 2 * 3 and 2 * 0.5. The translation column is left alone by
    // them, so x is 1 + 10 = 11 and not 2 + 10 = 12.
    EXPECT_FLOAT_EQ(m(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(m(1, 1), 6.0f);
    EXPECT_FLOAT_EQ(m(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(m(0, 3), 11.0f);
    EXPECT_FLOAT_EQ(m(1, 3), 22.0f);
    EXPECT_FLOAT_EQ(m(2, 3), 33.0f);

    // Scaling by 2 along axes turned a quarter about z scales the world y axis.
    Matrix44F turned;
    const F32 half = std::sqrt(0.5f);
    applyArbitraryScale({Quat4F(0.0f, 0.0f, half, half), Point3F(2.0f, 1.0f, 1.0f)}, turned);
    EXPECT_NEAR(turned(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(turned(1, 1), 2.0f, 1e-6f);
    EXPECT_NEAR(turned(2, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(turned(0, 1), 0.0f, 1e-6f);

    RotationTranslation out;
    blendRotationTranslation({Quat4F(), Point3F(0, 0, 0)}, {Quat4F(), Point3F(4, 8, -2)}, 0.25f,
                             out);
    // A quarter of (4, 8, -2). The numbers are exact in binary, so plain equality is enough.
    EXPECT_EQ(out.translation, Point3F(1, 2, -0.5f));
}
