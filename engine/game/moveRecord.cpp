// MoveCommand's 64-byte record, the body of a demo move block, written field by field in
// little-endian order.
#include "game/moveManager.h"

#include "platform/platformMemory.h"

namespace {

// Field offsets of the record.
constexpr U32 QuantizedOffset = 0; // px, py, pz, pyaw, ppitch, proll
// The floats follow the six quantised words of 4 bytes each.
constexpr U32 FloatOffset = 24;    // x, y, z, yaw, pitch, roll
constexpr U32 IdOffset = 48;
constexpr U32 SendCountOffset = 52;
constexpr U32 FreeLookOffset = 56;
constexpr U32 TriggerOffset = 57;
constexpr U32 PaddingOffset = 63;

// Shifting, not copying memory, fixes the byte order on any host: 0x11223344 is stored as 44 33 22
// 11.
void putU32(U8* at, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        at[i] = U8(value >> (8 * i));
    }
}

// Each byte is widened to U32 before its shift, so a high byte of 0x80 or more does not shift into
// the sign of an int.
U32 getU32(const U8* at) {
    return U32(at[0]) | U32(at[1]) << 8 | U32(at[2]) << 16 | U32(at[3]) << 24;
}

// Copies the bit pattern without converting the number and without reading a float through an
// integer pointer, which the language does not allow.
U32 bitsOf(F32 value) {
    U32 bits = 0;
    memoryCopy(&bits, &value, sizeof(bits));
    return bits;
}

F32 floatOf(U32 bits) {
    F32 value = 0.0f;
    memoryCopy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// The caller provides 64 writable bytes; all of them are set.
void MoveCommand::writeRecord(U8* record) const {
    const U32 quantized[] = {px, py, pz, pyaw, ppitch, proll};
    const F32 floats[] = {x, y, z, yaw, pitch, roll};
    for (U32 i = 0; i < 6; ++i) {
        // Both arrays follow the record's order, so one index serves both: at 3, pyaw goes to byte
        // 12 and yaw to byte 36.
        putU32(record + QuantizedOffset + 4 * i, quantized[i]);
        putU32(record + FloatOffset + 4 * i, bitsOf(floats[i]));
    }
    putU32(record + IdOffset, id);
    putU32(record + SendCountOffset, sendCount);
    record[FreeLookOffset] = freeLook;
    for (U32 i = 0; i < TriggerCount; ++i) {
        record[TriggerOffset + i] = trigger[i];
    }
    // A fixed value, so equal moves give identical records.
    record[PaddingOffset] = 0;
}

// Takes quantised and float fields as stored, without deriving one from the other, so a written
// move returns with the same bits.
void MoveCommand::readRecord(const U8* record) {
    U32* quantized[] = {&px, &py, &pz, &pyaw, &ppitch, &proll};
    F32* floats[] = {&x, &y, &z, &yaw, &pitch, &roll};
    for (U32 i = 0; i < 6; ++i) {
        *quantized[i] = getU32(record + QuantizedOffset + 4 * i);
        *floats[i] = floatOf(getU32(record + FloatOffset + 4 * i));
    }
    id = getU32(record + IdOffset);
    sendCount = getU32(record + SendCountOffset);
    freeLook = record[FreeLookOffset];
    for (U32 i = 0; i < TriggerCount; ++i) {
        trigger[i] = record[TriggerOffset + i];
    }
    padding = 0;
}
