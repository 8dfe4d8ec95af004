// Zone numbers, the filing of objects into zones, locating the zone of a point and the
// scoping of objects for a connection, on a server graph with its root.
#include "sceneGraphTestSupport.h"

#include "sim/container.h"
#include "sim/ghostInfo.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"

#include <set>

namespace {

// Checks how a server graph numbers zones, files objects into them, finds the zone of a point and
// scopes objects for a connection. Every ZoneTest begins with the root alone, holding zone 0, and
// add() then attaches zone boxes and quads. Zone numbers follow the order of attachment, and
// filing happens as an object or manager is attached, so the order of add() calls and of changes
// to a box's settings decides the expected numbers. The last test makes its own pair of graphs and
// does not use the fixture.
class ZoneTest : public testing::Test {
protected:
    void SetUp() override {
        mGraph = std::make_unique<SceneGraph>(false);
        mRoot = std::make_unique<SceneRoot>();
        mGraph->attachObject(mRoot.get());
    }
    void TearDown() override {
        // Objects are destroyed while the root is still attached and the graph alive.
        mObjects.clear();
        mGraph->detachObject(mRoot.get());
    }

    template <typename T> T* add(T* object) {
        // The fixture takes ownership before linking and attaching, so the returned pointer stays
        // valid until TearDown, even after a test detaches the object.
        mObjects.emplace_back(object);
        Container::serverContainer().linkObject(object);
        mGraph->attachObject(object);
        return object;
    }

    // Walks the object list of every zone instead of asking the object, so it checks the graph's
    // side of the filing. A set hides duplicates, which is why tests also compare zoneRefCount().
    std::set<U32> zonesOf(SceneObject* object) const {
        std::set<U32> zones;
        for (U32 zone = 0; zone < mGraph->zoneCount(); ++zone) {
            for (SceneObjectRef* ref = mGraph->firstInZone(zone); ref; ref = ref->nextInZone) {
                if (ref->object == object) {
                    zones.insert(zone);
                }
            }
        }
        return zones;
    }

    // Members are destroyed in reverse order, so the root is freed before the graph.
    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRoot> mRoot;
    std::vector<std::unique_ptr<SceneObject>> mObjects;
};

// The last argument is half the edge: cube(10, 0, 0, 1) spans 9 to 11 in x.
Box3F cube(F32 x, F32 y, F32 z, F32 half) {
    return Box3F(Point3F(x - half, y - half, z - half), Point3F(x + half, y + half, z + half));
}

// A ghostable object for the scoping tests.
class ScopedQuad : public QuadObject {
public:
    explicit ScopedQuad(const Box3F& box, F32 scopeLimit = -1.0f)
        : QuadObject("scoped", box, ColorF(1, 1, 1)), mScopeLimit(scopeLimit) {
        setNetFlags(Ghostable);
    }
    F32 maxScopeDistance() const override { return mScopeLimit; }

private:
    F32 mScopeLimit;
};

} // namespace

TEST_F(ZoneTest, TheRootOwnsZoneZeroAndNumbersAreNeverReused) {
    EXPECT_EQ(mRoot->zoneRangeStart(), 0);
    ZoneManagerBox* first = add(new ZoneManagerBox(cube(0, 0, 0, 10), 3));
    EXPECT_EQ(first->zoneRangeStart(), 1);
    mGraph->detachObject(first);
    EXPECT_EQ(first->zoneRangeStart(), -1);
    // The first box held zones 1 to 3. Those numbers stay retired after its detachment, so the
    // second box gets 4 and 5 and the count is 6, including the root's zone.
    ZoneManagerBox* second = add(new ZoneManagerBox(cube(50, 0, 0, 10), 2));
    EXPECT_EQ(second->zoneRangeStart(), 4);
    EXPECT_EQ(mGraph->zoneCount(), 6u);
    EXPECT_EQ(mGraph->zoneManager(1), nullptr);
    EXPECT_EQ(mGraph->zoneManager(4), second);
}

TEST_F(ZoneTest, ObjectsAreFiledInTheZonesTheyOverlap) {
    // The hall owns zones 1 to 4, but zonesPerObject is 1, so objects are filed in zone 1 only.
    // The straddling cube reaches from 9 to 11 across the wall at 10; the hall does not contain
    // it, so the root is asked too and adds zone 0.
    ZoneManagerBox* hall = add(new ZoneManagerBox(cube(0, 0, 0, 10), 4));
    const struct {
        const char* name;
        Box3F box;
        std::set<U32> zones;
    } cases[] = {
        {"wholly inside the hall", cube(0, 0, 0, 1), {1}},
        {"straddling the hall's wall", cube(10, 0, 0, 1), {0, 1}},
        {"outdoors", cube(100, 0, 0, 1), {0}},
        {"larger than the hall", cube(0, 0, 0, 20), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuadObject* object = add(new QuadObject(c.name, c.box, ColorF()));
        EXPECT_EQ(zonesOf(object), c.zones);
        EXPECT_EQ(object->zoneRefCount(), c.zones.size());
    }
    // A manager attached later re-files what it covers.
    QuadObject* early = add(new QuadObject("early", cube(200, 0, 0, 1), ColorF()));
    EXPECT_EQ(zonesOf(early), std::set<U32>{0});
    // This box comes after the hall's four zones and so starts at 5. Detaching it must send the
    // quad back to zone 0.
    ZoneManagerBox* late = add(new ZoneManagerBox(cube(200, 0, 0, 10), 1));
    EXPECT_EQ(zonesOf(early), std::set<U32>{U32(late->zoneRangeStart())});
    mGraph->detachObject(late);
    EXPECT_EQ(zonesOf(early), std::set<U32>{0});
    (void)hall;
}

TEST_F(ZoneTest, AnObjectIsFiledInAtMost128Zones) {
    // An object straddling the inner hall's wall, inside the outer one: 100 zones each.
    ZoneManagerBox* outer = add(new ZoneManagerBox(cube(0, 0, 0, 50), 100));
    outer->zonesPerObject = 100;
    ZoneManagerBox* inner = add(new ZoneManagerBox(cube(0, 0, 0, 10), 100));
    // Both settings must be raised before the quad is added, because filing happens on attachment.
    // The quad is not wholly inside the inner box, so the outer one is asked as well: 100 + 100
    // zones are offered and 128 kept.
    inner->zonesPerObject = 100;
    CapturedLog log;
    QuadObject* object = add(new QuadObject("crowded", cube(10, 0, 0, 1), ColorF()));
    EXPECT_EQ(object->zoneRefCount(), SceneGraph::MaxZonesPerObject);
    EXPECT_EQ(zonesOf(object).size(), SceneGraph::MaxZonesPerObject);
    EXPECT_EQ(log.containing("Zone Overflow!  Object will NOT render correctly.  Copying out as "
                             "many as possible")
                  .size(),
              1u);
}

TEST_F(ZoneTest, LocateZoneFindsTheInnermostZone) {
    ZoneManagerBox* hall = add(new ZoneManagerBox(cube(0, 0, 0, 20), 1));
    // The room spans 2 to 8 in x inside the hall's -20 to 20, so the point at x = 5 lies in both
    // boxes and the room has to win.
    ZoneManagerBox* room = add(new ZoneManagerBox(cube(5, 0, 0, 3), 1));
    const struct {
        Point3F point;
        SceneObject* manager;
        U32 zone;
    } cases[] = {
        {{100, 0, 0}, mRoot.get(), 0},
        {{-10, 0, 0}, hall, 1},
        {{5, 0, 0}, room, 2},
    };
    for (const auto& c : cases) {
        SceneObject* manager = nullptr;
        // Neither the null manager nor 99 is an expected answer, so outputs left unwritten fail
        // the test.
        U32 zone = 99;
        mGraph->locateZone(c.point, manager, zone);
        EXPECT_EQ(manager, c.manager) << c.point.x;
        EXPECT_EQ(zone, c.zone) << c.point.x;
    }
}

TEST_F(ZoneTest, AManagerInTwoZonesIsReportedOncePerId) {
    ZoneManagerBox* hall = add(new ZoneManagerBox(cube(0, 0, 0, 20), 2));
    // Has to precede the room's attachment, which then files the room in the hall's zones 1 and 2.
    // Three lookups must produce a single message.
    hall->zonesPerObject = 2;
    ZoneManagerBox* room = add(new ZoneManagerBox(cube(5, 0, 0, 3), 1));
    ASSERT_EQ(room->zoneRefCount(), 2u);
    CapturedLog log;
    SceneObject* manager = nullptr;
    U32 zone = 0;
    for (U32 i = 0; i < 3; ++i) {
        mGraph->locateZone(Point3F(5, 0, 0), manager, zone);
    }
    EXPECT_EQ(
        log.containing("ZoneManagers are only allowed to belong to one and only one zone!").size(),
        1u);
}

TEST_F(ZoneTest, ScopingMarksObjectsInSightOfTheCamera) {
    NetConnection connection;
    connection.allocGhostRecords(true);
    connection.activateGhosting(false);
    ZoneManagerBox* hall = add(new ZoneManagerBox(cube(0, 0, 0, 20), 1));
    // The camera is outside the hall, so scopeZones leaves the hall's zone unmarked. The indoors
    // quad is 150 away, within the 200 of sight, and is left out for its zone alone.
    hall->visibleFromOutside = false;
    ScopedQuad* near = add(new ScopedQuad(cube(100, 0, 0, 1)));
    // Its centre is 250 from the camera and its radius under 2, so it stays beyond 200.
    ScopedQuad* far = add(new ScopedQuad(cube(400, 0, 0, 1)));
    // The centre is 300 away, but the radius is about 260 (150 times the root of 3), which reaches
    // to within 40 of the camera.
    ScopedQuad* wide = add(new ScopedQuad(cube(150, 300, 0, 150)));
    ScopedQuad* limited = add(new ScopedQuad(cube(110, 0, 0, 1), 50.0f));
    ScopedQuad* indoors = add(new ScopedQuad(cube(0, 0, 0, 1)));
    ScopedQuad* always = add(new ScopedQuad(cube(105, 0, 0, 1)));
    // At 45 units this quad is well within sight, yet an object with this flag is not marked by
    // the scoping call.
    always->setNetFlags(NetObject::ScopeAlways);
    const Point3F camera(150, 0, 0);
    mGraph->scopeForConnection(camera, 200.0f, &connection);
    auto inScope = [&](SceneObject* object) {
        // An object without a ghost record counts as out of scope, so the negative checks hold
        // whether a record is absent or merely lacks the flag.
        const GhostInfo* record = connection.findGhostRecord(object);
        return record && (record->flags & GhostInfo::InScope) != 0;
    };
    EXPECT_TRUE(inScope(near));
    EXPECT_FALSE(inScope(far));
    // Within sight by its radius, not its centre.
    EXPECT_TRUE(inScope(wide));
    EXPECT_FALSE(inScope(limited));
    EXPECT_FALSE(inScope(indoors));
    EXPECT_FALSE(inScope(always));
}

TEST(GameGraphs, GameStartMakesBothGraphsWithTheirRootsAndExitDeletesThem) {
    SceneGraph::createGameGraphs();
    ASSERT_NE(gClientSceneGraph, nullptr);
    ASSERT_NE(gServerSceneGraph, nullptr);
    EXPECT_TRUE(gClientSceneGraph->isClient());
    EXPECT_FALSE(gServerSceneGraph->isClient());
    for (SceneGraph* graph : {gClientSceneGraph, gServerSceneGraph}) {
        EXPECT_EQ(graph->zoneCount(), 1u);
        SceneObject* manager = nullptr;
        U32 zone = 7;
        // A point a million units out still belongs to the root, so each graph must report its
        // zone 0 manager. The starting 7 shows that the zone was really written.
        graph->locateZone(Point3F(1e6f, -1e6f, 3), manager, zone);
        EXPECT_EQ(manager, graph->zoneManager(0));
        EXPECT_EQ(zone, 0u);
    }
    SceneGraph::deleteGameGraphs();
    EXPECT_EQ(gClientSceneGraph, nullptr);
    EXPECT_EQ(gServerSceneGraph, nullptr);
}
