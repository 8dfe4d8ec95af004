// Tests of the encoded-normal table and the nearest-entry encoding.
#include "ts/tsEncodedNormals.h"

#include <gtest/gtest.h>

#include <cmath>

// Pins the table behind decodeNormal by four literal rows and by its geometry, then uses its
// entries as known answers for encodeNormal. The round trip works on table indices, so the only
// other inputs are one nudged entry and the zero vector.
TEST(EncodedNormals, TableHoldsTheFixedRowsAndCoversTheSphere) {
    struct Row {
        U32 index;
        Point3F value;
    };
    const Row rows[] = {{0, {0.565061f, -0.270644f, -0.779396f}},
                        {1, {-0.309804f, -0.731114f, 0.607860f}},
                        {2, {-0.867412f, 0.472957f, 0.154619f}},
                        {255, {0.194979f, -0.059120f, 0.979024f}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(decodeNormal(U8(row.index)), row.value);
    }
    U32 positive[3] = {0, 0, 0};
    for (U32 i = 0; i < EncodedNormalCount; ++i) {
        SCOPED_TRACE(i);
        const Point3F& n = decodeNormal(U8(i));
        EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
        positive[0] += n.x > 0.0f;
        positive[1] += n.y > 0.0f;
        positive[2] += n.z > 0.0f;
        // Each entry has a neighbour within 14 degrees.
        F32 nearest = -1.0f;
        // The largest dot product belongs to the smallest angle, so the scan keeps a maximum,
        // starting from -1, the product of opposite unit vectors. Entry i is skipped because its
        // product with itself, about 1, would pass the limit (about 0.970) for it.
        for (U32 j = 0; j < EncodedNormalCount; ++j) {
            if (j != i) {
                nearest = std::fmax(nearest, mDot(n, decodeNormal(U8(j))));
            }
        }
        EXPECT_GT(nearest, std::cos(14.0f * 3.14159265f / 180.0f));
    }
    for (U32 axis : positive) {
        EXPECT_NEAR(F32(axis), 128.0f, 8.0f);
    }
}

TEST(EncodedNormals, EncodingPicksTheNearestEntry) {
    for (U32 i : {0u, 5u, 77u, 255u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(encodeNormal(decodeNormal(U8(i))), i);
    }
    // Slightly off an entry still finds it; a zero vector ties everywhere: index 0.
    Point3F near = decodeNormal(9) + Point3F(0.01f, -0.01f, 0.0f);
    near.normalize();
    EXPECT_EQ(encodeNormal(near), 9u);
    EXPECT_EQ(encodeNormal(Point3F(0, 0, 0)), 0u);
}
