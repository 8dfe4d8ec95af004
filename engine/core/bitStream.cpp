// BitStream: buffers and limits, bits, integers, unit floats, class numbers and the packet
// scratch stream.
#include "core/bitStream.h"

#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

namespace {

// Packs values into a buffer at any bit position and unpacks them again. The ranged, signed and
// float encodings turn a value into an unsigned integer of a given width, and the reads go through
// readUnsigned to readBits, which checks the limit before it moves the position. Nothing in the
// stream describes itself, so the reader must make the matching calls in the same order with the
// same widths and ranges. The packet scratch stream is reset by packetScratchStream, filled, then
// sent by sendPacketScratchStream.
U32 lowBitsMask(U32 bitCount) {
    return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
}

// Source byte index of a bitCount-bit run with the bits past the run cleared.
U8 sourceByte(const U8* source, U32 index, U32 bitCount) {
    // In a 13-bit run, byte 0 has 13 bits left and is taken whole; byte 1 has 5 left and is masked
    // with 0x1F. The index must lie within the run, or the subtraction wraps.
    const U32 bitsLeft = bitCount - index * 8;
    return bitsLeft >= 8 ? source[index] : static_cast<U8>(source[index] & lowBitsMask(bitsLeft));
}

// Bits that hold every value from 0 to span.
U32 bitsForSpan(U32 span) {
    // The power of two above such a span is 2^32, which a U32 cannot hold.
    if (span >= 0x80000000u) {
        return 32;
    }
    // A span of 5 has six values, 0 to 5; the next power of two is 8, so 3 bits.
    return static_cast<U32>(floorLog2(nextPowerOfTwo(span + 1)));
}

// truncate(value) held to [0, maxValue]; not-a-number gives 0. A plain conversion would be
// undefined outside the range of U32.
U32 truncateToRange(F32 value, U32 maxValue) {
    // Written as a negated comparison so that not-a-number, which fails every ordering test, ends
    // here too.
    if (!(value > 0.0f)) {
        return 0;
    }
    // For 32 bits maxValue rounds up to 2^32 as a float, so the test must be >= to keep 2^32
    // itself away from the conversion below.
    if (value >= static_cast<F32>(maxValue)) {
        return maxValue;
    }
    return static_cast<U32>(value);
}

// The upper bound is applied first.
F32 floatClamp(F32 value, F32 low, F32 high) {
    // Not-a-number fails both comparisons and comes out unchanged; truncateToRange then makes it
    // 0.
    value = value > high ? high : value;
    return value < low ? low : value;
}

} // namespace

BitStream::BitStream(void* buffer, U32 sizeBytes, S32 maxWriteSize) {
    setBuffer(buffer, sizeBytes, maxWriteSize);
}

void BitStream::setBuffer(void* buffer, U32 sizeBytes, S32 maxWriteSize) {
    // At 0x20000000 bytes the bit count would be 2^32 and wrap to 0 in a U32.
    AssertFatal(sizeBytes < 0x20000000u,
                "BitStream::setBuffer: buffer too large for bit positions");
    mBuffer = static_cast<U8*>(buffer);
    mBufferSize = sizeBytes;
    mMaxReadBits = sizeBytes * 8;
    // The write limit may differ from the read limit, as the packet scratch stream needs; it is
    // not checked against the buffer, so the caller answers for that much memory being there.
    mMaxWriteBits = maxWriteSize < 0 ? sizeBytes * 8 : static_cast<U32>(maxWriteSize) * 8;
    mBitPosition = 0;
    mError = false;
    mOriginSet = false;
    setStatus(IoStatus::Ok);
}

void BitStream::replaceBuffer(U8* buffer, U32 sizeBytes) {
    AssertFatal(sizeBytes < 0x20000000u, "BitStream::replaceBuffer: buffer too large");
    // Only the pointer changes: the caller has already copied the bytes and still owns the old
    // buffer.
    mBuffer = buffer;
    mBufferSize = sizeBytes;
    mMaxReadBits = sizeBytes * 8;
    mMaxWriteBits = sizeBytes * 8;
}

void BitStream::rewindTo(U32 bitPosition) {
    AssertFatal(bitPosition <= mBitPosition, "BitStream::rewindTo: a position ahead");
    mBitPosition = bitPosition;
    // The flag is cleared whatever set it, so the stream must have been free of errors at the
    // position returned to.
    mError = false;
}

bool BitStream::isRoomFor(U32 bytes) const {
    // Strictly below: in a 1500-byte buffer at position 0, 1499 bytes have room and 1500 do not.
    return static_cast<U64>(tell()) + bytes < mBufferSize;
}

S32 BitStream::bytesLeft() const {
    return static_cast<S32>(mMaxReadBits / 8) - static_cast<S32>(tell());
}

void BitStream::writeBits(U32 bitCount, const void* source) {
    if (bitCount == 0 || !checkRoom(bitCount, mMaxWriteBits)) {
        return;
    }
    const U8* from = static_cast<const U8*>(source);
    const U32 shift = mBitPosition & 7;
    const U32 sourceBytes = (bitCount + 7) / 8;
    const U32 firstByte = mBitPosition / 8;
    // This can be one more than sourceBytes: 10 bits at position 7 cover bits 7 to 16, three bytes
    // from a two-byte source. The extra pass of the loop only stores the last carry.
    const U32 touchedBytes = (mBitPosition + bitCount - 1) / 8 - firstByte + 1;
    U8* to = mBuffer + firstByte;
    // The bits below the position in the first byte stay; those above the last bit written
    // in the last byte are cleared.
    U32 carry = shift ? to[0] & lowBitsMask(shift) : 0;
    for (U32 k = 0; k < touchedBytes; ++k) {
        const U32 bits = k < sourceBytes ? sourceByte(from, k, bitCount) : 0;
        const U32 combined = carry | (bits << shift);
        to[k] = static_cast<U8>(combined);
        carry = combined >> 8;
    }
    mBitPosition += bitCount;
}

void BitStream::readBits(U32 bitCount, void* destination) {
    if (bitCount == 0 || !checkRoom(bitCount, mMaxReadBits)) {
        return;
    }
    U8* to = static_cast<U8*>(destination);
    const U32 shift = mBitPosition & 7;
    const U32 firstByte = mBitPosition / 8;
    const U32 lastByte = (mBitPosition + bitCount - 1) / 8;
    const U32 destinationBytes = (bitCount + 7) / 8;
    for (U32 k = 0; k < destinationBytes; ++k) {
        const U32 at = firstByte + k;
        U32 bits = mBuffer[at] >> shift;
        // The next byte is fetched only if the run reaches it; otherwise a run ending in the
        // buffer's last byte would read beyond the buffer.
        if (shift && at + 1 <= lastByte) {
            bits |= static_cast<U32>(mBuffer[at + 1]) << (8 - shift);
        }
        to[k] = static_cast<U8>(bits);
    }
    to[destinationBytes - 1] = sourceByte(to, destinationBytes - 1, bitCount);
    mBitPosition += bitCount;
}

bool BitStream::readBool() {
    if (!checkRoom(1, mMaxReadBits)) {
        return false;
    }
    const bool flag = (mBuffer[mBitPosition / 8] >> (mBitPosition & 7)) & 1;
    ++mBitPosition;
    return flag;
}

U32 BitStream::readUnsigned(U32 bitCount) {
    AssertFatal(bitCount <= 32, "BitStream::readUnsigned: more than 32 bits");
    // Zeroed because a refused read leaves them alone, which is what makes the result 0.
    U8 bytes[4] = {0, 0, 0, 0};
    readBits(bitCount, bytes);
    // Assembled by shifts, so the value does not depend on the byte order of the machine.
    const U32 value = bytes[0] | static_cast<U32>(bytes[1]) << 8 |
                      static_cast<U32>(bytes[2]) << 16 | static_cast<U32>(bytes[3]) << 24;
    return value & lowBitsMask(bitCount);
}

void BitStream::writeIntInRange(S32 value, S32 min, S32 max) {
    // Unsigned subtraction keeps the widest range, whose span is 0xFFFFFFFF, from overflowing. For
    // 7 in 5 to 10 the span is 5 and the offset 2 goes out in 3 bits; value must lie in the range,
    // since only the low bits of the offset are sent.
    const U32 span = static_cast<U32>(max) - static_cast<U32>(min);
    writeUnsigned(static_cast<U32>(value) - static_cast<U32>(min), bitsForSpan(span));
}

S32 BitStream::readIntInRange(S32 min, S32 max) {
    const U32 span = static_cast<U32>(max) - static_cast<U32>(min);
    const U32 offset = readUnsigned(bitsForSpan(span));
    // The width can hold more than the span: 3 bits for a span of 5 also carry 6 and 7, which no
    // value in range produces.
    if (offset > span) {
        mError = true;
        return min;
    }
    return static_cast<S32>(static_cast<U32>(min) + offset);
}

void BitStream::writeSignMagnitude(S32 value, U32 bitCount) {
    // Negated as unsigned, since the most negative S32 has no positive counterpart.
    const U32 magnitude = value < 0 ? 0u - static_cast<U32>(value) : static_cast<U32>(value);
    writeBool(value < 0);
    writeUnsigned(magnitude, bitCount - 1);
}

S32 BitStream::readSignMagnitude(U32 bitCount) {
    const bool negative = readBool();
    const S32 magnitude = static_cast<S32>(readUnsigned(bitCount - 1));
    return negative ? -magnitude : magnitude;
}

void BitStream::writeUnitFloat(F32 f, U32 bitCount) {
    // With 8 bits there are 255 steps: 0.5 becomes 127 and reads back as about 0.498, while 0 and
    // 1 come back exactly. At least one bit is needed, or the reader divides by zero.
    const U32 steps = lowBitsMask(bitCount);
    writeUnsigned(truncateToRange(f * static_cast<F32>(steps), steps), bitCount);
}

F32 BitStream::readUnitFloat(U32 bitCount) {
    const U32 steps = lowBitsMask(bitCount);
    return static_cast<F32>(readUnsigned(bitCount)) / static_cast<F32>(steps);
}

void BitStream::writeSignedUnitFloat(F32 f, U32 bitCount) {
    // No step falls on zero: with 8 bits, 0 is sent as 127 and reads back as about -0.004.
    const U32 steps = lowBitsMask(bitCount);
    writeUnsigned(truncateToRange((f + 1.0f) * 0.5f * static_cast<F32>(steps), steps), bitCount);
}

F32 BitStream::readSignedUnitFloat(U32 bitCount) {
    const U32 steps = lowBitsMask(bitCount);
    return static_cast<F32>(readUnsigned(bitCount)) * 2.0f / static_cast<F32>(steps) - 1.0f;
}

void BitStream::writeFloatInRange(F32 f, U32 bitCount, F32 min, F32 max) {
    const U32 steps = lowBitsMask(bitCount);
    // max must differ from min. For 25 in 0 to 100 with 8 bits, the fraction 0.25 is sent as 63
    // and reads back as about 24.7.
    const F32 fraction = (floatClamp(f, min, max) - min) / (max - min);
    writeUnsigned(truncateToRange(fraction * static_cast<F32>(steps), steps), bitCount);
}

F32 BitStream::readFloatInRange(U32 bitCount, F32 min, F32 max) {
    const U32 steps = lowBitsMask(bitCount);
    return min + static_cast<F32>(readUnsigned(bitCount)) / static_cast<F32>(steps) * (max - min);
}

void BitStream::writeClassNumber(U32 number, U32 bitCount) {
    writeUnsigned(number, bitCount);
}

S32 BitStream::readClassNumber(U32 bitCount, U32 classCount) {
    const U32 number = readUnsigned(bitCount);
    if (number >= classCount) {
        mError = true;
        return -1;
    }
    return static_cast<S32>(number);
}

bool BitStream::readBytes(U32 count, void* destination) {
    // Tested in 64 bits because count * 8 can wrap in a U32: 0x20000000 bytes would become 0 bits,
    // and readBits would do nothing without an error. Past this test the product fits.
    if (static_cast<U64>(mBitPosition) + static_cast<U64>(count) * 8 > mMaxReadBits) {
        mError = true;
        return false;
    }
    readBits(count * 8, destination);
    return true;
}

bool BitStream::writeBytes(U32 count, const void* source) {
    if (static_cast<U64>(mBitPosition) + static_cast<U64>(count) * 8 > mMaxWriteBits) {
        mError = true;
        return false;
    }
    writeBits(count * 8, source);
    return true;
}

bool BitStream::seek(U32 position) {
    // The position is not checked here; one past the limit shows when the next transfer is
    // refused.
    mBitPosition = position * 8;
    return true;
}

namespace {

// The packet scratch stream and its buffer, made on first use; main thread only.
struct PacketScratch {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream{nullptr, 0};
};

PacketScratch& packetScratch() {
    static PacketScratch scratch;
    return scratch;
}

} // namespace

BitStream& BitStream::packetScratchStream(U32 sizeBytes) {
    PacketScratch& scratch = packetScratch();
    const U32 readable =
        sizeBytes == 0 || sizeBytes > PacketSizeBytes ? PacketSizeBytes : sizeBytes;
    // Reading stops at the size given, such as a received packet's length, while writing may use
    // the whole buffer. Every caller shares this one stream, so a packet must be finished with
    // before the next call.
    scratch.stream.setBuffer(scratch.buffer, readable, PacketSizeBytes);
    scratch.stream.seek(0);
    return scratch.stream;
}

NetError BitStream::sendPacketScratchStream(const NetAddress& address) {
    PacketScratch& scratch = packetScratch();
    const U32 length = scratch.stream.tell();
    if (length > PacketSizeBytes) { // a position set past the buffer
        Con::logError("BitStream::sendPacketScratchStream: position %u is past the %u-byte "
                      "packet buffer; nothing sent",
                      length, PacketSizeBytes);
        return NetError::UnknownError;
    }
    return sendUDP(address, scratch.buffer, length);
}
