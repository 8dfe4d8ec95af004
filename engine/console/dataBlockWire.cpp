// The datablock wire words: references, unit colours, truncation and hundredths.
#include "console/dataBlockWire.h"

#include "core/bitStream.h"
#include "math/mColor.h"
#include "math/mPoint.h"

namespace DataBlockWire {

namespace {
constexpr U32 LargestTruncated = 2147483647u;
constexpr F32 PerHundredth = 0.01f;
} // namespace

bool isSentId(SimObjectId id) {
    return id >= SimDataBlock::FirstId && id <= SimDataBlock::LastId;
}

// The flag goes first so that readReference knows whether id bits follow. For an id of 0 only the
// false flag is written.
void writeReference(BitStream* stream, SimObjectId id) {
    if (stream->writeBool(isSentId(id))) {
        writeId(stream, id);
    }
}

// Falling back to receivedId lets a reference that is still unresolved be passed on unchanged.
void writeReference(BitStream* stream, const SimObject* block, SimObjectId receivedId) {
    writeReference(stream, block ? block->getId() : receivedId);
}

SimObjectId readReference(BitStream* stream) {
    return stream->readBool() ? readId(stream) : 0;
}

// Id 3 goes as 0, id 10 as 7 and id 4098 as 4095, the largest value 12 bits hold.
void writeId(BitStream* stream, SimObjectId id) {
    stream->writeUnsigned(id - SimDataBlock::FirstId, IdBits);
}

SimObjectId readId(BitStream* stream) {
    return SimObjectId(stream->readUnsigned(IdBits) + SimDataBlock::FirstId);
}

void writeUnitRgb(BitStream* stream, const ColorF& color, U32 bitCount) {
    stream->writeUnitFloat(color.red, bitCount);
    stream->writeUnitFloat(color.green, bitCount);
    stream->writeUnitFloat(color.blue, bitCount);
}

void readUnitRgb(BitStream* stream, ColorF& color, U32 bitCount) {
    color.red = stream->readUnitFloat(bitCount);
    color.green = stream->readUnitFloat(bitCount);
    color.blue = stream->readUnitFloat(bitCount);
}

void writeUnitRgba(BitStream* stream, const ColorF& color, U32 bitCount) {
    writeUnitRgb(stream, color, bitCount);
    stream->writeUnitFloat(color.alpha, bitCount);
}

// Alpha is read last, matching writeUnitRgba; a different order would mix up the channels.
void readUnitRgba(BitStream* stream, ColorF& color, U32 bitCount) {
    readUnitRgb(stream, color, bitCount);
    color.alpha = stream->readUnitFloat(bitCount);
}

// As an F32 the limit rounds up to 2147483648, so any value below it fits the cast. NaN fails the
// first comparison and gives 0.
U32 truncated(F32 value) {
    return value > 0.0f ? value < F32(LargestTruncated) ? U32(value) : LargestTruncated : 0u;
}

// For example, 1.239 becomes 123 and reads back as about 1.23. In 8 bits, 3.0 becomes 300, keeps
// its low bits as 44 and reads back as about 0.44.
void writeHundredths(BitStream* stream, F32 value, U32 bitCount) {
    stream->writeUnsigned(truncated(value * 100.0f), bitCount);
}

F32 readHundredths(BitStream* stream, U32 bitCount) {
    return F32(stream->readUnsigned(bitCount)) * PerHundredth;
}

// Each coordinate is truncated separately, so a negative one arrives as 0.
void writeHundredths(BitStream* stream, const Point3F& point, U32 bitCount) {
    writeHundredths(stream, point.x, bitCount);
    writeHundredths(stream, point.y, bitCount);
    writeHundredths(stream, point.z, bitCount);
}

void readHundredths(BitStream* stream, Point3F& point, U32 bitCount) {
    point.x = readHundredths(stream, bitCount);
    point.y = readHundredths(stream, bitCount);
    point.z = readHundredths(stream, bitCount);
}

} // namespace DataBlockWire
