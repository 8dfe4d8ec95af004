// Convex working sets over box objects in a container: who joins and leaves, states kept
// while near, orphans purged, the node pool reused, the nearest state and its contacts.
#include "collision/collisionState.h"
#include "collision/contactList.h"
#include "convexTestSupport.h"
#include "polyListTestSupport.h"
#include "sim/container.h"

#include <memory>
#include <vector>

using namespace ConvexTest;
using namespace PolyListTest;

namespace {
// Half size 0.5, so two unrotated cubes whose centres lie d apart along one axis leave a gap of d
// - 1: a box placed at x = 1.2 is 0.2 away from a mover at the origin, and one at 0.8 overlaps it.
const Box3F Cube({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});

// The list is a ring through its own head, so the walk starts after the head and ends on coming
// back to it. An empty list gives 0.
U32 workingSetSize(Convex& convex) {
    U32 count = 0;
    for (WorkingSetNode* node = convex.workingList().workingNext; node != &convex.workingList();
         node = node->workingNext) {
        ++count;
    }
    return count;
}

// Returns the state pointers in ring order, so two snapshots compared with == show whether the
// same states are still there, not just as many. The pointers are borrowed and go stale once a
// state ends.
std::vector<CollisionState*> statesOf(Convex& convex) {
    std::vector<CollisionState*> states;
    for (CollisionStateNode* node = convex.stateList().next; node != &convex.stateList();
         node = node->next) {
        states.push_back(node->state);
    }
    return states;
}

// A container with a mover and fixed boxes, all unlinked at the end.
class WorkingSet : public testing::Test {
protected:
    void SetUp() override {
        mover = std::make_unique<Mover>(Cube);
        // A mover never finds itself.
        mover->object.suspendCollision();
        container.linkObject(&mover->object);
    }
    // The mover leaves the container before it is destroyed, so the container keeps no pointer to
    // a dead object. The boxes are unlinked here as well but freed later, with the fixture's
    // members.
    void TearDown() override {
        container.unlinkObject(&mover->object);
        mover.reset();
        for (auto& box : boxes) {
            // A box that a test has already unlinked has no container and is skipped.
            if (box->getContainer()) {
                container.unlinkObject(box.get());
            }
        }
    }

    // The box gets its position before it is linked, so the container files it where it will
    // stand. The returned pointer survives growth of the vector, since the boxes live on the heap,
    // but not boxes.clear().
    BoxObject* addBox(const Box3F& box, const Point3F& position, bool ortho = false) {
        boxes.push_back(std::make_unique<BoxObject>(box, ortho));
        boxes.back()->place(position);
        container.linkObject(boxes.back().get());
        return boxes.back().get();
    }
    // The transform has to change first, because the refiling goes by the object's new place.
    void moveMover(const Point3F& position) {
        mover->object.place(position);
        container.refileIfMoved(&mover->object);
    }
    // The mover's world box grown by margin, its working set refreshed over it, and the
    // states updated.
    void refresh(F32 margin = 0.0f) {
        // A copy is grown, so the mover's own box stays as it is. A cube at the origin with margin
        // 0.5 asks over -1..1, which reaches a box at x = 1.2 (starting at 0.7) but not one at 5
        // (starting at 4.5).
        Box3F box = mover->object.getWorldBox();
        box.min = box.min - Point3F(margin, margin, margin);
        box.max = box.max + Point3F(margin, margin, margin);
        // The working set comes first, since the states are brought in line with the convexes it
        // holds at that moment.
        mover->convex.refreshWorkingSet(box, StaticObjectType);
        mover->convex.updateCollisionStates(mover->object.getTransform(),
                                            mover->object.getScale(), nullptr);
    }

    // Declared before the mover and the boxes and so destroyed after them.
    Container container;
    std::unique_ptr<Mover> mover;
    std::vector<std::unique_ptr<BoxObject>> boxes;
};
} // namespace

TEST_F(WorkingSet, ObjectsInTheBoxJoinOnceAndLeaveWhenFar) {
    BoxObject* near = addBox(Cube, {0.8f, 0, 0});
    addBox(Cube, {5, 0, 0});
    refresh(0.5f);
    EXPECT_EQ(workingSetSize(mover->convex), 1u);
    EXPECT_EQ(mover->convex.findInWorkingSet(near, BoxConvexType)->owner(), near);
    // The box is asked again, finds its convex already in the mover's working set and returns
    // before making a second one, so both counts stay at 1.
    refresh(0.5f);
    EXPECT_EQ(workingSetSize(mover->convex), 1u);
    EXPECT_EQ(near->convexCount(), 1u);
    ASSERT_EQ(statesOf(mover->convex).size(), 1u);

    // The grown box now covers x from 19 to 21, clear of both fixed boxes.
    moveMover({20, 0, 0});
    refresh(0.5f);
    EXPECT_EQ(workingSetSize(mover->convex), 0u);
    EXPECT_TRUE(statesOf(mover->convex).empty());
    // The unreferenced convex stays in its ring until the object is asked again.
    EXPECT_EQ(near->convexCount(), 1u);
    // collectConvexes purges orphans before it looks at the query box. This query lies far from
    // the object, so the orphan goes and no new convex takes its place.
    near->collectConvexes(Box3F({100, 100, 100}, {101, 101, 101}), &mover->convex);
    EXPECT_EQ(near->convexCount(), 0u);
}

TEST_F(WorkingSet, TouchingBoxesKeepTheirNodeAndState) {
    // The mover's box ends at x = 0.5 and the other starts there.
    BoxObject* touching = addBox(Cube, {1, 0, 0});
    // With no margin the query box ends exactly where the other box begins, so the pair is kept
    // only if a shared face counts as overlap.
    refresh();
    ASSERT_EQ(workingSetSize(mover->convex), 1u);
    const std::vector<CollisionState*> states = statesOf(mover->convex);
    ASSERT_EQ(states.size(), 1u);
    for (U32 i = 0; i < 3; ++i) {
        refresh();
        EXPECT_EQ(workingSetSize(mover->convex), 1u);
        EXPECT_EQ(statesOf(mover->convex), states);
    }
    EXPECT_EQ(touching->convexCount(), 1u);
    CollisionState* nearest = mover->convex.nearestState(mover->object.getTransform(),
                                                         mover->object.getScale(), 0.01f);
    ASSERT_EQ(nearest, states[0]);
    EXPECT_LE(nearest->lastDistance, 0.001f);
}

TEST_F(WorkingSet, CollisionOffLeavesTheWorkingSetAndEndsTheState) {
    BoxObject* other = addBox(Cube, {1.2f, 0, 0});
    refresh(0.5f);
    ASSERT_EQ(statesOf(mover->convex).size(), 1u);
    ASSERT_NE(mover->convex.nearestState(mover->object.getTransform(), mover->object.getScale(),
                                         1.0f),
              nullptr);

    // The box stays linked and 0.2 away, well inside the tolerance of 1 used below, so the missing
    // state can only come from its collision being off.
    other->suspendCollision();
    refresh(0.5f);
    EXPECT_EQ(workingSetSize(mover->convex), 0u);
    EXPECT_TRUE(statesOf(mover->convex).empty());
    EXPECT_EQ(mover->convex.nearestState(mover->object.getTransform(), mover->object.getScale(),
                                         1.0f),
              nullptr);
    ContactList list;
    EXPECT_FALSE(mover->convex.gatherContacts(mover->object.getTransform(),
                                              mover->object.getScale(), &list, 1.0f));

    other->resumeCollision();
    refresh(0.5f);
    EXPECT_EQ(workingSetSize(mover->convex), 1u);
    EXPECT_EQ(statesOf(mover->convex).size(), 1u);
    // The old convex was purged when the object handed out a new one.
    EXPECT_EQ(other->convexCount(), 1u);
}

TEST_F(WorkingSet, EachQuerierGetsItsOwnConvexAndDestroyingOneEndsItsStates) {
    BoxObject* shared = addBox(Cube, {1.2f, 0, 0});
    Mover second(Cube);
    // The second mover spans x from 1.6 to 2.6 and overlaps the shared box (0.7 to 1.7) without a
    // margin. The first mover ends at 0.5 and needs its margin of 0.5 to reach it.
    second.object.place({2.1f, 0, 0});
    second.object.suspendCollision();
    container.linkObject(&second.object);
    refresh(0.5f);
    second.convex.refreshWorkingSet(second.object.getWorldBox(), StaticObjectType);
    second.convex.updateCollisionStates(second.object.getTransform(), second.object.getScale(),
                                        nullptr);
    // findInWorkingSet looks in the asking convex's own set, so the first mover's convex does not
    // stop the box from making another for the second.
    EXPECT_EQ(shared->convexCount(), 2u);
    Convex* fromShared = mover->convex.findInWorkingSet(shared, BoxConvexType);
    ASSERT_NE(fromShared, nullptr);
    // A state is listed on both of its convexes. This one was made for the first mover, so the
    // pair with the second mover does not show up here.
    EXPECT_EQ(statesOf(*fromShared).size(), 1u);

    // The object going away takes its convexes out of both working sets and states.
    container.unlinkObject(shared);
    // Destroying the box runs destroyChain on its ring, while both movers still hold its convexes
    // in their working sets.
    boxes.clear();
    EXPECT_EQ(workingSetSize(mover->convex), 0u);
    EXPECT_TRUE(statesOf(mover->convex).empty());
    EXPECT_EQ(workingSetSize(second.convex), 0u);
    // The second mover is a local that dies before TearDown runs, so it has to leave the container
    // here.
    container.unlinkObject(&second.object);
}

TEST_F(WorkingSet, RefreshingAThousandTimesTakesNoNewNodes) {
    for (U32 i = 0; i < 10; ++i) {
        addBox(Cube, {1.5f * F32(i), 1.2f, 0});
    }
    // One lap is 20 places 0.75 apart, from x = 0 to 14.25, along a row of boxes 1.5 apart and 0.2
    // away in y. Boxes join and leave the working set along the way, which takes nodes and gives
    // them back.
    auto step = [&](U32 i) {
        moveMover({F32(i % 20) * 0.75f, 0, 0});
        refresh(0.5f);
        mover->convex.nearestState(mover->object.getTransform(), mover->object.getScale(), 0.1f);
    };
    // Two full laps bring the pool to the most nodes the path needs before the counters are read.
    // The 1000 steps after that are 50 more laps of the same path.
    for (U32 i = 0; i < 40; ++i) {
        step(i);
    }
    const U32 stateNodes = CollisionNodePool::stateNodesMade();
    const U32 workingNodes = CollisionNodePool::workingSetNodesMade();
    for (U32 i = 0; i < 1000; ++i) {
        step(i);
    }
    EXPECT_EQ(CollisionNodePool::stateNodesMade(), stateNodes);
    EXPECT_EQ(CollisionNodePool::workingSetNodesMade(), workingNodes);
    for (auto& box : boxes) {
        // A box the mover has left may still hold one orphan, but it purges that before making a
        // new convex, so a second one would mean that orphans pile up.
        EXPECT_LE(box->convexCount(), 1u);
    }
}

TEST_F(WorkingSet, BoxJustAboveALargerOneGivesFourContacts) {
    struct Case {
        const char* name;
        bool ortho;
    };
    for (const Case& c : {Case{"turning box", false}, Case{"axis-aligned box", true}}) {
        SCOPED_TRACE(c.name);
        BoxObject* ground = addBox(Box3F({-2, -2, -1}, {2, 2, 1}), {0, 0, 0}, c.ortho);
        // Bottom at z = 1.005, its corners off the ground's top diagonals.
        moveMover({0.7f, 0.2f, 1.505f});
        refresh(0.5f);
        CollisionState* nearest = mover->convex.nearestState(mover->object.getTransform(),
                                                             mover->object.getScale(), 0.01f);
        ASSERT_NE(nearest, nullptr);
        // The asking convex is side A of the state, which leaves the other object's convex as
        // convexB.
        EXPECT_EQ(nearest->convexA, &mover->convex);
        EXPECT_NEAR(nearest->lastDistance, 0.005f, 0.0005f);

        ContactList list;
        ASSERT_TRUE(mover->convex.gatherContacts(mover->object.getTransform(),
                                                 mover->object.getScale(), &list, 0.01f));
        // The mover's bottom spans x from 0.2 to 1.2 and y from -0.3 to 0.7, wholly over the
        // ground's top, so each of its four corners gives a contact.
        ASSERT_EQ(list.count, 4);
        for (S32 i = 0; i < list.count; ++i) {
            SCOPED_TRACE(i);
            expectNear(list.records[i].normal, {0, 0, 1});
            EXPECT_NEAR(list.records[i].distance, 0.005f, 1e-4f);
            // The contact point lies on the mover's corner at 1.005, not on the ground's top at 1.
            // The normal points from the ground up to the mover.
            EXPECT_NEAR(list.records[i].point.z, 1.005f, 1e-4f);
            EXPECT_EQ(list.records[i].object, ground);
        }
        // Each round adds its own ground in the same place, so the old one must be gone first or
        // the next round would meet two.
        container.unlinkObject(ground);
        boxes.clear();
    }
}

TEST_F(WorkingSet, NearestStatePicksTheClosestWithinTheTolerance) {
    addBox(Cube, {1.8f, 0, 0});
    BoxObject* closer = addBox(Cube, {0, 1.3f, 0});
    refresh(1.0f);
    ASSERT_EQ(statesOf(mover->convex).size(), 2u);
    const Matrix44F& transform = mover->object.getTransform();
    const Point3F& scale = mover->object.getScale();
    // Both boxes are within the tolerance, with gaps of 0.8 along x and 0.3 along y, and the
    // smaller gap wins although its box was added second.
    CollisionState* nearest = mover->convex.nearestState(transform, scale, 1.0f);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->convexB->owner(), closer);
    EXPECT_NEAR(nearest->lastDistance, 0.3f, 0.001f);
    // The tolerance is a limit on the distance: 0.29 is just short of the 0.3 gap, so even the
    // nearest state does not count.
    EXPECT_EQ(mover->convex.nearestState(transform, scale, 0.29f), nullptr);
}
