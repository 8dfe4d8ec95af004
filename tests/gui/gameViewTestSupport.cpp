// The game-view tests' local pair, viewer and boxes.
#include "gameViewTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/shapeBaseData.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/netInterface.h"

// Runs a client and a server connection in one process and gives the view tests a world to draw
// and pick in. SetUp builds the scene graphs, connects the pair and makes the viewer the server
// side's control object; exchange then moves packets until its ghost is on the client. Boxes from
// addBox enter the client's container and scene graph, so a view can draw them and hit them with
// rays. makeView supplies the canvas that frame renders and reads back. TearDown takes the world
// apart again, placed objects first and graphs last.
IMPLEMENT_CO_NETOBJECT(ViewerShape);
IMPLEMENT_CO_NETOBJECT(TestAvatar);

namespace {

constexpr U32 ViewerDataBlockId = 700;

const char* const PairScripts = R"(
function GameConnection::onConnectRequest(%this, %address, %user, %token) { return ""; }
function GameConnection::onConnect(%this, %user, %token, %skus) {}
)";

} // namespace

// The transform goes out after the parent's data whatever the mask holds, and unpackUpdate must
// read in this same order. The parent's leftover mask is passed on unchanged.
U32 ViewerShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    stream->writeTransformQuat(getTransform());
    return remaining;
}

// Sets the render transform as well as the object's own, so the drawn ghost does not stay behind
// at its old place.
void ViewerShape::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    Matrix44F transform;
    stream->readTransformQuat(transform);
    setTransform(transform);
    applyRenderTransform(transform);
}

// The object box has to be set before recomputeWorldBox, which derives from it the box that
// renderImage draws.
ColouredBox::ColouredBox(const Box3F& box, const ColorF& boxColor, U32 typeMask) : color(boxColor) {
    setObjBox(box);
    setTypeMask(typeMask);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
}

bool ColouredBox::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                    bool modifyBaseState) {
    // A second call for the same pass and key queues nothing, so a box reached twice in one
    // traversal is drawn once.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        pass->queueImage(image);
    }
    return false;
}

void ColouredBox::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    ++drawn;
    const Box3F& box = getWorldBox();
    glColor4f(color.red, color.green, color.blue, 1.0f);
    // All four corners share the minimum y: a box from (-1, 9, -1) to (1, 11, 1) draws a quad at y
    // = 9.
    glBegin(GL_QUADS);
    glVertex3f(box.min.x, box.min.y, box.min.z);
    glVertex3f(box.max.x, box.min.y, box.min.z);
    glVertex3f(box.max.x, box.min.y, box.max.z);
    glVertex3f(box.min.x, box.min.y, box.max.z);
    glEnd();
}

bool ColouredBox::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    return testRayBox(start, end, info);
}

// ---- The fixture ---------------------------------------------------------------------------

void GameViewTest::SetUp() {
    GuiGLTest::SetUp();
    SceneGraph::createGameGraphs();
    eval(PairScripts);
    ShapeBaseData* data = new ShapeBaseData;
    data->cameraMinFov = 1.0f;
    data->cameraMaxFov = 179.0f;
    ASSERT_TRUE(data->addToSimWithId(ViewerDataBlockId));
    eval("new GameConnection(ServerConnection);");
    ASSERT_EQ(eval("return ServerConnection.connectLocal();"), "");
    mClient = GameConnection::getConnectionToServer();
    mServerSide = dynamic_cast<GameConnection*>(Sim::lookupObject("LocalClientConnection"));
    ASSERT_TRUE(mClient && mServerSide);
    mViewer = new ViewerShape;
    mViewer->setDataBlock(data);
    ASSERT_TRUE(mViewer->addToSim());
    mServerSide->setControlObject(mViewer);
    mServerSide->activateGhosting(false);
    // The ghost can reach the client only once the control object is set and ghosting is on, so
    // the rounds come after both; the next line checks that it arrived.
    exchange(20);
    ASSERT_NE(mClient->getControlObject(), nullptr);
}

// Also runs after an ASSERT has cut SetUp short, hence the lookups by name and the null checks.
void GameViewTest::TearDown() {
    // Objects leave the container and graph before clear() destroys them, otherwise both would
    // keep pointers to freed memory.
    for (std::unique_ptr<SceneObject>& object : mPlaced) {
        removeFromWorld(object.get());
    }
    mPlaced.clear();
    if (SimObject* client = Sim::lookupObject("ServerConnection")) {
        client->deleteSelf();
    }
    if (SimObject* server = Sim::lookupObject("LocalClientConnection")) {
        server->deleteSelf();
    }
    if (mViewer) {
        mViewer->deleteSelf();
    }
    SimDataBlock::deleteAllDataBlocks();
    SceneGraph::deleteGameGraphs();
    Con::setVariableValue("$TSControl::objSelLastMouseOver", "0");
    GuiGLTest::TearDown();
}

// Runs the full number of rounds. Each moves the clock on by one scope query period, then sends
// the client's packets before the server's.
void GameViewTest::exchange(U32 rounds) {
    for (U32 i = 0; i < rounds; ++i) {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        NetInterface::get()->sendPacketsToServer(true);
        NetInterface::get()->sendPacketsToClients();
    }
}

ColouredBox* GameViewTest::addBox(const Box3F& box, const ColorF& color) {
    auto* object = new ColouredBox(box, color);
    placeInWorld(object);
    return object;
}

void GameViewTest::placeInWorld(SceneObject* object) {
    mPlaced.emplace_back(object);
    Container::clientContainer().linkObject(object);
    gClientSceneGraph->attachObject(object);
}

// The object stays in mPlaced and so stays owned. The null checks let TearDown pass over one that
// a test has already taken out.
void GameViewTest::removeFromWorld(SceneObject* object) {
    if (object->getSceneGraph()) {
        object->getSceneGraph()->detachObject(object);
    }
    if (object->getContainer()) {
        object->getContainer()->unlinkObject(object);
    }
}

GuiControl* GameViewTest::makeView(const char* name, const char* className, const RectI& bounds) {
    mCanvas = makeCanvas(320, 240);
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    GuiControl* view = makeControl(name, className);
    content->addObject(view);
    view->resize(bounds.point, bounds.extent);
    return view;
}

// Needs makeView first, since mCanvas is null until then.
WindowPixels GameViewTest::frame() {
    clearWindow();
    mCanvas->renderScreen(false);
    return WindowPixels();
}
