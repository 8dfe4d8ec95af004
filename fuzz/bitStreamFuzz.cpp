// Fuzz target: BitStream's typed reads as packet readers use them. The packet says itself
// which read comes next (a 5-bit operation number before each) and with which bit counts and
// ranges, so every encoding is read at every alignment and after every other. What a read
// returns without setting the error flag must lie inside its encoding's range. Seeds: packets
// written by the matching writes.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Runs a BitStream through a sequence of reads that the packet itself chooses, and traps when a
// result breaks its encoding's range. The entry point loops over readOne, which takes an
// operation's parameters from the stream and then makes the read under test. The string history
// and the pack origin carry over from one operation to the next, so earlier operations affect
// later ones. The seeds write the same layout by hand, so a change to the enum's order or to a
// case in readOne needs the same change there.
enum Operation : U32 {
    OpBool,
    OpUnsigned,
    OpIntInRange,
    OpSignMagnitude,
    OpUnitFloat,
    OpSignedUnitFloat,
    OpFloatInRange,
    OpDirection,
    OpTransform,
    OpPackOrigin,
    OpPackedPoint,
    OpClassNumber,
    OpString,
    OpBytes,
    OpWords,
    OpColors,
    OperationCount,
};
// Five bits hold 0 to 31 and the reader reduces them modulo the 16 operations, so 17 is read as
// OpUnsigned.
constexpr U32 OperationBits = 5;

void check(bool holds) {
    if (!holds) {
        // A trap stops the process in every build, where assert would vanish under NDEBUG.
        __builtin_trap();
    }
}

// A bit count from 1 to 32.
U32 readBitCount(BitStream& stream) {
    // The packet stores one less than the count, so 12 means 13 bits.
    return stream.readUnsigned(5) + 1;
}

void readOne(BitStream& stream, U32 operation, char* history) {
    switch (operation) {
    case OpBool:
        stream.readBool();
        break;
    case OpUnsigned: {
        const U32 bits = readBitCount(stream);
        const U32 value = stream.readUnsigned(bits);
        // 32 is tested first because shifting a 32-bit value by 32 is undefined.
        check(bits == 32 || value < (1u << bits));
        break;
    }
    case OpIntInRange: {
        const S32 min = stream.readSignMagnitude(32);
        // Added as unsigned because the sum can pass the largest S32. It then wraps below min, and
        // the test on the next line skips that range. With min -50 and 100 added, max is 50.
        const S32 max = S32(U32(min) + stream.readUnsigned(31));
        if (max >= min) {
            const S32 value = stream.readIntInRange(min, max);
            check(stream.hasError() || (value >= min && value <= max));
        }
        break;
    }
    case OpSignMagnitude:
        stream.readSignMagnitude(readBitCount(stream));
        break;
    case OpUnitFloat: {
        const F32 value = stream.readUnitFloat(readBitCount(stream));
        // Checked even after a read error, and a NaN fails it too, since both comparisons are then
        // false.
        check(value >= 0.0f && value <= 1.0f);
        break;
    }
    case OpSignedUnitFloat: {
        const F32 value = stream.readSignedUnitFloat(readBitCount(stream));
        // The margin of 0.0001 allows for rounding in the conversion to float.
        check(value >= -1.0001f && value <= 1.0001f);
        break;
    }
    case OpFloatInRange: {
        const U32 bits = readBitCount(stream);
        F32 min = 0.0f;
        F32 max = 0.0f;
        // The limits are raw floats from the packet and can be NaN, infinite or reversed, so the
        // result is not checked against them.
        stream.read(&min);
        stream.read(&max);
        stream.readFloatInRange(bits, min, max);
        break;
    }
    case OpDirection: {
        Point3F direction;
        stream.readDirection(direction, stream.readUnsigned(4) + 1);
        check(std::fabs(direction.x) <= 1.0001f && std::fabs(direction.y) <= 1.0001f &&
              std::fabs(direction.z) <= 1.0001f);
        break;
    }
    case OpTransform: {
        Matrix44F transform(true);
        stream.readTransformQuat(transform);
        break;
    }
    case OpPackOrigin: {
        Point3F origin;
        // The origin is kept only when the read succeeds. It then stays in the stream for the
        // packed points that follow.
        if (stream.readPoint3F(&origin)) {
            stream.setPackOrigin(origin);
        }
        break;
    }
    case OpPackedPoint: {
        Point3F point(7.0f, 7.0f, 7.0f);
        // The second argument is read from the stream before the point itself, so a writer must
        // put it first.
        stream.readPackedPoint(point, stream.readFloatInRange(16, 0.001f, 100.0f));
        check(stream.hasError() || (std::isfinite(point.x) && std::isfinite(point.y) &&
                                    std::isfinite(point.z)));
        break;
    }
    case OpClassNumber: {
        const U32 bits = stream.readUnsigned(4) + 1;
        const U32 count = stream.readUnsigned(16);
        const S32 number = stream.readClassNumber(bits, count);
        // -1 is the one result allowed outside the range; with a count of 0 it is the only one
        // that passes.
        check(number == -1 || U32(number) < count);
        break;
    }
    case OpString: {
        char text[BitStream::StringHistorySize];
        // The caller owns the history buffer, which lives as long as the stream, so the pointer
        // stays valid after this call.
        stream.setStringHistory(stream.readBool() ? history : nullptr);
        stream.readSizedString(text);
        // The text must be terminated inside its buffer, after a failed read as well.
        check(std::memchr(text, '\0', sizeof(text)) != nullptr);
        break;
    }
    case OpBytes: {
        U8 bytes[256];
        // An 8-bit length is at most 255, so it fits the 256 bytes.
        stream.readBytes(stream.readUnsigned(8), bytes);
        break;
    }
    case OpWords: {
        U32 word = 0;
        U16 half = 0;
        F32 number = 0.0f;
        stream.read(&word);
        stream.read(&half);
        stream.read(&number);
        break;
    }
    case OpColors: {
        ColorI color;
        ColorF shade;
        stream.readColorI(&color);
        stream.readColorF(&shade);
        break;
    }
    default:
        break;
    }
}

// The writes matching readOne for the seeds.
std::string packet(const std::function<void(BitStream&)>& write) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    write(stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

void writeOp(BitStream& stream, U32 operation) {
    stream.writeUnsigned(operation, OperationBits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the copy below within the packet buffer.
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    U8 buffer[BitStream::PacketSizeBytes];
    memcpy(buffer, data, size);
    BitStream stream(buffer, U32(size));
    char history[BitStream::StringHistorySize] = "";
    // Each pass reads at least the operation number, so the loop ends when the packet runs out or
    // a read fails.
    while (!stream.hasError() && stream.bytesLeft() > 0) {
        readOne(stream, stream.readUnsigned(OperationBits) % OperationCount, history);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("numbers.bin", packet([](BitStream& s) {
        writeOp(s, OpBool);
        s.writeBool(true);
        writeOp(s, OpUnsigned);
        s.writeUnsigned(12, 5);
        s.writeUnsigned(3000, 13);
        writeOp(s, OpIntInRange);
        // Read back as min = -50 and max = -50 + 100 = 50, the same range the write of 20 uses.
        s.writeSignMagnitude(-50, 32);
        s.writeUnsigned(100, 31);
        s.writeIntInRange(20, -50, 50);
        writeOp(s, OpSignMagnitude);
        s.writeUnsigned(9, 5);
        s.writeSignMagnitude(-300, 10);
        writeOp(s, OpUnitFloat);
        s.writeUnsigned(7, 5);
        s.writeUnitFloat(0.25f, 8);
        writeOp(s, OpSignedUnitFloat);
        s.writeUnsigned(9, 5);
        s.writeSignedUnitFloat(-0.5f, 10);
        writeOp(s, OpFloatInRange);
        s.writeUnsigned(11, 5);
        s.write(-10.0f);
        s.write(10.0f);
        s.writeFloatInRange(3.5f, 12, -10.0f, 10.0f);
        writeOp(s, OpWords);
        s.write(U32(0xDEADBEEF));
        s.write(U16(77));
        s.write(1.5f);
    }));
    seeds.add("geometry.bin", packet([](BitStream& s) {
        writeOp(s, OpDirection);
        s.writeUnsigned(7, 4);
        s.writeDirection(Point3F(0.0f, 0.6f, 0.8f), 8);
        writeOp(s, OpTransform);
        Matrix44F transform(true);
        transform.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
        s.writeTransformQuat(transform);
        writeOp(s, OpPackOrigin);
        s.writePoint3F(Point3F(100.0f, 200.0f, 0.0f));
        // The writer sets the origin at the same point as the reader, since both sides need the
        // same one for the packed points below.
        s.setPackOrigin(Point3F(100.0f, 200.0f, 0.0f));
        for (F32 offset : {0.5f, 40.0f, 5000.0f}) {
            writeOp(s, OpPackedPoint);
            // Sixteen bits over this range give steps of about 0.0015, so the reader gets a value
            // near 0.01 while the writer uses 0.01 itself.
            s.writeFloatInRange(0.01f, 16, 0.001f, 100.0f);
            s.writePackedPoint(Point3F(100.0f + offset, 200.0f, offset), 0.01f);
        }
        writeOp(s, OpColors);
        s.writeColorI(ColorI(1, 2, 3, 4));
        s.writeColorF(ColorF(0.5f, 0.25f, 1.0f, 1.0f));
    }));
    seeds.add("strings.bin", packet([](BitStream& s) {
        // Starts empty like the reader's history, as both sides must hold the same text before
        // each string.
        char history[BitStream::StringHistorySize] = "";
        for (const char* text : {"hello there", "hello world", "", "MissionGroup/Trees"}) {
            writeOp(s, OpString);
            s.writeBool(true);
            s.setStringHistory(history);
            s.writeSizedString(text);
        }
        writeOp(s, OpString);
        s.writeBool(false);
        s.setStringHistory(nullptr);
        s.writeSizedString("no history");
        writeOp(s, OpClassNumber);
        // 5 stands for 6 bits, enough for the 40 classes; 17 is below 40, so the reader's check
        // holds.
        s.writeUnsigned(5, 4);
        s.writeUnsigned(40, 16);
        s.writeClassNumber(17, 6);
        writeOp(s, OpBytes);
        // The length goes first in 8 bits, matching the read in OpBytes.
        s.writeUnsigned(4, 8);
        s.writeBytes(4, "abcd");
    }));
}
