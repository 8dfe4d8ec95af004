// The mesh record in the shape word buffer: reading with parent sharing and primitive
// regrouping, and writing.
//
// Record: guard; numFrames, numMatFrames, parent; bounds (6 floats), center (3); radius as
// an integer; vertex count n and (without parent) 3n vertex words; texture-coordinate
// count t and (without parent) 2t words; (without parent) 3n normal words and n
// encoded-normal bytes; primitive count p, p pairs of 16-bit start and count, p material
// words; index count i and i 16-bit indices; merge count m and m 16-bit merge indices;
// vertsPerFrame; a flags word; guard.
#include "ts/tsMesh.h"

#include "platform/platformMemory.h"
#include "ts/tsEncodedNormals.h"
#include "ts/tsShapeBuffer.h"

namespace {

// The flags word may not change the mesh's kind, nor claim encoded normals: a read mesh
// holds float normals only.
constexpr U32 FileFlagsMask = ~U32(TSMesh::TypeMask | TSMesh::UseEncodedNormals);

} // namespace

// A record is accepted in two stages. readRecord consumes it and fills the fields, then
// checkCounts compares the counts with one another, which has to wait because vertsPerFrame comes
// near the record's end. Either failure marks the buffer failed as well as returning false, and
// the fields may then be partly filled.
bool TSMesh::readFromBuffer(TSShapeBuffer& buffer, bool skip) {
    const U16* storedIndices = nullptr;
    U32 storedIndexCount = 0;
    // The stored index list is checked, not the assembled one: assembly only copies values out of
    // it, and with skip set nothing is assembled at all.
    if (!readRecord(buffer, skip, storedIndices, storedIndexCount) ||
        !checkCounts(storedIndices, storedIndexCount, verts.count)) {
        buffer.fail();
        return false;
    }
    return true;
}

// Reads the fields in exactly the order writeToBuffer emits them. The parent must be known before
// the vertex arrays, because it decides whether their words are present in the record.
// storedIndices and storedIndexCount are handed back for checkCounts.
bool TSMesh::readRecord(TSShapeBuffer& buffer, bool skip, const U16*& storedIndices,
                        U32& storedIndexCount) {
    buffer.checkGuard();
    numFrames = buffer.readS32();
    numMatFrames = buffer.readS32();
    parent = buffer.readS32();
    bounds.min = buffer.readPoint3F();
    bounds.max = buffer.readPoint3F();
    center = buffer.readPoint3F();
    radius = F32(buffer.readS32());
    if (!readVertexArrays(buffer, skip) ||
        !readPrimitives(buffer, skip, storedIndices, storedIndexCount)) {
        return false;
    }
    const U32 mergeCount = buffer.read32();
    // With skip set the merge indices are stepped over, not copied to the block, so the list can
    // have a count but no address; checkCounts tests the address before reading an element.
    U16* merges =
        static_cast<U16*>(skip ? buffer.skip16(mergeCount) : buffer.toBlock16(mergeCount));
    mergeIndices.set(merges, mergeCount);
    // An odd number of 16-bit entries would leave the block position off a 32-bit boundary for
    // whatever is placed next.
    buffer.alignBlock();
    vertsPerFrame = buffer.readS32();
    // The type bits already in meshType survive and only the remaining bits come from the file.
    meshType = (meshType & TypeMask) | (buffer.read32() & FileFlagsMask);
    buffer.checkGuard();
    return !buffer.failed();
}

// Sets verts, tverts and norms from the record's own words, or from the parent's recorded arrays
// when parent is not negative. The counts for vertices and texture coordinates are present in both
// cases and are passed on with the parent's counts.
bool TSMesh::readVertexArrays(TSShapeBuffer& buffer, bool skip) {
    const TSMeshArrays* shared = nullptr;
    if (parent >= 0) {
        // A parent comes earlier and holds a mesh whose arrays were recorded.
        if (U32(parent) >= buffer.meshIndex || !buffer.meshArrays[parent].recorded) {
            buffer.fail();
            return false;
        }
        shared = &buffer.meshArrays[parent];
    }
    // Stands in for a parent's arrays so the calls below can read from's fields without a null
    // test.
    const TSMeshArrays none;
    const TSMeshArrays& from = shared ? *shared : none;
    const U32 vertexCount = buffer.read32();
    verts.set(static_cast<Point3F*>(
                  buffer.sharedWords(shared, from.verts, from.numVerts, vertexCount, 3, skip)),
              vertexCount);
    const U32 tvertCount = buffer.read32();
    tverts.set(static_cast<Point2F*>(
                   buffer.sharedWords(shared, from.tverts, from.numTVerts, tvertCount, 2, skip)),
               tvertCount);
    // Normals have no count of their own in the record, so the vertex count serves for them too.
    norms.set(static_cast<Point3F*>(
                  buffer.sharedWords(shared, from.norms, from.numNorms, vertexCount, 3, skip)),
              vertexCount);
    // A child record has no encoded bytes; skipping here for a child would run into its primitive
    // count.
    if (!shared) {
        buffer.skip8(vertexCount); // encoded normals: the float normals are kept
    }
    encodedNormals.set(nullptr, 0);
    return !buffer.failed();
}

// Reads the stored primitives, checks them, and regroups them in the mode set by buffer.assembly.
// Assembly runs twice over the same input: once to count, then, after exact allocation, to fill.
// With skip set the checks still run, but both lists stay empty.
bool TSMesh::readPrimitives(TSShapeBuffer& buffer, bool skip, const U16*& storedIndices,
                            U32& storedIndexCount) {
    const U32 storedCount = buffer.read32();
    // Doubling a count above U32_MAX / 2 would wrap: 0x80000001 would become 2, far fewer values
    // than the loop below indexes. Such a count asks for U32_MAX values instead.
    const U16* pairs = buffer.skip16(storedCount <= U32_MAX / 2 ? storedCount * 2 : U32_MAX);
    const U32* words = buffer.skip32(storedCount);
    storedIndexCount = buffer.read32();
    storedIndices = buffer.skip16(storedIndexCount);
    // Must precede setSize and the loop, so that a count the buffer could not satisfy neither
    // sizes the vector nor leads to reads through pairs and words.
    if (buffer.failed()) {
        return false;
    }
    Vector<StoredPrimitive>& stored = buffer.storedPrimitives;
    stored.setSize(storedCount);
    for (U32 p = 0; p < storedCount; ++p) {
        stored[p].start = pairs[2 * p];
        stored[p].numElements = pairs[2 * p + 1];
        stored[p].matIndex = words[p];
        const bool hasMaterial = !(words[p] & MeshPrimitive::NoMaterial);
        // The sum is taken in 32 bits, so 65535 + 65535 gives 131070 and does not wrap past the
        // test. assemblePrimitives relies on this range check, having none itself. The material
        // index is tested only when the word does not carry NoMaterial.
        if (U32(stored[p].start) + stored[p].numElements > storedIndexCount ||
            (hasMaterial && (words[p] & MeshPrimitive::MaterialMask) >= buffer.materialCount)) {
            buffer.fail();
            return false;
        }
    }
    primitives.set(nullptr, 0);
    indices.set(nullptr, 0);
    if (skip) {
        return true;
    }
    AssembledPrimitives assembled;
    // No arrays are set yet, so this call only counts.
    assemblePrimitives(buffer.assembly, stored.data(), storedCount, storedIndices, assembled);
    buffer.alignBlock();
    assembled.primitives = static_cast<MeshPrimitive*>(
        buffer.allocBytes(U64(assembled.primitiveCount) * sizeof(MeshPrimitive)));
    assembled.indices = static_cast<U16*>(buffer.alloc16(assembled.indexCount));
    // The index array may have an odd length, so the block is aligned again after it.
    buffer.alignBlock();
    if (assembled.primitives && assembled.indices) {
        assemblePrimitives(buffer.assembly, stored.data(), storedCount, storedIndices, assembled);
    }
    primitives.set(assembled.primitives, assembled.primitiveCount);
    indices.set(assembled.indices, assembled.indexCount);
    return !buffer.failed();
}

// Checks that every frame lies inside the vertex and texture-coordinate arrays and that every
// index lies inside one frame. Two frames of 100 vertices need at least 200 vertices; a surplus is
// allowed.
bool TSMesh::checkCounts(const U16* storedIndices, U32 storedIndexCount,
                         U32 frameVertexCount) const {
    if (numFrames < 0 || numMatFrames < 0 || vertsPerFrame < 0) {
        return false;
    }
    const U64 frameVerts = U64(vertsPerFrame);
    if (frameVerts > 0 && (numFrames == 0 || numMatFrames == 0)) {
        return false;
    }
    // The 64-bit products cannot wrap; in 32 bits, 65536 frames of 65536 vertices would come out
    // as 0 and pass.
    if (U64(numFrames) * frameVerts > frameVertexCount ||
        U64(numMatFrames) * frameVerts > tverts.count) {
        return false;
    }
    for (U32 i = 0; i < storedIndexCount; ++i) {
        // Indices are relative to the start of a frame, so the limit is vertsPerFrame and not the
        // whole vertex count. When vertsPerFrame is 0, a single stored index is enough to fail.
        if (storedIndices[i] >= frameVerts) {
            return false;
        }
    }
    for (U32 i = 0; i < mergeIndices.count; ++i) {
        if (mergeIndices.address && mergeIndices[i] >= frameVerts) {
            return false;
        }
    }
    return true;
}

// Emits the record in the order readRecord expects. Returning false can leave the first part of a
// record already in the writer, without its closing guard.
bool TSMesh::writeToBuffer(TSShapeBufferWriter& writer) const {
    writer.writeGuard();
    writer.writeS32(numFrames);
    writer.writeS32(numMatFrames);
    writer.writeS32(parent);
    const F32 box[6] = {bounds.min.x, bounds.min.y, bounds.min.z,
                        bounds.max.x, bounds.max.y, bounds.max.z};
    writer.writeArray32(box, 6);
    const F32 middle[3] = {center.x, center.y, center.z};
    writer.writeArray32(middle, 3);
    // The conversion drops the fraction, so a radius of 2.9 is written and read back as 2.
    writer.writeS32(S32(radius));
    writer.write32(verts.count);
    // A child writes its counts only; a reader takes the words from the parent.
    if (parent < 0) {
        writer.writeArray32(verts.address, verts.count * 3);
    }
    writer.write32(tverts.count);
    if (parent < 0) {
        writer.writeArray32(tverts.address, tverts.count * 2);
        // The record has no normal count, so a different number of normals would shift everything
        // after them for the reader.
        if (norms.count != verts.count) {
            return false;
        }
        writer.writeArray32(norms.address, norms.count * 3);
        // Existing codes are reused only when the mesh is flagged for them and there is one per
        // normal; otherwise each code is computed from the float normal.
        const bool encoded = (meshType & UseEncodedNormals) && encodedNormals.count == norms.count;
        for (U32 i = 0; i < norms.count; ++i) {
            writer.write8(encoded ? encodedNormals[i] : encodeNormal(norms[i]));
        }
    }
    writer.write32(primitives.count);
    for (const MeshPrimitive& primitive : primitives) {
        // Start and count are stored in 16 bits, and a larger value would be cut silently.
        if (primitive.start > U16_MAX || primitive.numElements > U16_MAX) {
            return false;
        }
        writer.write16(U16(primitive.start));
        writer.write16(U16(primitive.numElements));
    }
    // The material words follow all the pairs as a separate array, hence the second loop.
    for (const MeshPrimitive& primitive : primitives) {
        writer.write32(primitive.matIndex);
    }
    writer.write32(indices.count);
    writer.writeArray16(indices.address, indices.count);
    writer.write32(mergeIndices.count);
    writer.writeArray16(mergeIndices.address, mergeIndices.count);
    writer.writeS32(vertsPerFrame);
    writer.write32(meshType);
    writer.writeGuard();
    return true;
}
