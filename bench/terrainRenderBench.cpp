// Terrain drawing speed: whole frames of a client block over rolling hills at several far
// distances and screen errors, with the draw calls recorded instead of rasterised (chunks,
// vertices and the scratch peak are reported per frame), and the light map at each level.
#include "textureWorld.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/terrData.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times terrain frames and light map builds on one client block that the benchmarks share.
// HillsWorld writes a hill file to disk, then sets up the block as a network ghost by packing an
// update into a buffer and having the block unpack it. renderHillsFrame draws that block from a
// fixed camera, and BM_TerrainFrame swaps two GL entry points around it so that nothing is
// rasterised. The benchmarks check ready() first and skip when any step of the set-up failed.
U32 gDrawCalls = 0;
void countDrawElements(GLenum, GLsizei, GLenum, const GLvoid*) {
    ++gDrawCalls;
}
// Stands in for glVertex3fv and discards the vertex.
void countVertex(const GLfloat*) {}

// A client block over rolling hills, with no materials (the blender's output is flat).
class HillsWorld {
public:
    // Each early return leaves mReady false, which makes the benchmarks skip. The GL context comes
    // first because the later steps use the resource manager that is made along with it.
    HillsWorld() {
        if (!textureWorldReady()) {
            return;
        }
        ScratchBlock::create();
        if (!Sim::rootGroup()) {
            Sim::createStandardGroups();
        }
        TerrainRenderer::init();
        ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
        std::unique_ptr<TerrainFile> file(new TerrainFile);
        for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
            for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
                // The height stays between 60 - 48 = 12 and 60 + 48 = 108, so the stored value
                // lies within 384 to 3,456 and neither goes negative nor overflows a U16.
                const F64 h = 60 + 40 * std::sin(x * 0.05) * std::cos(y * 0.07) +
                              8 * std::sin(x * 0.6 + y * 0.4);
                file->heights[TerrainFile::squareIndex(x, y)] = U16(h * 32);
            }
        }
        file->buildHeightTree();
        // The block is given a file name and checksum rather than a pointer, so the hills have to
        // be on disk before the update is unpacked.
        if (!file->save("terrains/benchHills.ter")) {
            return;
        }
        U32 crc = 0;
        ResManager::get()->getCRC("terrains/benchHills.ter", crc, 0xFFFFFFFFu);
        mBlock = new TerrainBlock;
        mBlock->setNetFlags(NetObject::IsGhost);
        std::vector<U8> buffer(256);
        // The stream carries no field names: unpackUpdate reads by position, so these writes must
        // keep the order and types it expects.
        BitStream writer(buffer.data(), U32(buffer.size()));
        writer.writeBool(false);
        writer.writeBool(false);
        writer.writeBool(true);
        writer.write(crc);
        writer.writeSizedString("terrains/benchHills.ter");
        writer.writeSizedString("");
        writer.writeSizedString("");
        writer.write(1.0f);
        writer.write(0.01f);
        writer.write(S32(8));
        writer.write(S32(8));
        writer.write(U32(0));
        // Rounds the bits written up to whole bytes, so a last partly filled byte is still
        // readable: 13 bits give 20 / 8 = 2 bytes.
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        mBlock->unpackUpdate(nullptr, &reader);
        mReady = mBlock->addToSim();
    }
    ~HillsWorld() {
        // A block that joined the simulation leaves through deleteSelf. One that did not is
        // deleted directly, which is harmless when it was never made and the pointer is null.
        if (mReady) {
            mBlock->deleteSelf();
        } else {
            delete mBlock;
        }
        TerrainTextureCache::flush();
    }
    bool ready() const { return mReady; }
    TerrainBlock* block() const { return mBlock; }

private:
    TerrainBlock* mBlock = nullptr;
    bool mReady = false;
};

HillsWorld& hills() {
    // The constructor makes the texture world while it runs, so that world is completed first and
    // destroyed last, and the GL context is still there when the block is removed at exit.
    static HillsWorld instance;
    return instance;
}

// One frame from 120 above the hills, looking ahead and down.
void renderHillsFrame(F32 farDistance) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, 320, 240));
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 10000);
    glMatrixMode(GL_MODELVIEW);
    Point3F forward(0.3f, 1.0f, -0.25f);
    forward.normalize();
    Point3F right;
    // Before normalising, forward x world up is (1, -0.3, 0). The second product gives an up
    // vector with positive z, and needs no normalising because its two inputs are perpendicular
    // and of unit length.
    mCrossProduct(forward, Point3F(0, 0, 1), right);
    right.normalize();
    Point3F up;
    mCrossProduct(right, forward, up);
    Matrix44F cameraToObject;
    cameraToObject.setColumn(0, right);
    cameraToObject.setColumn(1, forward);
    cameraToObject.setColumn(2, up);
    // The columns describe the camera in the block's space, with y as the viewing direction; the
    // inverse below turns that into the modelview matrix.
    cameraToObject.setColumn(3, Point3F(1000, 900, 180));
    Matrix44F objectToCamera = cameraToObject;
    objectToCamera.fullInverse();
    ViewGL::replaceCurrentMatrix(objectToCamera);
    SceneRenderPass::Setup setup;
    setup.visibleDistance = farDistance;
    setup.fogDistance = farDistance;
    SceneRenderPass pass(nullptr, setup);
    TerrainRenderer::renderBlock(hills().block(), &pass);
}

void BM_TerrainFrame(benchmark::State& state) {
    if (!hills().ready()) {
        state.SkipWithError("no GL context or terrain");
        return;
    }
    // Copies the whole table so that one assignment after the loop undoes both replacements.
    const GLEntryTable saved = gGLEntries;
    gGLEntries.glDrawElements.activePointer = countDrawElements;
    gGLEntries.glVertex3fv.activePointer = countVertex;
    TerrainRenderer::smScreenError = F32(state.range(1));
    const F32 farDistance = F32(state.range(0));
    for (auto _ : state) {
        renderHillsFrame(farDistance);
    }
    // Holds the figures of the last frame drawn, not a sum; the camera does not move within a run,
    // so they describe the other frames too.
    const TerrainFrameStats& frame = TerrainRenderer::lastFrame();
    state.counters["chunks"] = frame.chunks;
    state.counters["vertices"] = frame.vertices;
    state.counters["batches"] = frame.batches;
    state.counters["scratchPeakKB"] = frame.scratchPeakBytes / 1024.0;
    state.counters["scratchFull"] = frame.scratchExhausted ? 1 : 0;
    gGLEntries = saved;
    // The screen error is a static setting, so the run's own value would otherwise carry over to
    // later drawing.
    TerrainRenderer::smScreenError = 4.0f;
}
// Runs nine combinations; the first argument is the far distance and the second the screen error.
BENCHMARK(BM_TerrainFrame)
    ->ArgsProduct({{500, 1000, 2000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

void BM_TerrainLightMap(benchmark::State& state) {
    if (!hills().ready()) {
        state.SkipWithError("no GL context or terrain");
        return;
    }
    // The level is passed through a console variable, so it must be set before the build, and it
    // goes back to 0 after the loop.
    Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", S32(state.range(0)));
    Point3F sun(0.5f, 0.5f, -0.5f);
    sun.normalize();
    for (auto _ : state) {
        hills().block()->buildLightMap(ColorF(0.8f, 0.8f, 0.8f), ColorF(0.35f, 0.35f, 0.35f), sun);
    }
    Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", 0);
}
BENCHMARK(BM_TerrainLightMap)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
