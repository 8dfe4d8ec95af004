// fxSpectrumAnalyzer: the bands from a scripted spectrum, the ghost update building the
// canvas (and refused when cut or oversized), the script drawing into the canvas, and the
// canvas shown on Mesa with the "onRender" callback's drawing.
#include "game/fx/fxSpectrumAnalyzer.h"

#include "../../audio/fakeRadioBackend.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Packs the server's fields and has the ghost read them back, answering whether the read left the
// packet error empty. That error is shared through NetConnection, so it is cleared before the
// read, or an old one would count here, and again after it, so that a refusal does not leak into
// the next call.
bool sendUpdate(fxSpectrumAnalyzer& server, fxSpectrumAnalyzer& ghost, U32 cutBytes = 0) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, fxSpectrumAnalyzer::FieldsMask, &out);
    // The reader gets only the bytes that were written, rounded up to whole ones: 17 bits would
    // give 3 bytes, and a cutBytes of 2 would leave 1. Without this limit the zeroed rest of the
    // packet would hide a cut.
    BitStream in(packet, (out.getBitPosition() + 7) / 8 - cutBytes);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

class SpectrumTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(201, 100));
        TextureManager::init();
        // The backend is a member of the fixture, so TearDown has to uninstall it before the
        // fixture is destroyed.
        RadioBackend::install(&mRadio);
        mGhost = new fxSpectrumAnalyzer;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->addToSim());
        mGhost->setObjectName("TestSpectrum");
    }
    void TearDown() override {
        // SetUp in reverse: the ghost goes first, while the backend and the texture manager it was
        // made under are still in place.
        mGhost->deleteSelf();
        RadioBackend::install(nullptr);
        TextureManager::shutdown();
    }
    // The ghost with the server's fields and a canvas of that size.
    void canvas(S32 width, S32 height) {
        // This server is not added to the sim; it lives just long enough to pack its fields. The
        // fill is pure red because litPixels tells drawn pixels by a red byte of 255.
        fxSpectrumAnalyzer server;
        server.canvasSize = Point2I(width, height);
        server.fillColor = ColorI(255, 0, 0, 255);
        ASSERT_TRUE(sendUpdate(server, *mGhost));
    }
    // Collects the pixels whose red byte is 255, row by row from y 0. With no picture the loop
    // does not run and the list is empty, so a test expecting nothing lit passes then too.
    std::vector<std::pair<S32, S32>> litPixels() const {
        std::vector<std::pair<S32, S32>> lit;
        GBitmap* picture = mGhost->displayPicture();
        for (U32 y = 0; picture && y < picture->height; ++y) {
            for (U32 x = 0; x < picture->width; ++x) {
                if (picture->pixelAddress(x, y)[0] == 255) {
                    lit.emplace_back(S32(x), S32(y));
                }
            }
        }
        return lit;
    }

    FakeRadioBackend mRadio;
    fxSpectrumAnalyzer* mGhost = nullptr;
};

} // namespace

TEST_F(SpectrumTest, BandsAverageTheSpectrum) {
    EXPECT_EQ(run("return TestSpectrum.band(0);"), "0") << "no spectrum yet";
    // With the default 20 bands, 512 bins make 25.6 per band, which is rounded up to 26.
    EXPECT_EQ(mGhost->binsPerBand(), 26u);
    mRadio.hasSpectrum = true;
    std::fill(std::begin(mRadio.spectrum), std::end(mRadio.spectrum), 1.0f);
    mGhost->updateBands();
    EXPECT_FLOAT_EQ(mGhost->band(0), 1.0f);
    EXPECT_FLOAT_EQ(mGhost->band(18), 1.0f);
    // Nineteen bands of 26 use up 494 bins, so the last one finds only 18 of the 512. Its sum is
    // still divided by 26, which gives 18/26 and not 1.
    EXPECT_FLOAT_EQ(mGhost->band(19), 18.0f / 26.0f);
    // An index outside the bands answers -1, which tells it apart from a silent band's 0.
    EXPECT_EQ(mGhost->band(20), -1.0f);
    EXPECT_EQ(mGhost->band(-1), -1.0f);
    EXPECT_EQ(run("return TestSpectrum.bandcount();"), "20");
    // Losing the spectrum sets the bands back to 0 instead of leaving the last values standing.
    mRadio.hasSpectrum = false;
    mGhost->updateBands();
    EXPECT_EQ(mGhost->band(0), 0.0f);

    fxSpectrumAnalyzer server;
    // Zero bands must not end in a division by zero: the bins per band become 1, and since no
    // index is valid, even band 0 answers -1.
    server.bands = 0;
    ASSERT_TRUE(sendUpdate(server, *mGhost));
    EXPECT_EQ(mGhost->binsPerBand(), 1u);
    mRadio.hasSpectrum = true;
    mGhost->updateBands();
    EXPECT_EQ(mGhost->band(0), -1.0f);
    // With 512 bands each takes one bin, but band 256 stays at 0 after the update although the
    // spectrum is all ones, while band 255 is filled. Index 256 is still in range, hence 0 and not
    // -1.
    server.bands = 512;
    ASSERT_TRUE(sendUpdate(server, *mGhost));
    mGhost->updateBands();
    EXPECT_FLOAT_EQ(mGhost->band(255), 1.0f);
    EXPECT_EQ(mGhost->band(256), 0.0f);
}

TEST_F(SpectrumTest, UpdatesBuildTheCanvasAndCutOrOversizedOnesAreRefused) {
    fxSpectrumAnalyzer server;
    server.canvasSize = Point2I(128, 64);
    server.bands = 7;
    server.multiplier = 3.0f;
    // Two bytes short, the update is refused as a whole: the bands keep their default of 20 and no
    // canvas is built, so the width is still 0.
    EXPECT_FALSE(sendUpdate(server, *mGhost, 2));
    EXPECT_EQ(mGhost->bands, 20u);
    EXPECT_EQ(run("return TestSpectrum.width();"), "0");
    ASSERT_TRUE(sendUpdate(server, *mGhost));
    EXPECT_EQ(mGhost->bands, 7u);
    EXPECT_FLOAT_EQ(mGhost->multiplier, 3.0f);
    EXPECT_EQ(run("return TestSpectrum.width();"), "128");
    EXPECT_EQ(run("return TestSpectrum.height();"), "128") << "height answers the width";
    // This packet arrives complete and is refused for its size alone. The ghost keeps the 128 of
    // the last good update.
    server.canvasSize = Point2I(100000, 4);
    EXPECT_FALSE(sendUpdate(server, *mGhost));
    EXPECT_EQ(mGhost->canvasSize.x, 128);
}

TEST_F(SpectrumTest, ScriptDrawingPlotsThePenColour) {
    canvas(16, 8);
    // One drawing call, run on a cleared canvas, and the pixels it should light, listed in any
    // order.
    struct Case {
        const char* script;
        std::vector<std::pair<S32, S32>> lit;
    };
    // End coordinates are exclusive: a line to x 10 stops at 9, and a rect from (2, 1) to (4, 3)
    // lights 2 by 2 pixels. The sloped line rounds halves up, so x 1 to 3 give y 1, 1 and 2. A
    // shape of no extent draws nothing, and one reaching past the 16 by 8 canvas is dropped whole,
    // not clipped.
    const Case cases[] = {
        {"line(0, 0, 10, 0);",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"line(0, 0, 4, 2);", {{0, 0}, {1, 1}, {3, 2}, {2, 1}}},
        {"line(5, 5, 5, 5);", {}},
        {"line(0, 0, 17, 0);", {}},
        {"rect(3, 3, 3, 10);", {}},
        {"rect(2, 1, 4, 3);", {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"rect(0, 0, 17, 8);", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run("TestSpectrum.clear();");
        run(std::string("TestSpectrum.") + c.script);
        std::vector<std::pair<S32, S32>> lit = litPixels();
        std::vector<std::pair<S32, S32>> expected = c.lit;
        // Both lists are put in order by row, then column, so that only the set of pixels is
        // compared and not the order of plotting.
        std::sort(lit.begin(), lit.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        EXPECT_EQ(lit, expected);
    }
    // An exclusive edge may equal the canvas size, so this rect is accepted and fills all 16 * 8 =
    // 128 pixels.
    run("TestSpectrum.clear(); TestSpectrum.rect(0, 0, 16, 8);");
    EXPECT_EQ(litPixels().size(), 128u);
    run("TestSpectrum.clear(); TestSpectrum.circle(8, 4, 3);");
    const std::vector<std::pair<S32, S32>> ring = litPixels();
    EXPECT_FALSE(ring.empty());
    // The ring's rounding is left open: a squared distance of 4 to 18 allows pixels from 2 to
    // about 4.2 away from the centre, for a radius of 3. A filled disc would fail at its middle.
    for (const auto& [x, y] : ring) {
        const S32 dx = x - 8, dy = y - 4;
        EXPECT_LE(dx * dx + dy * dy, 3 * 3 * 2);
        EXPECT_GE(dx * dx + dy * dy, 4);
    }
    // A component of 256 is out of range and ends as 0, not as 255; the valid 7 beside it is kept.
    run("TestSpectrum.color(0, 256, 7);");
    EXPECT_EQ(mGhost->fillColor.red, 0);
    EXPECT_EQ(mGhost->fillColor.green, 0);
    EXPECT_EQ(mGhost->fillColor.blue, 7);
}

TEST_F(SpectrumTest, TheCanvasIsShownWithTheOnRenderDrawing) {
    canvas(8, 8);
    run("function fxSpectrumAnalyzer::onRender(%this) { %this.rect(0, 0, 8, 8); "
        "$SpectrumFrames++; }");
    run("$SpectrumFrames = 0;");
    SceneRenderPass::Setup setup;
    setup.camera = Point3F(0, -3, 0);
    setup.cameraToWorld = Matrix44F(true);
    // The two matrices must be each other's inverse. The camera stands at y -3, so the way back
    // adds 3 and the world's origin lands 3 units in front of it.
    setup.cameraToWorld.setColumn(3, setup.camera);
    setup.worldToCamera = Matrix44F(true);
    setup.worldToCamera.setColumn(3, Point3F(0, 3, 0));
    setup.viewport[2] = setup.viewport[3] = 80;
    SceneRenderPass pass(nullptr, setup);
    // Where the pass's viewport lies: at the window's top.
    glViewport(0, 100 - 80, 80, 80);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth test and culling are off so that neither old depth nor the side the canvas is seen
    // from can decide the pixel.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    ViewGL::replaceCurrentMatrix(setup.worldToCamera);
    mGhost->renderObject(&pass);
    // One render makes exactly one callback. The callback's rect covers the whole 8 by 8 canvas in
    // the red set by canvas(), which the pixel below then shows.
    EXPECT_EQ(run("return $SpectrumFrames;"), "1");
    // The viewport starts 20 rows above the window's bottom, so its middle is at x 40 and y 20 +
    // 40 = 60.
    U8 pixel[4] = {};
    glReadPixels(40, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel); // the view's middle
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 30);
    // Script functions outlive the test, so an empty body replaces this one and later renders
    // neither draw nor count.
    run("function fxSpectrumAnalyzer::onRender(%this) {}");
}
