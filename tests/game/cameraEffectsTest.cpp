// Camera shakes: the amplitude's decay, the offset at a known phase, and the list that
// combines running shakes in their order and drops finished ones.
#include "game/cameraEffects.h"

#include "math/mathBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

CameraShake* shakeOf(const Point3F& amplitude, const Point3F& frequency, F32 duration) {
    CameraShake* shake = new CameraShake;
    shake->setAmplitude(amplitude);
    shake->setFrequency(frequency);
    shake->setDuration(duration);
    return shake;
}

} // namespace

TEST(CameraShake, TheOffsetSwingsWithTheDecayedAmplitude) {
    struct Case {
        F32 elapsed;
        F32 k; // the decay divisor's root
    };
    // sin((0 + t) x 1 x 2 pi) at 0.25 is 1; at 0.5 and 1.0 the frequency 0.5 keeps it at 1.
    const Case cases[] = {{0.25f, 3.5f}, {0.5f, 6.0f}, {1.0f, 11.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        std::unique_ptr<CameraShake> shake(
            shakeOf(Point3F(1, 0, 0), Point3F(0.25f / c.elapsed, 0, 0), 1.0f));
        shake->update(c.elapsed);
        const F32 offset = 1.0f / (c.k * c.k);
        Point3F translation;
        shake->transform().getColumn(3, translation);
        EXPECT_NEAR(translation.x, offset, 1e-5f);
        EXPECT_NEAR(translation.y, 0.0f, 1e-6f);
        Matrix44F turn;
        MathBackend::eulerToMatrix(Point3F(offset * 0.17453292519943295f, 0, 0), turn);
        for (U32 i = 0; i < 3; ++i) {
            for (U32 j = 0; j < 3; ++j) {
                EXPECT_NEAR(shake->transform()(i, j), turn(i, j), 1e-6f);
            }
        }
    }
}

TEST(CameraShake, TheListCombinesInOrderAndDropsFinishedEffects) {
    CameraEffectList& list = CameraEffectList::get();
    list.clear();
    list.update(0.1f);
    const Matrix44F identity;
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_EQ(list.combinedTransform().m[i], identity.m[i]);
    }

    CameraShake* first = shakeOf(Point3F(1, 0, 0), Point3F(1, 0, 0), 1.0f);
    CameraShake* second = shakeOf(Point3F(0, 2, 0), Point3F(0, 1, 0), 0.0f);
    list.add(first);
    list.add(second);
    list.update(0.25f);
    Matrix44F expected = first->transform();
    // The second is done at once: it still counts this frame, then goes.
    CameraShake copy;
    copy.setAmplitude(Point3F(0, 2, 0));
    copy.setFrequency(Point3F(0, 1, 0));
    copy.setDuration(0.0f);
    copy.update(0.25f);
    expected.postMultiply(copy.transform());
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_NEAR(list.combinedTransform().m[i], expected.m[i], 1e-6f);
    }
    EXPECT_EQ(list.count(), 1u);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
}
