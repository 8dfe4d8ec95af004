// Mirrors of a placed interior: the reflection across the mirror's plane carried into the
// world by the owner's placement and scale, the margin in front of the plane that yields a
// render image and its portal, and the clones each placement makes of its file's mirrors.
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "core/resManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "interior/interiorSubObject.h"
#include "sceneGraph/sceneRenderPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr F32 Tolerance = 1e-4f;

// A building whose one surface lies on the plane given (object space), carrying a mirror of
// that surface with its centroid at the point given.
InteriorResource* glassResource(const Plane3F& plane, const Point3F& centroid) {
    auto* resource = new InteriorResource;
    auto* level = new Interior;
    level->boundingBox = Box3F({-5, -5, -5}, {5, 5, 5});
    level->planes.pushBack(plane);
    level->surfaces.setSize(1);
    // Index of the plane pushed above; the mirror takes its plane through this surface.
    level->surfaces[0].planeRef = 0;
    auto* mirror = new MirrorSubObjectRecord;
    mirror->surfaceCount = 1;
    mirror->centroidX = centroid.x;
    mirror->centroidY = centroid.y;
    mirror->centroidZ = centroid.z;
    mirror->alphaLevel = 0.5f;
    level->subObjects.pushBack(std::unique_ptr<InteriorSubObjectRecord>(mirror));
    resource->detailLevels.pushBack(std::unique_ptr<Interior>(level));
    return resource;
}

// Turns about z, then moves. The entries not set here keep the identity values of a new matrix. At
// 90 degrees (1, 2) goes to (-2, 1) before the move.
Matrix44F placement(F32 zDegrees, const Point3F& position) {
    const F32 a = zDegrees * F32(M_PI) / 180.0f;
    Matrix44F m;
    m(0, 0) = std::cos(a);
    m(0, 1) = -std::sin(a);
    m(1, 0) = std::sin(a);
    m(1, 1) = std::cos(a);
    m.setColumn(3, position);
    return m;
}

// The matrix holds no scale, so a caller with a scaled owner multiplies the point by the scale
// first.
Point3F transformed(const Matrix44F& m, const Point3F& p) {
    Point3F out;
    m.transformPointTo(p, out);
    return out;
}

// Signed distance, positive on the side the normal points to. It is a true length only for a unit
// normal. With d = -2 and normal y, the plane is y = 2.
F32 distance(const Plane3F& plane, const Point3F& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.d;
}

class MirrorTest : public testing::Test {
protected:
    void SetUp() override { ResManager::create(false); }
    void TearDown() override {
        if (mOwner) {
            // The owner goes first, while the manager that holds its file still exists.
            mOwner->deleteSelf();
        }
        ResManager::destroy();
    }

    // Registers the building, then sets up an owner that names it and adds the owner to the
    // simulation. The mirror returned belongs to the owner, so the pointer is good only until the
    // owner is deleted.
    MirrorSubObject* addOwner(const Plane3F& plane, const Point3F& centroid, F32 zDegrees,
                              const Point3F& position, const Point3F& scale) {
        EXPECT_TRUE(ResManager::get()->registerInstance("interiors/glass.dif",
                                                        glassResource(plane, centroid), false));
        mOwner = new InteriorInstance;
        // Must be the same path as the one registered above, as that is how the owner finds its
        // building.
        mOwner->assignFieldByName("interiorFile", "interiors/glass.dif");
        // Scale and placement are set before the owner is added, so the mirror already has its
        // reflection when this method returns.
        mOwner->setScale(scale);
        mOwner->setTransform(placement(zDegrees, position));
        EXPECT_TRUE(mOwner->addToSim());
        EXPECT_EQ(mOwner->subObjects(0).size(), 1u);
        // The cast relies on the building having a mirror as its one sub-object, which the size
        // check above confirms.
        return static_cast<MirrorSubObject*>(mOwner->subObjects(0)[0].get());
    }

    // Null until addOwner makes it; TearDown deletes it.
    InteriorInstance* mOwner = nullptr;
};

} // namespace

TEST_F(MirrorTest, ReflectionsAcrossThePlacedPlaneSquareToIdentity) {
    struct Case {
        const char* what;
        Plane3F plane;
        F32 zDegrees;
        Point3F position;
        Point3F scale;
    };
    // Uneven scale tilts the normal: (0.6, 0, 0.8) under (2, 0.5, 3) is divided per axis to (0.3,
    // 0, 0.267), about 0.4 long, so the world plane has to be normalized again.
    const Case cases[] = {
        {"across x", Plane3F(1, 0, 0, 0), 0, Point3F(0, 0, 0), Point3F(1, 1, 1)},
        {"across x, stretched along x", Plane3F(1, 0, 0, 0), 0, Point3F(0, 0, 0), Point3F(2, 1, 1)},
        {"offset plane, turned and moved", Plane3F(0, 1, 0, -2), 30, Point3F(10, -4, 1),
         Point3F(1, 1, 1)},
        {"slanted plane, turned and scaled unevenly", Plane3F(0.6f, 0.0f, 0.8f, -1.0f), 75,
         Point3F(-3, 7, 2), Point3F(2, 0.5f, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case registers another building under the same path, so it starts with a new
        // manager and owner. On the first pass there is no owner to delete yet.
        TearDown();
        SetUp();
        MirrorSubObject* mirror =
            addOwner(c.plane, Point3F(0, 0, 0), c.zDegrees, c.position, c.scale);
        ASSERT_TRUE(mirror->reflectionValid()); // refreshed as the owner was placed
        Plane3F world;
        ASSERT_TRUE(mirror->worldPlane(world));
        EXPECT_NEAR(world.x * world.x + world.y * world.y + world.z * world.z, 1.0f, Tolerance);
        // Reflecting twice brings every point back, so the matrix times itself must be the
        // identity.
        Matrix44F square = mirror->reflection();
        square.postMultiply(mirror->reflection());
        for (U32 i = 0; i < 16; ++i) {
            // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix.
            EXPECT_NEAR(square.m[i], i % 5 == 0 ? 1.0f : 0.0f, Tolerance) << i;
        }
        // Points of the object plane, placed, stay; others land as far behind the plane.
        const Point3F normal(c.plane.x, c.plane.y, c.plane.z);
        Point3F along;
        mCrossProduct(normal, Point3F(0.3f, 0.2f, 0.9f), along);
        // As the normal has unit length, normal * -d lies on the plane: (0.6, 0, 0.8) with d = -1
        // gives 0.36 + 0.64 - 1 = 0. The cross product is at right angles to the normal, so adding
        // it stays on the plane.
        const Point3F onPlane = normal * -c.plane.d + along;
        const Point3F placedOn = transformed(
            mOwner->getTransform(),
            Point3F(onPlane.x * c.scale.x, onPlane.y * c.scale.y, onPlane.z * c.scale.z));
        const Point3F image = transformed(mirror->reflection(), placedOn);
        EXPECT_NEAR((image - placedOn).length(), 0.0f, 1e-3f);
        const Point3F off = placedOn + Point3F(1, 2, 3);
        EXPECT_NEAR(distance(world, transformed(mirror->reflection(), off)), -distance(world, off),
                    1e-3f);
    }
}

TEST_F(MirrorTest, AMirrorAcrossXUnderAStretchAlongXIsAPlainReflection) {
    MirrorSubObject* mirror =
        addOwner(Plane3F(1, 0, 0, 0), Point3F(0, 0, 0), 0, Point3F(0, 0, 0), Point3F(2, 1, 1));
    const Matrix44F& r = mirror->reflection();
    // The stretch runs along the normal and so changes only its length, which normalizing undoes.
    // The plane passes through the origin, so the translation column stays 0.
    const F32 diagonal[3] = {-1, 1, 1};
    for (U32 i = 0; i < 3; ++i) {
        EXPECT_NEAR(r(i, i), diagonal[i], Tolerance);
        EXPECT_NEAR(r(i, 3), 0.0f, Tolerance);
    }
}

TEST_F(MirrorTest, OnlyACameraClearlyInFrontGetsAnImageAndAPortal) {
    MirrorSubObject* mirror =
        addOwner(Plane3F(0, 0, 1, -1), Point3F(1, 2, 1), 90, Point3F(5, 0, 0), Point3F(1, 1, 1));
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    SceneRenderPass pass(nullptr, setup);
    struct Case {
        F32 inFront;
        bool image;
    };
    // Distances from the plane z = 1. The margin lies between 0.004 and 0.006, so a camera on the
    // plane or barely in front of it gets nothing.
    const Case cases[] = {
        {-1.0f, false}, {0.0f, false}, {0.004f, false}, {0.006f, true}, {3.0f, true}};
    // All cases share one pass, so the expected number of requests adds up; a refused camera must
    // leave it unchanged.
    U32 requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFront);
        // The caller owns the returned image.
        std::unique_ptr<SceneRenderImage> image(
            mirror->makeRenderImage(&pass, Point3F(0.5f, 0.5f, 1.0f + c.inFront)));
        EXPECT_EQ(image != nullptr, c.image);
        requests += c.image ? 1 : 0;
        ASSERT_EQ(pass.portalRequests().size(), requests);
        if (image) {
            EXPECT_EQ(image->obj, mirror);
            EXPECT_EQ(image->sortType, SceneRenderImage::Normal);
            EXPECT_FALSE(image->isTranslucent);
        }
    }
    // The portal point: 0.01 in front of the centroid, placed by the owner.
    const SceneRenderPass::PortalRequest& request = pass.portalRequests()[0];
    EXPECT_EQ(request.object, mirror);
    EXPECT_TRUE(request.flip);
    EXPECT_NEAR(request.cameraPoint.x, 3.0f, Tolerance);
    EXPECT_NEAR(request.cameraPoint.y, 1.0f, Tolerance);
    EXPECT_NEAR(request.cameraPoint.z, 1.01f, Tolerance);
}

// The portal point is scaled in object space and then placed, as the mirror's surface is
// drawn, so it stays just in front of the mirror's plane in the world.
TEST_F(MirrorTest, ThePortalPointIsScaledPerAxisAsTheSurfaceIs) {
    struct Case {
        Point3F scale;
        Point3F portal;
    };
    // Scaling comes before the turn: with x doubled, (1, 2, 1.01) becomes (2, 2, 1.01), then (-2,
    // 2, 1.01), then (3, 2, 1.01). With z tripled, 1.01 becomes 3.03.
    const Case cases[] = {
        {Point3F(1, 1, 1), Point3F(3, 1, 1.01f)},
        {Point3F(2, 1, 1), Point3F(3, 2, 1.01f)},
        {Point3F(1, 1, 3), Point3F(3, 1, 3.03f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        TearDown();
        SetUp();
        MirrorSubObject* mirror =
            addOwner(Plane3F(0, 0, 1, -1), Point3F(1, 2, 1), 90, Point3F(5, 0, 0), c.scale);
        SceneRenderPass::Setup setup;
        setup.zoneCount = 1;
        SceneRenderPass pass(nullptr, setup);
        // The camera point is in the owner's object space. With z tripled the world plane is z =
        // 3, yet a camera at z = 2 still counts as in front of the object plane z = 1.
        std::unique_ptr<SceneRenderImage> image(
            mirror->makeRenderImage(&pass, Point3F(0.5f, 0.5f, 2.0f)));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(pass.portalRequests().size(), 1u);
        const Point3F& portal = pass.portalRequests()[0].cameraPoint;
        EXPECT_NEAR((portal - c.portal).length(), 0.0f, Tolerance);
        Plane3F world;
        ASSERT_TRUE(mirror->worldPlane(world));
        // The 0.01 is measured before scaling, so a z scale of 3 makes it 0.03 in the world.
        EXPECT_NEAR(distance(world, portal), 0.01f * c.scale.z, Tolerance);
    }
}

TEST_F(MirrorTest, EachPlacementClonesTheFileFieldsOfItsMirrors) {
    MirrorSubObject* mirror =
        addOwner(Plane3F(1, 0, 0, 0), Point3F(4, 5, 6), 0, Point3F(0, 0, 0), Point3F(1, 1, 1));
    EXPECT_EQ(mirror->getOwner(), mOwner);
    // The first sub-object has key 1 although its index in the list is 0.
    EXPECT_EQ(mirror->getSubObjectKey(), 1u);
    EXPECT_EQ(mirror->fields().centroidY, 5.0f);
    EXPECT_EQ(mirror->fields().alphaLevel, 0.5f);
    // A clone made without an owner still carries the file's fields, and the caller owns it.
    std::unique_ptr<InteriorSubObject> copy(mirror->cloneForInstance(nullptr));
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_EQ(static_cast<MirrorSubObject*>(copy.get())->fields().centroidZ, 6.0f);
    // Moving the owner moves the mirror's plane with it.
    Matrix44F moved;
    moved.setColumn(3, Point3F(3, 0, 0));
    mOwner->setTransform(moved);
    Plane3F world;
    ASSERT_TRUE(mirror->worldPlane(world));
    // The plane is now x = 3, so d is -3, and reflecting takes x to 6 - x, which puts 6 in the
    // translation column.
    EXPECT_NEAR(world.d, -3.0f, Tolerance);
    EXPECT_NEAR(mirror->reflection()(0, 3), 6.0f, Tolerance);
}

// Script may make a mirror by its class name: one without owner, in the namespace chain of
// the scene objects, with no field of its own.
TEST(MirrorClassTest, CreatingByNameGivesAMirrorWithoutOwner) {
    std::unique_ptr<ConsoleObject> object(AbstractClassRep::createByName("MirrorSubObject"));
    auto* mirror = dynamic_cast<MirrorSubObject*>(object.get());
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->getOwner(), nullptr);
    // In C++ a mirror derives from InteriorSubObject, but its namespace hangs directly below
    // SceneObject.
    EXPECT_EQ(Con::namespaceByName("MirrorSubObject")->parent(),
              Con::namespaceByName("SceneObject"));
    // The base class cannot be created by name.
    EXPECT_EQ(AbstractClassRep::createByName("InteriorSubObject"), nullptr);
    const AbstractClassRep* rep = mirror->getClassRep();
    // Equal counts mean that the mirror adds no field to those of its parent class.
    EXPECT_EQ(rep->fieldList().size(), rep->parentClass()->fieldList().size());
}
