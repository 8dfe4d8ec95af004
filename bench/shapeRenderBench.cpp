// Shape drawing speed: 100 instances of a 2,000-triangle shape drawn per iteration, once with
// the draw calls recorded instead of rasterised and once on Mesa's llvmpipe to the finished
// frame.
#include "textureWorld.h"

#include "core/memStream.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures the cost of drawing many instances that share one loaded shape. sheetFile serialises a
// small mesh, and drawInstances loads it, makes the instances and times frames that place and draw
// them in turn. Both benchmarks run that same path; they differ in whether the driver's
// glDrawElements is swapped for an empty function during the loop. A GL context must exist before
// the shape is loaded and drawn.
constexpr S32 InstanceCount = 100;
constexpr S32 Columns = 25; // 25 x 40 quads: 2,000 triangles
constexpr S32 Rows = 40;

// A wavy sheet of Columns x Rows quads in one triangle list.
std::string sheetFile() {
    using namespace ShapeFiles;
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1));
    const S32 sheet = addName(shape, "sheet");
    shape.nodes.push_back(node(addName(shape, "root"), -1));
    shape.objects.push_back(object(sheet, 1, 0, 0));
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.details.push_back(detail(addName(shape, "detail64"), 0, 0, 64.0f));
    std::vector<Point3F> verts;
    for (S32 r = 0; r <= Rows; ++r) {
        for (S32 c = 0; c <= Columns; ++c) {
            verts.push_back(
                Point3F(F32(c) / Columns * 2 - 1, 0.1f * F32((r + c) % 3), F32(r) / Rows * 2 - 1));
        }
    }
    std::vector<U16> indices;
    for (S32 r = 0; r < Rows; ++r) {
        for (S32 c = 0; c < Columns; ++c) {
            // A row holds 26 vertices, so the quad at r = 1, c = 2 has a = 28, b = 29, d = 54 and
            // e = 55. It becomes triangles 28, 55, 29 and 28, 54, 55, which share the diagonal
            // from a to e.
            const U16 a = U16(r * (Columns + 1) + c);
            const U16 b = U16(a + 1);
            const U16 d = U16(a + Columns + 1);
            const U16 e = U16(d + 1);
            for (U16 index : {a, e, b, a, d, e}) {
                indices.push_back(index);
            }
        }
    }
    shape.meshes.push_back(triangleMesh(verts, indices, 0));
    shape.materials.push_back({"sheet.png"});
    return buildShapeFile(shape);
}

// Does nothing, so the recorded run is left with the CPU work that leads up to a draw call.
void recordDrawElements(GLenum, GLsizei, GLenum, const GLvoid*) {}

void drawInstances(benchmark::State& state, bool recorded) {
    if (!textureWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::string file = sheetFile();
    MemStream stream(U32(file.size()), &file[0], true, false);
    std::unique_ptr<ResourceInstance> loaded(constructTSShape(stream));
    TSShape* shape = static_cast<TSShape*>(loaded.get());
    // A failed load leaves a null pointer, which the cast keeps null, so one test after it is
    // enough.
    if (!shape) {
        state.SkipWithError("the sheet was refused");
        return;
    }
    // Declared after the loaded shape, so the instances are destroyed first and never outlive the
    // shape they were made from.
    std::vector<std::unique_ptr<TSShapeInstance>> instances;
    for (S32 i = 0; i < InstanceCount; ++i) {
        instances.push_back(std::make_unique<TSShapeInstance>(shape));
        instances.back()->applyDetailState(0);
    }
    // The entry table is shared by the whole program, so the driver's pointer is kept and put back
    // after the loop. The early returns above come before the swap and have nothing to restore.
    auto driverDraw = gGLEntries.glDrawElements.activePointer;
    if (recorded) {
        gGLEntries.glDrawElements.activePointer = recordDrawElements;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (S32 i = 0; i < InstanceCount; ++i) {
            Matrix44F place;
            // Lays the instances out ten by ten at a depth of 12: i = 37 goes to x = 7 - 4.5 = 2.5
            // and z = 3 - 4.5 = -1.5.
            place.setColumn(3, Point3F(F32(i % 10) - 4.5f, 12.0f, F32(i / 10) - 4.5f));
            ViewGL::replaceCurrentMatrix(place);
            instances[U32(i)]->renderDetail(0, 1.0f, nullptr);
        }
        // Waits for the queued GL work to complete, so rasterising is charged to the frame that
        // asked for it.
        glFinish();
    }
    gGLEntries.glDrawElements.activePointer = driverDraw;
    state.SetItemsProcessed(state.iterations() * InstanceCount);
}

void BM_DrawShapes100x2000TrianglesRecorded(benchmark::State& state) {
    drawInstances(state, true);
}
BENCHMARK(BM_DrawShapes100x2000TrianglesRecorded);

void BM_DrawShapes100x2000TrianglesLlvmpipe(benchmark::State& state) {
    drawInstances(state, false);
}
BENCHMARK(BM_DrawShapes100x2000TrianglesLlvmpipe);

} // namespace
