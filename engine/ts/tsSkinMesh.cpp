// TSSkinMesh: skinning into the shared scratch arrays, the record tail with its shared
// arrays, and the operations that skin first.
#include "ts/tsSkinMesh.h"

#include "math/mathBackend.h"
#include "ts/tsEncodedNormals.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeBuffer.h"

namespace {

// Shared by every skinned mesh; grown on demand, never shrunk.
Vector<Matrix44F> gBoneMatrices;
Vector<Point3F> gSkinnedVerts;
Vector<Point3F> gSkinnedNorms;

// The scratch may be longer than the current mesh needs, so loops must run by the mesh's own
// counts. Growing can move the storage, so pointers into it are taken only afterwards.
template <class T> void growTo(Vector<T>& scratch, U32 count) {
    if (scratch.size() < count) {
        scratch.setSize(count);
    }
}

} // namespace

// Builds one matrix per bone, points verts and norms at the scratch arrays, then adds up each
// influence's weighted contribution. The indices are used unchecked in the last loop, which relies
// on checkSkin having accepted them at load.
void TSSkinMesh::skin() {
    const Vector<Matrix44F>* transforms = TSRenderState::nodeTransforms;
    if (!transforms) {
        return;
    }
    growTo(gBoneMatrices, nodeIndices.count);
    for (U32 i = 0; i < nodeIndices.count; ++i) {
        const U32 node = U32(nodeIndices[i]);
        // A negative node becomes a huge unsigned number and fails this test too. Such a bone
        // falls back to its rest transform alone instead of reading outside the published
        // transforms.
        if (node < transforms->size()) {
            MathBackend::matrixMultiply((*transforms)[node], initialTransforms[i],
                                        gBoneMatrices[i]);
        } else {
            gBoneMatrices[i] = initialTransforms[i];
        }
    }
    // Loaded meshes keep float normals only (the encoded ones are skipped on reading).
    const Point3F* restNormals = initialNorms.address;
    const U32 normalCount = initialNorms.count;
    growTo(gSkinnedVerts, initialVerts.count);
    growTo(gSkinnedNorms, normalCount);
    verts.set(gSkinnedVerts.data(), initialVerts.count);
    norms.set(gSkinnedNorms.data(), normalCount);
    // The loop below only adds, and the scratch still holds the previous skinned mesh, so both
    // arrays must start at zero. A vertex that no influence names stays at the origin.
    for (Point3F& v : verts) {
        v = Point3F(0.0f, 0.0f, 0.0f);
    }
    for (Point3F& n : norms) {
        n = Point3F(0.0f, 0.0f, 0.0f);
    }
    for (U32 j = 0; j < vertexIndices.count; ++j) {
        const F32 weight = weights[j];
        const Matrix44F& bone = gBoneMatrices[U32(boneIndices[j])];
        const U32 v = U32(vertexIndices[j]);
        Point3F moved;
        bone.transformPointTo(initialVerts[v], moved);
        // A vertex with weights 0.75 and 0.25 whose bones move its x to 4 and 8 ends at 3 + 2 = 5.
        // The weights are not normalised here: a sum below 1 pulls the vertex towards the origin.
        verts[v] = verts[v] + moved * weight;
        if (v < normalCount) {
            Point3F turned;
            bone.rotateVectorTo(restNormals[v], turned);
            // Normals are only rotated, never translated, and the weighted sum is not brought back
            // to unit length.
            norms[v] = norms[v] + turned * weight;
        }
    }
}

// The base class draws whatever verts and norms point at, and another skinned mesh may have
// overwritten the scratch since the last call, so skinning comes directly before each use. The
// shadow and polygon versions follow the same order.
void TSSkinMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials) {
    skin();
    TSMesh::render(frame, matFrame, materials);
}

void TSSkinMesh::rasterizeShadow(S32 frame, const Matrix44F& projection, S32 bitmapSize, U32* bits,
                                 TSMaterialList* materials) {
    skin();
    TSMesh::rasterizeShadow(frame, projection, bitmapSize, bits, materials);
}

bool TSSkinMesh::emitPolys(S32 frame, AbstractPolyList* polyList, U32& surfaceKeyCounter) {
    skin();
    return TSMesh::emitPolys(frame, polyList, surfaceKeyCounter);
}

// Rays never hit a skinned mesh through this method, and hitInfo is left untouched.
bool TSSkinMesh::rayTest(S32, const Point3F&, const Point3F&, RayHitInfo*) {
    return false;
}

bool TSSkinMesh::buildPlanes() {
    return false;
}

void TSSkinMesh::computeBounds(const Matrix44F& transform, Box3F& outBox, S32 frame,
                               Point3F* outCenter, F32* outRadius) {
    // The base method measures verts, so they stand for the rest pose during the call and are put
    // back afterwards. No skinning is needed, and the bounds do not depend on which mesh was
    // skinned last.
    const TSBlockArray<Point3F> current = verts;
    verts = initialVerts;
    TSMesh::computeBounds(transform, outBox, frame, outCenter, outRadius);
    verts = current;
}

// Tail after the base record: n and the rest pose (3n vertex words, 3n normal words, n
// encoded-normal bytes); t and 16t transform words; k and k vertex indices, k bone indices
// and k weights; b and b node indices; guard. Arrays are absent when a parent lends them.
bool TSSkinMesh::readFromBuffer(TSShapeBuffer& buffer, bool skip) {
    const U16* storedIndices = nullptr;
    U32 storedIndexCount = 0;
    if (!readRecord(buffer, skip, storedIndices, storedIndexCount)) {
        buffer.fail();
        return false;
    }
    const TSMeshArrays* shared = parent >= 0 ? &buffer.meshArrays[U32(parent)] : nullptr;
    // An empty set stands in when there is no parent, so the from fields can be named in either
    // case.
    const TSMeshArrays none;
    const TSMeshArrays& from = shared ? *shared : none;
    const U32 vertexCount = buffer.read32();
    initialVerts.set(static_cast<Point3F*>(buffer.sharedWords(shared, from.verts, from.numVerts,
                                                              vertexCount, 3, skip)),
                     vertexCount);
    initialNorms.set(static_cast<Point3F*>(buffer.sharedWords(shared, from.norms, from.numNorms,
                                                              vertexCount, 3, skip)),
                     vertexCount);
    // The encoded normals are stored only with a mesh that owns its arrays. Skipping them for a
    // borrowing mesh would swallow the transform count that follows.
    if (!shared) {
        buffer.skip8(vertexCount);
    }
    const U32 transformCount = buffer.read32();
    initialTransforms.set(static_cast<Matrix44F*>(buffer.sharedWords(shared, from.initialTransforms,
                                                                     from.numInitialTransforms,
                                                                     transformCount, 16, skip)),
                          transformCount);
    // One count covers vertex indices, bone indices and weights, which is what lets skin() walk
    // the three with a single index.
    const U32 influenceCount = buffer.read32();
    vertexIndices.set(static_cast<S32*>(buffer.sharedWords(
                          shared, from.vertexIndices, from.numInfluences, influenceCount, 1, skip)),
                      influenceCount);
    boneIndices.set(static_cast<S32*>(buffer.sharedWords(
                        shared, from.boneIndices, from.numInfluences, influenceCount, 1, skip)),
                    influenceCount);
    weights.set(static_cast<F32*>(buffer.sharedWords(shared, from.weights, from.numInfluences,
                                                     influenceCount, 1, skip)),
                influenceCount);
    const U32 boneCount = buffer.read32();
    nodeIndices.set(static_cast<S32*>(buffer.sharedWords(shared, from.nodeIndices,
                                                         from.numNodeIndices, boneCount, 1, skip)),
                    boneCount);
    buffer.checkGuard();
    // The primitive indices are checked only now because they address the rest-pose vertices,
    // whose number comes from the tail.
    if (buffer.failed() || !checkCounts(storedIndices, storedIndexCount, initialVerts.count) ||
        !checkSkin(buffer.nodeCount)) {
        buffer.fail();
        return false;
    }
    return true;
}

bool TSSkinMesh::checkSkin(U32 nodeCount) const {
    // skin() reads one transform per node index, so there may be spare transforms but never too
    // few.
    if (initialTransforms.count < nodeIndices.count) {
        return false;
    }
    // While measuring the arrays are not placed yet; the copying pass checks them.
    if (nodeIndices.address) {
        for (S32 node : nodeIndices) {
            if (node < 0 || U32(node) >= nodeCount) {
                return false;
            }
        }
    }
    if (vertexIndices.address && boneIndices.address) {
        for (U32 j = 0; j < vertexIndices.count; ++j) {
            // The unsigned casts also reject negative indices: -1 becomes 4294967295, which is not
            // below any count. With 4 bones the valid bone indices are 0 to 3.
            if (U32(vertexIndices[j]) >= initialVerts.count ||
                U32(boneIndices[j]) >= nodeIndices.count) {
                return false;
            }
        }
    }
    return true;
}

bool TSSkinMesh::writeToBuffer(TSShapeBufferWriter& writer) const {
    // The record has a single count for vertices and normals, so differing lengths cannot be
    // stored. The base record is already written when this is found, so a false result can leave a
    // partial record in the writer.
    if (!TSMesh::writeToBuffer(writer) || initialNorms.count != initialVerts.count) {
        return false;
    }
    // Mirrors the reader: a mesh with a parent writes its counts but none of the arrays.
    const bool owned = parent < 0;
    writer.write32(initialVerts.count);
    if (owned) {
        writer.writeArray32(initialVerts.address, initialVerts.count * 3);
        writer.writeArray32(initialNorms.address, initialNorms.count * 3);
        // Loaded meshes have no encoded normals, so the bytes are computed from the float normals
        // unless there is exactly one encoded normal for each.
        const bool encoded = encodedNormals.count == initialNorms.count;
        for (U32 i = 0; i < initialNorms.count; ++i) {
            writer.write8(encoded ? encodedNormals[i] : encodeNormal(initialNorms[i]));
        }
    }
    writer.write32(initialTransforms.count);
    if (owned) {
        writer.writeArray32(initialTransforms.address, initialTransforms.count * 16);
    }
    // boneIndices and weights must be as long as vertexIndices, because only this length is
    // stored.
    writer.write32(vertexIndices.count);
    if (owned) {
        writer.writeArray32(vertexIndices.address, vertexIndices.count);
        writer.writeArray32(boneIndices.address, boneIndices.count);
        writer.writeArray32(weights.address, weights.count);
    }
    writer.write32(nodeIndices.count);
    if (owned) {
        writer.writeArray32(nodeIndices.address, nodeIndices.count);
    }
    writer.writeGuard();
    return true;
}

// Publishes the arrays that a child's readFromBuffer borrows through its parent index. Setting
// verts and norms after the base call makes them the rest pose, not the shared scratch that skin()
// points at. Only addresses are recorded, so the arrays must stay in place while they are lent.
void TSSkinMesh::recordArrays(TSMeshArrays& arrays) const {
    TSMesh::recordArrays(arrays);
    arrays.verts = initialVerts.address;
    arrays.numVerts = initialVerts.count;
    arrays.norms = initialNorms.address;
    arrays.numNorms = initialNorms.count;
    arrays.initialTransforms = initialTransforms.address;
    arrays.numInitialTransforms = initialTransforms.count;
    arrays.vertexIndices = vertexIndices.address;
    arrays.boneIndices = boneIndices.address;
    arrays.weights = weights.address;
    arrays.numInfluences = vertexIndices.count;
    arrays.nodeIndices = nodeIndices.address;
    arrays.numNodeIndices = nodeIndices.count;
}
