// The decal mesh record in the shape word buffer, its tie to the target mesh and its draw.
//
// Record: primitive count n; n pairs of 16-bit start and count with n material words; index
// count m and m 16-bit indices; frame count f, f frame start primitives, f S planes and f
// T planes (4 floats each); the material word; guard.
#include "ts/tsDecalMesh.h"

#include "core/log.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeBuffer.h"

namespace {

// The material word names a loaded material, or none.
bool materialKnown(U32 word, U32 materialCount) {
    return (word & MeshPrimitive::NoMaterial) ||
           (word & MeshPrimitive::MaterialMask) < materialCount;
}

// count items of wordsEach 32-bit words: their place in the block, or in the buffer when
// skipping or measuring (so that they can be checked in both passes).
template <class T>
bool readWords(TSShapeBuffer& buffer, bool skip, U32 count, U32 wordsEach, TSBlockArray<T>& out) {
    const U64 words = U64(count) * wordsEach;
    if (words > U32_MAX) {
        buffer.fail();
        return false;
    }
    void* place = skip ? buffer.skip32(U32(words)) : buffer.toBlock32(U32(words), true);
    out.set(static_cast<T*>(place), count);
    return !buffer.failed();
}

// Texture coordinates of the decal when there is no scratch block (tools and tests that
// start no platform); drawing runs on the main thread only, one mesh at a time.
Vector<Point2F> gDecalTexCoords;

} // namespace

bool TSDecalMeshRecord::readDecalFromBuffer(TSShapeBuffer& buffer, bool skip) {
    const U32 primitiveCount = buffer.read32();
    const U16* pairs = buffer.skip16(primitiveCount <= U32_MAX / 2 ? primitiveCount * 2 : U32_MAX);
    const U32* words = buffer.skip32(primitiveCount);
    const U32 indexCount = buffer.read32();
    if (buffer.failed()) {
        return false;
    }
    for (U32 p = 0; p < primitiveCount; ++p) {
        if (U32(pairs[2 * p]) + pairs[2 * p + 1] > indexCount ||
            !materialKnown(words[p], buffer.materialCount)) {
            buffer.fail();
            return false;
        }
    }
    MeshPrimitive* records = nullptr;
    if (!skip) {
        buffer.alignBlock();
        records = static_cast<MeshPrimitive*>(
            buffer.allocBytes(U64(primitiveCount) * sizeof(MeshPrimitive)));
    }
    for (U32 p = 0; records && p < primitiveCount; ++p) {
        records[p].start = pairs[2 * p];
        records[p].numElements = pairs[2 * p + 1];
        records[p].matIndex = words[p];
    }
    decalPrimitives.set(records, skip ? 0 : primitiveCount);
    U16* storedIndices =
        static_cast<U16*>(skip ? buffer.skip16(indexCount) : buffer.toBlock16(indexCount, true));
    buffer.alignBlock();
    decalIndices.set(storedIndices, indexCount);

    const U32 frameCount = buffer.read32();
    if (!readWords(buffer, skip, frameCount, 1, frameStartPrimitives) ||
        !readWords(buffer, skip, frameCount, 4, texGenS) ||
        !readWords(buffer, skip, frameCount, 4, texGenT)) {
        return false;
    }
    materialIndex = buffer.read32();
    buffer.checkGuard();
    if (buffer.failed() || !materialKnown(materialIndex, buffer.materialCount)) {
        buffer.fail();
        return false;
    }
    for (U32 f = 0; f < frameCount; ++f) {
        const S32 start = frameStartPrimitives[f];
        if (start < 0 || U32(start) > primitiveCount) {
            buffer.fail();
            return false;
        }
    }
    return true;
}

bool TSDecalMeshRecord::writeDecalToBuffer(TSShapeBufferWriter& writer) const {
    writer.write32(decalPrimitives.count);
    for (const MeshPrimitive& primitive : decalPrimitives) {
        if (primitive.start > U16_MAX || primitive.numElements > U16_MAX) {
            return false;
        }
        writer.write16(U16(primitive.start));
        writer.write16(U16(primitive.numElements));
        writer.write32(primitive.matIndex);
    }
    writer.write32(decalIndices.count);
    writer.writeArray16(decalIndices.address, decalIndices.count);
    const U32 frameCount = frameStartPrimitives.count;
    if (texGenS.count != frameCount || texGenT.count != frameCount) {
        return false;
    }
    writer.write32(frameCount);
    writer.writeArray32(frameStartPrimitives.address, frameCount);
    writer.writeArray32(texGenS.address, frameCount * 4);
    writer.writeArray32(texGenT.address, frameCount * 4);
    writer.write32(materialIndex);
    writer.writeGuard();
    return true;
}

bool TSDecalMeshRecord::attachTarget(TSMesh* target) {
    targetMesh = nullptr;
    if (!target) {
        return false;
    }
    for (const U16 index : decalIndices) {
        if (index >= U32(target->vertsPerFrame)) {
            return false;
        }
    }
    targetMesh = target;
    return true;
}

void TSDecalMeshRecord::render(S32 frame, S32 decalFrame, TSMaterialList* materials) {
    TSMesh* target = targetMesh;
    if (!target || texGenS.empty() || texGenT.empty() || decalIndices.empty()) {
        return;
    }
    const U32 perFrame = U32(target->vertsPerFrame);
    if (frame < 0 || decalFrame < 0 || U32(decalFrame) >= frameStartPrimitives.count ||
        U32(decalFrame) >= texGenS.count || U32(decalFrame) >= texGenT.count ||
        (U64(frame) + 1) * perFrame > target->verts.count ||
        (U64(frame) + 1) * perFrame > target->norms.count) {
        return;
    }
    target->setupBillboard();

    const U32 firstVertex = U32(frame) * perFrame;
    const Point3F* vertices = target->verts.address + firstVertex;
    const Point4F& s = texGenS[U32(decalFrame)];
    const Point4F& t = texGenT[U32(decalFrame)];
    // Only the vertices the decal names get coordinates; the draw reads no others.
    const U32 savedTop = ScratchBlock::top();
    auto* coordinates = reinterpret_cast<Point2F*>(ScratchBlock::take(perFrame * sizeof(Point2F)));
    if (!coordinates) {
        gDecalTexCoords.setSize(perFrame);
        coordinates = gDecalTexCoords.data();
    }
    for (const U16 index : decalIndices) {
        const Point3F& v = vertices[index];
        coordinates[index].set(s.x * v.x + s.y * v.y + s.z * v.z + s.w,
                               t.x * v.x + t.y * v.y + t.z * v.z + t.w);
    }
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, target->normalsOfFrame(firstVertex));
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    if ((materialIndex ^ gTSRenderState.currentMaterial) & MeshPrimitive::MaterialKeyMask) {
        setMaterial(materialIndex, materials);
    }
    const U32 first = U32(frameStartPrimitives[U32(decalFrame)]);
    const U32 next = U32(decalFrame) + 1 < frameStartPrimitives.count
                         ? U32(frameStartPrimitives[U32(decalFrame) + 1])
                         : decalPrimitives.count;
    for (U32 p = first; p < next && p < decalPrimitives.count; ++p) {
        const MeshPrimitive& primitive = decalPrimitives[p];
        glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                       decalIndices.address + primitive.start);
    }
    ScratchBlock::restoreTop(savedTop);
}
