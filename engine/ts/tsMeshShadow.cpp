// TSMesh::rasterizeShadow: one frame of the mesh drawn into a shadow's one-bit mask.
#include "ts/tsMesh.h"

#include "ts/tsMaterialList.h"
#include "ts/tsShadowRaster.h"

// Projects one frame's vertices to mask pixels, then passes them with all primitives to one
// rasteriser, which only adds bits to the mask.
void TSMesh::rasterizeShadow(S32 frame, const Matrix44F& projection, S32 bitmapSize, U32* bits,
                             TSMaterialList* materials) {
    // Rows are bitmapSize / 32 whole words, so a size of 48 would leave pixels 32 to 47 spilling
    // into the next row.
    if (vertsPerFrame <= 0 || primitives.empty() || frame < 0 || bitmapSize <= 0 ||
        bitmapSize % 32 != 0) {
        return;
    }
    const U32 first = U32(frame) * U32(vertsPerFrame);
    // Testing first beforehand keeps the unsigned subtraction from wrapping: with 30 vertices, 10
    // per frame, frame 2 leaves 10 and passes, frame 3 leaves 0 and returns.
    if (first > verts.size() || verts.size() - first < U32(vertsPerFrame)) {
        return;
    }
    // Translucent meshes cast no shadow; the first primitive's material decides.
    const U32 matIndex = primitives[0].matIndex;
    if (!(matIndex & MeshPrimitive::NoMaterial) && materials) {
        const U32 material = matIndex & MeshPrimitive::MaterialMask;
        if (material < materials->flags.size() &&
            (materials->getFlags(material) & TSMaterialList::Translucent)) {
            return;
        }
    }
    const Point3F* frameVerts = verts.address + first;
    // The points sit in a buffer shared by all meshes, valid until the next projection.
    const ShadowPoint* points =
        projectShadowVertices(projection, frameVerts, frameVerts + vertsPerFrame, bitmapSize - 1);
    if (primitives[0].isStrip()) {
        rasterizeStripsToBits(primitives.address, primitives.size(), indices.address,
                              indices.size(), points, U32(vertsPerFrame), bitmapSize, bits);
    } else {
        rasterizeTrianglesToBits(primitives.address, primitives.size(), indices.address,
                                 indices.size(), points, U32(vertsPerFrame), bitmapSize, bits);
    }
}
