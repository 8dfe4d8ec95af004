// Interior drawing speed on a row of 50 rooms (51 zones): preparing the visible surfaces
// of every zone from above, and drawing them in the vertex-lit and light-mapped passes on
// recorded GL (draw calls counted, not run) and on llvmpipe.
#include "core/memStream.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorTestBuildings.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneRenderPass.h"
#include "textureWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr U32 Rooms = 50;

U32 gRecordedDraws = 0;
// Takes the place of glDrawElements in the recorded runs, so it must have the same parameters. It
// only counts, which leaves the time spent by the interior's own code.
void countDraw(GLenum, GLsizei, GLenum, const GLvoid*) {
    ++gRecordedDraws;
}

// The building readied for drawing; null without a GL context.
Interior* building() {
    // The result is kept even when it is null, so after one failure every benchmark here reports
    // an error without trying again. The light map manager is initialized before the interior is
    // added to it.
    static std::unique_ptr<Interior> interior = []() -> std::unique_ptr<Interior> {
        if (!textureWorldReady()) {
            return nullptr;
        }
        ScratchBlock::create();
        InteriorLMManager::init();
        TestBuildings::RowOptions options;
        options.rooms = Rooms;
        std::string bytes =
            InteriorFiles::buildInteriorRecord(TestBuildings::roomRow(options)).bytes;
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        std::unique_ptr<Interior> loaded(new Interior);
        if (!loaded->read(stream)) {
            return nullptr;
        }
        // Its material has no texture file here: only the light maps are registered.
        InteriorLMManager::addInterior(&loaded->lightMapHandle, loaded->lightMaps.size(),
                                       loaded.get());
        return loaded;
    }();
    return interior.get();
}

// Marks every zone for rendering, so no portal walk is needed and no zone is dropped for being out
// of sight.
std::unique_ptr<SceneRenderPass> everyZone() {
    SceneRenderPass::Setup setup;
    setup.zoneCount = Rooms + 1;
    auto pass = std::make_unique<SceneRenderPass>(nullptr, setup);
    for (U32 z = 0; z < pass->zoneStateCount(); ++z) {
        pass->zoneState(z).render = true;
    }
    return pass;
}

// The rooms use zone states 0 to 49 and the outside uses state 50, the last of the 51 that
// everyZone makes; the two functions must agree on this. The eye is 100 units up, over the middle
// of the row.
void prepare(Interior& interior, SceneRenderPass& pass) {
    ZoneQuery query;
    query.pass = &pass;
    query.firstZoneState = 0;
    query.outsideZoneState = S32(Rooms);
    interior.prepareVisibleSurfaces(query, &pass, Point3F(250, 5, 100), Point3F(1, 0, 0),
                                    Point3F(0, 0, 1), 0.0f, Point3F(1, 1, 1));
}

void prepareFiftyZones(benchmark::State& state) {
    Interior* interior = building();
    if (!interior) {
        state.SkipWithError("no GL context");
        return;
    }
    auto pass = everyZone();
    for (auto _ : state) {
        prepare(*interior, *pass);
    }
    // The frame data is static and replaced by each preparation, so this is the count for one
    // frame and not a sum over the iterations.
    state.counters["surfaces"] = double(Interior::renderFrame().visibleSurfaces.size());
}

// Preparation happens once, ahead of the loop, so only drawing is timed. The render call takes no
// zones or view, because it works from the surfaces that prepare left behind.
void drawFiftyZones(benchmark::State& state, bool recorded, bool lightMapped) {
    Interior* interior = building();
    if (!interior) {
        state.SkipWithError("no GL context");
        return;
    }
    auto pass = everyZone();
    prepare(*interior, *pass);
    // Both tables are copied whole and put back after the loop; otherwise later benchmarks would
    // keep calling countDraw and draw nothing.
    const GLEntryTable saved = gGLEntries;
    const GLCapabilities savedCapabilities = gGLCapabilities;
    if (recorded) {
        gGLEntries.glDrawElements.activePointer = countDraw;
        // Fixes multitexturing on for recorded runs, so that the path they take does not depend on
        // the driver. The llvmpipe runs keep the capabilities that were found.
        gGLCapabilities.multitextureSupported = true;
    }
    // This preference is global and selects between the two passes being compared. It returns to
    // false after the loop, whichever pass was run.
    InteriorInstance::smPreferences.vertexLighting = !lightMapped;
    // The function may run several times before its final measurement; starting from zero keeps
    // the draws of earlier runs out of the average.
    gRecordedDraws = 0;
    Vector<ColorI> none;
    for (auto _ : state) {
        interior->render(false, nullptr, 0, none, none);
        // Only real drawing has to be waited for; a recorded run has submitted no draw calls.
        if (!recorded) {
            glFinish();
        }
    }
    gGLEntries = saved;
    gGLCapabilities = savedCapabilities;
    InteriorInstance::smPreferences.vertexLighting = false;
    if (recorded) {
        // The count covers the whole loop, so it is divided by the iterations: 1,200 draws over
        // 100 iterations would show as 12.
        state.counters["drawsPerFrame"] = double(gRecordedDraws) / double(state.iterations());
    }
}

} // namespace

BENCHMARK(prepareFiftyZones)->Unit(benchmark::kMicrosecond);
// The two flags are recorded and lightMapped, in that order; the four captures cover each
// combination once.
BENCHMARK_CAPTURE(drawFiftyZones, recordedVertexLit, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFiftyZones, recordedLightMapped, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFiftyZones, llvmpipeVertexLit, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFiftyZones, llvmpipeLightMapped, false, true)
    ->Unit(benchmark::kMicrosecond);
