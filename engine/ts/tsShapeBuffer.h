// TSShapeBuffer: the cursor through which a shape and its meshes read the word buffer of a
// ".dts" file, and TSShapeBufferWriter, its writing counterpart for mesh records.
//
// The buffer holds three streams: 32-bit words from word 0, 16-bit items from the word
// start16, bytes from the word start8; each stream ends where the next begins, the last at
// the buffer's end. Loading reads the buffer twice: a measuring pass with no destination
// block totals the bytes that the shape's fixed arrays and meshes need, then a copying pass
// places them in one block of that size. Every read is checked against its stream's end:
// a read past it marks the buffer failed and yields zeros or null.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsMeshPrimitive.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "shape records are read as the little-endian words of the file");

// The vertex arrays of a mesh already read, for later meshes that share them.
struct TSMeshArrays {
    bool recorded = false; // false for indices that hold no shareable mesh
    bool skipped = false;  // the arrays still point into the word buffer
    Point3F* verts = nullptr;
    U32 numVerts = 0;
    Point2F* tverts = nullptr;
    U32 numTVerts = 0;
    Point3F* norms = nullptr;
    U32 numNorms = 0;
    // A skinned mesh's bones and influences (its rest pose stands as verts and norms).
    void* initialTransforms = nullptr; // 16 words each
    U32 numInitialTransforms = 0;
    S32* vertexIndices = nullptr;
    S32* boneIndices = nullptr;
    F32* weights = nullptr;
    U32 numInfluences = 0;
    S32* nodeIndices = nullptr;
    U32 numNodeIndices = 0;
};

class TSShapeBuffer {
public:
    // Largest block a shape may need.
    static constexpr U64 MaxBlockBytes = 0x7FFFFFFF;

    // The streams must lie inside the buffer: start16 <= start8 <= wordCount.
    TSShapeBuffer(U32* words, U32 wordCount, U32 start16, U32 start8);

    // Rewinds the streams and guard counters and clears a failure. A null block starts the
    // measuring pass.
    void startPass(U8* block, U64 blockBytes);
    bool measuring() const { return mBlock == nullptr; }
    bool failed() const { return mFailed; }
    // Marks the load refused; the reason was logged by the caller.
    void fail() { mFailed = true; }
    U64 blockBytes() const { return mTotal; }

    U32 read32();
    S32 readS32() { return S32(read32()); }
    F32 readF32();
    // Three floats, x first.
    Point3F readPoint3F();
    U16 read16();
    S16 readS16() { return S16(read16()); }
    U8 read8();
    // Copies the next count items to the caller's array; false (the array untouched) when
    // the stream holds fewer.
    bool copy32(U32 count, void* destination);
    bool copy16(U32 count, void* destination);
    // The items' place in the buffer, moving past them; null when the stream holds fewer.
    U32* skip32(U32 count);
    U16* skip16(U32 count);
    U8* skip8(U32 count);
    // Whether that many more items remain in the stream.
    bool hasRoom32(U64 count) const { return count <= U64(mEnd32 - mCursor32); }
    bool hasRoom16(U64 count) const { return count <= U64(mEnd16 - mCursor16); }
    bool hasRoom8(U64 count) const { return count <= U64(mEnd8 - mCursor8); }

    // Reserves room in the block: its place there, null while measuring.
    void* allocBytes(U64 bytes);
    void* alloc32(U32 count) { return allocBytes(U64(count) * 4); }
    void* alloc16(U32 count) { return allocBytes(U64(count) * 2); }
    // Copies the next items into the block: their place there. While measuring nothing is
    // copied and the result is null, or the items' place in the buffer when
    // sourceWhenMeasuring is set. Null when the stream holds fewer.
    void* toBlock32(U32 count, bool sourceWhenMeasuring = false);
    void* toBlock16(U32 count, bool sourceWhenMeasuring = false);
    // Pads the block total to a multiple of alignment (a power of two).
    void alignBlock(U32 alignment = 4);
    // A mesh array of count elements of wordsEach words, obtained the way every mesh array
    // is: from the buffer without a parent, or from the parent's array, which must be as
    // large (copied into the block when the parent was skipped and this mesh is not). Null
    // while measuring; null and failed when the counts do not fit.
    void* sharedWords(const TSMeshArrays* parent, void* parentArray, U32 parentCount, U32 count,
                      U32 wordsEach, bool skip);

    // Reads one item of each stream, expected to be that stream's guard counter. A
    // mismatch is not an error.
    void checkGuard();
    U32 guardMismatches() const { return mGuardMismatches; }

    // The next NUL-ended text of the byte stream; null (and failed) when no NUL ends it
    // inside the stream.
    const char* readString();

    // What mesh records need besides the streams.
    S32 version = 0;
    U32 materialCount = 0;
    U32 nodeCount = 0; // the bones a skinned mesh may name
    PrimitiveAssembly assembly = PrimitiveAssembly::JoinedStrips;
    // The mesh being read, and per mesh index its arrays for sharing (sized by the shape
    // reader).
    U32 meshIndex = 0;
    Vector<TSMeshArrays> meshArrays;
    // Scratch for a mesh's stored primitives while they are regrouped.
    Vector<StoredPrimitive> storedPrimitives;

private:
    U32* mWords;
    U32* mCursor32 = nullptr;
    U32* mEnd32;
    U16* mCursor16 = nullptr;
    U16* mEnd16;
    U8* mCursor8 = nullptr;
    U8* mEnd8;
    U32 mStart16;
    U32 mStart8;
    U32 mGuard32 = 0;
    U16 mGuard16 = 0;
    U8 mGuard8 = 0;
    U32 mGuardMismatches = 0;
    U8* mBlock = nullptr;
    U64 mBlockBytes = 0;
    U64 mTotal = 0;
    bool mFailed = false;
};

// Three growing output arrays (32-bit words, 16-bit items, bytes) and the guard counters.
class TSShapeBufferWriter {
public:
    TSShapeBufferWriter() = default;
    ~TSShapeBufferWriter();
    TSShapeBufferWriter(const TSShapeBufferWriter&) = delete;
    TSShapeBufferWriter& operator=(const TSShapeBufferWriter&) = delete;

    void write32(U32 value) { writeArray32(&value, 1); }
    void writeS32(S32 value) { write32(U32(value)); }
    void writeF32(F32 value);
    void write16(U16 value) { writeArray16(&value, 1); }
    void write8(U8 value) { writeArray8(&value, 1); }
    void writeArray32(const void* items, U32 count) { mWords.append(items, count); }
    void writeArray16(const void* items, U32 count) { mHalves.append(items, count); }
    void writeArray8(const void* items, U32 count) { mBytes.append(items, count); }
    // Appends each stream's guard counter, then advances the counters.
    void writeGuard();

    const U32* words() const { return reinterpret_cast<const U32*>(mWords.items); }
    U32 wordCount() const { return mWords.used; }
    const U16* halves() const { return reinterpret_cast<const U16*>(mHalves.items); }
    U32 halfCount() const { return mHalves.used; }
    const U8* bytes() const { return mBytes.items; }
    U32 byteCount() const { return mBytes.used; }

private:
    // Grows to ((capacity + n) / 1024 + 1) x 1024 items when n more do not fit.
    struct OutputArray {
        explicit OutputArray(U32 size) : itemSize(size) {}
        void append(const void* source, U32 count);

        U32 itemSize;
        U8* items = nullptr;
        U32 used = 0;
        U32 capacity = 0;
    };

    OutputArray mWords{4};
    OutputArray mHalves{2};
    OutputArray mBytes{1};
    U32 mGuard32 = 0;
    U16 mGuard16 = 0;
    U8 mGuard8 = 0;
};
