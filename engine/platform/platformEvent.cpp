// Reading and writing event records, and the size each kind allows.
#include "platform/platformEvent.h"

namespace {

// Whole-record sizes, header included, both ends allowed. The rows below follow the Kind values,
// so a new kind needs its row at the same position.
struct KindSizes {
    U16 minSize;
    U16 maxSize;
};

// Indexed by kind.
const KindSizes kKindSizes[PlatformEvent::KindCount] = {
    {PlatformEvent::InputSize, PlatformEvent::InputSize},
    {PlatformEvent::MouseMoveSize, PlatformEvent::MouseMoveSize},
    {10, PlatformEvent::MaxSize},
    {PlatformEvent::TimeSize, PlatformEvent::TimeSize},
    {PlatformEvent::QuitSize, PlatformEvent::QuitSize},
    {5, PlatformEvent::MaxConsoleLineSize},
    {8, 8 + PlatformEvent::MaxDatagramBytes},
    {20, 20},
    {12, 12},
};

} // namespace

U16 PlatformEvent::u16At(U32 offset) const {
    return static_cast<U16>(mRecord[offset] | (mRecord[offset + 1] << 8));
}

U32 PlatformEvent::u32At(U32 offset) const {
    // Widened before shifting: a U8 promotes to a signed int, where a top byte of 0x80 or more
    // would reach the sign bit.
    return U32(mRecord[offset]) | (U32(mRecord[offset + 1]) << 8) |
           (U32(mRecord[offset + 2]) << 16) | (U32(mRecord[offset + 3]) << 24);
}

bool PlatformEvent::sizeFitsKind(U32 kind, U32 size) {
    if (kind >= KindCount) {
        return false;
    }
    return size >= kKindSizes[kind].minSize && size <= kKindSizes[kind].maxSize;
}

bool PlatformEvent::isWellFormed() const {
    if (!sizeFitsKind(kind(), size())) {
        return false;
    }
    // The size check came first, so size() - 1 is at least 4 here and the NUL lies in the body; it
    // keeps text() from running past the record.
    return kind() != ConsoleLine || mRecord[size() - 1] == 0;
}

void writeEventU16(U8* record, U32 offset, U16 value) {
    record[offset] = static_cast<U8>(value);
    record[offset + 1] = static_cast<U8>(value >> 8);
}

void writeEventU32(U8* record, U32 offset, U32 value) {
    // Low half first: 0x12345678 is stored as the bytes 78 56 34 12.
    writeEventU16(record, offset, static_cast<U16>(value));
    writeEventU16(record, offset + 2, static_cast<U16>(value >> 16));
}

void writeEventHeader(U8* record, U16 kind, U16 size) {
    writeEventU16(record, 0, kind);
    writeEventU16(record, 2, size);
}

void buildTimeEvent(U8 (&record)[PlatformEvent::TimeSize], U32 elapsedMs) {
    writeEventHeader(record, PlatformEvent::Time, PlatformEvent::TimeSize);
    writeEventU32(record, PlatformEvent::ValueOffset, elapsedMs);
}

void buildQuitEvent(U8 (&record)[PlatformEvent::QuitSize], S32 exitCode) {
    writeEventHeader(record, PlatformEvent::Quit, PlatformEvent::QuitSize);
    // A negative code keeps its bits: -1 is stored as 0xFFFFFFFF.
    writeEventU32(record, PlatformEvent::ValueOffset, static_cast<U32>(exitCode));
}

void buildConsoleLineEvent(U8 (&record)[PlatformEvent::MaxConsoleLineSize], const char* line) {
    U32 length = 0;
    // At most 511 characters are copied, which leaves the last of the 516 bytes for the NUL. The
    // line must not be null.
    while (line[length] && length < PlatformEvent::MaxConsoleLineLength) {
        record[PlatformEvent::ValueOffset + length] = static_cast<U8>(line[length]);
        ++length;
    }
    record[PlatformEvent::ValueOffset + length] = 0;
    // The size is known only now: "quit" gives 4 + 4 + 1 = 9, and the bytes after that are left as
    // they were.
    writeEventHeader(record, PlatformEvent::ConsoleLine,
                     static_cast<U16>(PlatformEvent::HeaderSize + length + 1));
}
