// The pieces the vehicle datablocks write to their streams: datablock references and points.
#pragma once

#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/gameBase.h"
#include "math/mPoint.h"

namespace VehicleStreams {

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

inline void writePoint(BitStream* stream, const Point3F& point) {
    stream->write(point.x);
    stream->write(point.y);
    stream->write(point.z);
}

inline void readPoint(BitStream* stream, Point3F& point) {
    stream->read(&point.x);
    stream->read(&point.y);
    stream->read(&point.z);
}

} // namespace VehicleStreams
