// Building the string Huffman tree, and coding strings with it.
#include "core/bitStreamHuffman.h"

#include "core/bitStream.h"
#include "platform/platformString.h"

namespace {

// Codes strings with a Huffman tree built once from a fixed frequency table. The constructor
// merges leaves into nodes and assignCodes walks the result to give each byte its code;
// writeString then looks codes up, and readString follows the tree bit by bit. The tree is never
// sent, so both peers must build the same one: the table, the handling of equal pops and the order
// of entries are all part of the wire format.
constexpr U32 SymbolCount = 256;

// How often each byte occurs in typical strings; bytes 0x80 and up have no entry.
const U32 CharacterFrequencies[128] = {
    0,    0,    0,    0,    0,    0,    0,   0,   0,   329,  21,  0,   0,    0,   0,    0,
    0,    0,    0,    0,    0,    0,    0,   0,   0,   0,    0,   0,   0,    0,   0,    0,
    2809, 68,   0,    27,   0,    58,   3,   62,  4,   7,    0,   0,   15,   65,  554,  3,
    394,  404,  189,  117,  30,   51,   27,  15,  34,  32,   80,  1,   142,  3,   142,  39,
    0,    144,  125,  44,   122,  275,  70,  135, 61,  127,  8,   12,  113,  246, 122,  36,
    185,  1,    149,  309,  335,  12,   11,  14,  54,  151,  0,   0,   2,    0,   0,    211,
    0,    2090, 344,  736,  993,  2872, 701, 605, 646, 1552, 328, 305, 1240, 735, 1533, 1713,
    562,  3,    1775, 1149, 1469, 979,  407, 553, 59,  279,  31,  0,   0,    0,   68,   0,
};

S16 leafReference(U32 symbol) {
    // Leaves are negative so that they share one S16 with node indexes: symbol 0 is -1 and symbol
    // 255 is -256, and -reference - 1 gives the symbol back.
    return static_cast<S16>(-static_cast<S32>(symbol) - 1);
}

} // namespace

const HuffmanCoder& HuffmanCoder::instance() {
    static const HuffmanCoder coder;
    return coder;
}

// Merges the two entries of least pop until one remains, which becomes node 0; then every
// leaf gets its path from node 0 as its code.
HuffmanCoder::HuffmanCoder() {
    mLeaves.setSize(SymbolCount);
    Vector<S16> entries;
    for (U32 i = 0; i < SymbolCount; ++i) {
        const U32 frequency = i < 128 ? CharacterFrequencies[i] : 0;
        // The added 1 matters for bytes of frequency 0. Merged pairs of weight 0 would keep
        // winning the first place and grow one very long branch, with codes too long for the
        // 32-bit path.
        mLeaves[i] = Leaf{frequency + 1, 0, static_cast<U8>(i), 0};
        entries.pushBack(leafReference(i));
    }
    mNodes.pushBack(Node{0, 0, 0}); // node 0, the root's place
    while (entries.size() > 1) {
        mergeSmallestTwo(entries);
    }
    // The last merge made the root. It is copied to index 0, where decoding starts; the child
    // references stay valid because no other node moves.
    mNodes[0] = mNodes.last();
    assignCodes(0, 0, 0);
}

U32 HuffmanCoder::popOf(S16 reference) const {
    return reference >= 0 ? mNodes[reference].pop : mLeaves[-reference - 1].pop;
}

// Scans from the first entry with strict comparisons, so among equal pops the earlier entry
// wins. The new node takes the lower of the two places; the last entry fills the higher.
void HuffmanCoder::mergeSmallestTwo(Vector<S16>& entries) {
    // Both start above any real pop, with smallestPop the lower, so the first two entries always
    // fill the two places.
    U32 smallestPop = 0xFFFFFFFEu;
    U32 secondPop = 0xFFFFFFFFu;
    U32 smallest = 0;
    U32 second = 0;
    for (U32 i = 0; i < entries.size(); ++i) {
        const U32 pop = popOf(entries[i]);
        if (pop < smallestPop) {
            secondPop = smallestPop;
            second = smallest;
            smallestPop = pop;
            smallest = i;
        } else if (pop < secondPop) {
            secondPop = pop;
            second = i;
        }
    }
    mNodes.pushBack(Node{smallestPop + secondPop, entries[smallest], entries[second]});
    const U32 low = smallest < second ? smallest : second;
    const U32 high = smallest < second ? second : smallest;
    // Merging places 1 and 3 of A B C D leaves A N C, with N the new node. The order decides later
    // ties, so changing this step changes the codes.
    entries[low] = static_cast<S16>(mNodes.size() - 1);
    entries[high] = entries.last();
    entries.popBack();
}

void HuffmanCoder::assignCodes(S16 reference, U32 path, U32 depth) {
    if (reference < 0) {
        Leaf& leaf = mLeaves[-reference - 1];
        leaf.code = path;
        leaf.numBits = static_cast<U8>(depth);
        return;
    }
    const Node node = mNodes[reference];
    assignCodes(node.child0, path, depth + 1);
    // The branch at depth d is bit d of the code. The lowest bit is written first, so decodeSymbol
    // meets the branches from the root down: child1, child0, child1 is 101, three bits.
    assignCodes(node.child1, path | (1u << depth), depth + 1);
}

void HuffmanCoder::writeString(BitStream& stream, const char* text, U32 maxLength) const {
    const U32 length = stringLength(text);
    const U32 count = length < maxLength ? length : maxLength;
    U32 codedBits = 0;
    for (U32 i = 0; i < count; ++i) {
        codedBits += codeLength(static_cast<U8>(text[i]));
    }
    // Raw wins a tie, and an empty string goes out raw as just the flag and a zero count. The
    // count has 8 bits, so maxLength must not exceed 255.
    const bool coded = codedBits < count * 8;
    stream.writeBool(coded);
    stream.writeUnsigned(count, 8);
    if (!coded) {
        stream.writeBits(count * 8, text);
        return;
    }
    for (U32 i = 0; i < count; ++i) {
        const U8 symbol = static_cast<U8>(text[i]);
        stream.writeUnsigned(code(symbol), codeLength(symbol));
    }
}

U8 HuffmanCoder::decodeSymbol(BitStream& stream) const {
    S16 reference = 0;
    while (reference >= 0) {
        const Node& node = mNodes[reference];
        // A refused read gives false and so takes child0, which still leads down to a leaf: the
        // loop ends even when the stream has run out.
        reference = stream.readBool() ? node.child1 : node.child0;
    }
    return mLeaves[-reference - 1].symbol;
}

bool HuffmanCoder::readString(BitStream& stream, char* destination, U32 capacity) const {
    const bool coded = stream.readBool();
    const U32 count = stream.readUnsigned(8);
    // Equality is refused too, to keep a byte for the terminator. The characters are then still
    // unread, so the caller cannot go on with the stream as if the string were consumed.
    if (count >= capacity) {
        return false;
    }
    if (!coded) {
        stream.readBits(count * 8, destination);
    } else {
        for (U32 i = 0; i < count; ++i) {
            destination[i] = static_cast<char>(decodeSymbol(stream));
        }
    }
    destination[count] = '\0';
    // True says that the count fitted; whether the bits were there is told by the stream's error
    // flag.
    return true;
}
