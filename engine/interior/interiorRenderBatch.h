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
    // Draws what is buffered (nothing without indices) and empties the batch. With a
    // wrapper vertex buffer set the vertices are first written into it in its format.
    void draw();

    // The Direct3D wrapper's fogged formats: vertex-lit (28 bytes: position, colour with red
    // and blue swapped, fog word, base s, t) and light-mapped (36 bytes: position, opaque
    // white, fog word, light-map s, t, base s, t).
    static constexpr S32 VertexLitFogFormat = 0x8704;
    static constexpr S32 LightMappedFogFormat = 0x8705;
    static constexpr U32 VertexLitFogBytes = 28;
    static constexpr U32 LightMappedFogBytes = 36;
    // 255 minus the fog value in 0..255, in the top byte.
    static U32 fogWord(F32 fog);
    // Writes the buffered vertices in the format; out holds vertexCount records.
    void writeWrapperVertices(S32 format, U8* out) const;

    Vertex vertices[MaxVertices];
    U32 indices[MaxIndices];
    U32 vertexCount = 0;
    U32 indexCount = 0;
    // The shared wrapper buffer the pass draws through, -1 for the client arrays.
    S32 wrapperBuffer = -1;
    S32 wrapperFormat = 0;
};
