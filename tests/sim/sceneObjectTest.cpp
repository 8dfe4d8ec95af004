// SceneObject: defaults, transforms and scale with their re-filing, the ray test against
// the object box, updates through a real BitStream, world membership and zones, the
// custom-space hooks and the viewer test.
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "math/mathBackend.h"
#include "sceneObjectTestSupport.h"
#include "sim/container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
const F32 Pi = 3.14159265f;

// Only column 3 is written, so the rotation part is whatever the default constructor leaves; the
// tests that use this need that to be the identity.
Matrix44F translation(const Point3F& position) {
    Matrix44F m;
    m.setColumn(3, position);
    return m;
}

// The angle is in radians, and a positive one turns clockwise seen from above: Pi / 2 takes +x to
// -y and +y to +x. The expected boxes and normals below are worked out with that sense.
Matrix44F rotationAboutZ(F32 angle) {
    Matrix44F m;
    MathBackend::eulerToMatrix(Point3F(0, 0, angle), m);
    return m;
}

struct CollectedObjects {
    std::vector<SceneObject*> objects;
    // A plain static function, since the container takes a callback and an untyped pointer; user
    // must point to a CollectedObjects. Nothing is filtered, so an object reported twice would
    // show up in the size checks.
    static void add(SceneObject* object, void* user) {
        static_cast<CollectedObjects*>(user)->objects.push_back(object);
    }
};

std::vector<SceneObject*> objectsIn(Container& container, const Box3F& box, U32 mask = ~0u) {
    CollectedObjects collected;
    container.visitObjectsInBox(box, mask, CollectedObjects::add, &collected);
    return collected.objects;
}

// The tolerance is absolute and per component. A failure is reported at these lines and not at the
// caller's, so table-driven tests need their SCOPED_TRACE to tell which case failed.
void expectNear(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(SceneObject, StartsWithTheDefaults) {
    SceneObject object;
    EXPECT_EQ(object.getScale(), Point3F(1, 1, 1));
    EXPECT_EQ(object.getTransform().m[0], 1.0f);
    EXPECT_EQ(object.getWorldBox(), Box3F());
    EXPECT_EQ(object.getContainer(), nullptr);
    EXPECT_EQ(object.getSceneGraph(), nullptr);
    // -1 stands for no nugget. 0 is a real id, as the custom-space hook test shows.
    EXPECT_EQ(object.getInventoryNuggetID(), -1);
    EXPECT_EQ(object.getInventoryNuggetSKU(), -1);
    EXPECT_EQ(object.getTypeMask(), 0u);
    EXPECT_EQ(object.viewState(), SceneObject::NotInView);
    EXPECT_EQ(object.zoneRangeStart(), -1);
    EXPECT_TRUE(object.lightingProperties().receiveLMLighting);
    EXPECT_TRUE(object.lightingProperties().receiveSunLight);
    EXPECT_EQ(object.lightingProperties().owner, &object);
    // 2 is bit 1 alone, so bit 0 already counts as taken at this level.
    EXPECT_EQ(object.nextFreeMask(), 2u);
    EXPECT_FALSE(object.isInScope());
}

TEST(SceneObject, ResumeCollisionNeverGoesBelowZero) {
    SceneObject object;
    // The count is unsigned: a plain decrement at 0 would wrap to 4294967295 and leave collision
    // suspended. Each call returns the count that remains, so two suspends need two resumes.
    EXPECT_EQ(object.resumeCollision(), 0u);
    object.suspendCollision();
    object.suspendCollision();
    EXPECT_EQ(object.resumeCollision(), 1u);
    EXPECT_EQ(object.resumeCollision(), 0u);
    EXPECT_EQ(object.resumeCollision(), 0u);
}

TEST(SceneObject, WorldBoxFollowsTransformAndScale) {
    // The box starts at the origin instead of being centred on it, so a rotation moves it as well
    // as swapping its extents, and a wrong sense of rotation shows.
    BoxObject object(Box3F({0, 0, 0}, {2, 1, 1}));
    Matrix44F placement = rotationAboutZ(Pi / 2);
    // Set after the rotation has been built, as only the position column may change.
    placement.setColumn(3, {10, 0, 0});
    object.setTransform(placement);
    // Clockwise seen from above: x turns to -y.
    expectNear(object.getWorldBox().min, {10, -2, 0});
    expectNear(object.getWorldBox().max, {11, 0, 1});
    // Scale acts before rotation and leaves the position alone. The local x extent 0..4 becomes
    // world y -4..0, and the local y extent 0..2 becomes world x 10..12. No second setTransform is
    // needed to bring the world box up to date.
    object.setScale({2, 2, 2});
    expectNear(object.getScaledObjBox().max, {4, 2, 2});
    expectNear(object.getWorldBox().min, {10, -4, 0});
    expectNear(object.getWorldBox().max, {12, 0, 2});
    // The sphere is centred on the world box, (10 + 12) / 2 = 11, (-4 + 0) / 2 = -2 and (0 + 2) /
    // 2 = 1, and its radius is half the diagonal, about 2.449.
    expectNear(object.getWorldSphereCenter(), {11, -2, 1});
    EXPECT_NEAR(object.getWorldSphereRadius(), std::sqrt(1.0f + 4.0f + 1.0f), 1e-5f);
}

TEST(SceneObject, SetScaleMarksTheSceneBitAndSetTransformMarksNothing) {
    BoxObject object;
    object.setTransform(translation({5, 5, 5}));
    EXPECT_EQ(object.dirtyMask(), 0u);
    object.setScale({2, 1, 1});
    // Compared as a whole mask, so a stray extra bit fails too.
    EXPECT_EQ(object.dirtyMask(), SceneObject::SceneObjectMask);
}

TEST(SceneObject, AnUnchangedTransformRefilesNothingButReappliesTheRenderTransform) {
    SceneGraph graph(false);
    // The root spans far more than any position used here and does not ask further managers, so an
    // object anywhere in the test gets exactly one zone reference.
    ZoneManagerObject root(Box3F({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), 1, false);
    graph.attachObject(&root);
    Container container;
    BoxObject object;
    container.linkObject(&object);
    graph.attachObject(&object);
    ASSERT_EQ(object.zoneRefCount(), 1u);
    // Attaching has already queried the root, so later checks compare with this count. Each
    // further query means the object was filed in zones again.
    const U32 queries = root.zoneQueries;

    // Moves the render transform away from the object's own. If setTransform returned early on an
    // equal matrix without reapplying it, the render position would stay at x 50.
    object.applyRenderTransform(translation({50, 0, 0}));
    object.setTransform(object.getTransform());
    EXPECT_EQ(root.zoneQueries, queries);
    expectNear(object.renderPosition(), {0, 0, 0});

    object.setTransform(translation({100, 0, 0}));
    // One move costs one query, and the old zone reference is dropped, otherwise the count would
    // reach 2.
    EXPECT_EQ(root.zoneQueries, queries + 1);
    EXPECT_EQ(object.zoneRefCount(), 1u);
    // The object now spans x 99..101 and must be gone from its old place. The root is attached to
    // the graph but not linked to this container, so it cannot appear in either result.
    EXPECT_EQ(objectsIn(container, Box3F({99, -1, -1}, {101, 1, 1})).size(), 1u);
    EXPECT_TRUE(objectsIn(container, Box3F({-1, -1, -1}, {1, 1, 1})).empty());

    // The object leaves first, while its zone still has a manager; detaching the root releases
    // that zone range.
    graph.detachObject(&object);
    graph.detachObject(&root);
    container.unlinkObject(&object);
}

TEST(SceneObject, AMovedOrRescaledObjectIsRefiledWithoutAScene) {
    Container container;
    BoxObject object;
    container.linkObject(&object);
    object.setPosition({40, 0, 0});
    // The query box is a single point on the object's face at 40 - 1 = 39, so touching counts as
    // overlapping.
    EXPECT_EQ(objectsIn(container, Box3F({39, 0, 0}, {39, 0, 0})).size(), 1u);
    // Growing in place: the new extent is found too.
    object.setScale({20, 1, 1});
    // Scaled by 20, the object spans x 20..60. The point 59 lies outside its former extent of
    // 39..41, so it is found only if the rescale filed the object again.
    EXPECT_EQ(objectsIn(container, Box3F({59, 0, 0}, {59, 0, 0})).size(), 1u);
    container.unlinkObject(&object);
}

TEST(SceneObject, TestRayBoxHitsTheEnteredFace) {
    struct Case {
        const char* name;
        Point3F start;
        Point3F end;
        bool hit;
        // The fraction of the way from start to end; this and the normal are compared only for
        // hits.
        F32 t;
        Point3F normal;
    };
    // The box is -1..1 on each axis. From x -3 to 3 the ray enters after 2 of 6 units, t = 1/3;
    // from z 5 to -5 after 4 of 10, t = 0.4. The diagonal reaches the z slab at t = 1/6 but the y
    // slab at 1/3, and the later entry decides the face. A start inside enters no face and is no
    // hit, while a ray lying in a face's plane counts as inside that slab.
    const Case cases[] = {
        {"from -x", {-3, 0, 0}, {3, 0, 0}, true, 1.0f / 3.0f, {-1, 0, 0}},
        {"from +x", {3, 0, 0}, {-3, 0, 0}, true, 1.0f / 3.0f, {1, 0, 0}},
        {"from +z down", {0.5f, 0.5f, 5}, {0.5f, 0.5f, -5}, true, 0.4f, {0, 0, 1}},
        {"diagonal enters through y", {0, -3, -1.5f}, {0, 3, 1.5f}, true, 1.0f / 3.0f, {0, -1, 0}},
        {"starts inside", {0, 0, 0}, {5, 0, 0}, false, 0, {}},
        {"ends before the box", {-5, 0, 0}, {-2, 0, 0}, false, 0, {}},
        {"passes above", {-3, 0, 2}, {3, 0, 2}, false, 0, {}},
        {"misses a corner", {-3, 0, 1.5f}, {0, 3, 1.5f}, false, 0, {}},
        {"grazes a face", {-3, 1, 0}, {3, 1, 0}, true, 1.0f / 3.0f, {-1, 0, 0}},
    };
    BoxObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHitInfo info;
        info.clearForCast();
        // testRayBox is called directly, past the ray counter and fixed hit of BoxObject::testRay.
        // The check is fatal because info is read only after a hit; a mismatch also ends the test
        // before the remaining cases.
        ASSERT_EQ(object.testRayBox(c.start, c.end, &info), c.hit);
        if (c.hit) {
            EXPECT_EQ(info.object, &object);
            EXPECT_NEAR(info.t, c.t, 1e-5f);
            expectNear(info.normal, c.normal);
        }
    }
}

TEST(SceneObject, TestRayBoxTurnsTheNormalIntoWorldSpace) {
    BoxObject object;
    object.setTransform(rotationAboutZ(Pi / 2));
    RayHitInfo info;
    // Start and end are in object space and only the normal is turned. Were the ray taken in world
    // space, the normal here would be {-1, 0, 0}.
    ASSERT_TRUE(object.testRayBox({-3, 0, 0}, {3, 0, 0}, &info));
    // -x turned clockwise seen from above is +y.
    expectNear(info.normal, {0, 1, 0});
}

namespace {
// Writes an update of source and reads it into a ghost.
void sendUpdate(SceneObject& source, SceneObject& ghost, U32 truncateToBits = 0) {
    // Zeroed, so that bits past the written ones read as 0.
    U8 buffer[64] = {};
    BitStream writer(buffer, sizeof(buffer));
    source.packUpdate(nullptr, ~0u, &writer);
    // 0 passes on everything written. The reader's size is in whole bytes, so a cut is rounded up:
    // 18 bits become 3 bytes, which leaves 24 readable bits.
    const U32 bits = truncateToBits ? truncateToBits : writer.getBitPosition();
    BitStream reader(buffer, (bits + 7) / 8);
    ghost.unpackUpdate(nullptr, &reader);
}
} // namespace

TEST(SceneObject, UpdatesCarryTheNuggetAndTheDynamicContentFlag) {
    SceneObject server;
    server.setDynamicContent(true);
    server.setInventoryNuggetID(1234567);
    // A negative value other than the default shows that the sign survives the trip.
    server.setInventoryNuggetSKU(-20);
    server.setInventoryNuggetIsOwned(true);
    server.setInventoryNuggetFreeRotate(false);
    server.setSpaceUsable(true);
    server.setSimpleCollision(true);
    SceneObject ghost;
    sendUpdate(server, ghost);
    EXPECT_TRUE(ghost.isDynamicContent());
    EXPECT_EQ(ghost.getInventoryNuggetID(), 1234567);
    EXPECT_EQ(ghost.getInventoryNuggetSKU(), -20);
    EXPECT_TRUE(ghost.getInventoryNuggetIsOwned());
    EXPECT_FALSE(ghost.getInventoryNuggetFreeRotate());
    EXPECT_TRUE(ghost.isSpaceUsable());
    EXPECT_TRUE(ghost.usesSimpleCollision());
    EXPECT_TRUE(ghost.getTypeMask() & UsableObjectType) << "a usable space object";

    // An update without a nugget resets it and simple collision, not isSpaceUsable.
    SceneObject plain;
    // The same ghost is used again on purpose: a fresh one would hold the defaults already and
    // could not show what an update resets.
    sendUpdate(plain, ghost);
    EXPECT_FALSE(ghost.isDynamicContent());
    EXPECT_EQ(ghost.getInventoryNuggetID(), -1);
    EXPECT_EQ(ghost.getInventoryNuggetSKU(), -1);
    EXPECT_FALSE(ghost.getInventoryNuggetIsOwned());
    EXPECT_FALSE(ghost.usesSimpleCollision());
    EXPECT_TRUE(ghost.isSpaceUsable());
    EXPECT_TRUE(ghost.getTypeMask() & UsableObjectType) << "the bit is never cleared here";
}

TEST(SceneObject, EditingACustomSpaceMakesEveryNuggetUsable) {
    SceneObject server;
    server.setInventoryNuggetID(5);
    SceneObject ghost;
    sendUpdate(server, ghost);
    // The control case: a nugget whose space is not usable gets no usable bit by itself.
    EXPECT_FALSE(ghost.getTypeMask() & UsableObjectType);
    // The variable is global to the process, so it is on only for this one send and off again
    // before the check.
    Con::setVariableBool("$CS_EditingCustomSpace", true);
    sendUpdate(server, ghost);
    Con::setVariableBool("$CS_EditingCustomSpace", false);
    EXPECT_TRUE(ghost.getTypeMask() & UsableObjectType);
}

TEST(SceneObject, ACutUpdateChangesNothing) {
    SceneObject server;
    server.setInventoryNuggetID(77);
    server.setInventoryNuggetSKU(88);
    SceneObject ghost;
    // Differs from both the default -1 and the sent 77, so a reset would be noticed as well as a
    // partly read id. The ghost can keep it only if the update is read in full before anything is
    // stored.
    ghost.setInventoryNuggetID(1);
    // The flags and part of the id only.
    sendUpdate(server, ghost, 2 + 16);
    EXPECT_EQ(ghost.getInventoryNuggetID(), 1);
    EXPECT_EQ(ghost.getInventoryNuggetSKU(), -1);
}

TEST(SceneObject, CustomSpaceHooksMarkNuggetObjectsUsable) {
    SceneObject nugget;
    // The lowest real id: a test for a positive id instead of one for -1 would miss this object.
    nugget.setInventoryNuggetID(0);
    SceneObject plain;
    nugget.onCustomSpaceEditorEnable();
    plain.onCustomSpaceEditorEnable();
    EXPECT_TRUE(nugget.getTypeMask() & UsableObjectType);
    EXPECT_FALSE(plain.getTypeMask() & UsableObjectType);
    nugget.onCustomSpaceEditorDisable();
    // Unlike an update, which leaves the bit set, leaving the editor takes it away.
    EXPECT_FALSE(nugget.getTypeMask() & UsableObjectType);

    nugget.setSpaceUsable(true);
    nugget.onCustomSpaceEditorEnable();
    nugget.onCustomSpaceEditorDisable();
    EXPECT_TRUE(nugget.getTypeMask() & UsableObjectType) << "a usable space stays usable";
}

TEST(SceneObject, AddToWorldPicksTheContainerAndGraphOfItsSide) {
    SceneGraph server(false);
    SceneGraph client(true);
    // Each side needs its own root manager, so that an object added there has a zone to be filed
    // in.
    ZoneManagerObject serverRoot(Box3F({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), 1, false);
    ZoneManagerObject clientRoot(Box3F({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), 1, false);
    server.attachObject(&serverRoot);
    client.attachObject(&clientRoot);
    // addToWorld finds its graph through these globals, so they are set before the first call.
    // They are cleared at the end because the graphs are locals of this test.
    gServerSceneGraph = &server;
    gClientSceneGraph = &client;

    BoxObject serverObject;
    BoxObject ghost;
    // The ghost flag decides the side, so it has to be set before addToWorld.
    ghost.makeGhost();
    serverObject.addToWorld();
    ghost.addToWorld();
    EXPECT_EQ(serverObject.getContainer(), &Container::serverContainer());
    EXPECT_EQ(serverObject.getSceneGraph(), &server);
    EXPECT_EQ(ghost.getContainer(), &Container::clientContainer());
    EXPECT_EQ(ghost.getSceneGraph(), &client);
    EXPECT_EQ(client.firstInZone(0)->object, &ghost);
    EXPECT_TRUE(ghost.isInScope());

    ghost.removeFromWorld();
    EXPECT_EQ(ghost.getContainer(), nullptr);
    EXPECT_EQ(ghost.getSceneGraph(), nullptr);
    // An empty list also shows that the root manager, still attached, is not filed in its own
    // zone.
    EXPECT_EQ(client.firstInZone(0), nullptr);
    serverObject.removeFromWorld();
    server.detachObject(&serverRoot);
    client.detachObject(&clientRoot);
    gServerSceneGraph = nullptr;
    gClientSceneGraph = nullptr;
}

TEST(SceneObject, ZonesFileAnObjectInEveryManagerItStraddles) {
    SceneGraph graph(false);
    ZoneManagerObject root(Box3F({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), 1, false);
    graph.attachObject(&root);
    // A building with two zones over x 0..10 that asks the root too unless the object lies
    // inside it.
    ZoneManagerObject building(Box3F({0, 0, 0}, {10, 10, 10}), 2, true);
    graph.attachObject(&building);
    // Ranges follow the order of attaching: the root has zone 0, the building zones 1 and 2, three
    // in all.
    EXPECT_EQ(root.zoneRangeStart(), 0);
    EXPECT_EQ(building.zoneRangeStart(), 1);
    EXPECT_EQ(graph.zoneCount(), 3u);

    struct Case {
        const char* name;
        Point3F position;
        U32 zones;
    };
    // The object reaches 1 unit each way. At {5, 5, 5} it lies wholly within the building, which
    // then does not ask the root. At x 0 it spans -1..1, so it gets one building zone and the
    // root's. The building reports only the first of its two zones, so its second adds nothing.
    const Case cases[] = {
        {"outdoors", {-50, 0, 0}, 1},
        {"inside the building", {5, 5, 5}, 1},
        {"straddling its wall", {0, 5, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxObject object;
        object.setPosition(c.position);
        graph.attachObject(&object);
        EXPECT_EQ(object.zoneRefCount(), c.zones);
        graph.detachObject(&object);
        EXPECT_EQ(object.zoneRefCount(), 0u);
    }

    // A released manager's zone numbers are not handed out again.
    graph.detachObject(&building);
    EXPECT_EQ(building.zoneRangeStart(), -1);
    EXPECT_EQ(graph.zoneManager(1), nullptr);
    ZoneManagerObject next(Box3F({0, 0, 0}, {1, 1, 1}), 1, true);
    graph.attachObject(&next);
    // The number follows the three zones handed out so far, although 1 and 2 have no manager any
    // more.
    EXPECT_EQ(next.zoneRangeStart(), 3);
    graph.detachObject(&next);
    graph.detachObject(&root);
}

TEST(SceneObject, AZoneOverflowKeepsTheFirst128) {
    SceneGraph graph(false);
    ZoneManagerObject root(Box3F({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), 1, false);
    graph.attachObject(&root);
    ZoneManagerObject big(Box3F({0, 0, 0}, {10, 10, 10}), 128, true);
    // The manager reports the smaller of this and its own zone count, so both must be 128 to fill
    // the list.
    big.reportedZones = 128;
    graph.attachObject(&big);
    BoxObject object;
    // Across the building's wall, so the root is asked as well and would bring the total to 129.
    // The building is asked first, which is why the root's zone is the one dropped.
    object.setPosition({0, 5, 5});
    graph.attachObject(&object);
    EXPECT_EQ(object.zoneRefCount(), 128u) << "128 of the building and none of the root";
    graph.detachObject(&object);
    graph.detachObject(&big);
    graph.detachObject(&root);
}

TEST(SceneObject, TheViewerIsNearInsideTheBoxOrWithinTheDistance) {
    struct Case {
        const char* name;
        Point3F viewer;
        bool near;
    };
    // The distances count from the screen's centre; from its face at x 10 they would be 21 and 22.
    // The limit therefore lies above 31 and no higher than 32.
    const Case cases[] = {
        {"inside the box", {9.5f, 0, 0}, true},
        {"31 units away", {31, 0, 0}, true},
        {"32 units away", {32, 0, 0}, false},
    };
    BoxObject screen(Box3F({-10, -1, -1}, {10, 1, 1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxObject viewer(Box3F({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}));
        viewer.setPosition(c.viewer);
        EXPECT_EQ(screen.isViewerNear(viewer), c.near);
    }
}
