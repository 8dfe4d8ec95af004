// Regrouping of stored primitives: strip unwinding, the three assembly modes and the walk
// over a mesh's triangles.
#include "ts/tsMeshPrimitive.h"

namespace {

// The previous material word before the first primitive: a value no primitive carries.
constexpr U32 NoPreviousWord = U32(-99999);

// Appends primitives and indices, or only counts them when the arrays are null.
class PrimitiveWriter {
public:
    // Resetting the counts but not the arrays lets one AssembledPrimitives serve both the counting
    // call and the filling call.
    explicit PrimitiveWriter(AssembledPrimitives& out) : mOut(out) {
        mOut.primitiveCount = 0;
        mOut.indexCount = 0;
    }

    // The new primitive begins at the current end of the index list, so each primitive's indices
    // are contiguous. It must come before the first append.
    void startPrimitive(U32 matIndex) {
        if (mOut.primitives) {
            MeshPrimitive& primitive = mOut.primitives[mOut.primitiveCount];
            primitive.start = mOut.indexCount;
            primitive.numElements = 0;
            primitive.matIndex = matIndex;
        }
        ++mOut.primitiveCount;
    }

    // Appends to the current primitive.
    void append(U16 index) {
        // Testing indices alone is enough only if the caller supplies both arrays or neither, as
        // readPrimitives does.
        if (mOut.indices) {
            mOut.indices[mOut.indexCount] = index;
            mOut.primitives[mOut.primitiveCount - 1].numElements += 1;
        }
        ++mOut.indexCount;
    }

    // Returns 0 while counting, which does no harm because the value never affects how many
    // indices are appended. When filling, at least one index must already have been appended.
    U16 lastIndex() const { return mOut.indices ? mOut.indices[mOut.indexCount - 1] : 0; }

private:
    AssembledPrimitives& mOut;
};

void appendTriangleList(const U16* indices, U32 count, PrimitiveWriter& writer) {
    // Leftover indices that make no full triangle are dropped: a count of 7 keeps 6.
    const U32 whole = count / 3 * 3;
    for (U32 i = 0; i < whole; ++i) {
        writer.append(indices[i]);
    }
}

// The triangles of a strip by the alternating rule; triangles with a repeated vertex are
// dropped.
void unwindStrip(const U16* indices, U32 count, TriangleSink sink, void* user) {
    if (count < 3) {
        return;
    }
    // slots[2] holds the newest index, and each step moves it into slot 1 or slot 0 in turn, which
    // keeps the winding constant. The strip 0, 1, 2, 3, 4 yields (0, 1, 2), (2, 1, 3) and (2, 3,
    // 4).
    U16 slots[3] = {indices[0], 0, indices[1]};
    U32 next = 1; // s1 first, then s0, then s1, ...
    for (U32 i = 2; i < count; ++i) {
        slots[next] = slots[2];
        next = 1 - next;
        slots[2] = indices[i];
        // A dropped triangle has still advanced the slots and the alternation, so the triangles
        // after a degenerate join keep their proper winding.
        if (slots[0] != slots[1] && slots[1] != slots[2] && slots[0] != slots[2]) {
            sink(slots[0], slots[1], slots[2], user);
        }
    }
}

// Appends the triangles of a strip as list triples.
void appendUnwoundStrip(const U16* indices, U32 count, PrimitiveWriter& writer) {
    unwindStrip(
        indices, count,
        [](U32 a, U32 b, U32 c, void* user) {
            PrimitiveWriter& out = *static_cast<PrimitiveWriter*>(user);
            out.append(U16(a));
            out.append(U16(b));
            out.append(U16(c));
        },
        &writer);
}

// Turns everything into triangle lists and merges neighbours with the same material. Only
// consecutive primitives merge; a material that returns later starts a new primitive.
void assembleTriangles(const StoredPrimitive* stored, U32 storedCount, const U16* indices,
                       PrimitiveWriter& writer) {
    U32 previous = NoPreviousWord;
    for (U32 p = 0; p < storedCount; ++p) {
        const StoredPrimitive& primitive = stored[p];
        // With the type bits cleared, a strip and a list of the same material fall into one
        // primitive.
        const U32 word = primitive.matIndex & ~MeshPrimitive::TypeMask;
        if (word != previous) {
            writer.startPrimitive(word);
            previous = word;
        }
        const U16* first = indices + primitive.start;
        if ((primitive.matIndex & MeshPrimitive::TypeMask) != MeshPrimitive::Triangles) {
            appendUnwoundStrip(first, primitive.numElements, writer);
        } else {
            appendTriangleList(first, primitive.numElements, writer);
        }
    }
}

// Merges neighbouring strips of equal matIndex into one long strip. chainLength counts the indices
// in the current strip, including the joining ones, and its parity decides how the next strip is
// attached.
void assembleJoinedStrips(const StoredPrimitive* stored, U32 storedCount, const U16* indices,
                          PrimitiveWriter& writer) {
    U32 previous = NoPreviousWord;
    U32 chainLength = 0;
    for (U32 p = 0; p < storedCount; ++p) {
        const StoredPrimitive& primitive = stored[p];
        // The whole word is compared, type bits included, so a group holds either lists or strips
        // of one type and the two never share a primitive.
        if (primitive.matIndex != previous) {
            writer.startPrimitive(primitive.matIndex);
            chainLength = 0;
            previous = primitive.matIndex;
        }
        const U16* first = indices + primitive.start;
        const U32 count = primitive.numElements;
        if ((primitive.matIndex & MeshPrimitive::TypeMask) == MeshPrimitive::Triangles) {
            appendTriangleList(first, count, writer);
            continue;
        }
        // Too short to form a triangle, so it adds no indices and leaves the chain's parity alone.
        if (count < 3) {
            continue;
        }
        // Degenerate joining triangles keep the chain's winding: two indices after an
        // even chain, three after an odd one.
        if (chainLength > 0) {
            const U16 last = writer.lastIndex();
            // The next strip must begin at an even position. After 4 indices, one repeat of the
            // last and one of the new first put it at position 6; after 5, two repeats and the new
            // first put it at position 8.
            const U32 joins = chainLength % 2 == 0 ? 2 : 3;
            for (U32 j = 0; j + 1 < joins; ++j) {
                writer.append(last);
            }
            writer.append(first[0]);
            chainLength += joins;
        }
        for (U32 i = 0; i < count; ++i) {
            writer.append(first[i]);
        }
        chainLength += count;
    }
}

// Keeps one output primitive per stored one, without merging. Strips of fewer than three indices
// are dropped entirely, while a list always yields a primitive, even an empty one.
void assembleSeparateStrips(const StoredPrimitive* stored, U32 storedCount, const U16* indices,
                            PrimitiveWriter& writer) {
    for (U32 p = 0; p < storedCount; ++p) {
        const StoredPrimitive& primitive = stored[p];
        const U16* first = indices + primitive.start;
        const U32 count = primitive.numElements;
        if ((primitive.matIndex & MeshPrimitive::TypeMask) == MeshPrimitive::Triangles) {
            writer.startPrimitive(primitive.matIndex);
            appendTriangleList(first, count, writer);
        } else if (count >= 3) {
            writer.startPrimitive(primitive.matIndex);
            for (U32 i = 0; i < count; ++i) {
                writer.append(first[i]);
            }
        }
    }
}

} // namespace

// Meant to be called twice with the same input: with null arrays in out it leaves the needed
// counts there, and with arrays of those sizes it fills them. Stored ranges are not checked
// against the index list here, so the caller must do that first.
void assemblePrimitives(PrimitiveAssembly mode, const StoredPrimitive* stored, U32 storedCount,
                        const U16* indices, AssembledPrimitives& out) {
    PrimitiveWriter writer(out);
    switch (mode) {
    case PrimitiveAssembly::Triangles:
        assembleTriangles(stored, storedCount, indices, writer);
        break;
    case PrimitiveAssembly::JoinedStrips:
        assembleJoinedStrips(stored, storedCount, indices, writer);
        break;
    case PrimitiveAssembly::SeparateStrips:
        assembleSeparateStrips(stored, storedCount, indices, writer);
        break;
    }
}

S32 countTriangles(const MeshPrimitive* primitives, U32 count) {
    S32 triangles = 0;
    for (U32 i = 0; i < count; ++i) {
        const MeshPrimitive& primitive = primitives[i];
        if (!primitive.isStrip()) {
            triangles += S32(primitive.numElements / 3);
        } else if (primitive.numElements >= 3) {
            // Degenerate triangles are included, so a joined strip counts more than
            // forEachTriangle delivers. Strips of 4 and 3 indices joined into 9 count as 7
            // triangles, though at most 3 are real.
            triangles += S32(primitive.numElements - 2);
        }
    }
    return triangles;
}

// Calls sink once per triangle with indices as stored, in an order that keeps the strip's winding.
// Repeated vertices are filtered out of strips only; a list triangle is passed on as it is.
void forEachTriangle(const MeshPrimitive* primitives, U32 count, const U16* indices,
                     U32 indexCount, TriangleSink sink, void* user) {
    for (U32 p = 0; p < count; ++p) {
        const MeshPrimitive& primitive = primitives[p];
        // Comparing with the remaining length avoids a start + numElements sum that could wrap,
        // and the first test keeps the subtraction from going below zero. A primitive that does
        // not fit is skipped whole.
        if (primitive.start > indexCount || primitive.numElements > indexCount - primitive.start) {
            continue;
        }
        const U16* first = indices + primitive.start;
        if (primitive.isStrip()) {
            unwindStrip(first, primitive.numElements, sink, user);
            continue;
        }
        // Stops before an incomplete triple, so 7 elements give two triangles, in agreement with
        // countTriangles.
        for (U32 i = 0; i + 3 <= primitive.numElements; i += 3) {
            sink(first[i], first[i + 1], first[i + 2], user);
        }
    }
}
