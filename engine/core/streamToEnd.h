// Reading what is left of a stream into a vector that grows as the bytes arrive.
#pragma once

#include "core/stream.h"
#include "core/vector.h"

// The first piece read; each later piece is as large as what has arrived so far, so the
// buffer doubles while the data lasts.
constexpr U32 StreamToEndFirstPiece = 65536;

// Replaces bytes with everything from the stream's position up to its size. The vector grows
// piece by piece as the bytes arrive, so a size that a stream declares but cannot deliver
// (an archive entry lying about its size) costs no more memory than the bytes behind it.
// False when the stream ends or fails before its size.
template <class Byte> bool readStreamToEnd(Stream& stream, Vector<Byte>& bytes) {
    static_assert(sizeof(Byte) == 1, "a vector of bytes");
    bytes.clear();
    const U32 size = stream.size();
    const U32 at = stream.tell();
    if (at > size) {
        return false;
    }
    for (U32 left = size - at; left > 0;) {
        const U32 have = bytes.size();
        U32 piece = have < StreamToEndFirstPiece ? StreamToEndFirstPiece : have;
        piece = piece < left ? piece : left;
        bytes.setSize(have + piece);
        if (!stream.readBytes(piece, bytes.data() + have)) {
            return false;
        }
        left -= piece;
    }
    return true;
}
