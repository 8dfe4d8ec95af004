// Fuzz target: ".dts" shape files through the shape resource's create function, every file
// that loads has its collision details set up, its meshes queried (polygons, extreme vertex,
// plane set and segment test) and its collision details ray-tested and collected through
// an instance, and is stitched as a part into the test skeleton. Seeds: shapes written by the
// shape tests' writer: the test cube, with and without materials, and the skeleton.
#include "collision/concretePolyList.h"
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/rayHitInfo.h"
#include "content/shapeFiles.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The queries a shape object's collision asks of a loaded shape's meshes and details.
void queryMeshes(TSShape& shape) {
    const Point3F start(-10.0f, -3.0f, -1.0f);
    const Point3F end(10.0f, 3.0f, 1.0f);
    for (TSMesh* mesh : shape.meshes) {
        if (!mesh) {
            continue;
        }
        const S32 frames = mesh->numFrames < 4 ? mesh->numFrames : 4;
        for (S32 frame = 0; frame < frames; ++frame) {
            ConcretePolyList list;
            U32 surfaceKey = 0;
            mesh->emitPolys(frame, &list, surfaceKey);
            F32 best = -1e30f;
            Point3F point;
            mesh->extremeVertex(frame, Point3F(1.0f, 2.0f, 3.0f), best, point);
            RayHitInfo info;
            mesh->rayTest(frame, start, end, &info);
        }
    }
    TSShapeInstance instance(&shape);
    for (S32 detail : shape.collisionDetails) {
        if (detail < 0) {
            continue;
        }
        instance.applyDetailState(detail);
        ConcretePolyList list;
        instance.collectDetailPolys(&list, detail);
        RayHitInfo info;
        instance.rayTestDetail(start, end, &info, detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // the reader reads script preferences
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<TSShape> part(static_cast<TSShape*>(constructTSShape(stream)));
    if (!part) {
        return 0;
    }
    part->findCollisionDetails("fuzz.dts");
    queryMeshes(*part);
    static const std::string baseFile = ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape());
    std::vector<U8> baseBytes(baseFile.begin(), baseFile.end());
    MemStream baseStream(static_cast<U32>(baseBytes.size()), baseBytes.data(), true, false);
    std::unique_ptr<TSShape> base(static_cast<TSShape*>(constructTSShape(baseStream)));
    Vector<TSShape*> parts;
    parts.pushBack(part.get());
    base->stitchPartShapes(parts);
    part.reset(); // the stitched meshes are copies: they stay valid
    for (const TSMesh* mesh : base->meshes) {
        if (mesh && mesh->verts.size() > 0) {
            volatile F32 x = mesh->verts[mesh->verts.size() - 1].x;
            (void)x;
        }
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    seeds.add("cube.dts", ShapeFiles::buildShapeFile(cube));
    cube.materials.push_back({"skin.png", 0x4, -1, -1, -1, 1.0f, 1.0f});
    cube.materials.push_back({"glow.ifl", 0x08000000});
    seeds.add("cube-materials.dts", ShapeFiles::buildShapeFile(cube));
    ShapeFiles::ShapeDescription solid = ShapeFiles::cubeShape();
    solid.names[U32(solid.details[0].nameIndex)] = "Collision-1";
    solid.names[U32(solid.details[1].nameIndex)] = "LOS-9";
    seeds.add("cube-collision.dts", ShapeFiles::buildShapeFile(solid));
    seeds.add("skeleton.dts", ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape()));
}
