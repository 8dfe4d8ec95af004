// MeshPrimitive, the drawing unit of a mesh, and the regrouping of a mesh's stored
// primitives into fewer, longer ones as the mesh is read.
#pragma once

#include "platform/types.h"

// A run of indices drawn with one material. start and numElements are 32-bit in memory so
// that joined strips may pass 32,767 indices; the file form keeps 16-bit words.
struct MeshPrimitive {
    // Bits of the matIndex word.
    enum : U32 {
        MaterialMask = 0x0FFFFFFF,
        NoMaterial = 0x10000000,
        // Bits 0-28: two words with these bits equal name the same material.
        MaterialKeyMask = 0x1FFFFFFF,
        TypeMask = 0xC0000000,
        Triangles = 0x00000000,
        Strip = 0x40000000,
        Fan = 0x80000000,
    };

    U32 start = 0;
    U32 numElements = 0;
    U32 matIndex = 0;

    // Loading and the geometry queries treat every type but a triangle list as a strip.
    bool isStrip() const { return (matIndex & TypeMask) != Triangles; }
    // GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN.
    U32 glMode() const { return 4 + (matIndex >> 30); }
};

// A primitive as the file stores it, before regrouping.
struct StoredPrimitive {
    U16 start = 0;
    U16 numElements = 0;
    U32 matIndex = 0;
};

// How stored primitives are regrouped.
enum class PrimitiveAssembly : U32 {
    Triangles = 0,      // all into triangle lists, one per run of a material
    JoinedStrips = 1,   // strips of one material word joined by repeated indices (default)
    SeparateStrips = 2, // every list and strip its own primitive
};

// The regrouped output. With null arrays only the counts are computed, so that room can
// be reserved for them; a second call with arrays of those sizes fills them.
struct AssembledPrimitives {
    MeshPrimitive* primitives = nullptr;
    U16* indices = nullptr;
    U32 primitiveCount = 0;
    U32 indexCount = 0;
};

// Every stored primitive must lie inside indices. A triangle list's trailing partial
// triple is dropped.
void assemblePrimitives(PrimitiveAssembly mode, const StoredPrimitive* stored, U32 storedCount,
                        const U16* indices, AssembledPrimitives& out);

// Every triangle of the primitives in order: strips unwound (triangles with a repeated
// vertex dropped), lists three indices at a time. Primitives reaching past indexCount are
// skipped.
typedef void (*TriangleSink)(U32 a, U32 b, U32 c, void* user);
void forEachTriangle(const MeshPrimitive* primitives, U32 count, const U16* indices,
                     U32 indexCount, TriangleSink sink, void* user);

// Strips count numElements - 2 triangles (none below 3), lists numElements / 3.
S32 countTriangles(const MeshPrimitive* primitives, U32 count);
