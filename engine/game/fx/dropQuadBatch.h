// DropQuadBatch: a client vertex array of textured quads drawn in batches of its
// capacity: one draw call per full batch and one for the rest at the flush.
#pragma once

#include "platform/types.h"

#include <memory>

class DropQuadBatch {
public:
    // Position as three floats, then u and v: 20 bytes a vertex.
    struct Vertex {
        F32 x, y, z;
        F32 u, v;
    };
    static_assert(sizeof(Vertex) == 20, "the GL arrays step 20 bytes a vertex");

    explicit DropQuadBatch(U32 capacityQuads) : mCapacity(capacityQuads) {}

    // Sets the count to 0, points the GL vertex and texture-coordinate arrays at the
    // vertices and returns the first quad slot (four vertices).
    Vertex* begin();
    // Counts the quad just written; draws the whole array when it is full.
    Vertex* nextQuad();
    // Draws the quads written since the last full batch.
    void flush();
    // Frees the vertices; the next begin allocates them again.
    void release() { mVertices.reset(); }

    U32 count() const { return mCount; }
    U32 capacity() const { return mCapacity; }

private:
    void draw(U32 quads);

    std::unique_ptr<Vertex[]> mVertices;
    Vertex* mCursor = nullptr;
    U32 mCapacity;
    U32 mCount = 0;
};
