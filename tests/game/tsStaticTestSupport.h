// What the static mission shape tests share: shape files (a cube closed at every detail,
// with a collision detail), updates packed and read back, and a client scene drawn under
// Mesa with the cube's textures and a swatch folder.
#pragma once

#include "game/tsStatic.h"

#include "../interior/interiorTestPictures.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "interior/interiorInstance.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "squareViewSupport.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TSStaticTests {

// Side of the square view in pixels. It has to fit in the 64 by 64 surface opened by the drawing
// fixture, and the pixel read back is found from half of it.
constexpr S32 ViewSize = 32;

// The cube, closed at both drawn details and wound clockwise seen from outside, with a third
// detail "Collision-1" over the closed mesh; its material is named as given.
inline ShapeFiles::ShapeDescription solidCube(const std::string& material) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    std::vector<U16>& corners = cube.meshes[0].indices;
    // Swapping the last two corners of a triangle turns its winding round: (0, 1, 2) becomes (0,
    // 2, 1). The loop condition leaves an incomplete triple at the end alone.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::swap(corners[i + 1], corners[i + 2]);
    }
    // Copied after the swap, so that the second detail has the same winding as the first.
    cube.meshes[1] = cube.meshes[0];
    // The plain shape is written straight from cubeShape without this detail, and the tests rely
    // on that for its missing convexes, ray hits and polygons.
    cube.details.push_back(
        ShapeFiles::detail(ShapeFiles::addName(cube, "Collision-1"), 0, 0, -1.0f));
    cube.materials[0].name = material;
    return cube;
}

// Returns just the bytes written, rounding a partly used byte up: 9 bits give 2 bytes. The packet
// starts zeroed, so unused bits in the last byte are always the same.
inline std::string packed(TSStatic& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// Works on a copy because the stream takes a writable buffer. The old packet error is cleared
// first, so whatever the caller finds afterwards comes from this update.
inline void unpack(TSStatic& ghost, const std::string& bytes) {
    std::string copy = bytes;
    BitStream in(copy.data(), U32(copy.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

// Gives each test a running resource manager and two shape files, one with a collision detail and
// one without.
class TSStaticTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/solid.dts", solidCube("base0"));
        ShapeTestFiles::writeShape(mWorking, "shapes/plain.dts", ShapeFiles::cubeShape());
    }
    void TearDown() override {
        // A test may already have deleted the object, hence the check. It has to go before the
        // resource manager that loaded its shape.
        run("if (isObject(Prop)) Prop.delete();");
        ResManager::destroy();
    }

    // Creates the object through script, so that fields are set and adding runs as in a mission.
    // Returns null if adding failed. The simulation holds the object, and a test making several
    // must delete each one first, because the lookup is by name.
    TSStatic* makeProp(const char* className, const std::string& fields) {
        run(std::string("new ") + className + "(Prop) { " + fields + " };");
        return dynamic_cast<TSStatic*>(Sim::lookupObject("Prop"));
    }

    WorkingFolder mWorking;
};

// Adds a GL context, textures and a client scene graph to the fixture above. Tests place a ghost
// in the scene and judge the frame by one pixel.
class TSStaticDrawTest : public TSStaticTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(64, 64));
        TSStaticTest::SetUp();
        // Needs the resource manager that the base SetUp has just started, and must come before
        // any texture is looked up.
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        // Each texture fills a single colour channel, so the pixel read back tells which one was
        // drawn.
        writeSolidPng("shapes/base0.png", 8, 8, ColorI(255, 0, 0));
        writeSolidPng("shapes/green.png", 8, 8, ColorI(0, 255, 0));
        InteriorInstance::smPreferences.swatchTextureFolder = internString("shapes");
        RenderQualityManager::create();
        mGraph = std::make_unique<SceneGraph>(true);
        // The graph is published through a global before any ghost is added.
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
    }
    void TearDown() override {
        // Tests that draw another kind of object never call placeGhost, so there may be no ghost
        // here.
        if (mGhost) {
            mGhost->deleteSelf();
        }
        run("if (isObject(Prop)) Prop.delete();");
        mGraph->detachObject(&mRoot);
        // Cleared before the graph is destroyed, so that the global never points to a dead graph.
        gClientSceneGraph = nullptr;
        mGraph.reset();
        InteriorInstance::smPreferences.swatchTextureFolder = "";
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        // Resources are purged while the texture manager is still running, and the base TearDown
        // destroys the resource manager last.
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        TSStaticTest::TearDown();
    }

    // A registered ghost of the server object's whole update.
    void placeGhost(TSStatic& server) {
        mGhost = new TSDynamic;
        // The object must count as a ghost before it reads the update and before it is added.
        mGhost->setNetFlags(NetObject::IsGhost);
        unpack(*mGhost, packed(server, ~0u));
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(mGhost->addToSim());
    }

    // From (6, 0, 0) toward -x: the cube's face at x = 1 fills the middle of the view. The
    // pixel read is right of the middle by offset pixels.
    ColorI centreAfterFrame(S32 offset = 0) {
        GLint viewport[4] = {};
        setUpSquareView(ViewSize, viewport);
        Matrix44F cameraToWorld;
        // The camera's x axis points to world -y, its y axis, the viewing direction, to -x, and z
        // stays up. From x = 6 the near face is 5 units away.
        cameraToWorld.setColumn(0, Point3F(0, -1, 0));
        cameraToWorld.setColumn(1, Point3F(-1, 0, 0));
        cameraToWorld.setColumn(2, Point3F(0, 0, 1));
        cameraToWorld.setColumn(3, Point3F(6, 0, 0));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glEnable(GL_DEPTH_TEST);
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        // Magenta shares no full colour with either texture: its blue gives it away against red,
        // and both its channels do against green.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
        // These are GL's default ambient values, put back so that the white light does not last
        // beyond this frame.
        const GLfloat defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
        U8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0] + ViewSize / 2 + offset, viewport[1] + ViewSize / 2, 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    // Not owned through this pointer: the object is released with deleteSelf in TearDown.
    TSDynamic* mGhost = nullptr;
};

} // namespace TSStaticTests
