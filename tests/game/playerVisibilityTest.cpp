// The avatar's line-of-sight test against a one-room building of the interior tests in the
// client's container: the room is x in [0, 10], y in [0, 10], z in [0, 4] with walls one
// unit thick, open at x = 10. The camera stands inside the room.
#include "playerTestSupport.h"

#include "console/consoleVariables.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "../interior/interiorTestBuildings.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "ts/tsShapeInstance.h"

#include <fstream>
#include <memory>

namespace {

const Point3F EyePoint(2.0f, 5.0f, 2.0f);

struct VisibilityPlayer : Player {
    using Player::mHighFidelityCodes;
    using Player::mHighFidelityCountdown;
    using Player::mHighFidelityPointCount;
    using Player::mHighFidelityPoints;
    using Player::mShapeInstance;
};

class PlayerVisibilityTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        InteriorLMManager::init();
        std::filesystem::create_directory("interiors");
        InteriorFiles::ResourceDescription resource;
        TestBuildings::RowOptions options;
        options.rooms = 1;
        resource.detailLevels = {TestBuildings::roomRow(options)};
        const std::string bytes = InteriorFiles::buildInteriorFile(resource).bytes;
        std::ofstream("interiors/room.dif", std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(ResManager::get()->addFile("interiors/room.dif"));
        mRoom = new InteriorInstance;
        mRoom->assignFieldByName("interiorFile", "interiors/room.dif");
        ASSERT_TRUE(mRoom->addToSim());
        // The client's copy of the building: the same object filed in the client container.
        Container::serverContainer().unlinkObject(mRoom);
        Container::clientContainer().linkObject(mRoom);
        SceneRenderPass::Setup setup;
        setup.camera = EyePoint;
        setup.visibleDistance = 500.0f;
        mPass = std::make_unique<SceneRenderPass>(nullptr, setup);
    }
    void TearDown() override {
        // Back to the defaults for the next test.
        Con::setVariableValue("pref::Player::smHighFidelityShowPoints", "0");
        Con::setVariableValue("pref::Player::highFidelityCullMask", "8");
        mPass.reset();
        mRoom->deleteSelf();
        InteriorLMManager::shutdown();
        PlayerTest::TearDown();
    }

    // A client avatar whose box centre stands at the point.
    VisibilityPlayer* avatarAt(const Point3F& centre) {
        VisibilityPlayer* player = makeClientPlayer<VisibilityPlayer>();
        moveTo(player, centre);
        return player;
    }
    static void moveTo(VisibilityPlayer* player, const Point3F& centre) {
        Matrix44F m;
        m.setColumn(3, centre - player->scaledBox().center());
        player->setTransform(m);
    }

    InteriorInstance* mRoom = nullptr;
    std::unique_ptr<SceneRenderPass> mPass;
};

} // namespace

TEST_F(PlayerVisibilityTest, PreferencesStartAtTheirDefaults) {
    const struct {
        const char* name;
        const char* value;
    } prefs[] = {
        {"pref::Player::highFidelityCullMask", "8"},
        {"pref::Player::smHighFidelityShowPoints", "0"},
        {"pref::Player::smHighFidelityLatchCameraPos", "0"},
        {"pref::Player::renderMyPlayer", "1"},
        {"pref::Player::renderMyItems", "1"},
    };
    for (const auto& pref : prefs) {
        EXPECT_STREQ(Con::getVariableValue(pref.name), pref.value) << pref.name;
    }
}

TEST_F(PlayerVisibilityTest, AvatarsBehindWallsAreHiddenAndAnyClearPointShows) {
    const struct {
        const char* name;
        Point3F centre;
        bool visible;
    } cases[] = {
        {"in the room", {7, 5, 1.5f}, true},
        {"behind the south wall", {5, -6, 1.5f}, false},
        {"behind the west wall", {-5, 5, 1.5f}, false},
        {"out through the open end", {20, 5, 2}, true},
        // The centre is behind the south wall's end; the corners beyond x = 10 are clear.
        {"half behind the wall's end", {13.6f, -3, 1.5f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VisibilityPlayer* player = avatarAt(c.centre);
        EXPECT_EQ(player->passesOcclusionTest(mPass.get()), c.visible);
        EXPECT_EQ(player->getHighFidelityVisible(), c.visible);
    }
}

TEST_F(PlayerVisibilityTest, PointsAreCodedByWhatTheirRaysMet) {
    VisibilityPlayer* half = avatarAt({13.6f, -3, 1.5f});
    ASSERT_EQ(half->mShapeInstance->currentDetailIndex(), 0);
    // Testing stops at the first clear point; the rest stay untested.
    ASSERT_TRUE(half->passesOcclusionTest(mPass.get()));
    ASSERT_EQ(half->mHighFidelityPointCount, 9u);
    EXPECT_EQ(half->mHighFidelityCodes[0], Player::HighFidelityBlocked);
    U32 untested = 0;
    for (U32 i = 0; i < 9; ++i) {
        untested += half->mHighFidelityCodes[i] == Player::HighFidelityUntested;
    }
    EXPECT_GT(untested, 0u);

    // Showing the points tests all nine.
    Con::setVariableValue("pref::Player::smHighFidelityShowPoints", "1");
    VisibilityPlayer* shown = avatarAt({13.6f, -3, 1.5f});
    ASSERT_TRUE(shown->passesOcclusionTest(mPass.get()));
    U32 clear = 0, blocked = 0;
    for (U32 i = 0; i < 9; ++i) {
        const U8 code = shown->mHighFidelityCodes[i];
        EXPECT_TRUE(code == Player::HighFidelityClear || code == Player::HighFidelityBlocked);
        clear += code == Player::HighFidelityClear;
        blocked += code == Player::HighFidelityBlocked;
    }
    EXPECT_GT(clear, 0u);
    EXPECT_GT(blocked, 0u);

    // From outside, the ray meets the wall's outer side without a surface and the way back
    // meets the inner one.
    U8 code = Player::HighFidelityUntested;
    EXPECT_FALSE(Player::tryHighFidelityIsPointVisible({5, -6, 2}, {5, 5, 2}, code));
    EXPECT_EQ(code, Player::HighFidelityBlocked);
    EXPECT_TRUE(Player::tryHighFidelityIsPointVisible({5, 5, 2}, {8, 5, 2}, code));
    EXPECT_EQ(code, Player::HighFidelityClear);
}

TEST_F(PlayerVisibilityTest, TheLastResultStandsBetweenRunsAndWhileStill) {
    VisibilityPlayer* player = avatarAt({7, 5, 1.5f});
    ASSERT_TRUE(player->passesOcclusionTest(mPass.get()));
    // Behind the wall now, but the next ten calls keep the result.
    moveTo(player, {5, -6, 1.5f});
    for (U32 call = 0; call < 10; ++call) {
        EXPECT_TRUE(player->passesOcclusionTest(mPass.get())) << call;
    }
    EXPECT_FALSE(player->passesOcclusionTest(mPass.get()));

    // Moved by less than 0.1 against the camera: no new test.
    moveTo(player, {7, 5, 1.5f});
    player->mHighFidelityCountdown = 0;
    ASSERT_TRUE(player->passesOcclusionTest(mPass.get()));
    moveTo(player, {5, -6, 1.5f});
    moveTo(player, {7.05f, 5, 1.5f});
    player->mHighFidelityCountdown = 0;
    player->mHighFidelityCodes[0] = Player::HighFidelityUntested;
    EXPECT_TRUE(player->passesOcclusionTest(mPass.get()));
    EXPECT_EQ(player->mHighFidelityCodes[0], Player::HighFidelityUntested);
}

TEST_F(PlayerVisibilityTest, FarAvatarsTexturePassesAndTheMask) {
    // Beyond a tenth of the visible distance: hidden without a ray.
    VisibilityPlayer* far = avatarAt({60, 5, 1.5f});
    far->mHighFidelityCodes[0] = Player::HighFidelitySeeThrough;
    EXPECT_FALSE(far->passesOcclusionTest(mPass.get()));
    EXPECT_EQ(far->mHighFidelityCodes[0], Player::HighFidelitySeeThrough);

    // A pass rendered into a texture shows no avatar below the high render quality.
    VisibilityPlayer* open = avatarAt({7, 5, 1.5f});
    SceneGraph graph(true);
    SceneGraph* saved = gClientSceneGraph;
    gClientSceneGraph = &graph;
    graph.setTexturePass(true);
    EXPECT_FALSE(open->passesOcclusionTest(mPass.get()));
    graph.setTexturePass(false);
    EXPECT_TRUE(open->passesOcclusionTest(mPass.get()));
    gClientSceneGraph = saved;

    // Without a cull mask every avatar is visible.
    Con::setVariableValue("pref::Player::highFidelityCullMask", "0");
    VisibilityPlayer* hidden = avatarAt({5, -6, 1.5f});
    EXPECT_TRUE(hidden->passesOcclusionTest(mPass.get()));
    EXPECT_TRUE(hidden->getHighFidelityVisible());
}
