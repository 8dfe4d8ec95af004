// The sample world's ground as a member sees it: the art that makeSampleContent generated
// (terrain, sky, pond and props) with the ground's scripts and its section of the mission,
// served over a local pair and drawn by "PlayGui" on Mesa; and the pictures the engine and
// the editors load by fixed names.
#include "gameViewTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureHandle.h"
#include "dgl/textureLoader.h"
#include "dgl/textureManager.h"
#include "game/staticShape.h"
#include "gui/guiCursor.h"
#include "interior/interior.h"
#include "sceneGraph/renderQualityManager.h"
#include "platformLinux/cursorFile.h"
#include "support/capturedLog.h"
#include "terrain/blender.h"
#include "terrain/sky.h"
#include "terrain/sun.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"
#include "terrain/waterBlock.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Has to match the heading in the mission file letter for letter; otherwise groundSection finds
// nothing and the fixture's SetUp stops.
const char* const GroundMarker = "// ---- Ground, sky, water and props ----";
// Also the beginning of GroundMarker, which is why groundSection looks for it only after the end
// of the ground's own heading.
const char* const SectionMarker = "// ---- ";

// Reads text and cursor files alike, hence binary mode. A missing file gives an empty string and
// no error, so callers check what they got.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Copies the file below the working folder and makes it known to the resource manager.
void install(const std::string& from, const std::string& relative) {
    std::error_code error;
    // Only the copy's outcome is judged, since copy_file sets error anew; a folder that could not
    // be made shows up as a failed copy.
    std::filesystem::create_directories(std::filesystem::path(relative).parent_path(), error);
    std::filesystem::copy_file(from, relative, std::filesystem::copy_options::overwrite_existing,
                               error);
    // A fatal assertion leaves only this function, so the caller goes on to the next file and a
    // run can name several missing ones.
    ASSERT_FALSE(error) << from;
    ResManager::get()->addFile(relative.c_str());
}

// The generated art (every file makeSampleContent listed) and the ground's scripts.
void installSampleGround() {
    ResManager* resources = ResManager::get();
    const struct {
        const char* extension;
        ResourceCreateFunction function;
    } readers[] = {{".ter", constructTerrainFile},
                   {".dts", constructTSShape},
                   {".dml", constructMaterialList},
                   {".jpg", constructBitmapJPEG},
                   {".png", constructBitmapPNG}};
    for (const auto& reader : readers) {
        resources->setCreateFunction(reader.extension, reader.function);
    }
    // The list has one relative path to a line, and the same path serves below the content folder
    // and below the working folder.
    std::istringstream written(readText(std::string(ENV_SAMPLE_CONTENT) + "/written.txt"));
    U32 files = 0;
    for (std::string path; std::getline(written, path);) {
        install(std::string(ENV_SAMPLE_CONTENT) + "/" + path, path);
        ++files;
    }
    // A missing list reads as empty and the loop above would pass over it in silence; this stops
    // it here and not in some later picture check.
    ASSERT_GT(files, 20u) << "makeSampleContent wrote too little";
    for (const char* script : {"common/server/ground.cs", "common/client/ground.cs",
                               "common/missions/sampleWorld.mis"}) {
        install(std::string(ENV_SAMPLE_SCRIPTS) + "/" + script, script);
    }
}

// The ground's section of the mission: from its marker to the next section's.
std::string groundSection() {
    // Reads the installed copy, so installSampleGround has to run first.
    const std::string mission = readText("common/missions/sampleWorld.mis");
    const size_t start = mission.find(GroundMarker);
    if (start == std::string::npos) {
        return std::string();
    }
    // Starting at the line break after the heading keeps the next search from matching the heading
    // itself, which would give an empty section.
    const size_t body = mission.find('\n', start);
    const size_t end = mission.find(SectionMarker, body);
    // When no other heading follows, the section runs to the end of the file.
    return mission.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

std::string describe(const ColorI& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

// Blue must lead red by more than 20 and be no less than green: (100, 150, 200) is sky, an even
// grey is not. No colour passes both this and isGrass, which wants green more than 15 above blue.
bool isSky(const ColorI& c) {
    return c.blue > c.red + 20 && c.blue >= c.green;
}

// Green must lead both others by more than 15, so (60, 100, 40) is grass and a sandy (150, 130,
// 90) is not.
bool isGrass(const ColorI& c) {
    return c.green > c.red + 15 && c.green > c.blue + 15;
}

// The sample's art on disk, the engine's texture table and the terrain's drawing state.
class SampleArtTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        installSampleGround();
    }
};

// The ground's scripts and mission section on the server of a local pair whose client draws
// what the viewer (the control object) sees, textures delayed as in the program.
class SampleGroundViewTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        // The program's chooser of shape details, which lets shapes draw.
        RenderQualityManager::create();
        // Comes before the script is run and the mission read, as both are taken from the
        // installed copies.
        installSampleGround();
        TerrainRenderer::init();
        // Textures now wait for the processDelayedLoads calls in viewFrom. Background loading is
        // turned off as well, so that the pictures compared do not hang on another thread's
        // timing.
        TextureManager::smPreferences.delayLoadTextures = true;
        TextureManager::smPreferences.maxTexturesLoadPerFrame = 64;
        TextureLoaderManager::smBackgroundLoadTextures = false;
        // Opened before the scripts run, so that it catches the ready line checked below.
        CapturedLog log;
        eval("exec(\"common/server/ground.cs\"); groundServerDatablocks();");
        const std::string section = groundSection();
        ASSERT_FALSE(section.empty());
        // The section holds only the group's contents, so a group is put around it; TearDown
        // deletes everything in it by this name.
        eval("new SimGroup(MissionGroup) {" + section + "};");
        eval("groundServerMissionLoaded();");
        // One line of the log vouches for the server's terrain, sky, pond and 18 props. If a test
        // then misses one of them on the client, the place to look is the way there, not the
        // mission.
        ASSERT_FALSE(log.containing("sample: ground ready: terrain yes, height 0 at the middle, "
                                    "sky yes, pond yes, 18 props")
                         .empty());
        // Gives the mission's objects time to reach the client before a test looks for their
        // ghosts or draws them.
        exchange(40);
        eval("setNowRendering();");
        makePlayGui();
    }
    // The mission goes while the connection still stands, so the exchanges can take its ghosts off
    // the client. The texture switches are static and would otherwise carry over into later tests.
    void TearDown() override {
        eval("setDoneRendering();");
        eval("if (isObject(MissionGroup)) MissionGroup.delete();");
        exchange(4);
        TerrainTextureCache::flush();
        TextureLoaderManager::smBackgroundLoadTextures = true;
        TextureManager::smPreferences.delayLoadTextures = false;
        RenderQualityManager::destroy();
        // As the program does at exit, before the textures go.
        TSShapeInstance::releaseFogTexture();
        GameViewTest::TearDown();
    }
    void makePlayGui() {
        // The profile may already exist, and creating it twice would leave two objects under one
        // name.
        eval("if (!isObject(GameTSProfile))"
             "  new GuiControlProfile(GameTSProfile) { canKeyFocus = true; };");
        // The pixel positions and sample counts in the tests rest on this size: the view's centre
        // is at (160, 120).
        makeView("PlayGui", "GameTSCtrl", RectI(0, 0, 320, 240));
    }
    // The viewer stands at the point looking along +y; frames are drawn until every texture
    // that was drawn has its picture.
    WindowPixels viewFrom(const Point3F& eye, F32 pitchDegrees = 0.0f) {
        Matrix44F transform;
        const F32 pitch = pitchDegrees * 3.14159265f / 180.0f;
        // Column 1 is the direction of view and column 2 the up direction, kept at right angles to
        // it. A pitch of -25 gives about (0, 0.91, -0.42) and (0, 0.42, 0.91), which looks down
        // along +y.
        transform.setColumn(1, Point3F(0, std::cos(pitch), std::sin(pitch)));
        transform.setColumn(2, Point3F(0, -std::sin(pitch), std::cos(pitch)));
        transform.setColumn(3, eye);
        mViewer->setTransform(transform);
        // Marks the viewer as changed, so that the exchanges below have an update to send; the
        // client draws from its own copy.
        mViewer->markDirty(ShapeBase::NameMask);
        exchange(4);
        // Drawing is what asks for a texture, and loading comes after it, so one frame is not
        // enough. Frames and loads alternate, and the frame returned is drawn after the last load.
        for (U32 i = 0; i < 4; ++i) {
            frame();
            TextureManager::processDelayedLoads();
        }
        return frame();
    }
    // Goes through every ghost slot and keeps those whose object is a T or derived from it. The
    // pointers belong to the client and are good only until a deletion on the server reaches it,
    // so a test asks again after removing something.
    template <class T> std::vector<T*> ghostsOf() const {
        std::vector<T*> found;
        for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
            if (T* ghost = dynamic_cast<T*>(mClient->clientGhostAt(S32(i)))) {
                found.push_back(ghost);
            }
        }
        return found;
    }
};

} // namespace

TEST_F(SampleGroundViewTest, EveryGroundObjectReachesTheClientWithItsArt) {
    const std::vector<TerrainBlock*> terrains = ghostsOf<TerrainBlock>();
    ASSERT_EQ(terrains.size(), 1u);
    ASSERT_TRUE(terrains[0]->getMaterialBlender());
    EXPECT_EQ(terrains[0]->getMaterialBlender()->count(), 3u);
    EXPECT_NE(terrains[0]->getDetailTexture().glName(), 0u);
    F32 height = 0.0f;
    ASSERT_TRUE(terrains[0]->heightAt(Point2F(1024, 1024), &height));
    EXPECT_NEAR(height, 0.0f, 0.05f);

    const std::vector<Sky*> skies = ghostsOf<Sky>();
    ASSERT_EQ(skies.size(), 1u);
    EXPECT_EQ(skies[0]->cloudLayerCount(), 2u);
    const std::vector<Sun*> suns = ghostsOf<Sun>();
    ASSERT_EQ(suns.size(), 1u);
    EXPECT_TRUE(Sim::lightSet()->isMember(suns[0]));

    const std::vector<WaterBlock*> ponds = ghostsOf<WaterBlock>();
    ASSERT_EQ(ponds.size(), 1u);
    // Water in the bowl, none on the flat ground beside it.
    EXPECT_TRUE(ponds[0]->isPointUnderwater(Point3F(-60, 70, 1.5f), true));
    // Same x and height as the point above, 80 further along y, so only the place can make the
    // difference.
    EXPECT_FALSE(ponds[0]->isPointUnderwater(Point3F(-60, 150, 1.5f), true));

    const std::vector<StaticShape*> props = ghostsOf<StaticShape>();
    EXPECT_EQ(props.size(), 18u);
    for (StaticShape* prop : props) {
        SCOPED_TRACE(prop->getId());
        // Fatal, because the shape is read through this pointer on the next line.
        ASSERT_NE(prop->getShapeInstance(), nullptr);
        const TSShape* shape = prop->getShapeInstance()->getShape();
        // An entry of -1 means the shape has no collision detail in that slot.
        EXPECT_NE(shape->collisionDetails[0], -1) << "props collide";
    }
}

TEST_F(SampleGroundViewTest, AMemberSeesSkyATreeAndGroundToTheBottomOfTheView) {
    // A member's eye 1.7 above the flat ground, 23 in front of the tree at (35, 45).
    const Point3F eye(35, 22, 1.7f);
    const WindowPixels withTree = viewFrom(eye);
    EXPECT_TRUE(isSky(withTree.at(160, 5))) << describe(withTree.at(160, 5));
    EXPECT_TRUE(isSky(withTree.at(10, 40)));
    U32 bottomGround = 0;
    for (S32 y = 200; y < 240; ++y) {
        for (S32 x = 0; x < 320; x += 4) {
            bottomGround += isGrass(withTree.at(x, y)) ? 1 : 0;
        }
    }
    // Rows 200 to 239 are 40 and every fourth of 320 columns makes 80, so 3200 samples in all. The
    // match is exact: a single gap in the ground fails the test.
    EXPECT_EQ(bottomGround, 40u * 80u) << "ground fills the bottom of the view";

    // The tree's crown stands against the sky above the hills behind it; without the tree
    // that place shows sky.
    auto skyIn = [](const WindowPixels& pixels) {
        // The patch is 8 rows by 6 columns, 48 pixels, just above the centre of the view, where
        // the crown of a tree straight ahead stands. With the tree fewer than 5 may be sky;
        // without it all 48 must be.
        U32 sky = 0;
        for (S32 y = 100; y < 108; ++y) {
            for (S32 x = 157; x < 163; ++x) {
                sky += isSky(pixels.at(x, y)) ? 1 : 0;
            }
        }
        return sky;
    };
    EXPECT_LT(skyIn(withTree), 5u);
    auto* props = dynamic_cast<SimGroup*>(Sim::lookupObject("GroundProps"));
    ASSERT_NE(props, nullptr);
    // Relies on the tree being the first object in GroundProps, so the order in the mission file
    // matters. The object deleted is the server's, and the exchanges in viewFrom take its ghost
    // away before the next picture.
    props->at(0)->deleteSelf();
    EXPECT_EQ(skyIn(viewFrom(eye)), 48u);
}

TEST_F(SampleGroundViewTest, GroundReachesTheBottomOfTheViewFromJustAboveIt) {
    // The height below is passed on as the eye's z, so these places must lie on ground at height
    // 0; on a slope the eye would be higher or lower than the trace says.
    const Point2F places[] = {{0, 0}, {3.3f, 5.7f}, {-32, -32}, {-20.5f, -15.2f}};
    for (const Point2F& place : places) {
        for (F32 height : {0.1f, 0.5f, 1.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message()
                         << place.x << " " << place.y << ", " << height << " above");
            const WindowPixels pixels = viewFrom(Point3F(place.x, place.y, height));
            U32 ground = 0;
            for (S32 y = 130; y < 240; y += 2) {
                for (S32 x = 0; x < 320; x += 4) {
                    ground += isGrass(pixels.at(x, y)) ? 1 : 0;
                }
            }
            // Rows 130 to 238 in steps of 2 are 55, by 80 columns. They begin ten rows below the
            // centre, where a level view has its horizon, so each sample should meet ground.
            EXPECT_EQ(ground, 55u * 80u);
        }
    }
}

TEST_F(SampleGroundViewTest, ThePondShowsWaterWhereTheGroundWouldBe) {
    // From above the south shore, looking down at the middle of the pond; then the same view
    // with the pond gone shows its sandy bed.
    const Point3F eye(-60, 40, 13);
    const F32 pitch = -25.0f;
    const WindowPixels withPond = viewFrom(eye, pitch);
    SimObject* pond = Sim::lookupObject("Pond");
    ASSERT_NE(pond, nullptr);
    pond->deleteSelf();
    const WindowPixels withoutPond = viewFrom(eye, pitch);
    // With the ghost still there, the second picture would show water too and the comparison below
    // would mean nothing.
    ASSERT_TRUE(ghostsOf<WaterBlock>().empty());
    // Sixteen samples around the centre of the view, rows 110 to 125 and columns 140 to 170.
    for (S32 y = 110; y < 130; y += 5) {
        for (S32 x = 140; x < 180; x += 10) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const ColorI water = withPond.at(x, y);
            const ColorI bed = withoutPond.at(x, y);
            EXPECT_GT(water.blue, water.red + 20) << describe(water);
            EXPECT_FALSE(isGrass(water)) << describe(water);
            // Measures against the bed at the same pixel, so that a bluish light over the whole
            // scene cannot pass for water. With a bed whose blue is 5 above its red, the water's
            // must be more than 35 above.
            EXPECT_GT(S32(water.blue) - S32(water.red), S32(bed.blue) - S32(bed.red) + 30)
                << describe(water) << " over " << describe(bed);
        }
    }
}

TEST_F(SampleArtTest, ThePicturesLoadedByFixedNamesLoad) {
    const char* const names[] = {
        "common/editor/SelectHandle",
        "common/editor/DefaultHandle",
        "common/editor/LockedHandle",
        "common/lighting/lightFalloffMono",
        "common/lighting/whiteAlpha255",
        "common/lighting/whiteNoAlpha",
        "common/lighting/corona",
        "common/lighting/fxlighticon.png",
        "platform/client/ui/no_texture.jpg",
        "platform/client/ui/paperdolls/greychecks",
        "platform/client/ui/blank",
        "platform/client/ui/wlp/wlp_profile_default",
        "common/ui/simgroup",
        "common/ui/terrain",
        "common/ui/inspector_delete",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TextureHandle texture(name, KindBitmap);
        ASSERT_NE(texture.getEntry(), nullptr);
        // A null placeholder means the entry has its own picture; a non-zero texture name alone
        // would not tell the two apart.
        EXPECT_EQ(texture.getEntry()->placeholderFile, nullptr);
        EXPECT_NE(texture.glName(), 0u);
    }
    // World textures wait behind the placeholder picture while delayed loading is on.
    TextureManager::smPreferences.delayLoadTextures = true;
    // The kind decides: the bitmaps above load at once, while a mesh texture is put off and names
    // the placeholder shown until then.
    TextureHandle bark("common/art/shapes/bark", KindMesh);
    ASSERT_NE(bark.getEntry(), nullptr);
    EXPECT_STREQ(bark.getEntry()->placeholderFile, "platform/client/ui/paperdolls/greychecks");
    // The switch is static, so it is put back for the tests that follow.
    TextureManager::smPreferences.delayLoadTextures = false;
}

TEST_F(SampleArtTest, TheEditorsCursorsLoadWithTheirHotSpots) {
    const struct {
        const char* cursor;
        const char* file;
        // Serves for both x and y: 0 is the top left corner, where the arrow and hand point, and
        // 16 the middle of a 32 pixel picture.
        U32 hot;
    } cursors[] = {
        {"EditorArrowCursor", "arrow", 0},          {"EditorHandCursor", "hand", 0},
        {"EditorMoveCursor", "move", 16},           {"EditorRotateCursor", "rotate", 16},
        {"EditorUpDownCursor", "updown", 16},       {"EditorLeftRightCursor", "leftright", 16},
        {"EditorDiagRightCursor", "diagright", 16}, {"EditorDiagLeftCursor", "diagleft", 16}};
    // Has to run before the look-ups below, which expect the script's cursor objects to exist.
    eval("exec(\"common/client/ground.cs\"); groundClientStart();");
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.cursor);
        // The file is decoded here directly, which gives its hot spot; the cursor object of the
        // same row is then checked for its size.
        const std::string bytes = readText(std::string("common/ui/cursors/") + c.file + ".cur");
        CursorImage image;
        ASSERT_TRUE(
            readCursorFile(reinterpret_cast<const U8*>(bytes.data()), U32(bytes.size()), image));
        EXPECT_EQ(image.width, 32u);
        EXPECT_EQ(image.hotX, c.hot);
        EXPECT_EQ(image.hotY, c.hot);
        auto* cursor = dynamic_cast<GuiCursor*>(Sim::lookupObject(c.cursor));
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->getExtent(), Point2I(32, 32));
    }
    // Only this cursor needs the guard, as the loop above has asserted that the others exist. They
    // are removed by name so that they do not outlive the test.
    eval("if (isObject(DefaultCursor)) DefaultCursor.delete();");
    for (const auto& c : cursors) {
        eval(std::string(c.cursor) + ".delete();");
    }
}
