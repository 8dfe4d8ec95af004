// What datablocks write to their streams in several places: references to other datablocks
// and colours as unit floats.
#pragma once

#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/gameBase.h"
#include "math/mColor.h"

namespace DataBlockStreams {

// The block's id, or the id received for it while it is unresolved: (id - 3) in 12 bits
// behind a presence flag.
inline void writeReference(BitStream* stream, const SimObject* block, SimObjectId receivedId) {
    const SimObjectId id = block ? block->getId() : receivedId;
    if (stream->writeBool(id != 0)) {
        stream->writeUnsigned(id - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
    }
}

inline SimObjectId readReference(BitStream* stream) {
    if (!stream->readBool()) {
        return 0;
    }
    return SimObjectId(stream->readUnsigned(GameBase::DataBlockIdBits) + SimDataBlock::FirstId);
}

// Red, green and blue, each a unit float in bitCount bits; alpha does not travel.
inline void writeUnitRgb(BitStream* stream, const ColorF& color, U32 bitCount) {
    stream->writeUnitFloat(color.red, bitCount);
    stream->writeUnitFloat(color.green, bitCount);
    stream->writeUnitFloat(color.blue, bitCount);
}

inline void readUnitRgb(BitStream* stream, ColorF& color, U32 bitCount) {
    color.red = stream->readUnitFloat(bitCount);
    color.green = stream->readUnitFloat(bitCount);
    color.blue = stream->readUnitFloat(bitCount);
}

} // namespace DataBlockStreams
