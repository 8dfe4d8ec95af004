// The datablock wire words through a real bit stream: which ids a reference carries, the
// bits each word takes, truncation at its edges, hundredths and unit colours.
#include "console/dataBlockWire.h"

#include "core/bitStream.h"
#include "math/mColor.h"
#include "math/mPoint.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Round-trips datablock values through a small buffer and compares what arrives with what was
// sent. The reference, id, hundredths and colour tests build a WireBuffer, whose two streams cover
// the same zeroed bytes but keep separate positions, so `in` starts at bit 0 after `out` has
// written. `bytes` is declared first because members are built in that order and both streams take
// its address. Bit positions are checked as well as values, since a reader taking a different
// number of bits than the writer would shift whatever follows. Truncation is checked without a
// stream.
struct WireBuffer {
    U8 bytes[64] = {};
    BitStream out{bytes, sizeof(bytes)};
    BitStream in{bytes, sizeof(bytes)};
};

} // namespace

TEST(DataBlockWireReference, OnlyIdsASentDatablockCanHaveTravel) {
    struct Case {
        SimObjectId id;
        SimObjectId received;
    };
    // An id travels less 3 in twelve bits, which hold 0 to 4095, so 3 to 4098 arrive intact and
    // the ids on either side arrive as 0.
    const Case cases[] = {
        {0, 0},       {1, 0},    {2, 0},    {3, 3},           {4, 4},
        {4098, 4098}, {4099, 0}, {5000, 0}, {0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WireBuffer wire;
        DataBlockWire::writeReference(&wire.out, c.id);
        // An id that cannot travel costs a single bit; one that can costs that bit plus IdBits, 13
        // in all.
        EXPECT_EQ(wire.out.getBitPosition(), c.received ? 1 + DataBlockWire::IdBits : 1u);
        EXPECT_EQ(DataBlockWire::readReference(&wire.in), c.received);
        EXPECT_EQ(wire.in.getBitPosition(), wire.out.getBitPosition());
    }
}

TEST(DataBlockWireReference, TheBlockGoesBeforeTheIdReceivedForIt) {
    SimObject block;
    block.setId(40);
    struct Case {
        const SimObject* block;
        SimObjectId receivedId;
        SimObjectId sent;
    };
    // A block wins over a received id: its own 40 is sent even beside 7. Without a block the
    // received id goes out.
    const Case cases[] = {{&block, 0, 40}, {&block, 7, 40}, {nullptr, 7, 7}, {nullptr, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receivedId);
        WireBuffer wire;
        DataBlockWire::writeReference(&wire.out, c.block, c.receivedId);
        EXPECT_EQ(DataBlockWire::readReference(&wire.in), c.sent);
    }
}

TEST(DataBlockWireId, AnIdWithoutFlagTakesTwelveBits) {
    for (SimObjectId id : {3u, 100u, 4098u}) {
        SCOPED_TRACE(id);
        WireBuffer wire;
        DataBlockWire::writeId(&wire.out, id);
        EXPECT_EQ(wire.out.getBitPosition(), DataBlockWire::IdBits);
        // The low byte comes first: 4098 travels as 4095, leaving 0xFF and then 0x0F.
        EXPECT_EQ(wire.bytes[0] | (wire.bytes[1] << 8), S32(id - 3));
        EXPECT_EQ(DataBlockWire::readId(&wire.in), id);
    }
}

TEST(DataBlockWireTruncation, GoesTowardZeroAndStaysDefinedOutsideTheRange) {
    struct Case {
        F32 value;
        U32 truncated;
    };
    // Casting NaN or an out-of-range float to an integer is undefined in C++, so these inputs need
    // fixed results: 0, or the largest S32.
    const Case cases[] = {
        {2.9f, 2},
        {0.0f, 0},
        {-0.5f, 0},
        {-1e9f, 0},
        {std::numeric_limits<F32>::quiet_NaN(), 0},
        {1e10f, 2147483647u},
        {std::numeric_limits<F32>::infinity(), 2147483647u},
        {16777216.0f, 16777216u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DataBlockWire::truncated(c.value), c.truncated);
    }
}

TEST(DataBlockWireHundredths, KeepWholeHundredthsAndDropTheRest) {
    struct Case {
        F32 value;
        U32 bits;
        F32 received;
    };
    // 1.239 becomes 123.9 hundredths, is cut to 123 and returns as 1.23. 600 makes 60000, which
    // still fits 16 bits, and a negative value arrives as 0.
    const Case cases[] = {
        {1.239f, 16, 1.23f},
        {0.5f, 14, 0.5f},
        {-2.0f, 16, 0.0f},
        {600.0f, 16, 600.0f},
        // 70000 hundredths do not fit 16 bits: the low bits travel.
        {700.0f, 14, F32(70000 & 0x3FFF) * 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WireBuffer wire;
        DataBlockWire::writeHundredths(&wire.out, c.value, c.bits);
        EXPECT_EQ(wire.out.getBitPosition(), c.bits);
        EXPECT_FLOAT_EQ(DataBlockWire::readHundredths(&wire.in, c.bits), c.received);
    }
    WireBuffer wire;
    DataBlockWire::writeHundredths(&wire.out, Point3F(1.0f, 2.5f, 0.07f), 14);
    Point3F point;
    DataBlockWire::readHundredths(&wire.in, point, 14);
    EXPECT_EQ(wire.in.getBitPosition(), 42u);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 2.5f);
    EXPECT_FLOAT_EQ(point.z, 0.07f);
}

TEST(DataBlockWireColour, ChannelsTravelClampedToUnitAndAlphaOnlyWhenAsked) {
    const ColorF sent(1.5f, -0.25f, 0.5f, 0.25f);
    WireBuffer rgb;
    DataBlockWire::writeUnitRgb(&rgb.out, sent, 7);
    EXPECT_EQ(rgb.out.getBitPosition(), 21u);
    ColorF received(0.0f, 0.0f, 0.0f, 0.75f);
    DataBlockWire::readUnitRgb(&rgb.in, received, 7);
    EXPECT_EQ(received.red, 1.0f);
    EXPECT_EQ(received.green, 0.0f);
    // 0.5 x 127 is 63.5 and is cut to 63, not rounded to 64.
    EXPECT_EQ(received.blue, 63.0f / 127.0f);
    EXPECT_EQ(received.alpha, 0.75f);

    WireBuffer rgba;
    DataBlockWire::writeUnitRgba(&rgba.out, sent, 8);
    EXPECT_EQ(rgba.out.getBitPosition(), 32u);
    DataBlockWire::readUnitRgba(&rgba.in, received, 8);
    EXPECT_EQ(received.alpha, 63.0f / 255.0f);
}
