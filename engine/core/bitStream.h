// BitStream: a stream packed bit by bit, for game packets and datablock transfer, with the
// encodings both peers share: ranged integers, unit floats, directions, points relative to
// an origin, transforms, class numbers and Huffman-coded strings.
#pragma once

#include "core/stream.h"
#include "math/mPoint.h"
#include "platform/platformAssert.h"
#include "platform/platformNet.h"
#include "platform/types.h"

struct Matrix44F;

// Stream bit i is bit (i mod 8) of buffer byte i / 8: least significant bit first, and an
// n-bit value goes out least significant bit first. Every encoding here is a wire format.
//
// A read or write past the stream's limit sets the error flag and transfers nothing: a
// refused read leaves its destination unchanged (integer reads then yield 0, bit reads
// false). The flag stays set until setBuffer, so a whole packet is packed or unpacked and
// the flag tested once at the end. A value read from the stream that lies outside what its
// encoding allows (a ranged integer above its maximum, a class number beyond its table, a
// string longer than its buffer, a non-finite position) also sets the flag. The Stream
// status stays Ok; only the flag reports failure.
class BitStream : public Stream {
public:
    // The string history: the previous string, against which the next one is sent as a
    // reused prefix and the rest.
    static constexpr U32 StringHistorySize = 256;
    static constexpr U32 PacketSizeBytes = 1500;

    // maxWriteSize is how many bytes may be written, -1 for sizeBytes (the reading limit).
    BitStream(void* buffer, U32 sizeBytes, S32 maxWriteSize = -1);

    // Starts over on a buffer (the caller's, which the stream never frees): position 0, the
    // error flag and the pack origin cleared.
    void setBuffer(void* buffer, U32 sizeBytes, S32 maxWriteSize = -1);
    U8* getBuffer() const { return mBuffer; }
    // Attaches a history of StringHistorySize bytes (both peers start it empty), or detaches
    // it with null.
    void setStringHistory(char* history) { mStringHistory = history; }

    bool hasError() const { return mError; }
    U32 getBitPosition() const { return mBitPosition; }
    void setBitPosition(U32 bitPosition) { mBitPosition = bitPosition; }
    // Bits that may be written in all.
    U32 writeLimitBits() const { return mMaxWriteBits; }
    // Takes back what was written after an earlier position, with the error flag a refused
    // write there set: a packet section drops an entry that did not fit whole.
    void rewindTo(U32 bitPosition);
    // True when tell() + bytes is below the buffer size.
    bool isRoomFor(U32 bytes) const;
    // Whole bytes between the position and the reading limit (negative past it).
    S32 bytesLeft() const;

    void writeBits(U32 bitCount, const void* source);
    // Fills (bitCount + 7) / 8 bytes; bits past bitCount in the last one are cleared.
    void readBits(U32 bitCount, void* destination);
    // Returns the flag written, false when refused. Inline with writeUnsigned: the ghost
    // updates of a crowded server make these the packing's busiest calls.
    bool writeBool(bool flag) {
        if (!checkRoom(1, mMaxWriteBits)) {
            return false;
        }
        const U8 mask = static_cast<U8>(1u << (mBitPosition & 7));
        U8& byte = mBuffer[mBitPosition / 8];
        byte = flag ? static_cast<U8>(byte | mask) : static_cast<U8>(byte & ~mask);
        ++mBitPosition;
        return flag;
    }
    bool readBool();
    // The low bitCount bits (0..32) of value, as writeBits does with the value's bytes, in
    // one 64-bit word.
    void writeUnsigned(U32 value, U32 bitCount) {
        AssertFatal(bitCount <= 32, "BitStream::writeUnsigned: more than 32 bits");
        if (bitCount == 0 || !checkRoom(bitCount, mMaxWriteBits)) {
            return;
        }
        const U32 shift = mBitPosition & 7;
        U8* to = mBuffer + mBitPosition / 8;
        const U64 valueMask = bitCount >= 32 ? 0xFFFFFFFFull : (1ull << bitCount) - 1;
        U64 combined = (to[0] & ((1u << shift) - 1)) | ((U64(value) & valueMask) << shift);
        const U32 touchedBytes = (shift + bitCount + 7) / 8;
        for (U32 k = 0; k < touchedBytes; ++k) {
            to[k] = static_cast<U8>(combined);
            combined >>= 8;
        }
        mBitPosition += bitCount;
    }
    U32 readUnsigned(U32 bitCount);
    // value - min in the fewest bits that hold max - min.
    void writeIntInRange(S32 value, S32 min, S32 max);
    S32 readIntInRange(S32 min, S32 max);
    // A sign bit (set when negative), then the magnitude in bitCount - 1 bits.
    void writeSignMagnitude(S32 value, U32 bitCount);
    S32 readSignMagnitude(U32 bitCount);

    // f in [0, 1] as truncate(f (2^n - 1)) in n bits.
    void writeUnitFloat(F32 f, U32 bitCount);
    F32 readUnitFloat(U32 bitCount);
    // f in [-1, 1] as truncate((f + 1) / 2 (2^n - 1)) in n bits.
    void writeSignedUnitFloat(F32 f, U32 bitCount);
    F32 readSignedUnitFloat(U32 bitCount);
    // f clamped to [min, max], then scaled onto n bits.
    void writeFloatInRange(F32 f, U32 bitCount, F32 min, F32 max);
    F32 readFloatInRange(U32 bitCount, F32 min, F32 max);

    // A unit vector as its azimuth (bitCount + 1 bits) and elevation (bitCount bits).
    void writeDirection(const Point3F& direction, U32 bitCount);
    void readDirection(Point3F& direction, U32 bitCount);
    // A rigid transform: the translation as three floats, the rotation as the x, y and z of
    // its unit quaternion and the sign of w.
    void writeTransformQuat(const Matrix44F& transform);
    void readTransformQuat(Matrix44F& transform);

    // Points are packed relative to the origin while one is set.
    void setPackOrigin(const Point3F& origin);
    void clearPackOrigin() { mOriginSet = false; }
    // In units of scale: a 2-bit class, then three 9-, 11- or 13-bit offsets from the
    // origin, or three raw floats when there is no origin or the point is too far from it.
    void writePackedPoint(const Point3F& p, F32 scale);
    void readPackedPoint(Point3F& p, F32 scale);

    // A class id in the bit count of its class table (the console's class tables give it).
    void writeClassNumber(U32 number, U32 bitCount);
    // -1 (and the error flag) for a number that is not below classCount.
    S32 readClassNumber(U32 bitCount, U32 classCount);

    // Bytes as bits; false when refused, so a caller never takes a dropped transfer for a
    // done one.
    bool readBytes(U32 count, void* destination) override;
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override { return true; }
    // The position in bytes, rounded up.
    U32 tell() const override { return (mBitPosition + 7) / 8; }
    bool seek(U32 position) override;
    U32 size() const override { return mBufferSize; }
    // The string encoding: a presence bit; with a history, a prefix flag and the length of
    // the prefix reused from the previous string; then the rest Huffman-coded or raw.
    // destination holds StringHistorySize bytes; it is empty after a refused read.
    void readSizedString(char* destination) override;
    // At most maxLength (and at most 255) characters; false when the stream is in error.
    bool writeSizedString(const char* text, U32 maxLength = MaxSizedStringLength) override;

    // The process-wide packet stream over its PacketSizeBytes buffer: readable up to
    // sizeBytes (0, or anything above the buffer, means the whole buffer), writable over the
    // whole buffer, at position 0. Main thread only.
    static BitStream& packetScratchStream(U32 sizeBytes = 0);
    // Sends the packet stream's bytes up to its position (tell) as one datagram.
    static NetError sendPacketScratchStream(const NetAddress& address);

protected:
    // A larger buffer holding the same bytes: the position and error flag stay, and both
    // limits become the new size.
    void replaceBuffer(U8* buffer, U32 sizeBytes);

private:
    bool checkRoom(U32 bitCount, U32 limitBits) {
        if (static_cast<U64>(mBitPosition) + bitCount > limitBits) {
            mError = true;
            return false;
        }
        return true;
    }

    U8* mBuffer = nullptr;
    U32 mBitPosition = 0;
    U32 mBufferSize = 0;
    U32 mMaxReadBits = 0;
    U32 mMaxWriteBits = 0;
    bool mError = false;
    char* mStringHistory = nullptr;
    bool mOriginSet = false;
    Point3F mOrigin;
};
