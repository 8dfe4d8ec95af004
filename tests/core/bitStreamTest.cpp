// Tests of BitStream's bit order, limits and number encodings against bytes worked out by
// hand from the wire format, and of ResizeBitStream's growth.
#include "core/bitStream.h"

#include "core/resizeBitStream.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Angles in the rotation table below are in radians.
constexpr F32 Pi = 3.14159265f;

// A zeroed buffer with a stream over it.
struct BitStreamPacket {
    // A maxWriteSize of 1 over a 4-byte buffer lets one byte be written, while the default of -1
    // leaves room for all that these tests write. The readers made here share the packet's
    // storage, so the packet has to outlive them.
    explicit BitStreamPacket(U32 size = 64, S32 maxWriteSize = -1)
        : bytes(size, 0), stream(bytes.data(), size, maxWriteSize) {}
    // The bytes written so far.
    std::vector<U8> written() const {
        return std::vector<U8>(bytes.begin(), bytes.begin() + stream.tell());
    }
    // A reading stream over what was written.
    BitStream reader() { return BitStream(bytes.data(), stream.tell()); }

    // Must stay ahead of stream, which is constructed from this vector's data pointer.
    std::vector<U8> bytes;
    BitStream stream;
};

std::string hexBitStream(const std::vector<U8>& bytes) {
    std::string text;
    // Holds two hex digits, a space and the terminator.
    char digits[4];
    for (U8 b : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", b);
        text += digits;
    }
    return text;
}

} // namespace

TEST(BitStream, PacksLeastSignificantBitFirst) {
    BitStreamPacket first;
    first.stream.writeUnsigned(5, 3);
    first.stream.writeBool(true);
    // 5 fills bits 0 to 2 and the flag is bit 3: 5 + 8 = 0x0D.
    EXPECT_EQ(first.written(), std::vector<U8>{0x0D});

    struct Field {
        U32 value;
        U32 bits;
        U32 readBack;
    };
    // The widths add up to 72 bits. 0x1FF in 8 bits loses its top bit and reads back as 0xFF, and
    // a width of 0 moves nothing and reads as 0. The first byte holds 5, the flag in bit 3 and the
    // low half of 0xFF above them: 0xFD.
    const Field fields[] = {
        {5, 3, 5},
        {1, 1, 1},
        {0x1FF, 8, 0xFF},
        {0xABCDE, 20, 0xABCDE},
        {0xFFFFFFFF, 32, 0xFFFFFFFF},
        {7, 0, 0},
        {1, 1, 1},
        {0x2A, 7, 0x2A},
    };
    BitStreamPacket packet;
    for (const Field& f : fields) {
        packet.stream.writeUnsigned(f.value, f.bits);
    }
    EXPECT_EQ(packet.stream.getBitPosition(), 72u);
    const std::vector<U8> expected = {0xFD, 0xEF, 0xCD, 0xAB, 0xFF, 0xFF, 0xFF, 0xFF, 0x55};
    EXPECT_EQ(packet.written(), expected) << hexBitStream(packet.written());
    BitStream reader = packet.reader();
    for (const Field& f : fields) {
        EXPECT_EQ(reader.readUnsigned(f.bits), f.readBack) << f.bits << " bits";
    }
    EXPECT_FALSE(reader.hasError());
}

TEST(BitStream, WritesKeepTheBitsBelowAndClearTheBitsAbove) {
    std::vector<U8> bytes = {0xFF, 0xFF, 0xFF};
    BitStream stream(bytes.data(), 3);
    // Starting at bit 3, six zero bits cover bits 3 to 8. The three bits below stay set, giving
    // 0x07. The rest of the second byte is cleared although only its lowest bit was written, and
    // the third byte is not touched.
    stream.setBitPosition(3);
    const U8 zeros = 0;
    stream.writeBits(6, &zeros);
    EXPECT_EQ(bytes, (std::vector<U8>{0x07, 0x00, 0xFF}));
    stream.writeBool(true);
    // The flag lands on bit 9, which is bit 1 of the second byte.
    EXPECT_EQ(bytes[1], 0x02);

    // Unaligned multi-byte runs in both directions.
    const U8 source[3] = {0xA5, 0x3C, 0x07};
    BitStreamPacket packet;
    packet.stream.writeUnsigned(1, 5);
    // 19 bits are two whole bytes and 3 bits more, shifted up by the 5 bits already there. The
    // first result byte is 1 + (0xA5 << 5 & 0xFF) = 0xA1, and the three top bits of 0xA5 move on
    // to the next byte.
    packet.stream.writeBits(19, source);
    EXPECT_EQ(packet.written(), (std::vector<U8>{0xA1, 0x94, 0xE7}));
    BitStream reader = packet.reader();
    EXPECT_EQ(reader.readUnsigned(5), 1u);
    // The nonzero filling shows that a read clears the unused upper bits of its last byte: 0xEE
    // becomes 0x07, not 0xEF.
    U8 back[3] = {0xEE, 0xEE, 0xEE};
    reader.readBits(19, back);
    EXPECT_EQ(std::vector<U8>(back, back + 3), (std::vector<U8>{0xA5, 0x3C, 0x07}));
}

TEST(BitStream, TransfersPastTheLimitSetTheErrorAndTransferNothing) {
    // The buffer has 4 bytes but writing is limited to 1, so the refusal below comes from the
    // limit and not from the end of the memory.
    BitStreamPacket oneByte(4, 1);
    const U8 source[2] = {0xFF, 0xFF};
    // Nine bits exceed the limit by one. The transfer is refused as a whole, with neither the
    // eight bits that would fit nor the position changed.
    oneByte.stream.writeBits(9, source);
    EXPECT_TRUE(oneByte.stream.hasError());
    EXPECT_EQ(oneByte.stream.getBitPosition(), 0u);
    EXPECT_EQ(oneByte.bytes[0], 0x00);
    oneByte.stream.writeBits(8, source); // still fits; the flag stays set
    EXPECT_EQ(oneByte.bytes[0], 0xFF);
    EXPECT_TRUE(oneByte.stream.hasError());
    EXPECT_FALSE(oneByte.stream.writeBool(true));
    // Setting the buffer again is what clears the error here; successful transfers do not.
    oneByte.stream.setBuffer(oneByte.bytes.data(), 4, 1);
    EXPECT_FALSE(oneByte.stream.hasError());

    std::vector<U8> bytes = {0xFF};
    BitStream reader(bytes.data(), 1);
    EXPECT_EQ(reader.readUnsigned(6), 0x3Fu);
    EXPECT_EQ(reader.readUnsigned(3), 0u); // would pass the end: nothing is read
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(reader.getBitPosition(), 6u);
    // The refused read left the position at 6, so the two remaining bits can still be read. A
    // third read finds the end and returns false, leaving the position at 8.
    EXPECT_TRUE(reader.readBool());
    EXPECT_TRUE(reader.readBool());
    EXPECT_FALSE(reader.readBool());
    EXPECT_EQ(reader.getBitPosition(), 8u);

    // Byte transfers report refusal and leave their destination alone.
    BitStream bytesReader(bytes.data(), 1);
    U32 value = 0x12345678;
    // Four bytes are asked of a one-byte stream. The value must stay as it was, since a
    // half-filled number would look like data.
    EXPECT_FALSE(bytesReader.read(&value));
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_TRUE(bytesReader.hasError());
    U8 one = 0;
    EXPECT_TRUE(bytesReader.read(&one));
    EXPECT_EQ(one, 0xFF);
    // The single byte has been consumed, so a write of two bytes at the end is refused as well.
    EXPECT_FALSE(bytesReader.writeBytes(2, &value));
}

TEST(BitStream, PositionsAndRoomAreCountedInWholeBytes) {
    BitStreamPacket packet(10);
    // Nine bits occupy two bytes, so of ten bytes eight are left.
    packet.stream.writeUnsigned(0, 9);
    EXPECT_EQ(packet.stream.tell(), 2u);
    EXPECT_EQ(packet.stream.bytesLeft(), 8);
    EXPECT_TRUE(packet.stream.isRoomFor(7));
    EXPECT_FALSE(packet.stream.isRoomFor(8)); // 2 + 8 is not below 10
    EXPECT_TRUE(packet.stream.seek(4));
    // seek() counts in bytes, so 4 becomes bit 32, dropping the odd bit position left by the
    // write.
    EXPECT_EQ(packet.stream.getBitPosition(), 32u);
    EXPECT_EQ(packet.stream.size(), 10u);
    EXPECT_EQ(packet.stream.getStatus(), IoStatus::Ok);
}

TEST(BitStream, IntegersInRangeUseTheFewestBits) {
    struct Case {
        S32 value;
        S32 min;
        S32 max;
        U32 bits;
        std::vector<U8> bytes;
    };
    // The value travels as its distance from the minimum, in just enough bits for the whole span.
    // -3 in -10..10 is sent as 7 in 5 bits, because the span is 20, and a range of one value needs
    // no bits. Over the full S32 range the span is 0xFFFFFFFF, which a signed subtraction could
    // not hold; there -1 is sent as 0x7FFFFFFF.
    const Case cases[] = {
        {3, 0, 7, 3, {0x03}},
        {8, 0, 8, 4, {0x08}},
        {-3, -10, 10, 5, {0x07}},
        {100, 100, 100, 0, {}},
        {7, 5, 12, 3, {0x02}},
        {S32_MIN, S32_MIN, S32_MAX, 32, {0x00, 0x00, 0x00, 0x00}},
        {-1, S32_MIN, S32_MAX, 32, {0xFF, 0xFF, 0xFF, 0x7F}},
        {S32_MAX, 0, S32_MAX, 31, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.min) + ".." +
                     std::to_string(c.max));
        BitStreamPacket packet;
        packet.stream.writeIntInRange(c.value, c.min, c.max);
        EXPECT_EQ(packet.stream.getBitPosition(), c.bits);
        EXPECT_EQ(packet.written(), c.bytes) << hexBitStream(packet.written());
        BitStream reader = packet.reader();
        // The reader has to be given the same limits as the writer, because the wire carries
        // neither the width nor the minimum.
        EXPECT_EQ(reader.readIntInRange(c.min, c.max), c.value);
        EXPECT_FALSE(reader.hasError());
    }
}

TEST(BitStream, ValuesBeyondTheirRangeOrTableAreRefused) {
    // 0..8 takes 4 bits, which can carry 15.
    BitStreamPacket ranged;
    // Written as plain bits, because a number outside the range has to be put on the wire by hand.
    ranged.stream.writeUnsigned(15, 4);
    BitStream reader = ranged.reader();
    EXPECT_EQ(reader.readIntInRange(0, 8), 0);
    EXPECT_TRUE(reader.hasError());

    // A table of 5 classes sends 3 bits; 5, 6 and 7 name no class.
    struct Case {
        U32 number;
        U32 bits;
        U32 count;
        S32 read;
    };
    // The number must be below the count: with a count of 1 the bit value 1 is refused, and with a
    // count of 0 even the number 0 is, although no bits are read for it.
    const Case cases[] = {
        {4, 3, 5, 4}, {0, 3, 5, 0}, {5, 3, 5, -1}, {6, 3, 5, -1}, {0, 0, 0, -1}, {1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " of " + std::to_string(c.count));
        BitStreamPacket packet;
        packet.stream.writeClassNumber(c.number, c.bits);
        EXPECT_EQ(packet.stream.getBitPosition(), c.bits);
        // The reader gets 4 bytes whatever was written, so an error here means that the number was
        // refused and not that the data ran out.
        BitStream classReader(packet.bytes.data(), 4);
        EXPECT_EQ(classReader.readClassNumber(c.bits, c.count), c.read);
        EXPECT_EQ(classReader.hasError(), c.read < 0);
    }
}

TEST(BitStream, SignMagnitudeAndUnitFloats) {
    BitStreamPacket signMagnitude;
    // The width of 4 includes the sign, which goes in the lowest bit with the magnitude above it:
    // 1 + (5 << 1) = 0x0B.
    signMagnitude.stream.writeSignMagnitude(-5, 4);
    EXPECT_EQ(signMagnitude.written(), std::vector<U8>{0x0B});
    EXPECT_EQ(signMagnitude.reader().readSignMagnitude(4), -5);

    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    enum Kind { Unit, Signed, Ranged };
    struct Case {
        Kind kind;
        F32 value;
        U32 bits;
        U32 raw;
        F32 readBack;
    };
    // Raw values run from 0 to 2^bits - 1 and are rounded down: 0.5 * 255 = 127.5 is sent as 127
    // and reads back as 127 / 255, slightly under a half. Signed values are first moved from -1..1
    // to 0..1, so zero also becomes 127 and does not come back exactly. In the unit and ranged
    // forms a NaN is sent as 0.
    const Case cases[] = {
        {Unit, 0.0f, 8, 0, 0.0f},
        {Unit, 1.0f, 8, 255, 1.0f},
        {Unit, 0.5f, 8, 127, 127 / 255.0f},
        {Unit, 0.5f, 1, 0, 0.0f},
        {Unit, 1.0f, 32, 0xFFFFFFFF, 1.0f},
        {Unit, 2.0f, 4, 15, 1.0f}, // held to the range
        {Unit, nan, 8, 0, 0.0f},
        {Signed, -1.0f, 8, 0, -1.0f},
        {Signed, 1.0f, 8, 255, 1.0f},
        {Signed, 0.0f, 8, 127, 127 * 2 / 255.0f - 1},
        {Signed, -3.0f, 6, 0, -1.0f},
        {Ranged, 5.0f, 8, 127, 127 * 10 / 255.0f}, // in 0..10
        {Ranged, 15.0f, 8, 255, 10.0f},
        {Ranged, -3.0f, 8, 0, 0.0f},
        {Ranged, nan, 8, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.value) + " in " +
                     std::to_string(c.bits) + " bits");
        BitStreamPacket packet;
        switch (c.kind) {
        case Unit:
            packet.stream.writeUnitFloat(c.value, c.bits);
            break;
        case Signed:
            packet.stream.writeSignedUnitFloat(c.value, c.bits);
            break;
        case Ranged:
            packet.stream.writeFloatInRange(c.value, c.bits, 0.0f, 10.0f);
            break;
        }
        EXPECT_EQ(packet.stream.getBitPosition(), c.bits);
        // Each call to reader() starts again at bit 0, so checking the raw number takes nothing
        // from the decoding below.
        EXPECT_EQ(packet.reader().readUnsigned(c.bits), c.raw);
        BitStream reader = packet.reader();
        F32 read = 0.0f;
        switch (c.kind) {
        case Unit:
            read = reader.readUnitFloat(c.bits);
            break;
        case Signed:
            read = reader.readSignedUnitFloat(c.bits);
            break;
        case Ranged:
            read = reader.readFloatInRange(c.bits, 0.0f, 10.0f);
            break;
        }
        EXPECT_NEAR(read, c.readBack, 1e-6f);
    }
}

// With a precision of 8 the elevation gets 8 bits and the azimuth one more, since it spans a full
// turn and the elevation a half: 17 bits. The azimuth is measured from +y towards +x, with zero in
// the middle of its scale, so +x is a quarter turn on: 0.75 * 511 = 383. The azimuth comes first
// on the wire, leaving its ninth bit as the lowest bit of the second byte.
TEST(BitStream, DirectionsAreAnAzimuthAndAnElevation) {
    struct Case {
        Point3F direction;
        std::vector<U8> bytes;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0xFF, 0xFE, 0x00}},  // azimuth 255 of 511, elevation 127 of 255
        {{1, 0, 0}, {0x7F, 0xFF, 0x00}},  // azimuth 383
        {{0, 0, 1}, {0xFF, 0xFE, 0x01}},  // elevation 255
        {{0, -1, 0}, {0xFF, 0xFF, 0x00}}, // azimuth 511
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction.x) + " " + std::to_string(c.direction.y) + " " +
                     std::to_string(c.direction.z));
        BitStreamPacket packet;
        packet.stream.writeDirection(c.direction, 8);
        EXPECT_EQ(packet.stream.getBitPosition(), 17u);
        EXPECT_EQ(packet.written(), c.bytes) << hexBitStream(packet.written());
    }
    const Point3F directions[] = {
        {0.6f, 0.8f, 0}, {-0.48f, 0.6f, -0.64f}, {0, 0, -1}, {0.36f, -0.48f, 0.8f}};
    for (const Point3F& d : directions) {
        BitStreamPacket packet;
        // At 12 bits one step of either angle is about 0.0008 radians, so rounding both down stays
        // inside the tolerance of 2e-3.
        packet.stream.writeDirection(d, 12);
        BitStream reader = packet.reader();
        Point3F back;
        reader.readDirection(back, 12);
        EXPECT_NEAR(back.x, d.x, 2e-3f);
        EXPECT_NEAR(back.y, d.y, 2e-3f);
        EXPECT_NEAR(back.z, d.z, 2e-3f);
    }
}

TEST(BitStream, TransformsAreATranslationAndThreeQuaternionComponents) {
    Matrix44F placed;
    placed.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
    BitStreamPacket packet;
    packet.stream.writeTransformQuat(placed);
    // Three floats of translation, three of the quaternion and one bit for the sign of w. The size
    // of w need not be sent, as it follows from the unit length of the quaternion.
    EXPECT_EQ(packet.stream.getBitPosition(), 6 * 32 + 1u);
    // 193 bits take 25 bytes. The translation comes first as little-endian floats (1.0 is 00 00 80
    // 3F), then x, y and z, which are zero without a rotation, then the sign bit.
    const std::vector<U8> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00,
                                      0x00, 0x40, 0x40, 0,    0,    0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0x00};
    EXPECT_EQ(packet.written(), expected) << hexBitStream(packet.written());

    // Rotations of either sign of w, including half turns and beyond.
    const AngleAxis4F rotations[] = {
        {{0, 0, 1}, 0.0f},           {{0, 0, 1}, Pi / 2},          {{1, 0, 0}, Pi},
        {{1, 0, 0}, 200 * Pi / 180}, {{0.48f, 0.6f, 0.64f}, 2.5f}, {{0, 0.6f, 0.8f}, -3.0f},
    };
    for (const AngleAxis4F& rotation : rotations) {
        // Matrices are compared and not quaternions, because a quaternion and its negative stand
        // for the same rotation.
        SCOPED_TRACE(rotation.angle);
        Matrix44F m;
        rotation.toMatrix(m);
        // The translation travels as raw floats, so even 1e6 has to come back unchanged.
        m.setColumn(3, Point3F(-4.5f, 1e6f, 0.25f));
        BitStreamPacket out;
        out.stream.writeTransformQuat(m);
        BitStream reader = out.reader();
        Matrix44F back(false);
        reader.readTransformQuat(back);
        EXPECT_FALSE(reader.hasError());
        for (U32 i = 0; i < 16; ++i) {
            EXPECT_NEAR(back.m[i], m.m[i], 1e-5f) << "element " << i;
        }
    }
}

TEST(BitStream, TransformsThatDoNotArriveWholeOrFiniteAreRefused) {
    Matrix44F m;
    m.setColumn(3, Point3F(1, 2, 3));
    BitStreamPacket out;
    out.stream.writeTransformQuat(m);
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    // The translation fills bytes 0 to 11 and x bytes 12 to 15, so y starts at byte 16. The stream
    // began at bit 0, which keeps the floats on byte boundaries.
    std::memcpy(out.bytes.data() + 16, &nan, 4); // the quaternion's y

    struct Case {
        const char* name;
        U32 size;
    };
    // 25 bytes are the whole record. 20 bytes end right after y, so z and the sign of w are
    // missing.
    const Case cases[] = {{"not a number", 25}, {"cut short", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitStream reader(out.bytes.data(), c.size);
        // This matrix starts with 0 in its first element. The transform sent has 1 there, so a
        // reader that stored its result before checking it would be noticed.
        Matrix44F back(false);
        reader.readTransformQuat(back);
        EXPECT_TRUE(reader.hasError());
        EXPECT_EQ(back.m[0], 0.0f); // untouched
    }
}

TEST(BitStream, PackedPointsChooseTheirClassByDistanceFromTheOrigin) {
    const Point3F origin(10, 20, 30);
    struct Case {
        const char* name;
        Point3F p;
        bool useOrigin;
        U32 bits;
        std::vector<U8> bytes;
    };
    // A 2-bit class comes first, then three offsets from the origin in steps of 0.01, as sign and
    // magnitude. Class 0 gives each offset 9 bits, 2 + 3 * 9 = 29, and so reaches 255 steps; class
    // 2 gives 13 bits, reaching 4095. An offset of 50 units is 5000 steps, too many for class 2,
    // so class 3 sends three raw floats: 2 + 96 = 98 bits.
    const Case cases[] = {
        {"1 unit: class 0, offset 100", {11, 20, 30}, true, 29, {0x20, 0x03, 0x00, 0x00}},
        {"-2.5 units: class 0, offset -250", {7.5f, 20, 30}, true, 29, {0xD4, 0x07, 0x00, 0x00}},
        {"30 units: class 2, offset 3000",
         {10, 50, 30},
         true,
         41,
         {0x02, 0x00, 0xB8, 0x0B, 0x00, 0x00}},
        {"50 units: raw floats", {10, 20, 80}, true, 98, {}},
        {"no origin: raw floats",
         {1.5f, -2, 4},
         false,
         98,
         {0x03, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitStreamPacket packet;
        if (c.useOrigin) {
            packet.stream.setPackOrigin(origin);
        }
        packet.stream.writePackedPoint(c.p, 0.01f);
        EXPECT_EQ(packet.stream.getBitPosition(), c.bits);
        // An empty list means that only the bit count is checked.
        if (!c.bytes.empty()) {
            EXPECT_EQ(packet.written(), c.bytes) << hexBitStream(packet.written());
        }
        BitStream reader = packet.reader();
        // Offsets mean nothing without the origin they were measured from, and the origin is not
        // in the packet, so both ends must set the same one.
        if (c.useOrigin) {
            reader.setPackOrigin(origin);
        }
        Point3F back;
        reader.readPackedPoint(back, 0.01f);
        EXPECT_FALSE(reader.hasError());
        EXPECT_NEAR(back.x, c.p.x, 1e-4f);
        EXPECT_NEAR(back.y, c.p.y, 1e-4f);
        EXPECT_NEAR(back.z, c.p.z, 1e-4f);
    }
}

TEST(BitStream, RawPackedPointsMustBeFinite) {
    BitStreamPacket packet;
    // No origin is set, so the point goes out as raw floats and the infinity reaches the reader.
    // The writer does not refuse it; the check is made on reading.
    packet.stream.writePackedPoint(Point3F(std::numeric_limits<F32>::infinity(), 0, 0), 0.01f);
    BitStream reader = packet.reader();
    // The sevens show whether a refused point left the destination alone.
    Point3F back(7, 7, 7);
    reader.readPackedPoint(back, 0.01f);
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(back.x, 7.0f);
}

TEST(BitStream, PacketScratchStreamReusesOneBufferOfAPacket) {
    BitStream& writer = BitStream::packetScratchStream();
    EXPECT_EQ(writer.size(), 1500u);
    writer.writeUnsigned(0xABCD, 16);
    U8* buffer = writer.getBuffer();
    // The low byte of 0xABCD is stored first.
    EXPECT_EQ(buffer[0], 0xCD);

    // Asking for the stream again rewinds it but keeps the buffer's contents, which is how the two
    // bytes just written can be read. Both references name one object, so a caller still using the
    // earlier one would find its position moved.
    BitStream& reader = BitStream::packetScratchStream(2);
    EXPECT_EQ(&reader, &writer);
    EXPECT_EQ(reader.tell(), 0u);
    EXPECT_EQ(reader.readUnsigned(16), 0xABCDu);
    // The 17th bit lies beyond the two readable bytes.
    reader.readBool();
    EXPECT_TRUE(reader.hasError()); // readable only up to the given size
    // This further call also clears the error left by the read above.
    BitStream& small = BitStream::packetScratchStream(2);
    std::vector<U8> block(1500, 0x5A);
    EXPECT_TRUE(small.writeBytes(1500, block.data())); // but writable over the whole buffer
    EXPECT_FALSE(small.hasError());
    // A request for more than the buffer holds is cut to 1500.
    EXPECT_EQ(BitStream::packetScratchStream(4000).size(), 1500u);
}

TEST(ResizeBitStream, GrowsBeforeWritesAndKeepsWhatWasWritten) {
    ResizeBitStream stream(8);
    EXPECT_EQ(stream.size(), 16u);
    // 100 records of 9 bits need 900 bits, or 113 bytes, so the stream has to grow well past its
    // 16. The odd width also moves the records across byte boundaries, so growth must keep partly
    // filled bytes.
    for (U32 i = 0; i < 100; ++i) {
        // Has to come before the writes, as writing does not enlarge the buffer by itself.
        stream.ensureRoom();
        stream.writeUnsigned(i, 8);
        stream.writeBool(i % 3 == 0);
    }
    EXPECT_FALSE(stream.hasError());
    EXPECT_GE(stream.size(), stream.tell() + 1);
    // The buffer is fetched only after the last write, since growing may have moved it.
    BitStream reader(stream.getBuffer(), stream.tell());
    for (U32 i = 0; i < 100; ++i) {
        // One wrong record makes those after it meaningless, so the test stops at the first
        // mismatch.
        ASSERT_EQ(reader.readUnsigned(8), i);
        ASSERT_EQ(reader.readBool(), i % 3 == 0);
    }

    ResizeBitStream fixed(4, 4);
    const U8 block[8] = {};
    // 64 bits are 8 bytes, twice what this stream holds.
    fixed.writeBits(64, block); // no ensureRoom: refused
    EXPECT_TRUE(fixed.hasError());
    EXPECT_EQ(fixed.size(), 4u);
}
