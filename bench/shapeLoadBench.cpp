// Shape loading speed: a ".dts" file of one 50,000-triangle mesh (200 strips over a grid
// of 25,326 vertices), read from memory through the shape resource's create function.
#include "core/memStream.h"
#include "content/shapeFiles.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the reading of one shape file held in memory. gridShapeFile describes a grid mesh and
// serialises it once, before timing starts; the benchmark then hands the same bytes to
// constructTSShape through a fresh stream on each pass. The shape is freed when a pass ends, so
// the measured time covers its destruction as well as its loading.
constexpr U32 Columns = 125;
constexpr U32 Rows = 200;

std::string gridShapeFile() {
    using namespace ShapeFiles;
    ShapeDescription shape;
    const S32 name = addName(shape, "grid");
    shape.nodes.push_back(node(name, -1));
    shape.objects.push_back(object(name, 1, 0, 0));
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.details.push_back(detail(name, 0, 0, 100.0f));
    Mesh mesh;
    for (U32 y = 0; y <= Rows; ++y) {
        for (U32 x = 0; x <= Columns; ++x) {
            mesh.verts.push_back(Point3F(F32(x), F32(y), F32((x * y) % 7) * 0.1f));
        }
    }
    mesh.norms.assign(mesh.verts.size(), Point3F(0.0f, 0.0f, 1.0f));
    mesh.tverts.assign(mesh.verts.size(), Point2F(0.0f, 0.0f));
    mesh.vertsPerFrame = S32(mesh.verts.size());
    for (U32 y = 0; y < Rows; ++y) {
        MeshPrimitive strip;
        strip.start = U32(mesh.indices.size());
        strip.matIndex = MeshPrimitive::Strip;
        // A strip of n indices draws n - 2 triangles: 126 vertices across give 252 indices, so 250
        // triangles per row and 50,000 over 200 rows.
        for (U32 x = 0; x <= Columns; ++x) {
            mesh.indices.push_back(U16(y * (Columns + 1) + x));
            // The largest index is 200 * 126 + 125 = 25,325, which fits a U16; a grid of more than
            // 65,536 vertices would wrap here.
            mesh.indices.push_back(U16((y + 1) * (Columns + 1) + x));
        }
        strip.numElements = U32(mesh.indices.size()) - strip.start;
        mesh.primitives.push_back(strip);
    }
    shape.meshes.push_back(mesh);
    shape.materials.push_back({"grid.png"});
    return buildShapeFile(shape);
}

void loadShape50kTriangles(benchmark::State& state) {
    std::string file = gridShapeFile();
    for (auto _ : state) {
        MemStream stream(U32(file.size()), file.data(), true, false);
        std::unique_ptr<ResourceInstance> shape(constructTSShape(stream));
        if (!shape) {
            state.SkipWithError("the shape did not load");
            break;
        }
        benchmark::DoNotOptimize(shape.get());
    }
    state.SetBytesProcessed(state.iterations() * S64(file.size()));
}
BENCHMARK(loadShape50kTriangles)->Unit(benchmark::kMillisecond);

} // namespace
