// The sorted mesh record in the shape word buffer, and its triangle count.
//
// Record: the plain mesh record (its primitives kept as the exporter grouped them); the
// cluster count c and 8c words of clusters; then four tables, each a count n and n words:
// the start cluster and the first and count of vertices of each vertex frame, the first
// texture coordinate of each material frame; the depth-write flag; guard.
#include "ts/tsSortedMesh.h"

#include "ts/tsShapeBuffer.h"

namespace {

// A count and its items of wordsEach words, copied into the block (their place in the
// buffer while measuring, so that both passes can check them; when skipping, only there).
template <class T>
bool readTable(TSShapeBuffer& buffer, bool skip, U32 wordsEach, TSBlockArray<T>& out) {
    const U32 count = buffer.read32();
    const U64 words = U64(count) * wordsEach;
    if (words > U32_MAX) {
        buffer.fail();
        return false;
    }
    void* place = skip ? buffer.skip32(U32(words)) : buffer.toBlock32(U32(words), true);
    out.set(static_cast<T*>(place), count);
    return !buffer.failed();
}

} // namespace

bool TSSortedMesh::readFromBuffer(TSShapeBuffer& buffer, bool skip) {
    // Clusters name primitives by their stored position: no joining or splitting.
    const PrimitiveAssembly chosen = buffer.assembly;
    buffer.assembly = PrimitiveAssembly::SeparateStrips;
    const U16* storedIndices = nullptr;
    U32 storedIndexCount = 0;
    const bool read = readRecord(buffer, skip, storedIndices, storedIndexCount);
    buffer.assembly = chosen;
    if (!read || !readTail(buffer, skip) ||
        !checkCounts(storedIndices, storedIndexCount, verts.count) ||
        !checkTail(skip, storedIndices, storedIndexCount)) {
        buffer.fail();
        return false;
    }
    return true;
}

bool TSSortedMesh::readTail(TSShapeBuffer& buffer, bool skip) {
    if (!readTable(buffer, skip, 8, clusters) || !readTable(buffer, skip, 1, startCluster) ||
        !readTable(buffer, skip, 1, firstVerts) || !readTable(buffer, skip, 1, numVerts) ||
        !readTable(buffer, skip, 1, firstTVerts)) {
        return false;
    }
    alwaysWriteDepth = buffer.read32() != 0;
    buffer.checkGuard();
    return !buffer.failed();
}

bool TSSortedMesh::checkTail(bool skip, const U16* storedIndices, U32 storedIndexCount) const {
    const S32 clusterCount = S32(clusters.count);
    for (const SortCluster& cluster : clusters) {
        // A skipped mesh holds no primitives; its clusters are never walked.
        const bool rangeOk = skip || (cluster.startPrimitive >= 0 &&
                                      cluster.startPrimitive <= cluster.endPrimitive &&
                                      U32(cluster.endPrimitive) <= primitives.count);
        if (!rangeOk || cluster.frontCluster >= clusterCount ||
            cluster.backCluster >= clusterCount) {
            return false;
        }
    }
    for (const S32 start : startCluster) {
        if (start >= clusterCount) {
            return false;
        }
    }
    if (firstVerts.count != numVerts.count) {
        return false;
    }
    for (U32 f = 0; f < firstVerts.count; ++f) {
        if (firstVerts[f] < 0 || numVerts[f] < 0 ||
            U64(firstVerts[f]) + U64(numVerts[f]) > verts.count) {
            return false;
        }
    }
    // Drawing frame f reads the vertices [firstVerts[f], + numVerts[f]) and the texture
    // coordinates from firstTVerts[t] on, through the indices: every index must stay inside
    // each.
    U32 indexEnd = 0;
    for (U32 i = 0; i < storedIndexCount; ++i) {
        indexEnd = storedIndices[i] + 1u > indexEnd ? storedIndices[i] + 1u : indexEnd;
    }
    for (const S32 count : numVerts) {
        if (U32(count) < indexEnd) {
            return false;
        }
    }
    for (const S32 first : firstTVerts) {
        if (first < 0 || U64(first) + indexEnd > tverts.count) {
            return false;
        }
    }
    return true;
}

bool TSSortedMesh::writeToBuffer(TSShapeBufferWriter& writer) const {
    if (!TSMesh::writeToBuffer(writer)) {
        return false;
    }
    writer.write32(clusters.count);
    writer.writeArray32(clusters.address, clusters.count * 8);
    for (const TSBlockArray<S32>* table : {&startCluster, &firstVerts, &numVerts, &firstTVerts}) {
        writer.write32(table->count);
        writer.writeArray32(table->address, table->count);
    }
    writer.write32(alwaysWriteDepth ? 1 : 0);
    writer.writeGuard();
    return true;
}

S32 TSSortedMesh::triangleCount() const {
    S32 triangles = 0;
    S32 c = clusters.count > 0 ? 0 : -1;
    for (U32 steps = 0; c >= 0 && U32(c) < clusters.count && steps < clusters.count; ++steps) {
        const SortCluster& cluster = clusters[U32(c)];
        if (cluster.startPrimitive >= 0 && cluster.endPrimitive > cluster.startPrimitive &&
            U32(cluster.endPrimitive) <= primitives.count) {
            triangles += countTriangles(primitives.address + cluster.startPrimitive,
                                        U32(cluster.endPrimitive - cluster.startPrimitive));
        }
        c = cluster.frontCluster;
    }
    return triangles;
}
