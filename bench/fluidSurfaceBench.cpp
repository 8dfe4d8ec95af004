// Liquid surface speed: one frame's tessellation of a whole 2048-unit coarse surface and of
// a 1024-unit fine one, from an eye just above the middle (full detail near it, the 3 x 3
// tiles around), and the specular pass over that frame's vertices.
#include "terrain/fluidSurface.h"

#include <benchmark/benchmark.h>

namespace {

void setUp(FluidSurface& surface, F32 size) {
    F32 x = 0.0f, y = 0.0f, width = size, height = size;
    FluidSurface::Settings settings;
    settings.surfaceHeight = 10.0f;
    surface.setup(x, y, width, height, settings);
    // Every plane faces everything: nothing is culled.
    Plane3F planes[6];
    for (Plane3F& plane : planes) {
        plane.set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    surface.setFrustumPlanes(planes);
    surface.setEyePosition(Point3F(size * 0.5f, size * 0.5f, 20.0f));
    surface.setTime(1.5f);
}

void BM_FluidTessellation(benchmark::State& state) {
    FluidSurface surface;
    setUp(surface, F32(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface.runQuadTree());
    }
    state.counters["vertices"] = F64(FluidSurface::vertices().size());
    state.counters["indices"] = F64(FluidSurface::indices().size());
}
BENCHMARK(BM_FluidTessellation)->Arg(1024)->Arg(2048);

void BM_FluidSpecular(benchmark::State& state) {
    FluidSurface surface;
    setUp(surface, 2048.0f);
    surface.runQuadTree();
    for (auto _ : state) {
        surface.computeSpecular();
    }
    state.counters["vertices"] = F64(FluidSurface::vertices().size());
}
BENCHMARK(BM_FluidSpecular);

} // namespace
