// TSMesh: the mesh factory, normals by frame and the triangle count.
#include "ts/tsMesh.h"

#include "core/log.h"
#include "ts/tsEncodedNormals.h"
#include "ts/tsMeshScratch.h"
#include "ts/tsShapeBuffer.h"

#include <new>

bool TSMesh::smUseTriangles = false;
bool TSMesh::smJoinStrips = true;

PrimitiveAssembly TSMesh::chosenAssembly() {
    if (smUseTriangles) {
        return PrimitiveAssembly::Triangles;
    }
    return smJoinStrips ? PrimitiveAssembly::JoinedStrips : PrimitiveAssembly::SeparateStrips;
}

S32 TSMesh::triangleCount() const {
    return countTriangles(primitives.address, primitives.count);
}

namespace {

// A mesh of kind Mesh in the shape's block, or the scratch one while measuring or skipping:
// room for it is reserved either way, so that both passes agree on the block size.
template <class Mesh> Mesh* placeMesh(TSShapeBuffer& buffer, bool skip, Mesh& scratch) {
    buffer.alignBlock(alignof(Mesh));
    void* place = buffer.allocBytes(sizeof(Mesh));
    return skip || !place ? &scratch : new (place) Mesh;
}

template <class Mesh> TSMesh* readMesh(TSShapeBuffer& buffer, bool skip, Mesh& scratch) {
    Mesh* mesh = placeMesh(buffer, skip, scratch);
    mesh->readFromBuffer(buffer, skip);
    return mesh;
}

} // namespace

TSMesh* TSMesh::assembleMesh(TSShapeBuffer& buffer, U32 type, bool skip, TSMeshScratch& scratch) {
    switch (type) {
    case StandardMeshType:
        return readMesh(buffer, skip, scratch.standard);
    case SkinMeshType:
        return readMesh(buffer, skip, scratch.skin);
    case SortedMeshType:
        return readMesh(buffer, skip, scratch.sorted);
    case DecalMeshType: {
        TSDecalMeshRecord* mesh = placeMesh(buffer, skip, scratch.decal);
        mesh->readDecalFromBuffer(buffer, skip);
        return mesh;
    }
    default:
        return nullptr;
    }
}

void TSMesh::recordArrays(TSMeshArrays& arrays) const {
    arrays.verts = verts.address;
    arrays.numVerts = verts.count;
    arrays.tverts = tverts.address;
    arrays.numTVerts = tverts.count;
    arrays.norms = norms.address;
    arrays.numNorms = norms.count;
}

const Point3F* TSMesh::normalsOfFrame(U32 firstVertex) const {
    if (!(meshType & UseEncodedNormals)) {
        return norms.address + firstVertex;
    }
    // Drawing runs on the main thread only, one mesh at a time.
    static Vector<Point3F> decoded;
    decoded.setSize(U32(vertsPerFrame));
    for (U32 i = 0; i < U32(vertsPerFrame); ++i) {
        decoded[i] = decodeNormal(encodedNormals[firstVertex + i]);
    }
    return decoded.data();
}
