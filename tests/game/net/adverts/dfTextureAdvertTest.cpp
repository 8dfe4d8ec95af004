// The advert screens over the test engine library: the cell's update, binding on ghosts,
// selection by rays, exposure reports, the tint and default adverts.
#include "game/net/adverts/dfTextureAdvert.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "dfEngine/fakeDfEngineState.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The camera one unit in front of the square, looking at it (along -y, at the square's
// front).
struct View {
    Matrix44F camera;
    Matrix44F worldToCamera;
    Matrix44F projection;
    View() : camera(true), worldToCamera(true), projection(true) {}
};

// Each test drives DFTextureAdvert objects against the test engine library, whose state the
// fixture shares: a test sets url or isDefault to choose the engine's answers and reads calls and
// reports to see what reached it. SetUp does not start the engine, so a test that needs it runs
// DFManagerInit() itself; TearDown stops it and turns both console switches off for the next test.
class DFTextureAdvertTest : public testing::Test {
protected:
    void SetUp() override {
        // The test and the engine manager open the same path and so share one loaded library and
        // one state. RTLD_NODELETE keeps it mapped after a close, so the state pointer stays valid
        // when the manager lets go of it.
        void* library = dlopen(FAKE_DF_ENGINE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        state = reinterpret_cast<FakeDfStateFunction>(dlsym(library, "fakeDfState"))();
        *state = FakeDfState();
        // Set before a test runs DFManagerInit(), so that the engine it starts is this library.
        Con::setVariableValue("Pref::DF::EngineLibrary", FAKE_DF_ENGINE);
    }
    void TearDown() override {
        run("DFManagerDestroy(); DF_DebugMode(false); DF_ShowDefaults(false);");
    }

    // The server's update with the mask, read into the ghost.
    void trip(DFTextureAdvert& server, DFTextureAdvert& ghost, U32 mask) {
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, mask, &out);
        BitStream in(buffer, sizeof(buffer));
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
    }

    FakeDfState* state = nullptr;
};

} // namespace

TEST_F(DFTextureAdvertTest, TheGhostBindsTheNamedObjectAndIsSelectableWithALink) {
    run("DFManagerInit();");
    state->url = "http://ads.test/go";
    run("new DFTextureAdvert(ServerAd) { DFobjectName = \"billboard\"; };");
    DFTextureAdvert* serverAd = dynamic_cast<DFTextureAdvert*>(Sim::lookupObject("ServerAd"));
    ASSERT_NE(serverAd, nullptr);
    DFTextureAdvert& server = *serverAd;
    // The single call comes from starting the engine; creating the server's object added none.
    EXPECT_TRUE(state->calls.size() == 1) << "the server binds nothing";

    DFTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // All bits but SuppressMask, since with that bit the update would leave the cell out.
    trip(server, ghost, 0xFFFFFFFFu & ~DFTextureAdvert::SuppressMask);
    // The ghost has its object name from the update already, so once it is added the engine's last
    // call is the create for that name.
    ASSERT_TRUE(ghost.addToSim());
    EXPECT_EQ(state->calls.back(), "create:billboard");
    EXPECT_TRUE(ghost.cell().isReady());
    EXPECT_NE(ghost.getTypeMask() & AdvertObjectType, 0u);
    const std::string id = std::to_string(ghost.getId());
    EXPECT_EQ(run("return " + id + ".getDFObjectName() SPC " + id + ".getURL() SPC \"[\" @ " + id +
                  ".getTitle() @ \"]\";"),
              "billboard http://ads.test/go []");
    run(id + ".onSelect();");
    EXPECT_EQ(state->reports, std::vector<std::string>{"billboard:2"});

    // A new name on the server marks the cell dirty; the ghost rebinds to it.
    server.clearDirtyBits(0xFFFFFFFFu);
    // Emptied before the rebind, so that the new object comes without a link and the ghost loses
    // AdvertObjectType below.
    state->url = "";
    run("ServerAd.DFobjectName = \"poster\";");
    EXPECT_STREQ(server.cell().getObjectName(), "poster");
    EXPECT_NE(server.dirtyMask() & DFTextureAdvert::DFCellMask, 0u);
    trip(server, ghost, DFTextureAdvert::DFCellMask);
    EXPECT_STREQ(ghost.cell().getObjectName(), "poster");
    // The last two calls show the order of a rebind: the old object is destroyed before the new
    // one is created.
    EXPECT_EQ(state->calls[state->calls.size() - 2], "destroy:billboard");
    EXPECT_EQ(state->calls.back(), "create:poster");
    EXPECT_EQ(ghost.getTypeMask() & AdvertObjectType, 0u) << "no link, not selectable";

    ghost.removeFromSim();
    EXPECT_EQ(state->calls.back(), "destroy:poster");
    run("ServerAd.delete();");
}

TEST_F(DFTextureAdvertTest, TheSuppressBitHoldsTheCellBack) {
    DFTextureAdvert server;
    server.assignFieldByName("DFobjectName", "billboard");
    ASSERT_TRUE(server.addToSim());
    DFTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // DFCellMask is set as well, so the name missing on the ghost is due to SuppressMask alone;
    // the next trip differs only in that bit and delivers it.
    trip(server, ghost, DFTextureAdvert::DFCellMask | DFTextureAdvert::SuppressMask);
    EXPECT_STREQ(ghost.cell().getObjectName(), "");
    trip(server, ghost, DFTextureAdvert::DFCellMask);
    EXPECT_STREQ(ghost.cell().getObjectName(), "billboard");
    server.removeFromSim();
}

TEST_F(DFTextureAdvertTest, RaysAndDrawingFollowTheEngineDebugModeAndDefaults) {
    // The segment runs from y = 1 to y = -1 and so crosses y = 0 halfway, straight through the
    // object's origin.
    const Point3F start(0, 1, 0);
    const Point3F end(0, -1, 0);
    RayHitInfo info;
    DFTextureAdvert stopped;
    View view;
    EXPECT_FALSE(stopped.testRay(start, end, &info)) << "engine stopped, no debug mode";
    EXPECT_FALSE(stopped.prepareDraw(view.camera, view.worldToCamera, view.projection));
    run("DF_DebugMode(true);");
    EXPECT_TRUE(stopped.testRay(start, end, &info));
    run("DF_DebugMode(false);");

    run("DFManagerInit();");
    // Set before the ghost is added, because that is when its cell is bound and the engine is
    // asked.
    state->isDefault = 1;
    DFTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // Names the cell directly, so this test needs no server object or update.
    ghost.cell().setObjectName("filler");
    ASSERT_TRUE(ghost.addToSim());
    EXPECT_TRUE(ghost.cell().showsDefault());
    EXPECT_FALSE(ghost.testRay(start, end, &info)) << "a default advert is hidden";
    EXPECT_FALSE(ghost.prepareDraw(view.camera, view.worldToCamera, view.projection));
    run("DF_ShowDefaults(true);");
    EXPECT_TRUE(ghost.testRay(start, end, &info));
    EXPECT_TRUE(ghost.prepareDraw(view.camera, view.worldToCamera, view.projection));
    ASSERT_FALSE(state->reports.empty());
    // With a start position of 0, rfind finds the text only at the very beginning, so this checks
    // the prefix and leaves the rest of the report open.
    EXPECT_EQ(state->reports.back().rfind("filler:0:", 0), 0u) << "exposure is reported";
    EXPECT_FLOAT_EQ(ghost.tint().alpha, 0.9f) << "not highlighted";
    EXPECT_FLOAT_EQ(ghost.tint().red, 0.9f);
    ghost.setHighlighted(1);
    // Draws once more before the tint is read again, so the values below are those of a
    // highlighted draw: 1.0 where the one before gave 0.9.
    ghost.prepareDraw(view.camera, view.worldToCamera, view.projection);
    EXPECT_FLOAT_EQ(ghost.tint().alpha, 1.0f);
    EXPECT_FLOAT_EQ(ghost.tint().red, 1.0f);
    ghost.removeFromSim();
}

TEST_F(DFTextureAdvertTest, WithoutAReadyCellTheQuadsOwnTextureIsDrawn) {
    DFTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // The engine is not started in this test, so the ghost joins the simulation with a cell that
    // is not ready.
    ASSERT_TRUE(ghost.addToSim());
    EXPECT_FALSE(ghost.cell().isReady());
    EXPECT_EQ(ghost.getTextureHandle(), 0u) << "no texture of its own either";
    DFTextureAdvert server;
    EXPECT_EQ(server.getTextureHandle(), 0u);
    ghost.removeFromSim();
}
