// HuffmanCoder: the fixed Huffman code of the bit stream's strings, built once per process
// from a table of byte frequencies. Both peers build the same tree, so the table, the order
// of merging and its tie-breaks are part of the wire format.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class BitStream;

class HuffmanCoder {
public:
    // Built on first use; main thread only.
    static const HuffmanCoder& instance();

    U32 codeLength(U8 symbol) const { return mLeaves[symbol].numBits; }
    // The code bits, the first one sent in bit 0.
    U32 code(U8 symbol) const { return mLeaves[symbol].code; }

    // A flag (set when coded), the length n = min(length, maxLength) in 8 bits, then the n
    // bytes coded, or raw when coding would not save bits. maxLength is at most 255.
    void writeString(BitStream& stream, const char* text, U32 maxLength) const;
    // Decodes into destination, NUL-terminated. False when the length does not fit in
    // capacity bytes with its NUL; nothing is decoded then.
    bool readString(BitStream& stream, char* destination, U32 capacity) const;

private:
    struct Leaf {
        U32 pop;
        U8 numBits;
        U8 symbol;
        U32 code;
    };
    // A child of 0 or more is a node index; a negative child v is the leaf of byte -v - 1.
    struct Node {
        U32 pop;
        S16 child0;
        S16 child1;
    };

    HuffmanCoder();
    U32 popOf(S16 reference) const;
    void mergeSmallestTwo(Vector<S16>& entries);
    void assignCodes(S16 reference, U32 path, U32 depth);
    U8 decodeSymbol(BitStream& stream) const;

    Vector<Node> mNodes;
    Vector<Leaf> mLeaves;
};
