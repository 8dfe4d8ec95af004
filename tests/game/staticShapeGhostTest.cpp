// A placed static shape over an established game connection pair: what moves or scales it on
// the server (a new transform as the world editor's drags and script set it, the inspector's
// edited fields applied, a new scale) reaches its ghost, and a shape added while the client
// is already in the world arrives where it was placed.
#include "game/staticShape.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gameTestConnections.h"
#include "shapeBaseTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

Matrix44F ghostPlacedAt(const Point3F& position) {
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}

Point3F positionOf(const SceneObject& object) {
    Point3F position;
    object.getTransform().getColumn(3, position);
    return position;
}

class StaticShapeGhostTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeTestFiles::writeShape(mWorking, "shapes/crate.dts", ShapeFiles::cubeShape());
        mData = new StaticShapeData;
        mData->shapeFile = internString("shapes/crate.dts");
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        for (StaticShape* shape : mShapes) {
            shape->deleteSelf();
        }
        GhostPairTest::TearDown();
    }

    // A server shape at the position in the tree the client's scope takes in.
    StaticShape* placeShape(const Point3F& position) {
        StaticShape* shape = new StaticShape;
        EXPECT_TRUE(shape->setDataBlock(mData));
        shape->setTransform(ghostPlacedAt(position));
        EXPECT_TRUE(shape->addToSim());
        Sim::rootGroup()->addObject(shape);
        mShapes.push_back(shape);
        return shape;
    }

    StaticShapeData* mData = nullptr;
    std::vector<StaticShape*> mShapes;
};

} // namespace

TEST_F(StaticShapeGhostTest, WhatMovesOrScalesTheServersShapeReachesItsGhost) {
    struct Case {
        const char* what;
        std::function<void(StaticShape&)> change;
        Point3F position;
        Point3F scale;
    };
    const std::vector<Case> cases = {
        {"a new transform",
         [](StaticShape& shape) {
             shape.setTransform(ghostPlacedAt({42, -40, 0}));
         },
         {42, -40, 0},
         {1, 1, 1}},
        {"the inspector's position applied",
         [](StaticShape& shape) {
             shape.assignFieldByName("position", "12 -7 3");
             shape.inspectPostApply();
         },
         {12, -7, 3},
         {1, 1, 1}},
        {"a new scale",
         [](StaticShape& shape) {
             shape.setScale({1, 1, 2});
         },
         {30, -40, 0},
         {1, 1, 2}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        StaticShape* shape = placeShape({30, -40, 0});
        pump();
        StaticShape* ghost = ghostOf(shape);
        ASSERT_NE(ghost, nullptr);
        ASSERT_EQ(positionOf(*ghost), Point3F(30, -40, 0));

        each.change(*shape);
        pump();
        EXPECT_EQ(ghostOf(shape), ghost);
        EXPECT_EQ(positionOf(*ghost), each.position);
        EXPECT_EQ(ghost->getScale(), each.scale);
    }
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(StaticShapeGhostTest, AShapeAddedWhileTheClientIsInTheWorldArrivesWhereItWasPlaced) {
    placeShape({30, -40, 0});
    pump();
    StaticShape* added = placeShape({34, -44, 1});
    pump();
    StaticShape* ghost = ghostOf(added);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(positionOf(*ghost), Point3F(34, -44, 1));
    EXPECT_EQ(ghost->getDataBlock(), mData);
}
