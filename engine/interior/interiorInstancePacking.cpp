// The interior's ghost update: the initial block (file, CRC, flags, placement, alarm mode,
// sounds, skus) and the later changes (placement, alarm, switched light groups, sounds,
// texture swap, skus). Reading stops at the first error, with the packet error set.
#include "interior/interiorInstance.h"

#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "interior/interior.h"
#include "interior/interiorSkuHooks.h"
#include "math/mFinite.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {

// Null unless the id names an object of the class.
template <class T> T* readReference(BitStream* stream) {
    return dynamic_cast<T*>(Sim::lookupObjectById(DataBlockWire::readReference(stream)));
}

// The upper 16 bits of a key hold the detail level and the lower 16 the light's index in that
// level. Key 131077 is 2 * 65536 + 5, so it gives level 2, light 5.
void decodeKey(S32 key, U32& level, U32& light) {
    level = U32(key) >> 16;
    light = U32(key) & 0xFFFF;
}

} // namespace

// Writes the matrix elements in storage order, then the scale. readPlacement must take them in the
// same order, because nothing in the stream marks which value is which.
void InteriorInstance::writePlacement(BitStream* stream) const {
    for (F32 value : getTransform().m) {
        stream->write(value);
    }
    const Point3F& scale = getScale();
    stream->writePoint3F(scale);
}

// Both parts are read into locals first, so an update that breaks off or carries bad numbers
// leaves the old placement whole.
void InteriorInstance::readPlacement(BitStream* stream) {
    Matrix44F transform;
    Point3F scale;
    for (F32& value : transform.m) {
        stream->read(&value);
    }
    stream->readPoint3F(&scale);
    if (stream->hasError()) {
        return;
    }
    // A NaN or an infinity would spread into whatever is computed from the placement, so such an
    // update becomes a packet error and neither scale nor transform is set.
    if (!isFinite(transform) || !isFinite(scale)) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    setScale(scale);
    setTransform(transform);
}

void InteriorInstance::writeAudio(BitStream* stream) const {
    DataBlockWire::writeReference(stream, mAudioProfile, 0);
    DataBlockWire::writeReference(stream, mAudioEnvironment, 0);
}

// Both references are read before either field changes, so the profile and the environment are
// replaced together or not at all. An id that finds no object of the class stores null and so
// clears the field.
void InteriorInstance::readAudio(BitStream* stream) {
    AudioProfile* profile = readReference<AudioProfile>(stream);
    AudioEnvironment* environment = readReference<AudioEnvironment>(stream);
    if (!stream->hasError()) {
        mAudioProfile = profile;
        mAudioEnvironment = environment;
    }
}

// The pairs travel as catalogue table indexes of their sku numbers, 16 bits each.
void InteriorInstance::writeSkus(BitStream* stream) const {
    const InteriorSkuHooks* hooks = interiorSkuHooks();
    // The count is capped at the largest number its bit field can hold. Pairs past that limit are
    // not sent, and the loop uses the same capped count, so the reader finds exactly as many
    // indexes as announced.
    const U32 count = std::min<U32>(U32(mSkuPairs.size()), (1u << SkuCountBits) - 1);
    stream->writeUnsigned(count, SkuCountBits);
    for (U32 i = 0; i < count; ++i) {
        const S32 index = hooks ? hooks->indexOfSku(mSkuPairs[i]) : -1;
        // The mask cuts the index to the field's width. An index of -1, used when there are no
        // hooks, has its upper bits set and travels as 65535 in 16 bits.
        stream->writeUnsigned(U32(index) & ((1u << SkuIndexBits) - 1), SkuIndexBits);
    }
}

// The indexes are collected first and turned into sku numbers only once the whole list has
// arrived, so a broken packet leaves the pending pairs as they were.
void InteriorInstance::readSkus(BitStream* stream) {
    Vector<S32> indexes;
    indexes.setSize(stream->readUnsigned(SkuCountBits));
    for (S32& index : indexes) {
        index = S32(stream->readUnsigned(SkuIndexBits));
    }
    if (stream->hasError()) {
        return;
    }
    const InteriorSkuHooks* hooks = interiorSkuHooks();
    mPendingSkuPairs.clear();
    for (S32 index : indexes) {
        mPendingSkuPairs.pushBack(hooks ? hooks->skuNumberAt(index) : -1);
    }
    // The new pairs are only noted here: they wait in mPendingSkuPairs with this bit set. An empty
    // list also sets the bit, so a change to no skus is recorded too.
    mPendingBits |= SkuMask;
}

// The caller must have checked that mLightMaskBits is set. An empty group answers false.
bool InteriorInstance::groupHasActiveLight(S32 bit) const {
    for (S32 key : mLightMaskBits->group(bit)) {
        U32 level;
        U32 light;
        decodeKey(key, level, light);
        if (mLightSets[level].lights[light].active) {
            return true;
        }
    }
    return false;
}

// Returns the mask bits that are still to be sent. The flags and blocks written here have no
// labels, so unpackUpdate must read them in exactly this order, and a change on one side needs the
// same change on the other.
U32 InteriorInstance::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 remaining = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitMask) != 0)) {
        stream->write(mServerFileCrc);
        stream->writeSizedString(mInteriorFile ? mInteriorFile : "", MaxFileNameLength);
        stream->writeBool(mShowTerrainInside);
        stream->writeBool(mManageZones);
        writePlacement(stream);
        stream->writeBool(mAlarmMode);
        writeAudio(stream);
        writeSkus(stream);
        // A new ghost starts with its triggerable lights off: the groups holding a light
        // that is on follow in the next update.
        for (S32 bit = FirstLightBit; mLightMaskBits && bit <= LastLightBit; ++bit) {
            if (groupHasActiveLight(bit)) {
                remaining |= 1u << bit;
            }
        }
        // The initial block stands alone. The later blocks are skipped, since placement, alarm
        // mode, sounds and skus have just been sent in full.
        return remaining;
    }
    if (stream->writeBool((mask & TransformMask) != 0)) {
        writePlacement(stream);
    }
    // The alarm flag has no mask test of its own: it goes out with each update after the initial
    // one.
    stream->writeBool(mAlarmMode);
    for (S32 bit = FirstLightBit; mLightMaskBits && bit <= LastLightBit; ++bit) {
        const Vector<S32> keys = mLightMaskBits->group(bit);
        // The first empty group ends the list without writing a flag. The reader stops at the same
        // place, which works only if both sides hold the same light groups.
        if (keys.empty()) {
            break;
        }
        // One flag per group tells whether its lights follow. With groups of two and three lights
        // and only the second changed, the stream gets false, true and then three light states.
        if (stream->writeBool((mask & (1u << bit)) != 0)) {
            for (S32 key : keys) {
                U32 level;
                U32 light;
                decodeKey(key, level, light);
                stream->writeBool(mLightSets[level].lights[light].active != 0);
            }
        }
    }
    if (stream->writeBool((mask & AudioMask) != 0)) {
        writeAudio(stream);
    }
    if (stream->writeBool((mask & TextureSwapMask) != 0)) {
        // The new texture goes before the original one, and the reader takes them in that order.
        connection->writeTaggedString(*stream, mNewTextureTag.id());
        connection->writeTaggedString(*stream, mOriginalTextureTag.id());
    }
    if (stream->writeBool((mask & SkuMask) != 0)) {
        writeSkus(stream);
    }
    return remaining;
}

void InteriorInstance::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError()) {
        return;
    }
    if (stream->readBool()) {
        U32 crc = 0;
        stream->read(&crc);
        StringTableEntry file = stream->readInternedString(false);
        const bool showTerrain = stream->readBool();
        const bool manageZones = stream->readBool();
        // The fields above are kept in locals until this check, so a block cut short here changes
        // none of them.
        if (stream->hasError()) {
            return;
        }
        mServerFileCrc = crc;
        mInteriorFile = file;
        mShowTerrainInside = showTerrain;
        mManageZones = manageZones;
        readPlacement(stream);
        mAlarmMode = stream->readBool();
        readAudio(stream);
        readSkus(stream);
        return;
    }
    if (stream->readBool()) {
        readPlacement(stream);
    }
    const bool alarm = stream->readBool();
    if (stream->hasError()) {
        return;
    }
    // Later changes go through setAlarmMode, while the initial block stores the field directly.
    setAlarmMode(alarm);
    for (S32 bit = FirstLightBit; mLightMaskBits && bit <= LastLightBit; ++bit) {
        const Vector<S32> keys = mLightMaskBits->group(bit);
        if (keys.empty()) {
            break;
        }
        if (!stream->readBool()) {
            continue;
        }
        // Each light is switched as soon as its state is read. After an error in the middle of a
        // group, the lights already handled keep their new state.
        for (S32 key : keys) {
            U32 level;
            U32 light;
            decodeKey(key, level, light);
            const bool on = stream->readBool();
            if (stream->hasError()) {
                return;
            }
            if (on) {
                activateLightByIndex(level, light);
            } else {
                deactivateLightByIndex(level, light);
            }
        }
    }
    if (stream->readBool()) {
        readAudio(stream);
    }
    if (stream->readBool()) {
        // Tagged strings can be read only through a connection, so without one the rest of the
        // stream cannot be followed and the update is refused.
        if (!connection) {
            NetConnection::setPacketErrorAt(__FILE__, __LINE__);
            return;
        }
        // Each read id carries a reference, which the two fields take over.
        mNewTextureTag.adopt(connection->readTaggedString(*stream));
        mOriginalTextureTag.adopt(connection->readTaggedString(*stream));
        if (stream->hasError()) {
            return;
        }
        TaggedStringTable* table = TaggedStringTable::get();
        // setTargetTexture takes the original name first, the reverse of the stream order. Without
        // a string table both names are passed as null.
        setTargetTexture(table ? table->textOf(mOriginalTextureTag.id()) : nullptr,
                         table ? table->textOf(mNewTextureTag.id()) : nullptr);
    }
    if (stream->readBool()) {
        readSkus(stream);
    }
}
