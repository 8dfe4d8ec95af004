// A mesh's part of drawing from a GL vertex buffer: filling it with a frame, rewriting the
// merge vertices morphed, and drawing from the buffer the caller selected.
#include "platform/glEntryTable.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"

// Points the GL arrays at one frame and copies all its vertices into the buffer; morphVertexBuffer
// later rewrites only the frame's last count vertices, and renderFromVertexBuffer draws from the
// buffer.
void TSMesh::fillVertexBuffer(S32 vertexBuffer, S32 frame, S32 matFrame,
                              TSMaterialList* materials) {
    if (vertsPerFrame <= 0) {
        return;
    }
    setVertexPointers(frame, matFrame, normalsOfFrame(U32(frame * vertsPerFrame)));
    // The XOR leaves the bits where the two materials differ, so setMaterial runs only for a
    // difference within the key mask.
    if (primitives.count > 0 && ((primitives[0].matIndex ^ gTSRenderState.currentMaterial) &
                                 MeshPrimitive::MaterialKeyMask)) {
        setMaterial(primitives[0].matIndex, materials);
    }
    glFillVertexBufferEXT(vertexBuffer, 0, vertsPerFrame);
}

void TSMesh::morphVertexBuffer(S32 vertexBuffer, S32 count, S32 frame, S32 matFrame,
                               TSMaterialList* materials) {
    // A count above vertsPerFrame would make skipped negative and start the arrays before the
    // frame.
    if (count <= 0 || count > vertsPerFrame) {
        return;
    }
    const S32 skipped = vertsPerFrame - count;
    const Point3F* normals = normalsOfFrame(U32(frame * vertsPerFrame));
    morphMergeNormals();
    // With 100 vertices per frame, count 20 and frame 2, this starts at 280, vertex 80 of that
    // frame, matching the 80 normals skipped.
    glVertexPointer(3, GL_FLOAT, 0, verts.address + vertsPerFrame * (frame + 1) - count);
    glNormalPointer(GL_FLOAT, 0, normals + skipped);
    glTexCoordPointer(2, GL_FLOAT, 0, tverts.address + vertsPerFrame * (matFrame + 1) - count);
    if (primitives.count > 0 && ((primitives[0].matIndex ^ gTSRenderState.currentMaterial) &
                                 MeshPrimitive::MaterialKeyMask)) {
        setMaterial(primitives[0].matIndex, materials);
    }
    glFillVertexBufferEXT(vertexBuffer, 0, count);
    // Restored only after the fill, so the buffer receives the morphed normals.
    restoreMergeNormals();
}

void TSMesh::renderFromVertexBuffer(S32 frame, S32 matFrame, TSMaterialList* materials) {
    if (vertsPerFrame <= 0) {
        return;
    }
    setupBillboard();
    TSGL::lockArrays(vertsPerFrame);
    drawPrimitives(materials);
    TSGL::unlockArrays();
}
