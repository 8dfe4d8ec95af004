// TSMesh: the mesh factory, normals by frame and the triangle count.
#include "ts/tsMesh.h"

#include "core/log.h"
#include "ts/tsEncodedNormals.h"
#include "ts/tsShapeBuffer.h"
#include "ts/tsSkinMesh.h"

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

// A mesh of kind Mesh in the shape's block, or the scratch one while measuring or skipping.
template <class Mesh> TSMesh* placeMesh(TSShapeBuffer& buffer, bool skip, Mesh& scratch) {
    buffer.alignBlock(alignof(Mesh));
    void* place = buffer.allocBytes(sizeof(Mesh));
    Mesh* mesh = skip || !place ? &scratch : new (place) Mesh;
    mesh->readFromBuffer(buffer, skip);
    return mesh;
}

} // namespace

TSMesh* TSMesh::assembleMesh(TSShapeBuffer& buffer, U32 type, bool skip, TSMeshScratch& scratch) {
    switch (type) {
    case StandardMeshType:
        return placeMesh(buffer, skip, scratch.standard);
    case SkinMeshType:
        return placeMesh(buffer, skip, scratch.skin);
    case DecalMeshType:
    case SortedMeshType:
        Con::logDebug("TSMesh::assembleMesh: mesh type %u cannot be read yet", type);
        buffer.fail();
        return nullptr;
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
