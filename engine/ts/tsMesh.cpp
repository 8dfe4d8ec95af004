// TSMesh: the mesh factory, normals by frame and the triangle count.
#include "ts/tsMesh.h"

#include "core/log.h"
#include "ts/tsEncodedNormals.h"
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

TSMesh* TSMesh::assembleMesh(TSShapeBuffer& buffer, U32 type, bool skip, TSMesh& scratch) {
    if (type > SortedMeshType) {
        return nullptr;
    }
    if (type != StandardMeshType) {
        Con::logDebug("TSMesh::assembleMesh: mesh type %u cannot be read yet", type);
        buffer.fail();
        return nullptr;
    }
    buffer.alignBlock(alignof(TSMesh));
    void* place = buffer.allocBytes(sizeof(TSMesh));
    TSMesh* mesh = skip || !place ? &scratch : new (place) TSMesh;
    mesh->readFromBuffer(buffer, skip);
    return mesh;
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
