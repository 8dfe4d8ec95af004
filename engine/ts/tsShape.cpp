// TSShape: construction, destruction in its fixed order, name and record lookups, and the
// shape resource's create function.
#include "ts/tsShape.h"

#include "core/log.h"
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"
#include "platform/platformMemory.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <cstdint>

TSShape::KnownMeshNameTest TSShape::smKnownMeshNameTest = nullptr;

namespace {

// The first record named nameIndex; -1 for none or a negative index.
template <class Records> S32 firstWithName(const Records& records, S32 nameIndex) {
    if (nameIndex < 0) {
        return -1;
    }
    for (U32 i = 0; i < records.size(); ++i) {
        if (records[i].nameIndex == nameIndex) {
            return S32(i);
        }
    }
    return -1;
}

} // namespace

TSShape::TSShape() {
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        collisionDetails[i] = -1;
        losDetails[i] = -1;
    }
}

TSShape::~TSShape() {
    // The vertex buffer's texture event would otherwise reach a destroyed shape.
    if (textureCallbackKey != -1) {
        TextureManager::removeEventCallback(textureCallbackKey);
    }
    if (vertexBuffer != -1) {
        glFreeVertexBufferEXT(vertexBuffer);
    }
    materialList.reset();
    freeBillboardDetails();
    destroyMeshes();
    freeCollisionAccelerators();
    memoryFree(memoryBlock);
    memoryBlock = nullptr;
    for (void* block : mStitchedMeshBlocks) {
        memoryFree(block);
    }
    mStitchedMeshBlocks.clear();
    if (textureMaterials.empty()) {
        return;
    }
    const ResourceObject* owner = getOwner();
    Con::logDebug("cleaning up textures->materials map for %40s 0x%.8X",
                  owner && owner->name ? owner->name : "", U32(std::uintptr_t(this)));
    S32 number = 1;
    for (const auto& entry : textureMaterials) {
        Con::logDebug("%3d %-40s %2d", number++, entry.first.c_str(), S32(entry.second.size()));
    }
    textureMaterials.clear();
}

void TSShape::destroyMeshes() {
    // Decal meshes belong to the decal code and are never destroyed with the others.
    for (const Decal& decal : decals) {
        for (S32 j = 0; j < decal.numMeshes; ++j) {
            meshes[decal.startMeshIndex + j] = nullptr;
        }
    }
    // The meshes live in the memory block or in the blocks of stitched copies: only their
    // destructors run here, the blocks are freed with the shape.
    for (TSMesh*& mesh : meshes) {
        if (mesh) {
            mesh->~TSMesh();
            mesh = nullptr;
        }
    }
}

void TSShape::freeCollisionAccelerators() {
    for (ConvexHullAccelerator* accelerator : detailCollisionAcc) {
        delete accelerator;
    }
    detailCollisionAcc.clear();
}

S32 TSShape::indexOfName(StringTableEntry name) const {
    for (U32 i = names.size(); i-- > 0;) {
        if (names[i] == name) {
            return S32(i);
        }
    }
    return -1;
}

S32 TSShape::indexOfNode(S32 nameIndex) const {
    return firstWithName(nodes, nameIndex);
}

S32 TSShape::indexOfSequence(S32 nameIndex) const {
    return firstWithName(sequences, nameIndex);
}

S32 TSShape::indexOfDetail(S32 nameIndex) const {
    return firstWithName(details, nameIndex);
}

S32 TSShape::sequenceIndexByName(StringTableEntry name) const {
    return indexOfSequence(indexOfName(name));
}

S32 TSShape::addName(StringTableEntry name) {
    const S32 index = indexOfName(name);
    if (index >= 0) {
        return index;
    }
    names.pushBack(name);
    return S32(names.size() - 1);
}

ResourceInstance* constructTSShape(Stream& stream) {
    TSShape* shape = new TSShape;
    if (!shape->read(stream)) {
        delete shape;
        return nullptr;
    }
    return shape;
}

ResourceInstance* constructTSSequence(Stream& stream) {
    AnimSequences* sequences = new AnimSequences;
    if (!sequences->read(stream)) {
        delete sequences;
        return nullptr;
    }
    return sequences;
}
