// Game view speed on Mesa: one pick through the centre of "PlayGui" among 10,000 boxes, and
// whole frames of the view over them, without and with a reflecting water block.
#include "textureWorld.h"

#include "console/sim.h"
#include "dgl/textureManager.h"
#include "game/gameConnection.h"
#include "gui/gameTSCtrl.h"
#include "gui/guiCanvas.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Serves as both the row and the column count, and half of it centres the columns on x = 0, so
// changing it alters the box count by its square and moves the edges of the grid.
constexpr U32 GridSide = 100;

// A small box drawn as one quad and hit through its box.
class PickBox : public SceneObject {
public:
    // The box arrives with its position already in it and no transform is set here, so object
    // space doubles as world space. setObjBox has to come before recomputeWorldBox, which derives
    // the world box that renderImage later draws from.
    explicit PickBox(const Box3F& box) {
        setObjBox(box);
        setTypeMask(UsableObjectType);
        recomputeWorldBox();
        applyRenderTransform(mObjToWorld);
    }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        return testRayBox(start, end, info);
    }
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override {
        // A box reached again under the same pass and key returns here, so it queues at most one
        // image for them. The pair is recorded before the visibility test, which spares a hidden
        // box a second test as well.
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
    // Only the face at min.y is drawn, the one turned towards a viewer looking along +y. The
    // corners are world coordinates and no object matrix is pushed, so the current modelview
    // matrix must be the plain world-to-camera one.
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
        const Box3F& box = getWorldBox();
        glColor3f(0.0f, 1.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, box.min.z);
        glVertex3f(box.max.x, box.min.y, box.min.z);
        glVertex3f(box.max.x, box.min.y, box.max.z);
        glVertex3f(box.min.x, box.min.y, box.max.z);
        glEnd();
    }
};

// The client scene with its boxes and water, a connection to a server whose control object
// stands at the origin looking along +y, and a canvas showing "PlayGui".
class ViewWorld {
public:
    // Builds the scene first and the canvas last, because the closing renderScreen needs all of
    // it. Without a GL context it returns at once and leaves the pointers null, so callers must
    // check ready() before using canvas() or view().
    ViewWorld() : mReady(textureWorldReady()) {
        if (!mReady) {
            return;
        }
        ScratchBlock::create();
        if (!Sim::rootGroup()) {
            Sim::createStandardGroups();
        }
        SceneGraph::createGameGraphs();
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        // A plain assignment is enough here: mReady is known to be true after the early return.
        // The later steps combine with it instead, so that one failure is not overwritten by a
        // later success.
        mReady = mConnection->addToSim();
        NetConnection::setConnectionToServer(mConnection);
        mControl = std::make_unique<ShapeBase>();
        mControl->setCameraFov(90.0f);
        mConnection->setControlObject(mControl.get());
        placeBoxes();
        mWater = std::make_unique<WaterBlock>();
        Matrix44F transform;
        // The offset of -500 is half the scale of 1000 in x and y. At z = -3 the block's origin
        // lies below the boxes, whose undersides are at -0.2.
        transform.setColumn(3, Point3F(-500, -500, -3));
        mWater->setTransform(transform);
        mWater->setScale(Point3F(1000, 1000, 1));
        place(mWater.get());

        auto* profile = new GuiControlProfile;
        // The profile takes its name before the canvas and the view are added, so a lookup of that
        // name while they are being added can find it. Once mReady is false, the && skips the
        // remaining registrations.
        mReady = mReady && profile->addToSimNamed("GuiDefaultProfile");
        mCanvas = new GuiCanvas;
        mReady = mReady && mCanvas->addToSim();
        mView = new GameTSCtrl;
        mReady = mReady && mView->addToSimNamed("PlayGui");
        if (mReady) {
            mCanvas->setContent(mView);
            // One frame is drawn before any timing, which keeps first-frame work out of the loops
            // and gives the pick benchmark, which draws nothing itself, a rendered view to start
            // from.
            mCanvas->renderScreen(false);
        }
    }
    bool ready() const { return mReady; }
    GuiCanvas* canvas() const { return mCanvas; }
    GameTSCtrl* view() const { return mView; }

private:
    // Columns are centred and rows run away from the viewer: row 0, column 50 gives x = 0 and y =
    // 5, while row 99, column 0 gives x = -50 and y = 104. Boxes are 0.4 wide at a spacing of 1,
    // which leaves gaps of 0.6.
    void placeBoxes() {
        for (U32 row = 0; row < GridSide; ++row) {
            for (U32 column = 0; column < GridSide; ++column) {
                const F32 x = (F32(column) - GridSide / 2.0f) * 1.0f;
                const F32 y = 5.0f + F32(row);
                auto box = std::make_unique<PickBox>(
                    Box3F(Point3F(x, y, -0.2f), Point3F(x + 0.4f, y + 0.4f, 0.2f)));
                // The raw pointer is registered before the unique_ptr is moved. Neither the move
                // nor later growth of the vector changes the box's address, so the registered
                // pointer stays valid.
                place(box.get());
                mBoxes.push_back(std::move(box));
            }
        }
    }
    // Links the object in two places: the client container, which serves spatial queries, and the
    // client scene graph, which serves drawing. Both get a raw pointer, while this class keeps the
    // owning one.
    static void place(SceneObject* object) {
        Container::clientContainer().linkObject(object);
        gClientSceneGraph->attachObject(object);
    }

    bool mReady;
    GameConnection* mConnection = nullptr;
    std::unique_ptr<ShapeBase> mControl;
    std::vector<std::unique_ptr<PickBox>> mBoxes;
    std::unique_ptr<WaterBlock> mWater;
    GuiCanvas* mCanvas = nullptr;
    GameTSCtrl* mView = nullptr;
};

// Built on the first call and shared by both benchmarks, so the cost of setting up falls outside
// their loops. A failed setup is kept too, and each benchmark then reports it as skipped.
ViewWorld& world() {
    static ViewWorld instance;
    return instance;
}

void BM_GameViewPickAmongTenThousand(benchmark::State& state) {
    if (!world().ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    GameTSCtrl* view = world().view();
    Point3F direction;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->pickObject(Point2I(160, 120), &direction));
    }
}
BENCHMARK(BM_GameViewPickAmongTenThousand)->Unit(benchmark::kMicrosecond);

// Argument 1: with the reflection pass.
void BM_GameViewFrame(benchmark::State& state) {
    if (!world().ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The switch is static and so applies to every water block. It is set before the loop and put
    // back to true afterwards, so the argument of one run does not carry over to whatever runs
    // next.
    WaterBlock::smDynamicReflections = state.range(0) != 0;
    GuiCanvas* canvas = world().canvas();
    for (auto _ : state) {
        canvas->renderScreen(false);
        // GL may queue commands and return early; waiting here makes the measured time include the
        // drawing itself.
        glFinish();
    }
    WaterBlock::smDynamicReflections = true;
}
BENCHMARK(BM_GameViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
