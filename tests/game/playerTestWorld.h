// For the avatar movement tests: solid boxes placed in the world (floors, slopes, steps and
// walls), and a fixture that adds avatars of one datablock on the server or as ghosts and
// removes everything again.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"
#include "game/player.h"
#include "game/playerData.h"
#include "math/mathBackend.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace PlayerTestWorld {

// A solid static box: its object box turned about x by tiltDegrees at position.
class SolidBox : public SceneObject {
public:
    SolidBox(const Box3F& box, const Point3F& position, F32 tiltDegrees = 0.0f,
             bool ghost = false) {
        setTypeMask(StaticObjectType | StaticShapeObjectType);
        if (ghost) {
            setNetFlags(IsGhost);
        }
        setObjBox(box);
        Matrix44F transform;
        MathBackend::eulerToMatrix(Point3F(tiltDegrees * 3.14159265f / 180.0f, 0.0f, 0.0f),
                                   transform);
        // The position goes in after the rotation is filled, so the box turns about its own
        // origin, not its centre. For FloorBox that origin is the middle of the top face.
        transform.setColumn(3, position);
        setTransform(transform);
    }
    ~SolidBox() override { mRing.destroyChain(); }

    bool onAdd() override {
        if (!SceneObject::onAdd()) {
            return false;
        }
        addToWorld();
        return true;
    }
    // Undoes onAdd in reverse: the box leaves the world before its convexes are destroyed, and the
    // base class goes last.
    void onRemove() override {
        removeFromWorld();
        mRing.destroyChain();
        SceneObject::onRemove();
    }
    // Offers the box to a querier as one convex. After orphans are purged, a query that misses the
    // box, or a querier that already holds its convex, gets nothing new; without the second check,
    // repeated queries would pair the same box again. The new convex goes into mRing, whose chain
    // is destroyed on removal and in the destructor.
    void collectConvexes(const Box3F& query, Convex* querier) override {
        mRing.purgeOrphans();
        if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
            return;
        }
        BoxConvex* convex = new BoxConvex;
        convex->setOwner(this);
        convex->setFromBox(getObjBox());
        mRing.enlist(convex);
        querier->pairWith(convex);
    }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        return testRayBox(start, end, info);
    }
    // Adds the whole box whatever the query bounds are. The transform is set before emitBox
    // because getObjBox is in object space.
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }

private:
    Convex mRing;
};

// An avatar whose drawn-in-the-latest-frame state the test sets.
class TestPlayer : public Player {
public:
    void setDrawnLastFrame(bool drawn) { mViewState = drawn ? InView : NotInView; }
    void setDamaged(DamageState state) { mDamageState = state; }
    // The offset is applied on each warp tick, not shared out: two ticks of 0.5 in x move the
    // avatar 1.0 in all.
    void setWarp(S32 ticks, const Point3F& offset) {
        mDelta.warpTicks = ticks;
        mDelta.warpOffset = offset;
    }
    void setEnergy(F32 energy) { mEnergy = energy; }
    void setSittingHold(S32 ticks) { mSittingHoldTicks = ticks; }
    // Records the hit without calling the base handler; repeated hits are kept in order.
    void onCollision(ShapeBase* object, const Point3F& relativeVelocity) override {
        collisions.push_back(object);
    }
    std::vector<ShapeBase*> collisions;
};

// A shape with a solid box, standing still.
class SolidShape : public ShapeBase {
public:
    explicit SolidShape(const Box3F& box) {
        setTypeMask(ShapeBaseObjectType | StaticShapeObjectType);
        setObjBox(box);
    }
    ~SolidShape() override { mRing.destroyChain(); }
    bool onAdd() override {
        if (!ShapeBase::onAdd()) {
            return false;
        }
        // The constructor sets only the object box, so the world box is worked out here, before
        // the shape enters the world and collectConvexes tests queries against it.
        recomputeWorldBox();
        addToWorld();
        return true;
    }
    void onRemove() override {
        removeFromWorld();
        mRing.destroyChain();
        ShapeBase::onRemove();
    }
    void collectConvexes(const Box3F& query, Convex* querier) override {
        mRing.purgeOrphans();
        if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
            return;
        }
        BoxConvex* convex = new BoxConvex;
        convex->setOwner(this);
        convex->setFromBox(getObjBox());
        mRing.enlist(convex);
        querier->pairWith(convex);
    }
private:
    Convex mRing;
};

// The floor's top is at z = 0 over x and y in [-50, 50].
const Box3F FloorBox(Point3F(-50, -50, -1), Point3F(50, 50, 0));

class World : public testing::Test {
protected:
    void SetUp() override {
        // The cosines are filled in by hand because the fixture does not preload the datablock. An
        // angle of 60 degrees would give 0.5.
        data.runSurfaceCos = std::cos(data.runSurfaceAngle * 3.14159265f / 180.0f);
        data.jumpSurfaceCos = std::cos(data.jumpSurfaceAngle * 3.14159265f / 180.0f);
    }
    void TearDown() override {
        // Removal leaves the objects in their vectors, so a test that calls TearDown itself must
        // clear both before the fixture's own call comes.
        for (auto& avatar : avatars) {
            avatar->removeFromSim();
        }
        for (auto& solid : solids) {
            solid->removeFromSim();
        }
    }

    SolidBox* addSolid(const Box3F& box, const Point3F& position, F32 tilt = 0.0f,
                       bool ghost = false) {
        solids.push_back(std::make_unique<SolidBox>(box, position, tilt, ghost));
        EXPECT_TRUE(solids.back()->addToSim());
        return solids.back().get();
    }
    SolidBox* addFloor(bool ghost = false) {
        return addSolid(FloorBox, Point3F(0, 0, 0), 0.0f, ghost);
    }
    TestPlayer* addPlayer(const Point3F& position, bool ghost = false) {
        avatars.push_back(std::make_unique<TestPlayer>());
        TestPlayer* avatar = avatars.back().get();
        if (ghost) {
            avatar->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(avatar->setDataBlock(&data));
        EXPECT_TRUE(avatar->addToSim());
        avatar->setPosition(position, Point3F(0, 0, 0));
        return avatar;
    }
    // Ticks of the move through the movement steps the tick driver runs.
    void walk(Player* avatar, const MoveCommand& move, U32 ticks) {
        // The collision set is gathered before the position step that moves against it. tickNumber
        // carries over between calls, so two walks of 10 ticks are numbered 1 to 20.
        for (U32 i = 0; i < ticks; ++i) {
            avatar->updateWorkingCollisionSet();
            avatar->applyMoveInput(&move);
            avatar->updatePosition(0.032f, ++tickNumber);
        }
    }

    // Declared before the avatars that are given its address, so it is destroyed after them.
    PlayerData data;
    std::vector<std::unique_ptr<SolidBox>> solids;
    std::vector<std::unique_ptr<TestPlayer>> avatars;
    U32 tickNumber = 0;
};

} // namespace PlayerTestWorld
