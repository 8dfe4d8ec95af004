// Drawing a shape's objects from one GL vertex buffer (the Direct3D wrapper's extension):
// every frame of every finest mesh of subshape 0 filled once, merge vertices rewritten per
// draw, and the buffer freed when the texture manager destroys GL textures.
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace {

constexpr GLint VertexBufferFormat = 0x8703;
constexpr GLint VertexBufferUsage = 1;

// The finest mesh of an object when it is a standard mesh with vertices.
TSMesh* standardFinest(const TSShapeInstance::MeshObjectInstance& object) {
    // Build, merge refresh and drawing all filter objects through this one test, so a mesh is
    // drawn from the buffer only if the build gave it a place. Loosening it for one caller alone
    // would let a draw use a vbOffset that was never assigned.
    TSMesh* finest = object.meshAt(0);
    return finest && finest->getMeshType() == TSMesh::StandardMeshType && finest->vertsPerFrame > 0
               ? finest
               : nullptr;
}

// Frames lie one after another from the mesh's vbOffset, with the material frames of one frame
// side by side. With vbOffset 100, 2 material frames and 10 vertices per frame, frame 3 with
// material frame 1 starts at 100 + (3 * 2 + 1) * 10 = 170. The result counts vertices, not bytes.
GLuint framePlace(const TSMesh& finest, S32 frame, S32 materialFrame) {
    return GLuint(finest.vbOffset +
                  (frame * finest.numMatFrames + materialFrame) * finest.vertsPerFrame);
}

void onTextureEvent(U32 eventCode, void* user) {
    if (eventCode != TextureManager::EventZombify) {
        return;
    }
    TSShape* shape = static_cast<TSShape*>(user);
    if (shape->vertexBuffer != -1) {
        glFreeVertexBufferEXT(shape->vertexBuffer);
    }
    // Setting -1 makes the next renderVertexBuffer build a new buffer. The merge offsets describe
    // morphs written into the old buffer, so they are forgotten with it.
    shape->vertexBuffer = -1;
    for (S32& offset : shape->mergeVertexOffsets) {
        offset = -1;
    }
}

} // namespace

// Works in two passes: the first hands out places and sums the size, the second fills them once
// the buffer exists. The buffer id belongs to the shape and the places to its meshes, so every
// instance of the shape draws from the same buffer.
bool TSShapeInstance::buildVertexBuffer() {
    if (!glAvailableVertexBufferEXT()) {
        return false;
    }
    S32 total = 0;
    bool hasMerge = false;
    const S32 first = shape->subShapeFirstObject[0];
    const S32 end = first + shape->subShapeNumObjects[0];
    for (S32 o = first; o < end; ++o) {
        if (TSMesh* finest = standardFinest(meshObjects[U32(o)])) {
            finest->vbOffset = total;
            total += finest->numFrames * finest->numMatFrames * finest->vertsPerFrame;
            hasMerge = hasMerge || finest->mergeIndices.count > 0;
        }
    }
    shape->vertexBufferHasMerge = hasMerge;
    const GLint buffer = glAllocateVertexBufferEXT(total, VertexBufferFormat, VertexBufferUsage);
    // The id is stored only on success. After a failure vertexBuffer is still -1, so the next
    // eligible draw tries the build again.
    if (buffer <= 0) {
        return false;
    }
    shape->vertexBuffer = buffer;
    // The key outlives the buffer, so a rebuild after a texture event does not register a second
    // callback. The registration holds a plain pointer to the shape and must not outlast it.
    if (shape->textureCallbackKey == -1) {
        shape->textureCallbackKey = TextureManager::addEventCallback(onTextureEvent, shape);
    }
    glLockVertexBufferEXT(buffer, total);
    for (S32 o = first; o < end; ++o) {
        TSMesh* finest = standardFinest(meshObjects[U32(o)]);
        for (S32 f = 0; finest && f < finest->numFrames; ++f) {
            for (S32 m = 0; m < finest->numMatFrames; ++m) {
                glOffsetVertexBufferEXT(buffer, framePlace(*finest, f, m));
                finest->fillVertexBuffer(buffer, f, m, materialList);
            }
        }
    }
    glUnlockVertexBufferEXT(buffer);
    return true;
}

void TSShapeInstance::refreshMergeRegions(S32 subShape, S32 objectDetail) {
    const S32 buffer = shape->vertexBuffer;
    glLockVertexBufferEXT(buffer, 0);
    S32 start = 0, end = 0;
    passRange(subShape, start, end);
    // For each object, mergeVertexOffsets keeps where the last rewritten region began. Say a
    // coarse mesh of 60 vertices with 10 merge vertices rewrites 50 to 59 and keeps 50. If a finer
    // mesh of 100 with 20 merge vertices follows, its region starts at 80, but 50 is lower, so it
    // rewrites all of 50 to 99 and keeps 80.
    for (S32 o = start; o < end; ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        TSMesh* finest = standardFinest(object);
        TSMesh* mesh = object.meshAt(objectDetail);
        const S32 m = mesh ? S32(mesh->mergeIndices.count) : 0;
        // More merge vertices than vertices would make mergeStart negative and move the write in
        // front of the object's frame.
        if (object.visibility <= 0.01f || !finest || m <= 0 || m > mesh->vertsPerFrame) {
            continue;
        }
        const S32 mergeStart = mesh->vertsPerFrame - m;
        S32& kept = shape->mergeVertexOffsets[U32(o)];
        // A coarser detail drawn before may have left more of the frame morphed.
        const bool lastOnly = kept == -1 || kept >= mergeStart;
        const S32 regionStart = lastOnly ? mergeStart : kept;
        const S32 count = lastOnly ? m : mesh->vertsPerFrame - kept;
        kept = mergeStart;
        glOffsetVertexBufferEXT(
            buffer, GLuint(regionStart) + framePlace(*finest, object.frame, object.materialFrame));
        mesh->morphVertexBuffer(buffer, count, object.frame, object.materialFrame, materialList);
    }
    glUnlockVertexBufferEXT(buffer);
}

// False is returned only before anything is drawn, so the caller can still draw the subshape
// another way.
bool TSShapeInstance::renderVertexBuffer(S32 subShape, S32 objectDetail) {
    const TSRenderState& rs = gTSRenderState;
    // Weakened draws blend, which the buffer's single pass does not.
    if (rs.objectFade * rs.fogFactor * rs.environmentFactor * rs.shapeFade < 1.0f) {
        return false;
    }
    if (shape->vertexBuffer == -1 && !buildVertexBuffer()) {
        return false;
    }
    if (shape->vertexBufferHasMerge) {
        refreshMergeRegions(subShape, objectDetail);
    }
    gTSRenderState.pushedTransform = nullptr;
    S32 start = 0, end = 0;
    passRange(subShape, start, end);
    for (S32 o = start; o < end; ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        if (object.visibility <= 0.01f || !object.meshAt(objectDetail) || !object.meshAt(0)) {
            continue;
        }
        // Skinned and other non-standard meshes have no place in the buffer, so they take their
        // ordinary render path, in object order with the rest.
        TSMesh* finest = standardFinest(object);
        if (!finest) {
            object.render(objectDetail, materialList);
            continue;
        }
        // The place comes from the finest mesh even when a coarser detail is drawn: details of one
        // object share the finest mesh's frame, and the merge refresh writes relative to the same
        // start.
        glOffsetVertexBufferEXT(shape->vertexBuffer,
                                framePlace(*finest, object.frame, object.materialFrame));
        glSetVertexBufferEXT(shape->vertexBuffer);
        object.renderFromVertexBuffer(objectDetail, materialList);
    }
    return true;
}
