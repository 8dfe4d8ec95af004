// The interior frame tests' scene, buildings, camera, read-back and panels.
#include "interiorFrameSupport.h"

#include "interiorGLContext.h"

#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Sets up the scene the frame tests draw and read back. SetUp opens the GL context, starts the
// global managers and makes the client scene graph, and TearDown takes them down again. The place
// overloads turn a description into a ".dif" file and end in placeFile, which packs a server
// object's state and unpacks it into a client ghost. renderFrame then draws the graph from a
// camera, and pixel reads the result, so it must follow a renderFrame call.
InteriorFiles::LightMapRecord solidLightMap(const ColorI& color) {
    InteriorFiles::LightMapRecord record;
    record.picture.width = 4;
    record.picture.height = 4;
    record.picture.solid = true;
    record.picture.color = color;
    return record;
}

// The object box comes first because the world box, which renderImage draws from, is computed from
// it.
Panel::Panel(const Box3F& box, const ColorF& color) : mColor(color) {
    setObjBox(box);
    setTypeMask(StaticObjectType);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

// The last pass and state key are remembered together, so a repeated call with the same pair
// queues no second image, while a change in either lets the panel be queued again.
bool Panel::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if ((mLastRenderPass == pass && mLastRenderKey == stateKey) || !pass->isObjectVisible(this)) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    auto* image = new SceneRenderImage;
    image->obj = this;
    pass->queueImage(image);
    return false;
}

void Panel::renderImage(SceneRenderPass*, SceneRenderImage*) {
    const Box3F& b = getWorldBox();
    const GLfloat corners[12] = {b.min.x, b.min.y, b.min.z, b.min.x, b.max.y, b.min.z,
                                 b.min.x, b.max.y, b.max.z, b.min.x, b.min.y, b.max.z};
    // Without culling the panel shows from both sides, and without texturing its colour reaches
    // the frame unmodulated.
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glColor4f(mColor.red, mColor.green, mColor.blue, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The corners are already in world space, so no object matrix is pushed; the current modelview
    // must be world to camera.
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    ++drawn;
}

// The bound is inclusive: with a tolerance of 8, 128 matches 136 but not 137. Alpha is ignored.
bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance) {
    return std::abs(S32(a.red) - S32(b.red)) <= tolerance &&
           std::abs(S32(a.green) - S32(b.green)) <= tolerance &&
           std::abs(S32(a.blue) - S32(b.blue)) <= tolerance;
}

void InteriorFrameTest::SetUp() {
    openInteriorGLContext();
    ScratchBlock::create();
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    InteriorLMManager::init();
    std::filesystem::create_directory("interiors");
    NetConnection::clearPacketError();
    // Tests change these static preferences freely; TearDown puts this copy back.
    mSavedPreferences = InteriorInstance::smPreferences;
    mGraph = std::make_unique<SceneGraph>(true);
    gClientSceneGraph = mGraph.get();
    mGraph->attachObject(&mRoot);
}

void InteriorFrameTest::removePlaced() {
    for (SimObjectPtr<SimObject>& object : mObjects) {
        // The pointer is null if the object has already been deleted, for example by the test
        // itself.
        if (!object.isNull()) {
            object->deleteSelf();
        }
    }
    mObjects.clear();
}

void InteriorFrameTest::TearDown() {
    removePlaced();
    // mRoot is a fixture member that outlives the graph, so it must leave before the graph is
    // destroyed.
    mGraph->detachObject(&mRoot);
    gClientSceneGraph = nullptr;
    mGraph.reset();
    InteriorInstance::smPreferences = mSavedPreferences;
    InteriorLMManager::shutdown();
    // Loaded resources can hold texture handles, so they are purged while the texture manager
    // still runs.
    ResManager::get()->purgeAll();
    TextureManager::shutdown();
    ResManager::destroy();
}

InteriorInstance* InteriorFrameTest::place(const std::string& name,
                                           const InteriorFiles::InteriorDescription& level) {
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {level};
    return place(name, resource);
}

InteriorInstance* InteriorFrameTest::place(const std::string& name,
                                           const InteriorFiles::ResourceDescription& resource,
                                           const Matrix44F& transform, const Point3F& scale) {
    const std::string path = "interiors/" + name + ".dif";
    const std::string bytes = InteriorFiles::buildInteriorFile(resource).bytes;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // addFile sees it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_TRUE(ResManager::get()->addFile(path.c_str()));
    return placeFile(path, transform, scale);
}

InteriorInstance* InteriorFrameTest::placeFile(const std::string& path,
                                               const Matrix44F& transform, const Point3F& scale) {
    auto* server = new InteriorInstance;
    server->assignFieldByName("interiorFile", path.c_str());
    server->setScale(scale);
    server->setTransform(transform);
    EXPECT_TRUE(server->addToSim());
    // Recorded at once, so the server object is still cleaned up if the ghost is refused below.
    mObjects.emplace_back(server);

    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream writer(packet, sizeof(packet));
    // With every mask bit set, the full state is written, as for a first update.
    server->packUpdate(nullptr, ~0u, &writer);
    auto* ghost = new InteriorInstance;
    ghost->setNetFlags(NetObject::IsGhost);
    // Rounds the bits written up to whole bytes: 17 bits give (17 + 7) / 8 = 3.
    BitStream reader(packet, (writer.getBitPosition() + 7) / 8);
    ghost->unpackUpdate(nullptr, &reader);
    if (!ghost->addToSim()) {
        // A refused ghost was never registered or recorded in mObjects, so it is deleted directly.
        delete ghost;
        ADD_FAILURE() << "the ghost of " << path << " was refused";
        return nullptr;
    }
    mObjects.emplace_back(ghost);
    return ghost;
}

void InteriorFrameTest::renderFrame(const Point3F& camera, const Point3F& forward, U8 stencil) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, Width, Height));
    // 2 by 1.5 at the near plane matches the 320 x 240 viewport, so pixels are square.
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    Point3F y = forward;
    y.normalize();
    Point3F x;
    // Builds right, forward and up axes. Forward (-1, 0, 0) gives x = (0, 1, 0) and z = (0, 0, 1).
    // A vertical forward would make this product zero and leave no right axis.
    mCrossProduct(y, Point3F(0, 0, 1), x);
    x.normalize();
    Point3F z;
    mCrossProduct(x, y, z);
    Matrix44F cameraToWorld;
    cameraToWorld.setColumn(0, x);
    cameraToWorld.setColumn(1, y);
    cameraToWorld.setColumn(2, z);
    cameraToWorld.setColumn(3, camera);
    Matrix44F worldToCamera = cameraToWorld;
    worldToCamera.fullInverse();
    ViewGL::replaceCurrentMatrix(worldToCamera);
    glEnable(GL_DEPTH_TEST);
    // Equal depths pass, so a later pass can draw over the same surface.
    glDepthFunc(GL_LEQUAL);
    glClearColor(mClear.red / 255.0f, mClear.green / 255.0f, mClear.blue / 255.0f, 1);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    mGraph->renderView(~0u);
    glFinish();
}

ColorI InteriorFrameTest::pixel(S32 x, S32 y) {
    U8 rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y = 0 reads row 239.
    glReadPixels(x, Height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
}
