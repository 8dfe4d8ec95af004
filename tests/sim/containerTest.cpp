// Container: bin ranges, filing across the 1024-unit repeat and the overflow list, box,
// type, ray and box-ray queries, polygon gathering and the radius search.
#include "collision/clippedPolyList.h"
#include "sceneObjectTestSupport.h"
#include "sim/container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// Receives query results through the container's C-style callback: the query is handed add and the
// address of a Collected, and add casts that address back.
struct Collected {
    std::vector<SceneObject*> objects;
    static void add(SceneObject* object, void* user) {
        static_cast<Collected*>(user)->objects.push_back(object);
    }
};

// Objects linked into a container of their own for one test, unlinked at its end.
class ContainerTest : public testing::Test {
protected:
    // Objects are unlinked before deletion so that the container keeps no reference to freed
    // memory. Plain delete is used, so a test that registers its objects must call removeFromSim
    // on them first. The pointers stay in mObjects afterwards.
    void TearDown() override {
        for (BoxObject* object : mObjects) {
            if (object->getContainer()) {
                mContainer.unlinkObject(object);
            }
            delete object;
        }
    }

    // The box is in object space. The position is set before linking, so that the object is filed
    // where it will stand. It is not registered with the sim here.
    BoxObject* add(const Box3F& box, const Point3F& position = Point3F(),
                   U32 typeMask = StaticObjectType) {
        BoxObject* object = new BoxObject(box, typeMask);
        object->setPosition(position);
        mContainer.linkObject(object);
        mObjects.push_back(object);
        return object;
    }
    BoxObject* addCube(const Point3F& position, U32 typeMask = StaticObjectType) {
        return add(Box3F({-1, -1, -1}, {1, 1, 1}), position, typeMask);
    }

    std::vector<SceneObject*> inBox(const Box3F& box, U32 mask = ~0u) {
        Collected collected;
        mContainer.visitObjectsInBox(box, mask, Collected::add, &collected);
        return collected.objects;
    }
    // Answers the hit object or null. The info is cleared first so that every cast starts without
    // an earlier hit.
    SceneObject* rayHit(const Point3F& start, const Point3F& end, U32 mask = ~0u) {
        RayHitInfo info;
        info.clearForCast();
        return mContainer.rayCast(start, end, mask, &info) ? info.object : nullptr;
    }

    Container mContainer;
    std::vector<BoxObject*> mObjects;
};

// Far more than 1024 units each way, so a box of this size in x and y covers the whole grid and
// goes on the overflow list.
const F32 Huge = 1e7f;
} // namespace

TEST(ContainerBins, BinRangeOfCoversTheIntervalModulo1024) {
    // Bins are 8 units wide and there are 128 of them, so 1024 units make one turn. The last bin
    // may exceed 127, which keeps first <= last across the wrap: 1020 to 1030 gives 127 to 128,
    // where 128 stands for bin 0. A range never covers more than 128 bins, so none is visited
    // twice: 20 to 5000 starts at bin 2 and stops at 2 + 127 = 129.
    struct Case {
        const char* name;
        F32 min;
        F32 max;
        U32 first;
        U32 last;
    };
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const Case cases[] = {
        {"one bin", 1, 7, 0, 0},
        {"two bins", 7, 9, 0, 1},
        {"a point", 8, 8, 1, 1},
        {"1024 further on", 1025, 1031, 0, 0},
        {"negative", -9, -1, 126, 127},
        {"wrapping past 1023", 1020, 1030, 127, 128},
        {"a little under 1024 wide", 0.5f, 1020, 0, 127},
        {"exactly 1024 wide: every bin", 4, 1028, 0, 127},
        {"longer: every bin from its start", 20, 5000, 2, 129},
        {"not a number: every bin", nan, 5, 0, 127},
        {"unbounded: every bin", -std::numeric_limits<F32>::infinity(), 5, 0, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U32 first = 0;
        U32 last = 0;
        Container::binRangeOf(c.min, c.max, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(ContainerTest, ObjectsAThousandAndTwentyFourApartShareBinsButNotQueries) {
    // Both cubes fall in x bin 12: 100 / 8 and (1124 - 1024) / 8 each give 12. Only a comparison
    // with the real world boxes can tell them apart.
    BoxObject* near = addCube({100, 100, 0});
    BoxObject* far = addCube({1124, 100, 0});
    EXPECT_EQ(inBox(Box3F({99, 99, -1}, {101, 101, 1})), std::vector<SceneObject*>{near});
    EXPECT_EQ(inBox(Box3F({1123, 99, -1}, {1125, 101, 1})), std::vector<SceneObject*>{far});
    EXPECT_EQ(rayHit({1120, 100, 0}, {1130, 100, 0}), far);
}

TEST_F(ContainerTest, AnObjectCoveringTheGridIsOnTheOverflowListAndFoundEverywhere) {
    BoxObject* world = add(Box3F({-Huge, -Huge, -1}, {Huge, Huge, 0}));
    for (const Point3F& at : {Point3F(0, 0, 0), Point3F(5000, -3000, 0), Point3F(-777, 12, 0)}) {
        SCOPED_TRACE(at.x);
        // Exactly one result: an object on the overflow list is reported once, however far it
        // reaches.
        EXPECT_EQ(inBox(Box3F(at + Point3F(-1, -1, -1), at + Point3F(1, 1, 1))).size(), 1u);
        EXPECT_EQ(rayHit(at + Point3F(0, 0, 10), at + Point3F(0, 0, -10)), world);
    }
}

TEST_F(ContainerTest, AnObjectAsWideAsTheGridIsFoundAtEveryX) {
    // 1024 wide exactly: every column, only a few rows.
    BoxObject* wall = add(Box3F({0, 0, 0}, {1024, 4, 4}));
    // These fall in columns 0, 37, 87 and 127, so both ends of the grid are tried as well as its
    // middle.
    for (F32 x : {0.5f, 300.0f, 700.0f, 1023.0f}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(inBox(Box3F({x, 1, 1}, {x, 1, 1})).size(), 1u);
        EXPECT_EQ(rayHit({x, -5, 2}, {x, 5, 2}), wall);
    }
    // A long narrow one spanning the grid in x is filed in its rows, not on the overflow
    // list, and still found.
    add(Box3F({-5000, 200, 0}, {5000, 204, 4}));
    EXPECT_EQ(inBox(Box3F({-4321, 201, 1}, {-4321, 201, 1})).size(), 1u);
    // The same x but y = 600, well outside 200 to 204, so sharing the columns is not enough to be
    // found.
    EXPECT_TRUE(inBox(Box3F({-4321, 600, 1}, {-4321, 600, 1})).empty());
}

TEST_F(ContainerTest, SuspendedCollisionHidesAnObjectFromEveryQuery) {
    BoxObject* hidden = addCube({10, 10, 0});
    // The object stays linked while suspended. That is why resumeCollision alone, with no new
    // linkObject, brings it back at the end.
    hidden->suspendCollision();
    const Box3F around({0, 0, -5}, {20, 20, 5});
    EXPECT_TRUE(inBox(around).empty());
    Collected ofType;
    mContainer.visitObjectsOfType(~0u, Collected::add, &ofType);
    EXPECT_TRUE(ofType.objects.empty());
    EXPECT_EQ(rayHit({0, 10, 0}, {20, 10, 0}), nullptr);
    RayHitInfo info;
    EXPECT_FALSE(mContainer.castRayBoxes({0, 10, 0}, {20, 10, 0}, ~0u, &info));
    ClippedPolyList polygons;
    EXPECT_FALSE(mContainer.gatherPolygons(around, ~0u, &polygons, nullptr, nullptr));
    mContainer.startRadiusSearch({10, 10, 0}, 5, ~0u);
    EXPECT_EQ(mContainer.nextSearchResult(), 0u);

    hidden->resumeCollision();
    EXPECT_EQ(inBox(around).size(), 1u);
}

TEST_F(ContainerTest, TypeMasksSelectTheObjects) {
    // Both cubes stand in the same place, so only the mask can separate them.
    BoxObject* item = addCube({0, 0, 0}, ItemObjectType);
    addCube({0, 0, 0}, PlayerObjectType);
    EXPECT_EQ(inBox(Box3F({-1, -1, -1}, {1, 1, 1}), ItemObjectType),
              std::vector<SceneObject*>{item});
    EXPECT_EQ(rayHit({-5, 0, 0}, {5, 0, 0}, ItemObjectType), item);
    Collected ofType;
    // One shared bit is enough to match. No static object exists here, so the item comes back
    // alone and the player is left out.
    mContainer.visitObjectsOfType(ItemObjectType | StaticObjectType, Collected::add, &ofType);
    EXPECT_EQ(ofType.objects, std::vector<SceneObject*>{item});
}

TEST_F(ContainerTest, TheNearestHitWinsAndTiesKeepTheFirstFound) {
    BoxObject* farther = addCube({20, 0, 0});
    BoxObject* nearer = addCube({10, 0, 0});
    RayHitInfo info;
    ASSERT_TRUE(mContainer.rayCast({0, 0, 0}, {30, 0, 0}, ~0u, &info));
    EXPECT_EQ(info.object, nearer);
    // t is the fraction of the segment travelled: the near face is at x = 9 of 30, so 9 / 30 =
    // 0.3.
    EXPECT_NEAR(info.t, 0.3f, 1e-5f);
    EXPECT_NEAR(info.point.x, 9.0f, 1e-4f) << "the hit point in world space";
    // Cast from the other end, the cube at 20 is met first, at its face x = 21.
    ASSERT_TRUE(mContainer.castRayBoxes({30, 0, 0}, {0, 0, 0}, ~0u, &info));
    EXPECT_EQ(info.object, farther);

    // Equal t: the overflow list is searched before the bins, and within a bin the newer
    // object comes first.
    BoxObject* binnedA = addCube({50, 50, 0});
    BoxObject* binnedB = addCube({50, 50, 0});
    // A fixed t makes the tie exact, so the result rests on search order alone and not on
    // rounding.
    binnedA->fixedHit = binnedB->fixedHit = 0.5f;
    EXPECT_EQ(rayHit({45, 50, 0}, {55, 50, 0}), binnedB);
    // Linked last, yet it wins the tie below, because its size puts it on the overflow list.
    BoxObject* everywhere = add(Box3F({-Huge, -Huge, -Huge}, {Huge, Huge, Huge}));
    everywhere->fixedHit = 0.5f;
    EXPECT_EQ(rayHit({45, 50, 0}, {55, 50, 0}), everywhere);
}

TEST_F(ContainerTest, RaysWalkTheBinsUnderLongAndFarSegments) {
    struct Case {
        const char* name;
        Point3F position;
        Point3F start;
        Point3F end;
    };
    // Each segment passes through its target's centre. In the long one, x = 1500 is 3500 / 6000 of
    // the way, where y is 120 * 3500 / 6000 = 70. The far case sits at 2^28, where neighbouring
    // F32 values are 16 apart below and 32 above. Adding one bin width of 8 there changes nothing,
    // so a walk that advanced by such additions would stand still.
    const Case cases[] = {
        {"diagonal across many bins", {300, 200, 0}, {0, 0, 0}, {600, 400, 0}},
        {"backwards in x", {300, 200, 0}, {600, 400, 0}, {0, 0, 0}},
        {"along a row", {500, 4, 0}, {0, 4, 0}, {900, 4, 0}},
        {"more than 1024 in x", {1500, 70, 0}, {-2000, 0, 0}, {4000, 120, 0}},
        {"far from the origin",
         {268435456.0f, 268435456.0f, 0},
         {268435200.0f, 268435456.0f, 0},
         {268435712.0f, 268435456.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the container between cases. TearDown leaves the deleted pointers in mObjects,
        // so the list must be cleared too, or the next TearDown would use them again.
        ContainerTest::TearDown();
        mObjects.clear();
        BoxObject* target = add(Box3F({-4, -4, -4}, {4, 4, 4}), c.position);
        EXPECT_EQ(rayHit(c.start, c.end), target);
    }
}

TEST_F(ContainerTest, ARayWithANonFiniteEndFindsNothing) {
    // This box and the cube both contain the origin, so there is something to hit on the overflow
    // list and in the bins. Null must therefore come from rejecting the ray.
    add(Box3F({-Huge, -Huge, -Huge}, {Huge, Huge, Huge}));
    addCube({0, 0, 0});
    const F32 inf = std::numeric_limits<F32>::infinity();
    EXPECT_EQ(rayHit({0, 0, 0}, {inf, 0, 0}), nullptr);
    EXPECT_EQ(rayHit({std::nanf(""), 0, 0}, {1, 0, 0}), nullptr);
}

TEST_F(ContainerTest, AMovedObjectIsFoundOnlyWhereItIsNow) {
    BoxObject* mover = addCube({10, 10, 0});
    // Moving a linked object files it anew; the test does not unlink or relink it.
    mover->moveTo({500, 500, 0});
    EXPECT_TRUE(inBox(Box3F({9, 9, -1}, {11, 11, 1})).empty());
    EXPECT_EQ(inBox(Box3F({499, 499, -1}, {501, 501, 1})).size(), 1u);
    // Enough objects to need a second block of nodes, then all moved away and back.
    for (U32 i = 0; i < 300; ++i) {
        // Each box covers at least 13 columns by 13 rows, so every object takes well over a
        // hundred bin entries.
        add(Box3F({0, 0, 0}, {100, 100, 1}), {F32(i), 0, 0});
    }
    // Box i spans x from i to i + 100, so x = 50 lies in those with i from 0 to 50, which makes
    // 51. The mover at 500 is not among them.
    EXPECT_EQ(inBox(Box3F({50, 50, 0}, {50, 50, 0})).size(), 51u);
}

TEST_F(ContainerTest, GatherPolygonsCollectsWhatTheObjectsEmit) {
    addCube({0, 0, 0});
    addCube({100, 0, 0});
    ClippedPolyList list;
    EXPECT_TRUE(
        mContainer.gatherPolygons(Box3F({-2, -2, -2}, {2, 2, 2}), ~0u, &list, nullptr, nullptr));
    // Six faces from the cube at the origin; the one at x = 100 lies outside the box and adds
    // none.
    EXPECT_EQ(list.polygons().size(), 6u);
    ClippedPolyList empty;
    EXPECT_FALSE(mContainer.gatherPolygons(Box3F({40, 40, 40}, {41, 41, 41}), ~0u, &empty, nullptr,
                                           nullptr));
}

TEST_F(ContainerTest, TheRadiusSearchGoesNearestFirstAndSkipsDeletedResults) {
    // This centre lies exactly on the radius of 30 and still counts. The cubes are added out of
    // distance order, so the search has to sort them.
    addCube({30, 0, 0});
    BoxObject* nearest = addCube({5, 0, 0});
    BoxObject* middle = addCube({12, 0, 0});
    addCube({40, 0, 0}); // beyond the radius
    for (BoxObject* object : mObjects) {
        // Search results are ids, so the objects must be registered to have one.
        ASSERT_TRUE(object->addToSim());
    }
    EXPECT_EQ(mContainer.searchCurrentDistance(), 0.0f);
    mContainer.startRadiusSearch({0, 0, 0}, 30, ~0u);
    EXPECT_EQ(mContainer.searchCurrentDistance(), 0.0f) << "before the first result";

    // The middle one is deleted before it is reached.
    mObjects.erase(std::find(mObjects.begin(), mObjects.end(), middle));
    middle->deleteSelf();

    EXPECT_EQ(mContainer.nextSearchResult(), nearest->getId());
    EXPECT_NEAR(mContainer.searchCurrentDistance(), 5.0f, 1e-5f);
    EXPECT_NEAR(mContainer.searchCurrentRadiusDistance(), 3.0f, 1e-5f);
    // Index 0 is still the cube at 30, since the erased entry came after it.
    EXPECT_EQ(mContainer.nextSearchResult(), mObjects[0]->getId());
    EXPECT_NEAR(mContainer.searchCurrentDistance(), 30.0f, 1e-5f);
    EXPECT_EQ(mContainer.nextSearchResult(), 0u);
    // Asking again past the end keeps answering 0 and does not start over.
    EXPECT_EQ(mContainer.nextSearchResult(), 0u);
    EXPECT_EQ(mContainer.searchCurrentDistance(), 0.0f);
    for (BoxObject* object : mObjects) {
        // TearDown uses plain delete, so the objects must leave the sim before it runs.
        object->removeFromSim();
    }
}
