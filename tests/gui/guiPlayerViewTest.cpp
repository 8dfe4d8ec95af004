// The avatar preview on Mesa, driven through the canvas: the orbit camera and its limits,
// turning and zooming drags, the skin's textures, the weapon on the avatar's mount node and
// the script methods.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/resManager.h"
#include "dgl/textureManager.h"
#include "gui/guiPlayerView.h"
#include "content/shapeFiles.h"
#include "guiTestColours.h"
#include "support/workingFolder.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ShapeFiles::ShapeDescription;

// The unit cube with more nodes under its root, each at its offset from it.
ShapeDescription cubeWithNodes(const std::vector<std::pair<std::string, Point3F>>& nodes,
                               const char* material, F32 radius) {
    ShapeDescription shape = ShapeFiles::cubeShape();
    shape.radius = radius;
    shape.defaultRots.assign(1, ShortQuat());
    shape.defaultTrans.assign(1, Point3F(0, 0, 0));
    for (const auto& [name, offset] : nodes) {
        shape.nodes.push_back(ShapeFiles::node(ShapeFiles::addName(shape, name), 0));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(offset);
        ++shape.subShapes[0].numNodes;
    }
    shape.materials[0].name = material;
    return shape;
}

class PlayerViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        TextureManager::smPreferences.delayLoadTextures = false; // skins at once
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        mCanvas = makeCanvas(320, 240);
        // The preview's dialog profile takes both buttons.
        eval("new GuiControlProfile(PreviewProfile) { acceptRightMouse = true; };");
        GuiControl* content = makeControl("Content");
        content->resize(Point2I(0, 0), Point2I(320, 240));
        mCanvas->setContent(content);
        eval("new GuiPlayerView(Preview) { profile = PreviewProfile; };");
        mView = dynamic_cast<GuiPlayerView*>(Sim::lookupObject("Preview"));
        ASSERT_NE(mView, nullptr);
        content->addObject(mView);
        mView->resize(Point2I(0, 0), Point2I(320, 240));
    }

    void TearDown() override {
        TextureManager::smPreferences.delayLoadTextures = true;
        GuiGLTest::TearDown();
    }

    void writeShape(const std::string& path, const ShapeDescription& shape) {
        mFolder.folder().write(path, ShapeFiles::buildShapeFile(shape));
        ResManager::get()->addFile(path.c_str());
    }
    // A one-colour texture.
    static void writeTexture(const char* path, const ColorI& color) {
        writeBitmapArray(path, 4, 4, {RectI(0, 0, 4, 4)}, {color});
    }
    // The avatar "shapes/avatar.dts" (material "base.body", mount node one unit up) and the
    // plasma gun it carries (mount point half a unit along x).
    void writeAvatarAndWeapon(F32 radius = 1.7320508f) {
        writeShape("shapes/avatar.dts",
                   cubeWithNodes({{"mount0", Point3F(0, 0, 1)}}, "base.body", radius));
        writeShape("shapes/weapon_plasma.dts",
                   cubeWithNodes({{"mountPoint", Point3F(0.5f, 0, 0)}}, "gun.png", 1.0f));
    }
    WindowPixels frame() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }
    // A button drag from one canvas point to another, released there.
    void drag(U16 button, const Point2I& from, const Point2I& to) {
        CanvasInput input(mCanvas);
        input.moveTo(from);
        input.press(button);
        input.moveTo(to);
        input.release(button);
    }
    std::string textureOf(U32 material) const {
        const TextureEntry* entry =
            mView->modelInstance()->currentMaterialList()->handles[material].getEntry();
        return entry && entry->name ? entry->name : "";
    }

    WorkingFolder mFolder;
    GuiCanvas* mCanvas = nullptr;
    GuiPlayerView* mView = nullptr;
};

TEST_F(PlayerViewTest, AWokenViewOrbitsTheOriginFromItsStartPosition) {
    EXPECT_TRUE(mView->isActive());
    EXPECT_EQ(mView->rotation(), Point3F(0, 0, 3.9f));
    EXPECT_EQ(mView->orbitDistance(), 3.5f);

    CameraQuery query;
    ASSERT_TRUE(mView->queryCamera(&query));
    EXPECT_EQ(query.nearPlane, 0.1f);
    EXPECT_EQ(query.farPlane, 2100.0f);
    EXPECT_EQ(query.fov, 0.8975979f);
    // Yawed by 3.9 about z, the camera looks along (sin 3.9, cos 3.9, 0) at the origin.
    Point3F forward;
    query.cameraMatrix.getColumn(1, forward);
    EXPECT_NEAR(forward.x, std::sin(3.9f), 1e-5f);
    EXPECT_NEAR(forward.y, std::cos(3.9f), 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
    Point3F position;
    query.cameraMatrix.getColumn(3, position);
    EXPECT_NEAR(position.x, -forward.x * 3.5f, 1e-5f);
    EXPECT_NEAR(position.y, -forward.y * 3.5f, 1e-5f);
    EXPECT_EQ(position, mView->cameraPos());
}

TEST_F(PlayerViewTest, LeftDragsTurnAnActiveViewAndRightDragsZoomAlways) {
    drag(0, Point2I(100, 100), Point2I(130, 80));
    EXPECT_NEAR(mView->rotation().x, -0.2f, 1e-5f);
    EXPECT_NEAR(mView->rotation().z, 3.9f + 0.3f, 1e-5f);
    EXPECT_EQ(mView->rotation().y, 0.0f);
    EXPECT_EQ(mView->dragMode(), GuiPlayerView::DragNone);

    drag(1, Point2I(100, 100), Point2I(90, 150));
    EXPECT_NEAR(mView->orbitDistance(), 4.0f, 1e-5f);
    EXPECT_NEAR(mView->rotation().z, 4.2f, 1e-5f); // a right drag does not turn

    mView->setActive(false);
    drag(0, Point2I(100, 100), Point2I(200, 200));
    EXPECT_NEAR(mView->rotation().z, 4.2f, 1e-5f);
    drag(1, Point2I(100, 100), Point2I(100, 50));
    EXPECT_NEAR(mView->orbitDistance(), 3.5f, 1e-5f);
}

TEST_F(PlayerViewTest, ZoomStopsAtTheModelsRadiusAndAtFiveUnits) {
    struct Case {
        F32 radius;
        S32 pixels; // dragged down: away from the model
        F32 distance;
    };
    // One after another, each from the distance the last left.
    const Case cases[] = {
        {1.0f, -300, 1.0f}, // 3.5 toward the model: at its radius
        {1.0f, 500, 5.0f},  // away: five units
        {6.0f, 100, 6.0f},  // a model larger than five units: its radius
        {1.0f, -150, 4.5f}, // within the limits: as dragged
    };
    writeAvatarAndWeapon();
    S32 number = 0;
    for (const Case& c : cases) {
        const std::string path = "shapes/avatar" + std::to_string(number++) + ".dts";
        writeShape(path, cubeWithNodes({}, "base.body", c.radius));
        mView->setPlayerModel(path.c_str(), "blue");
        ASSERT_EQ(mView->modelRadius(), c.radius);
        // The cursor stays on the canvas: long drags go in steps of 200 pixels.
        for (S32 left = c.pixels; left != 0;) {
            const S32 step = std::max(-200, std::min(left, 200));
            const S32 start = step > 0 ? 20 : 220;
            drag(1, Point2I(100, start), Point2I(100, start + step));
            left -= step;
        }
        CameraQuery query;
        mView->queryCamera(&query);
        EXPECT_NEAR(mView->orbitDistance(), c.distance, 1e-4f) << c.radius << " " << c.pixels;
    }
}

TEST_F(PlayerViewTest, BaseMaterialsTakeTheSkinWithADot) {
    struct Case {
        const char* material;
        bool skinned;
        const char* name;
    };
    const Case cases[] = {
        {"heavy_base.hmale", true, "heavy_blue.hmale"},
        {"base.hmale", true, "blue.hmale"},
        {"base.", false, ""},     // five characters: kept
        {"plain.png", false, ""}, // no "base."
        {"xbase", false, ""},
    };
    for (const Case& c : cases) {
        char out[GuiPlayerView::MaxMaterialName + 1] = "";
        EXPECT_EQ(GuiPlayerView::skinnedMaterialName(c.material, "blue", out, sizeof(out)),
                  c.skinned)
            << c.material;
        if (c.skinned) {
            EXPECT_STREQ(out, c.name);
        }
    }
    // Names past 199 characters keep the material's texture.
    const struct {
        size_t restLength;
        const char* skin;
        bool skinned;
    } limits[] = {
        {194, "abcd", true},   // 199 composed
        {194, "abcde", false}, // 200 composed
        {195, "", false},      // a 200-character material
    };
    for (const auto& limit : limits) {
        const std::string material = "base." + std::string(limit.restLength, 'r');
        char out[GuiPlayerView::MaxMaterialName + 1] = "";
        EXPECT_EQ(GuiPlayerView::skinnedMaterialName(material.c_str(), limit.skin, out,
                                                     sizeof(out)),
                  limit.skinned)
            << limit.restLength << " " << limit.skin;
    }
}

TEST_F(PlayerViewTest, TheWeaponFollowsTheBodyName) {
    for (const char* shape : {"heavy_male", "bioderm_heavy", "heavy_female"}) {
        EXPECT_STREQ(GuiPlayerView::weaponShapeFor(shape), "shapes/weapon_mortar.dts");
    }
    for (const char* shape : {"medium_male", "bioderm_medium", "medium_female"}) {
        EXPECT_STREQ(GuiPlayerView::weaponShapeFor(shape), "shapes/weapon_disc.dts");
    }
    for (const char* shape : {"light_male", "Heavy_male", "heavy_male.dts", ""}) {
        EXPECT_STREQ(GuiPlayerView::weaponShapeFor(shape), "shapes/weapon_plasma.dts");
    }
}

TEST_F(PlayerViewTest, TheSkinTextureReplacesTheBaseOneAndFallsBackWhenMissing) {
    writeAvatarAndWeapon();
    writeTexture("shapes/base.body.png", Green);
    writeTexture("shapes/blue.body.png", Red);

    eval("Preview.setModel(\"shapes/avatar.dts\", \"blue\");");
    ASSERT_NE(mView->modelInstance(), nullptr);
    EXPECT_EQ(textureOf(0), "shapes/blue.body");
    // Its own copy of the list: the shape's list keeps the base texture's slot.
    EXPECT_NE(mView->modelInstance()->currentMaterialList(),
              mView->modelInstance()->getShape()->materialList.get());
    EXPECT_GE(mView->rotation().z, -4.14f);
    EXPECT_LE(mView->rotation().z, -1.0f);

    mView->setPlayerModel("shapes/avatar.dts", "green");
    EXPECT_EQ(textureOf(0), "shapes/base.body");
}

TEST_F(PlayerViewTest, TheAvatarIsDrawnInItsSkinWithTheWeaponOnItsMountNode) {
    writeAvatarAndWeapon();
    writeTexture("shapes/base.body.png", Green);
    writeTexture("shapes/blue.body.png", Red);
    writeTexture("shapes/gun.png", Green);
    mView->setPlayerModel("shapes/avatar.dts", "blue");
    ASSERT_NE(mView->weaponInstance(), nullptr);
    EXPECT_EQ(mView->modelMountNode(), 1);
    EXPECT_EQ(mView->weaponMountNode(), 1);

    // The weapon's mount point (0.5 0 0) sits on the avatar's mount node (0 0 1).
    Matrix44F weapon;
    ASSERT_TRUE(mView->weaponTransform(weapon));
    Point3F origin;
    weapon.getColumn(3, origin);
    EXPECT_EQ(origin, Point3F(-0.5f, 0, 1));

    const WindowPixels pixels = frame();
    const ColorI centre = pixels.at(160, 120);
    EXPECT_NE(centre, Black);
    EXPECT_GT(centre.red, centre.green); // the skin, not the base texture
    // The corners stay clear: the view draws no world or background.
    EXPECT_EQ(pixels.at(2, 2), Black);
}

TEST_F(PlayerViewTest, WithoutMountNodesTheWeaponIsNotPlaced) {
    writeShape("shapes/avatar.dts", cubeWithNodes({}, "base.body", 1.0f));
    writeShape("shapes/weapon_plasma.dts", cubeWithNodes({}, "gun.png", 1.0f));
    mView->setPlayerModel("shapes/avatar.dts", "blue");
    ASSERT_NE(mView->weaponInstance(), nullptr);
    EXPECT_EQ(mView->modelMountNode(), -1);
    EXPECT_EQ(mView->weaponMountNode(), -1);
    Matrix44F weapon;
    EXPECT_FALSE(mView->weaponTransform(weapon));
    EXPECT_NE(frame().at(160, 120), Black); // the avatar alone
}

TEST_F(PlayerViewTest, AShapeThatCannotBeLoadedEmptiesTheView) {
    // Without its weapon shape the avatar is shown alone.
    writeShape("shapes/avatar.dts", cubeWithNodes({{"mount0", Point3F(0, 0, 1)}}, "a.png", 1));
    mView->setPlayerModel("shapes/avatar.dts", "blue");
    ASSERT_NE(mView->modelInstance(), nullptr);
    EXPECT_EQ(mView->weaponInstance(), nullptr);
    EXPECT_NE(frame().at(160, 120), Black);

    mView->setPlayerModel("shapes/missing.dts", "blue");
    EXPECT_EQ(mView->modelInstance(), nullptr);
    EXPECT_EQ(mView->weaponInstance(), nullptr);
    EXPECT_EQ(frame().at(160, 120), Black);
}

TEST_F(PlayerViewTest, SetSeqKeepsIndicesZeroToSix) {
    const std::pair<const char*, S32> cases[] = {{"3", 3}, {"7", 3}, {"-1", 3}, {"0", 0},
                                                 {"6", 6}};
    for (const auto& [argument, expected] : cases) {
        eval(std::string("Preview.setSeq(") + argument + ");");
        EXPECT_EQ(mView->sequenceIndex(), expected) << argument;
    }
}

} // namespace
