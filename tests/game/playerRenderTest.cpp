// The avatar's ghost drawn by the client scene graph under Mesa, dressed by the worn list its
// updates carry: a green hat (a catalogue mesh) over a red body, seen from the origin along
// +y. The hat shows while worn and goes when taken off; a camera inside the avatar's box sees
// nothing of it; the member's own avatar and its blue image leave the first-person view when
// the preferences ask; the cloak blinks by level with its textures and alphas.
#include "playerSocialTestSupport.h"

#include "../interior/interiorTestPictures.h"
#include "clientSceneFrame.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "game/shapeImage.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "sceneGraph/renderQualityManager.h"
#include "ts/tsMaterialList.h"
#include "support/capturedLog.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum Sku : S32 { Hat = 10, Badge = 20, Swatch = 30, Token = 40, Odd = 50, Scarf = 60 };

// The eight corners of the box in the order of the test cube, whose faces face outwards.
std::vector<Point3F> boxCorners(const Point3F& lo, const Point3F& hi) {
    return {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
}

ShapeFiles::Mesh boxMesh(const Point3F& lo, const Point3F& hi, U32 material) {
    return ShapeFiles::triangleMesh(boxCorners(lo, hi),
                                    {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7},
                                    material);
}

bool near(U8 value, S32 expected) {
    return std::abs(S32(value) - expected) <= 14;
}

class PlayerRenderTest : public PlayerSocialTest {
protected:
    void SetUp() override {
        PlayerSocialTest::SetUp();
        ASSERT_TRUE(openOffscreenGL(64, 64));
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        RenderQualityManager::create();
        mFrame = std::make_unique<ClientSceneFrame>();
        SkuManager::create();
        // Known before the shape loads, so that the shape marks its hat a catalogue mesh.
        SkuManager::instance()->addKnownMeshName(internString("hat"));
        addItem(Hat, "mesh", "hats", "hat");
        addItem(Badge, "badge", "badges", "");
        addItem(Swatch, "swatch", "paints", "");
        addItem(Token, "token", "coins", "");
        addItem(Odd, "coat", "coats", "");
        addItem(Scarf, "mesh", "scarves", "scarf");
        writePictures();
        ShapeTestFiles::writeShape(mWorking, "shapes/hatted.dts", hattedShape());
        mHatted = new PlayerData;
        mHatted->shapeFile = internString("shapes/hatted.dts");
        mHatted->cloakTexture = internString("shapes/cloak0");
        mHatted->cloakTextureMode1 = internString("shapes/cloak1");
        ASSERT_TRUE(mHatted->assignDataBlockId() && mHatted->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mHatted->preloadResources(true, error, sizeof(error))) << error;
        mServerAvatar = makePlayer();
        ASSERT_TRUE(mServerAvatar->setDataBlock(mHatted));
        makeHattedGhost(Point3F(0, 5, -2));
    }
    void TearDown() override {
        Player::smRenderMyPlayer = true;
        Player::smRenderMyItems = true;
        GameConnection::smFirstPerson = 1;
        mClient->setControlObject(nullptr);
        PlayerSocialTest::TearDown();
        SkuManager::destroyInstance();
        mFrame.reset();
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        TextureManager::shutdown();
    }

    static void addItem(S32 sku, const char* type, const char* drawer, const char* mesh) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = sku;
        item->mSkuType = internString(type);
        item->mDrwrName = internString(drawer);
        item->mMeshName = internString(mesh);
        ASSERT_TRUE(item->addToSim());
        SkuManager::instance()->addObject(static_cast<SimObject*>(item));
    }
    static void writePictures() {
        writeSolidPng("shapes/base.body.png", 8, 8, ColorI(255, 0, 0));
        writeSolidPng("shapes/hat.png", 8, 8, ColorI(0, 255, 0));
        writeSolidPng("shapes/cube.png", 8, 8, ColorI(0, 0, 255));
        writeSolidPng("shapes/cloak0.png", 8, 8, ColorI(255, 255, 255));
        writeSolidPng("shapes/cloak1.png", 8, 8, ColorI(0, 0, 255));
    }
    // The avatar skeleton with a body box on the spine (shape space z 0..3) and, for its
    // second object, a hat box on the pelvis (z 3.2..4.2), each two units wide.
    static ShapeFiles::ShapeDescription hattedShape() {
        ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({"Bip01 Head"});
        shape.names[U32(shape.objects[1].nameIndex)] = "hat";
        shape.meshes[0] = boxMesh(Point3F(-1, -1, -3), Point3F(1, 1, 0), 0);
        shape.meshes[1] = boxMesh(Point3F(-1, -1, 2.2f), Point3F(1, 1, 3.2f), 1);
        shape.bounds = Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 4.2f));
        shape.details[0].size = 1.0f;
        // The sequences move nothing: the pixels stay where the test looks, and only the
        // worn list decides whether the hat shows.
        for (TSShape::Sequence& sequence : shape.sequences) {
            sequence.rotationMatters.clearAll();
            sequence.translationMatters.clearAll();
            sequence.visMatters.clearAll();
            sequence.frameMatters.clearAll();
            sequence.flags &= ~U32(TSShape::SeqGroundTransform);
        }
        // The cloak texture scrolls over the body: it repeats.
        shape.materials[0].flags = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
        shape.materials.push_back({"hat"});
        shape.materials.push_back({"base.trim"});
        return shape;
    }

    // A registered ghost of the hatted avatar at the position, in place of the last one.
    void makeHattedGhost(const Point3F& position) {
        if (mGhost) {
            mPlayers.erase(std::find(mPlayers.begin(), mPlayers.end(), mGhost));
            mGhost->deleteSelf();
        }
        mGhost = new Player;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->setDataBlock(mHatted));
        ASSERT_TRUE(mGhost->addToSim());
        mPlayers.push_back(mGhost);
        Matrix44F transform;
        transform.setColumn(3, position);
        mGhost->setTransform(transform);
    }
    // The server avatar's change of mask carried to the ghost by one update.
    void sendToGhost(U32 mask) {
        ASSERT_TRUE(unpack(pack(mServerAvatar, mask), mGhost));
        mGhost->cleanDirtyUnpackMasks();
    }
    void wear(const char* list) {
        run("$testAvatar.setActiveSKUs(\"" + std::string(list) + "\");");
        sendToGhost(Player::ActiveSkusMask);
    }
    // A frame under a white ambient light, so that pictures show their own colours.
    void drawFrame() {
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        mFrame->draw();
        const GLfloat standard[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, standard);
    }
    ColorI bodyPixel() const { return mFrame->pixel(32, 28); }
    ColorI hatPixel() const { return mFrame->pixel(32, 43); }
    static bool isRed(const ColorI& c) { return c.red > 200 && c.green < 40 && c.blue < 40; }
    static bool isGreen(const ColorI& c) { return c.green > 200 && c.red < 40 && c.blue < 40; }
    static bool isBlack(const ColorI& c) { return c.red < 10 && c.green < 10 && c.blue < 10; }

    std::unique_ptr<ClientSceneFrame> mFrame;
    PlayerData* mHatted = nullptr;
    Player* mServerAvatar = nullptr;
    Player* mGhost = nullptr;
};

} // namespace

TEST_F(PlayerRenderTest, TheWornHatShowsUntilItIsTakenOff) {
    Con::setVariableValue("$testAvatar", std::to_string(mServerAvatar->getId()).c_str());
    run("function Player::applySkuBadge(%this, %sku) { $testBadge = $testBadge @ %sku @ \" \"; }");
    struct Case {
        const char* worn;
        bool hat;
        const char* badges;  // what the script's badge heard
        const char* refused; // the warning of an item that cannot be worn, or none
    };
    const Case cases[] = {
        {"", false, "0 ", nullptr},
        {"10", true, "0 ", nullptr},
        {"20 10 30", true, "20 ", "ShapeBase::applySku() - don't apply a swatch to me!\"swatch\""},
        {"40 10", true, "0 ", "ShapeBase::applySku() - don't apply a token to me!\"token\""},
        {"10 50", true, "0 ", "ShapeBase::applySku() - unknown skuType: \"coat\""},
        {"30", false, "0 ", "ShapeBase::applySku() - don't apply a swatch to me!\"swatch\""},
        {"60", false, "0 ",
         "ShapeBase::applySkuMeshAndTexture(): Unknown mesh(es): scarf in sku 60."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worn);
        Con::setVariableValue("$testBadge", "");
        CapturedLog log;
        wear(c.worn);
        drawFrame();
        EXPECT_TRUE(isRed(bodyPixel())) << S32(bodyPixel().red);
        EXPECT_EQ(isGreen(hatPixel()), c.hat);
        EXPECT_EQ(isBlack(hatPixel()), !c.hat);
        EXPECT_STREQ(Con::getVariableValue("$testBadge"), c.badges);
        EXPECT_EQ(log.containing("ShapeBase::applySku").size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(log.containing(c.refused).size(), 1u);
        }
    }
    run("deleteVariables(\"$testBadge\"); deleteVariables(\"$testAvatar\");");
}

TEST_F(PlayerRenderTest, AListDressesTheGhostButOnlyTheNetworkShowsTheBadge) {
    // A client's own list (the wardrobe's preview) shows meshes; badges wait for the server.
    run("function Player::applySkuBadge(%this, %sku) { $testBadge = $testBadge @ %sku @ \" \"; }");
    Con::setVariableValue("$testBadge", "");
    run(std::to_string(mGhost->getId()) + ".setActiveSKUs(\"10 20\");");
    drawFrame();
    EXPECT_TRUE(isGreen(hatPixel()));
    EXPECT_STREQ(Con::getVariableValue("$testBadge"), "");
    EXPECT_TRUE(mGhost->removeActiveSKU(Hat));
    drawFrame();
    EXPECT_TRUE(isBlack(hatPixel()));
    EXPECT_STREQ(Con::getVariableValue("$testBadge"), "20 ");
    run("deleteVariables(\"$testBadge\");");
}

TEST_F(PlayerRenderTest, ACameraInsideTheAvatarsBoxSeesNothingOfIt) {
    // The box reaches from the position over (-w/2, -d/2, 0) .. (w/2, d/2, h); the camera
    // stands at the origin, the body a few units ahead of it.
    struct Case {
        const char* name;
        Point3F box; // w, d, h
        Point3F position;
        S32 bodyColumn;
        bool drawn;
    };
    const Case cases[] = {
        {"outside", {1, 1, 2.3f}, {0, 5, -2}, 32, true},
        {"inside", {4, 12, 6}, {0, 5, -2}, 32, false},
        {"on the minimum face", {4, 12, 6}, {2, 5, -2}, 48, false},
        {"on the maximum face", {4, 12, 6}, {-2, 5, -2}, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mHatted->boundingBox = c.box;
        makeHattedGhost(c.position);
        drawFrame();
        const ColorI body = mFrame->pixel(c.bodyColumn, 28);
        EXPECT_EQ(isRed(body), c.drawn) << S32(body.red);
    }
}

TEST_F(PlayerRenderTest, TheOwnAvatarAndItsImageLeaveTheFirstPersonViewOnRequest) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    cube.details[0].size = 1.0f;
    cube.details[1].size = 0.5f;
    ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", cube);
    // The image hangs at the avatar's origin, below the body.
    run("datablock ShapeBaseImageData(TestCube) { shapeFile = \"shapes/cube.dts\"; };");
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject("TestCube"));
    ASSERT_NE(image, nullptr);
    char error[256] = {};
    ASSERT_TRUE(image->preloadResources(false, error, sizeof(error))) << error;
    ASSERT_TRUE(mGhost->mountImage(image, 0, true, 0));
    mClient->setControlObject(mGhost);
    struct Case {
        const char* name;
        bool mine;
        bool firstPerson;
        bool renderMyPlayer;
        bool renderMyItems;
        bool body;
        bool item;
    };
    const Case cases[] = {
        {"first person", true, true, true, true, true, true},
        {"first person, no body", true, true, false, true, false, true},
        {"first person, no items", true, true, true, false, true, false},
        {"third person, neither asked", true, false, false, false, true, true},
        {"another's avatar, neither asked", false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mClient->setControlObject(c.mine ? mGhost : nullptr);
        GameConnection::smFirstPerson = c.firstPerson ? 1 : 0;
        Player::smRenderMyPlayer = c.renderMyPlayer;
        Player::smRenderMyItems = c.renderMyItems;
        drawFrame();
        EXPECT_EQ(isRed(bodyPixel()), c.body) << bodyPixel().red;
        const ColorI item = mFrame->pixel(32, 12);
        EXPECT_EQ(item.blue > 200 && item.red < 40, c.item) << item.blue;
    }
}

TEST_F(PlayerRenderTest, ACloakBlinksWhileRisingWithTheTexturesAndAlphasOfItsMode) {
    // Over the black clear colour a translucent draw shows its colour times its alpha.
    struct Case {
        const char* name;
        U32 mode;
        F32 level;
        ColorI body;
    };
    const Case cases[] = {
        {"mode 0 first blink: its texture, opaque", 0, 0.1f, {255, 255, 255}},
        {"mode 0 between blinks", 0, 0.3f, {255, 0, 0}},
        {"mode 0 second blink", 0, 0.5f, {224, 224, 224}},
        {"mode 0 settled", 0, 0.9f, {126, 126, 126}},
        {"mode 1 second blink", 1, 0.5f, {0, 0, 133}},
        {"mode 1 settled", 1, 0.9f, {0, 0, 35}},
        {"mode 1 between blinks", 1, 0.7f, {255, 0, 0}},
        {"mode 2 draws no cloak", 2, 0.9f, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::to_string(mServerAvatar->getId()) + ".setCloaked(false, 0);");
        sendToGhost(ShapeBase::CloakMask);
        mGhost->advanceFrame(1.0f);
        run(std::to_string(mServerAvatar->getId()) + ".setCloaked(true, " +
            std::to_string(c.mode) + ");");
        sendToGhost(ShapeBase::CloakMask);
        // The level rises at 2 a second.
        mGhost->advanceFrame(c.level * 0.5f);
        ASSERT_NEAR(mGhost->cloakLevel(), c.level, 1e-5f);
        drawFrame();
        const ColorI body = bodyPixel();
        EXPECT_TRUE(near(body.red, c.body.red) && near(body.green, c.body.green) &&
                    near(body.blue, c.body.blue))
            << S32(body.red) << " " << S32(body.green) << " " << S32(body.blue);
    }
}

TEST_F(PlayerRenderTest, BaseTextureNamesAreAClientsQuestion) {
    const std::string ghost = std::to_string(mGhost->getId());
    EXPECT_EQ(run("return " + ghost + ".getBaseTextureNames();"), "base.body\tbase.trim");
    run(ghost + ".setSkinName(\"blue.trim\");");
    EXPECT_EQ(run("return " + ghost + ".getBaseTextureNames();"), "base.body\tblue.trim");

    CapturedLog log;
    EXPECT_EQ(run("return " + std::to_string(mServerAvatar->getId()) + ".getBaseTextureNames();"),
              "");
    EXPECT_EQ(log.containing("ShapeBase::getBaseTextureNames() - can't be called on "
                             "server-side object. ")
                  .size(),
              1u);
}
