// Fuzz target: bytes as a station's grid followed by its falling and next piece, each piece
// then taken as a frame of the dictionary and laid on the grid. Seeds: forms written by
// PlayField::pack and ActivePiece::pack.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/blockGamePlayField.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void start() {
    FuzzSandbox::start();
    // The flag lets both the fuzz entry and the seed writer call this freely; the dictionary is
    // set up once per process.
    static bool made = false;
    if (!made) {
        made = true;
        BlockGameBase::setupPieceDictionary();
    }
}

std::string packedForms(const BlockGameBase::PlayField& field,
                        const BlockGameBase::ActivePiece& piece) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    field.pack(&stream);
    piece.pack(&stream);
    // Written twice because the target reads two pieces after the grid.
    piece.pack(&stream);
    // Rounds the bits up to whole bytes, so 17 bits give (17 + 7) / 8 = 3 and the last partial
    // byte is kept.
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the copy below within the fixed packet buffer.
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    BlockGameBase::PlayField field;
    // The pieces' bits follow the grid's, so a refused grid ends the input.
    if (!field.unpack(&stream)) {
        return 0;
    }
    for (U32 i = 0; i < 2; ++i) {
        BlockGameBase::ActivePiece piece;
        piece.unpack(&stream);
        BlockGameBase::PlayField frame;
        // A piece that yields no frame is skipped, and the next is still read.
        if (piece.takeFrame(frame)) {
            field.overlay(frame, Point2I(piece.x, piece.y), false);
        }
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    BlockGameBase::PlayField field;
    field.setExtent(10, 23);
    field.setCell(4, 0, 0xFF3);
    field.setCell(5, 0, 0x9);
    BlockGameBase::ActivePiece piece;
    piece.indexInDictionary = 2;
    piece.x = 3;
    piece.y = 19;
    piece.colorNumber = 2;
    seeds.add("grind.bin", packedForms(field, piece));
    // The grid keeps its two cells; only its offset and the piece's index differ from the first
    // seed.
    field.setOffset(-40, 7);
    piece.indexInDictionary = -1;
    seeds.add("noPiece.bin", packedForms(field, piece));
}
