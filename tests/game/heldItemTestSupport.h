// For the tests of items held by avatars: an avatar shape whose right hand carries the mount
// node "mount0", an item shape with its "mountPoint", "muzzlePoint" and "ejectPoint" nodes,
// a PlayerData of the avatar whose third-person camera reaches from 0.2 to 3 units, and
// item image datablocks made by script, mounted 0.05 units across from the hand.
//
// Shape-space positions, all nodes unturned: on the avatar the eye at (0, 0, 3.5) and the
// hand mount at (0.4, 0.1, 1.5); on the item its mount point at (0, -0.2, 0), muzzle at
// (0, 0.6, 0) and eject point at (0.1, 0, 0). So a held item's origin is at (0.45, 0.3, 1.5)
// and its muzzle at (0.45, 0.9, 1.5) in the avatar's space.
#pragma once

#include "game/gameConnection.h"
#include "playerTestSupport.h"
#include "support/pointNear.h"

#include <gtest/gtest.h>

#include <string>

namespace HeldItem {

const Point3F EyeInAvatar(0.0f, 0.0f, 3.5f);
const Point3F OriginInAvatar(0.45f, 0.3f, 1.5f);
const Point3F MuzzleInAvatar(0.45f, 0.9f, 1.5f);

// A node of the shape under parent at translation (from the parent); its index.
inline S32 addNode(ShapeFiles::ShapeDescription& shape, const std::string& name, S32 parent,
                   const Point3F& translation) {
    shape.nodes.push_back(ShapeFiles::node(ShapeFiles::addName(shape, name), parent));
    shape.defaultRots.push_back(ShortQuat());
    shape.defaultTrans.push_back(translation);
    ++shape.subShapes[0].numNodes;
    return S32(shape.nodes.size()) - 1;
}

// The item: the skeleton's root moved to the origin, its three points under the root.
inline ShapeFiles::ShapeDescription itemShape() {
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({});
    shape.defaultTrans[0] = Point3F(0.0f, 0.0f, 0.0f);
    addNode(shape, "mountPoint", 0, Point3F(0.0f, -0.2f, 0.0f));
    addNode(shape, "muzzlePoint", 0, Point3F(0.0f, 0.6f, 0.0f));
    addNode(shape, "ejectPoint", 0, Point3F(0.1f, 0.0f, 0.0f));
    return shape;
}

} // namespace HeldItem

class HeldItemTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ShapeFiles::ShapeDescription holder = avatarShape();
        const S32 hand = HeldItem::addNode(holder, "Bip01 R Hand", 0, Point3F(0.4f, 0.0f, 0.5f));
        HeldItem::addNode(holder, "mount0", hand, Point3F(0.0f, 0.1f, 0.0f));
        ShapeTestFiles::writeShape(mWorking, "shapes/holder.dts", holder);
        ShapeTestFiles::writeShape(mWorking, "shapes/item.dts", HeldItem::itemShape());
        PlayerData* data = new PlayerData;
        data->shapeFile = internString("shapes/holder.dts");
        data->cameraMinDist = 0.2f;
        data->cameraMaxDist = 3.0f;
        ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
        char error[256] = {};
        ASSERT_TRUE(data->preloadResources(true, error, sizeof(error))) << error;
        mData = data; // the avatars made from here on hold items
    }
    void TearDown() override {
        GameConnection::smFirstPerson = 1;
        PlayerTest::TearDown();
    }

    // An item image named name: mounted on the hand 0.05 units across, with more fields.
    ShapeBaseImageData* makeItem(const char* name, const std::string& fields = "") {
        run(std::string("datablock ShapeBaseImageData(") + name +
            ") { shapeFile = \"shapes/item.dts\"; mountPoint = 0; offset = \"0.05 0 0\";"
            "stateName[0] = \"Ready\";" +
            fields + " };");
        ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject(name));
        char error[256] = {};
        EXPECT_TRUE(image && image->preloadResources(true, error, sizeof(error))) << error;
        return image;
    }
    // The avatar at position turned by yaw about z.
    static void place(Player* avatar, const Point3F& position, F32 yaw = 0.0f) {
        avatar->setPosition(position, Point3F(0.0f, 0.0f, yaw));
    }
    // The connection's view in third person (or back in first), as a frame moves it.
    static void viewInThirdPerson(GameConnection* connection, bool thirdPerson) {
        GameConnection::smFirstPerson = thirdPerson ? 0 : 1;
        Matrix44F camera;
        connection->getControlCameraTransform(1.0f, &camera);
    }
};
