// CRC-32 table and update, over memory and over whole streams.
#include "core/crc.h"

#include "core/stream.h"

#include <mutex>

namespace {

// Computes the checksum a byte at a time through a 256-entry table that is filled on first use.
// The running value goes in and comes out in the same form, so data may be split at any point, as
// the stream version does.
constexpr U32 StreamPieceBytes = 4096;

U32 gCrcTable[256];
std::once_flag gCrcTableOnce;

void fillTable() {
    for (U32 i = 0; i < 256; ++i) {
        U32 c = i;
        for (int round = 0; round < 8; ++round) {
            // Entry 128 shifts down to 1 in seven rounds; the eighth drops that bit and leaves
            // 0xEDB88320.
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
        }
        gCrcTable[i] = c;
    }
}

} // namespace

void crc32BuildTable() {
    // Any thread may be first to checksum something.
    std::call_once(gCrcTableOnce, fillTable);
}

U32 crc32Update(const void* bytes, S32 length, U32 crc) {
    crc32BuildTable();
    const U8* data = static_cast<const U8*>(bytes);
    for (S32 i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ gCrcTable[(crc ^ data[i]) & 0xFF];
    }
    return crc;
}

U32 crc32OfStream(Stream& stream, U32 crc) {
    crc32BuildTable();
    stream.seek(0);
    U8 piece[StreamPieceBytes];
    for (U32 left = stream.size(); left > 0;) {
        // 10000 bytes are read as 4096, 4096 and 1808.
        const U32 count = left < StreamPieceBytes ? left : StreamPieceBytes;
        if (!stream.readBytes(count, piece)) {
            break;
        }
        crc = crc32Update(piece, static_cast<S32>(count), crc);
        left -= count;
    }
    stream.seek(0);
    return crc;
}
