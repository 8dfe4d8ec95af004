// The words datablocks and the objects that name them write to their streams: references
// to datablocks, colours as unit floats, and floats truncated into a field's bits, whole or
// in hundredths. Each word has one contract, here.
#pragma once

#include "console/simDatablock.h"

class BitStream;
struct ColorF;
struct Point3F;

namespace DataBlockWire {

// A datablock id travels as id - 3 in 12 bits, which carry every datablock id, 3 to 4098.
constexpr U32 IdBits = 12;
static_assert((1u << IdBits) == SimDataBlock::IdCount, "the id bits carry every datablock id");

// Whether the id is one a datablock sent to clients can have.
bool isSentId(SimObjectId id);

// A reference: a flag and, when it is set, the id in IdBits. An id no sent datablock has (0,
// or one outside 3 to 4098, which a datablock made with "new" takes) goes as no reference,
// since no client knows such a datablock.
void writeReference(BitStream* stream, SimObjectId id);
// The block's id, or the id received for it while it is unresolved.
void writeReference(BitStream* stream, const SimObject* block, SimObjectId receivedId);
// 0 when no reference was sent.
SimObjectId readReference(BitStream* stream);

// An id without a flag, where a datablock is always there to name. The caller sends only
// ids isSentId accepts; another goes as its low 12 bits less 3.
void writeId(BitStream* stream, SimObjectId id);
SimObjectId readId(BitStream* stream);

// Red, green and blue, each a unit float in bitCount bits (clamped to 0..1 on the way);
// alpha does not travel.
void writeUnitRgb(BitStream* stream, const ColorF& color, U32 bitCount);
void readUnitRgb(BitStream* stream, ColorF& color, U32 bitCount);
// The same with alpha last.
void writeUnitRgba(BitStream* stream, const ColorF& color, U32 bitCount);
void readUnitRgba(BitStream* stream, ColorF& color, U32 bitCount);

// A float truncated toward zero into 0 to 2^31 - 1: below zero gives 0. Values out of the
// field's range are a script's mistake and only need to stay defined; writeUnsigned keeps
// their low bits.
U32 truncated(F32 value);

// value * 100, truncated, in bitCount bits; it reads back as a multiple of 0.01.
void writeHundredths(BitStream* stream, F32 value, U32 bitCount);
F32 readHundredths(BitStream* stream, U32 bitCount);
// x, y and z, each in hundredths.
void writeHundredths(BitStream* stream, const Point3F& point, U32 bitCount);
void readHundredths(BitStream* stream, Point3F& point, U32 bitCount);

} // namespace DataBlockWire
