// The third-person camera of a member's avatar as the client's frame asks the connection
// for it: pulled back from the eye by the zoom's share of the distance limits, stopping in
// front of what blocks it at once and backing out slowly when that goes. The building is a
// one-room interior of the interior tests in the client's container: the room is x in
// [0, 10], y in [0, 10], z in [0, 4] with walls one unit thick, open at x = 10.
#include "heldItemTestSupport.h"
#include "playerTestWorld.h"

#include "game/gameVariables.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "../interior/interiorTestBuildings.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr F32 CameraQuarterTurn = 1.57079633f;
// The pull-back with cameraMinDist 0.2 and cameraMaxDist 3 at zoom 1.
constexpr F32 PullBack = 2.8f;

// A solid box on the client of the given type bits.
class TypedBox : public PlayerTestWorld::SolidBox {
public:
    TypedBox(const Box3F& box, const Point3F& position, U32 type)
        : SolidBox(box, position, 0.0f, true) {
        setTypeMask(type);
    }
};

class ThirdPersonCameraTest : public HeldItemTest {
protected:
    void SetUp() override {
        HeldItemTest::SetUp();
        GameVariables::cameraDist = 1.0f;
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        InteriorLMManager::init();
        InteriorFiles::ResourceDescription resource;
        TestBuildings::RowOptions options;
        options.rooms = 1;
        resource.detailLevels = {TestBuildings::roomRow(options)};
        mWorking.folder().write("interiors/room.dif",
                                InteriorFiles::buildInteriorFile(resource).bytes);
        ASSERT_TRUE(ResManager::get()->addFile("interiors/room.dif"));
    }
    void TearDown() override {
        removeRoom();
        mClient->setControlObject(nullptr);
        InteriorLMManager::shutdown();
        HeldItemTest::TearDown();
    }

    // The client's own avatar, its view pulled out to third person by one long frame.
    Player* memberAt(const Point3F& position, F32 yaw) {
        Player* avatar = makeClientPlayer();
        place(avatar, position, yaw);
        mClient->setControlObject(avatar);
        viewInThirdPerson(mClient, true);
        return avatar;
    }
    // The camera of one frame.
    Matrix44F frame() {
        Matrix44F camera;
        EXPECT_TRUE(mClient->getControlCameraTransform(0.032f, &camera));
        return camera;
    }
    Matrix44F settle() {
        Matrix44F camera;
        for (U32 i = 0; i < 600; ++i) {
            camera = frame();
        }
        return camera;
    }
    // The building as the client has it.
    void placeRoom() {
        mRoom = new InteriorInstance;
        mRoom->assignFieldByName("interiorFile", "interiors/room.dif");
        ASSERT_TRUE(mRoom->addToSim());
        Container::serverContainer().unlinkObject(mRoom);
        Container::clientContainer().linkObject(mRoom);
    }
    void removeRoom() {
        if (mRoom) {
            mRoom->deleteSelf();
            mRoom = nullptr;
        }
    }
    static Point3F eyeOf(Player* avatar) {
        Matrix44F eye;
        avatar->getRenderEyeTransform(&eye);
        return translationOf(eye);
    }

    InteriorInstance* mRoom = nullptr;
};

} // namespace

TEST_F(ThirdPersonCameraTest, InTheOpenItBacksOutToTheFullPullBackBehindTheEye) {
    struct Case {
        const char* name;
        F32 yaw;
        Point3F forward;
    };
    const Case cases[] = {
        {"facing y", 0.0f, Point3F(0, 1, 0)},
        {"facing x", CameraQuarterTurn, Point3F(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* avatar = memberAt(Point3F(20, 20, 0), c.yaw);
        const Point3F eye = eyeOf(avatar);
        expectNear(eye, Point3F(20, 20, 3.5f));
        // The frame that switched the view went 4 % of the way; each frame 4 % of the rest.
        Matrix44F camera = frame();
        expectNear(translationOf(camera), eye - c.forward * (PullBack * (1.0f - 0.96f * 0.96f)));
        camera = settle();
        expectNear(translationOf(camera), eye - c.forward * PullBack, 1e-3f);
        Point3F axis;
        camera.getColumn(1, axis);
        expectNear(axis, c.forward);
        mClient->setControlObject(nullptr);
        avatar->deleteSelf();
    }
}

TEST_F(ThirdPersonCameraTest, InFirstPersonTheCameraIsTheEye) {
    Player* avatar = memberAt(Point3F(20, 20, 0), 0.0f);
    settle();
    viewInThirdPerson(mClient, false);
    const Matrix44F camera = frame();
    Matrix44F eye;
    avatar->getRenderEyeTransform(&eye);
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_EQ(camera.m[i], eye.m[i]) << i;
    }
}

TEST_F(ThirdPersonCameraTest, AWallBehindStopsItAtOnceAndItBacksOutSlowlyWhenTheWallGoes) {
    // Inside the room, with its back 1.5 units from the south wall's face at y = 0.
    Player* avatar = memberAt(Point3F(5, 1.5f, 0), 0.0f);
    const Point3F eye = eyeOf(avatar);
    expectNear(translationOf(settle()), eye - Point3F(0, PullBack, 0), 1e-3f);

    placeRoom();
    // Pulled in at once to just in front of the wall: the ray meets the face 1.5 / 2.8 of
    // the way, less a margin of 0.1 x (2 - 2.8^2 x 0.00877193) / 2.8 of the pull-back.
    const F32 atWall = 1.5f / PullBack - 0.1f * (2.0f - PullBack * PullBack * 0.00877193f) / PullBack;
    const Point3F inFront = eye - Point3F(0, PullBack * atWall, 0);
    expectNear(translationOf(frame()), inFront);
    EXPECT_GT(inFront.y, 0.15f);
    expectNear(translationOf(settle()), inFront);

    removeRoom();
    const F32 firstStep = atWall * 0.96f + 0.04f;
    expectNear(translationOf(frame()), eye - Point3F(0, PullBack * firstStep, 0));
    const F32 secondStep = firstStep * 0.96f + 0.04f;
    expectNear(translationOf(frame()), eye - Point3F(0, PullBack * secondStep, 0));
    expectNear(translationOf(settle()), eye - Point3F(0, PullBack, 0), 1e-3f);
}

TEST_F(ThirdPersonCameraTest, OnlyTheWorldsSolidKindsBlockIt) {
    struct Case {
        const char* name;
        U32 type;
        bool blocks;
    };
    const Case cases[] = {
        {"terrain", TerrainObjectType, true},
        {"interior", InteriorObjectType, true},
        {"static shape", StaticShapeObjectType, true},
        {"item", ItemObjectType, true},
        {"vehicle", VehicleObjectType, true},
        {"static scenery shape", StaticTSObjectType, true},
        {"another avatar", PlayerObjectType | ShapeBaseObjectType, false},
        {"trigger", TriggerObjectType, false},
        {"plain static object", StaticObjectType, false},
    };
    Player* avatar = memberAt(Point3F(20, 20, 0), 0.0f);
    const Point3F eye = eyeOf(avatar);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A box whose face is 1.5 units behind the eye.
        auto box = std::make_unique<TypedBox>(Box3F(Point3F(-5, -1, 0), Point3F(5, 0, 6)),
                                              Point3F(20, 18.5f, 0), c.type);
        ASSERT_TRUE(box->addToSim());
        const Point3F camera = translationOf(frame());
        if (c.blocks) {
            EXPECT_GT(camera.y, 18.5f);
        } else {
            expectNear(camera, eye - Point3F(0, PullBack, 0), 1e-3f);
        }
        box->removeFromSim();
        settle();
    }
}

TEST_F(ThirdPersonCameraTest, WithoutAPullBackRangeItStaysAtTheEye) {
    mData->cameraMinDist = mData->cameraMaxDist;
    Player* avatar = memberAt(Point3F(20, 20, 0), 0.0f);
    const Point3F camera = translationOf(frame());
    EXPECT_TRUE(std::isfinite(camera.x) && std::isfinite(camera.y) && std::isfinite(camera.z));
    expectNear(camera, eyeOf(avatar));
}
