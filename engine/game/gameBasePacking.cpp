// GameBase: its ghost updates and the urgency of each.
#include "game/gameBase.h"

#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "sim/netConnection.h"

namespace {

// Weights of the update priority.
constexpr F32 SkipWeight = 0.5f * 0.2f;
constexpr F32 TypeWeight = 0.2f;
constexpr F32 DirectionWeight = 1.0f;
constexpr F32 DistanceWeight = 0.4f;
constexpr F32 PlayerWeight = 0.75f;
constexpr F32 ProjectileWeight = 0.3f;
constexpr F32 NuggetWeight = 0.45f;
constexpr F32 ItemWeight = 0.25f;
constexpr F32 NearestSquaredDistance = 0.001f;

// Unit floats hold 0 to 1; a scale outside 0 to 1024 is held to that range. The value is
// moved up by half a step, so that the truncating writer sends the nearest step: a scale of
// 1 would otherwise reach ghosts 1.6% small.
F32 scaleToUnit(F32 value, U32 bitCount) {
    const F32 halfStep = 0.5f / static_cast<F32>((1u << bitCount) - 1u);
    const F32 unit = value / GameBase::ScaleRange + halfStep;
    return unit < 0.0f ? 0.0f : (unit > 1.0f ? 1.0f : unit);
}

} // namespace

F32 GameBase::updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) {
    const Point3F d = getWorldBox().center() - query->position;
    F32 s = mDot(d, d);
    if (s == 0.0f) {
        s = NearestSquaredDistance;
    }
    const F32 visible = query->visibleDistanceSquared;
    const F32 distance = visible > s ? 1.0f - s * query->inverseVisibleDistanceSquared : 0.0f;
    const F32 direction = mDot(d, query->orientation) > 0.0f ? 1.0f : 0.0f;
    F32 type = 0.0f;
    const U32 types = getTypeMask();
    if (types & PlayerObjectType) {
        type = PlayerWeight;
    } else if (types & ProjectileObjectType) {
        type = ProjectileWeight;
    } else if (getInventoryNuggetID() >= 0) {
        type = NuggetWeight;
    } else if (types & ItemObjectType) {
        type = ItemWeight;
    }
    return F32(skipCount) * SkipWeight + type * TypeWeight + direction * DirectionWeight +
           distance * DistanceWeight;
}

// ---- Writing ------------------------------------------------------------------------------

void GameBase::packScale(BitStream* stream) {
    const Point3F& scale = getScale();
    stream->writeUnitFloat(scaleToUnit(scale.x, ScaleXYBits), ScaleXYBits);
    stream->writeUnitFloat(scaleToUnit(scale.y, ScaleXYBits), ScaleXYBits);
    stream->writeUnitFloat(scaleToUnit(scale.z, ScaleZBits), ScaleZBits);
}

U32 GameBase::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 remaining = Parent::packUpdate(connection, mask, stream);
    if ((mask & InitialUpdateMask) && !(mask & DataBlockMask)) {
        Con::logWarning("GameBase::packUpdate -- InitialUpdateMask set and DataBlockMask not set");
        Con::logWarning("   GameBase:     %s", debugString());
        if (mDataBlock) {
            Con::logWarning("   GameBaseData: %s", mDataBlock->debugString());
        } else {
            Con::logWarning("   GameBaseData is NULL");
        }
    }
    if (stream->writeBool((mask & ScaleMask) != 0)) {
        packScale(stream);
    }
    if (stream->writeBool((mask & DataBlockMask) && mDataBlock)) {
        DataBlockWire::writeId(stream, mDataBlock->getId());
    } else if (!mDataBlock) {
        Con::logWarning("GameBase::packData() -- NULL datablock -- %s", debugString());
        remaining |= DataBlockMask;
    }
    if (stream->writeBool((mask & EffectIdMask) != 0)) {
        if (stream->writeBool(effectIdRefCount() > 0)) {
            stream->writeUnsigned(effectId(), EffectIdBits);
        }
    }
    packEffects(mask, stream);
    return remaining;
}

// ---- Reading ------------------------------------------------------------------------------

bool GameBase::unpackScale(BitStream* stream) {
    Point3F scale;
    scale.x = stream->readUnitFloat(ScaleXYBits) * ScaleRange;
    scale.y = stream->readUnitFloat(ScaleXYBits) * ScaleRange;
    scale.z = stream->readUnitFloat(ScaleZBits) * ScaleRange;
    if (stream->hasError()) {
        return false;
    }
    setScale(scale);
    return true;
}

bool GameBase::unpackDataBlock(NetConnection* connection, BitStream* stream) {
    const S32 id = S32(DataBlockWire::readId(stream));
    if (stream->hasError()) {
        return false;
    }
    SimObject* object = Sim::lookupObjectById(SimObjectId(id));
    GameBaseData* dataBlock = asGameBaseData(object);
    if (!dataBlock) {
        Con::logError("failed to find datablock with ID: %d", id);
        NetConnection::setPacketError("Invalid packet GameBase::unpackUpdate() -- no datablock "
                                      "with id");
        return false;
    }
    if (!setDataBlock(dataBlock)) {
        Con::logError("failed to set datablock");
        NetConnection::setPacketError("Invalid packet GameBase::unpackUpdate() -- couldn't set "
                                      "datablock");
        return false;
    }
    return true;
}

void GameBase::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The scale, datablock, effect id and effects; reading stops at a refused part.
    const auto readParts = [&] {
        if (stream->hasError()) {
            return;
        }
        if (stream->readBool() && !unpackScale(stream)) {
            return;
        }
        if (stream->readBool() && !unpackDataBlock(connection, stream)) {
            return;
        }
        if (stream->readBool()) {
            const U16 id = stream->readBool() ? U16(stream->readUnsigned(EffectIdBits)) : U16(0);
            if (stream->hasError()) {
                return;
            }
            setEffectIdFromNetwork(id);
        }
        unpackEffects(stream);
        if (stream->hasError()) {
            return;
        }
        // Every game object works from its datablock, and one can never be added without
        // it: an update that leaves the ghost without one is refused before its class reads
        // on.
        if (!mDataBlock) {
            Con::logError("no datablock in GameBase::unpackUpdate()");
            NetConnection::setPacketError(
                "Invalid packet GameBase::unpackUpdate() -- no datablock");
        }
    };
    readParts();
    // An update cut short is refused here too, so that a class that stops reading once this
    // part failed still reports the packet as bad.
    if (stream->hasError() && !NetConnection::getPacketError()[0]) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
    }
}
