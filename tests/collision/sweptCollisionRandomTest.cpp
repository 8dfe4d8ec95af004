// Swept boxes through a real container against random triangles, checked against a
// brute-force first touch: the separating-axis test of the moving box and the triangle,
// solved exactly along the sweep.
#include "collision/extrudedPolyList.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {
// One triangle in world space.
class TriangleObject : public SceneObject {
public:
    TriangleObject(const Point3F& a, const Point3F& b, const Point3F& c) : mCorners{a, b, c} {
        Box3F box(a, a);
        box.growToIncludePoint(b);
        box.growToIncludePoint(c);
        setObjBox(box);
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        U32 indices[3];
        for (U32 i = 0; i < 3; ++i) {
            indices[i] = list->appendPoint(mCorners[i]);
        }
        list->openPolygon(0, 0);
        for (U32 index : indices) {
            list->appendVertex(index);
        }
        list->usePlaneFromVertices(indices[0], indices[1], indices[2]);
        list->closePolygon();
        return true;
    }

private:
    Point3F mCorners[3];
};

// The moving box: centre, unit axes and half extents.
struct MovingBox {
    Point3F centre;
    Point3F axes[3];
    F32 half[3];
};

// The interval of t in [0, end] during which the box moved by t * sweep overlaps the
// triangle on every separating axis; false when it is empty.
bool overlapInterval(const MovingBox& box, F32 grow, const Point3F& sweep, const Point3F* tri,
                     F32 end, F32& first) {
    std::vector<Point3F> axes(box.axes, box.axes + 3);
    const Point3F edges[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
    Point3F normal;
    mCrossProduct(edges[0], edges[1], normal);
    axes.push_back(normal);
    for (const Point3F& axis : box.axes) {
        for (const Point3F& edge : edges) {
            Point3F cross;
            mCrossProduct(axis, edge, cross);
            if (cross.lengthSquared() > 1e-8f) {
                axes.push_back(cross);
            }
        }
    }
    F64 low = 0.0;
    F64 high = end;
    for (Point3F axis : axes) {
        axis.normalize();
        F64 radius = 0.0;
        for (U32 i = 0; i < 3; ++i) {
            radius += (box.half[i] + grow) * std::fabs(mDot(box.axes[i], axis));
        }
        F64 triMin = 1e30;
        F64 triMax = -1e30;
        for (U32 i = 0; i < 3; ++i) {
            triMin = std::min<F64>(triMin, mDot(tri[i], axis));
            triMax = std::max<F64>(triMax, mDot(tri[i], axis));
        }
        // Overlap when centre + t * speed lies within [triMin - radius, triMax + radius].
        const F64 centre = mDot(box.centre, axis);
        const F64 speed = mDot(sweep, axis);
        const F64 from = triMin - radius - centre;
        const F64 to = triMax + radius - centre;
        if (std::fabs(speed) < 1e-9) {
            if (from > 0.0 || to < 0.0) {
                return false;
            }
            continue;
        }
        F64 t0 = from / speed;
        F64 t1 = to / speed;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low > high) {
            return false;
        }
    }
    first = F32(low);
    return true;
}
} // namespace

TEST(SweptCollision, RandomSweepsThroughAContainerMatchTheFirstTouch) {
    std::mt19937 random(4924);
    std::uniform_real_distribution<F32> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<F32> size(0.5f, 2.0f);
    std::uniform_real_distribution<F32> along(-0.3f, 1.3f);
    U32 hits = 0;
    U32 misses = 0;
    Container container;
    for (U32 trial = 0; trial < 2000; ++trial) {
        SCOPED_TRACE(trial);
        Matrix44F transform;
        MathBackend::eulerToMatrix({3 * unit(random), 3 * unit(random), 3 * unit(random)},
                                   transform);
        transform.setColumn(3, {unit(random), unit(random), unit(random)});
        const Box3F box({0, 0, 0}, {size(random), size(random), size(random)});
        Point3F sweep(unit(random), unit(random), unit(random));
        sweep.normalizeTo(1.0f + 3.0f * (unit(random) + 1.0f) / 2.0f);

        MovingBox moving;
        transform.transformPointTo(box.center(), moving.centre);
        for (U32 i = 0; i < 3; ++i) {
            transform.getColumn(i, moving.axes[i]);
            moving.half[i] = box.extents()[i] / 2.0f;
        }
        // A triangle near the path, facing against the motion.
        const Point3F near = moving.centre + sweep * along(random) +
                             Point3F(unit(random), unit(random), unit(random)) * 1.5f;
        Point3F tri[3];
        for (Point3F& corner : tri) {
            corner = near + Point3F(unit(random), unit(random), unit(random)) * 2.0f;
        }
        Point3F normal;
        mCrossProduct(tri[0] - tri[1], tri[2] - tri[1], normal);
        if (mDot(normal, sweep) > 0.0f) {
            std::swap(tri[0], tri[2]);
        }
        F32 grownFirst = 0.0f;
        const bool grownTouches = overlapInterval(moving, 0.02f, sweep, tri, 1.0f, grownFirst);
        if (grownTouches && grownFirst <= 0.0f) {
            continue; // already touching at the start: not a sweep question
        }
        F32 first = 0.0f;
        const bool touches = overlapInterval(moving, 0.0f, sweep, tri, 1.0f, first);

        TriangleObject triangle(tri[0], tri[1], tri[2]);
        container.linkObject(&triangle);
        PlaneHull hull;
        hull.buildFromTransformedBox(transform, box);
        ExtrudedPolyList list;
        ContactList contacts;
        list.sweepPolyhedron(hull, sweep);
        list.setSweepVelocity(sweep);
        list.attachContactList(&contacts);
        Box3F swept(hull.points[0], hull.points[0]);
        for (const Point3F& point : hull.points) {
            swept.growToIncludePoint(point);
            swept.growToIncludePoint(point + sweep);
        }
        container.gatherPolygons(swept, StaticObjectType, &list, nullptr, nullptr);
        container.unlinkObject(&triangle);

        const F32 speed = sweep.length();
        // Faces met at a grazing angle turn the 0.01 bands into long stretches of time;
        // those sweeps are left to the cases above.
        bool grazing = false;
        for (const ExtrudedPolyList::ExtrudedFace& face : list.faces()) {
            grazing = grazing || (face.active && face.faceDot < 0.3f * speed);
        }
        if (grazing) {
            continue;
        }
        if (touches) {
            ++hits;
            ASSERT_EQ(contacts.count, 1);
            // Within the 0.01 bands, never after the true first touch.
            EXPECT_LE(contacts.time * speed, first * speed + 0.001f);
            EXPECT_GE(contacts.time * speed, grownFirst * speed - 0.001f);
            EXPECT_EQ(contacts.records[0].object, &triangle);
        } else if (!grownTouches) {
            ++misses;
            EXPECT_EQ(contacts.count, 0);
            EXPECT_EQ(contacts.time, 2.0f);
        }
    }
    EXPECT_GT(hits, 100u);
    EXPECT_GT(misses, 100u);
}
