// InteriorRenderBatch: the vertex and index arrays every interior pass fills and draws,
// shared by all interiors (main thread).
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

struct InteriorRenderBatch {
    static constexpr U32 MaxVertices = 512;
    static constexpr U32 MaxIndices = 2048;

    // 32 bytes: position, a word (colour bytes or fog value), base s, t, light-map s, t (the
    // vertex-lit pass keeps its fog value in the light-map s slot).
    struct Vertex {
        Point3F position;
        U32 word;
        F32 baseS;
        F32 baseT;
        F32 lightMapS;
        F32 lightMapT;
    };
    static_assert(sizeof(Vertex) == 32, "the passes read vertices with a 32-byte stride");

    // Whether a strip of that many entries joins the batch: fewer than 512 vertices and
    // 2,048 indices afterwards.
    bool fits(U32 windingCount) const;
    // Appends a strip's vertices (zeroed) and its 3 (n - 2) indices; the new vertices.
    Vertex* appendStrip(U32 windingCount);
    // Draws what is buffered (nothing without indices) and empties the batch.
    void draw();

    Vertex vertices[MaxVertices];
    U32 indices[MaxIndices];
    U32 vertexCount = 0;
    U32 indexCount = 0;
};
