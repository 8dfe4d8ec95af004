// ShapeBase: its part of the ghost update. After GameBase's block, one flag for any of its
// bits, then the damage, thread, sound, image and misc blocks each behind a flag, and the
// mount block. A client refuses (packet error, rest unread) an image id that names no image
// datablock, a mount ghost that is no shape, a mount loop, a sequence beyond its shape and a
// damage state past Destroyed.
#include "game/shapeBase.h"

#include "audio/audioProfile.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/ghostTag.h"
#include "game/shapeImage.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

// The width must be the same in packImages and unpackImages. Three bits hold the counts 0 to 7.
constexpr U32 FireCountBits = 3;

// Records the refusing source line as the connection's packet error and returns false, so a reader
// can refuse and leave in one statement. The readers test the stream for its own error first, so a
// short packet is not reported as a refused value.
bool refuse(BitStream* stream, U32 line) {
    NetConnection::setPacketErrorAt(__FILE__, line);
    return false;
}

// Null has two causes, a failed read and an id that names no object. The caller tells them apart
// with hasError(), as unpackImages does.
SimObject* readDataBlock(BitStream* stream) {
    const SimObjectId id = DataBlockWire::readId(stream);
    return stream->hasError() ? nullptr : Sim::lookupObjectById(id);
}

} // namespace

// ---- Writing ------------------------------------------------------------------------------

void ShapeBase::adjustInitialMask(U32& mask) {
    // A new ghost starts with empty slots, so a slot with nothing in it has its bit cleared and
    // costs no more than a clear flag. The same holds for the thread and image loops below.
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        if (!mSoundThread[i].play) {
            mask &= ~(SoundMask0 << i);
        }
    }
    for (U32 i = 0; i < MaxScriptThreads; ++i) {
        if (mScriptThread[i].sequence < 0) {
            mask &= ~(ThreadMask0 << i);
        }
    }
    for (U32 i = 0; i < MaxMountedImages; ++i) {
        if (!mMountedImages[i].dataBlock) {
            mask &= ~(ImageMask0 << i);
        }
    }
    // The mesh list goes out at first only when its length differs from mMeshInitCount. With a
    // count of 12 and 12 visible meshes the bit is cleared, with 11 it is set, and a negative
    // count clears it whatever the list holds.
    if (mMeshInitCount >= 0 && S32(mVisibleMeshes.size()) != mMeshInitCount) {
        mask |= MeshMask;
    } else {
        mask &= ~U32(MeshMask);
    }
    // Set without a test, so the first update carries the skin block even if it turns out to hold
    // zero skins.
    mask |= SkinMask;
}

// Damage travels as a fraction of the datablock's maximum and unpackDamage multiplies it back.
// Damage 50 of 200 is sent as 0.25, and 300 of 200 is clamped to 1. Without a datablock the
// maximum counts as 1 on both sides, and a maximum of zero or less sends 0 instead of dividing by
// it.
void ShapeBase::packDamage(BitStream* stream) {
    const F32 ceiling = mShapeData ? mShapeData->maxDamage : 1.0f;
    const F32 level = ceiling > 0.0f ? std::min(std::max(mDamage / ceiling, 0.0f), 1.0f) : 0.0f;
    stream->writeUnitFloat(level, DamageBits);
    stream->writeUnsigned(mDamageState, DamageStateBits);
    stream->writeDirection(mDamageDir, DamageDirectionBits);
}

void ShapeBase::packThreads(U32 mask, BitStream* stream) {
    for (U32 i = 0; i < MaxScriptThreads; ++i) {
        Thread& thread = mScriptThread[i];
        // The slot flag also needs a sequence of zero or more, because the index is written
        // unsigned below. A slot without a sequence therefore writes a clear flag even when its
        // mask bit is set, and the client leaves that thread as it is.
        if (!stream->writeBool(thread.sequence >= 0 && (mask & (ThreadMask0 << i)))) {
            continue;
        }
        stream->writeUnsigned(U32(thread.sequence), SequenceBits);
        stream->writeUnsigned(thread.state, ThreadStateBits);
        stream->writeBool(thread.forward);
        stream->writeBool(thread.atEnd);
        stream->writeUnitFloat(thread.position, PausePositionBits);
        stream->writeBool(thread.forceReplay);
        thread.forceReplay = false;
    }
}

void ShapeBase::packSounds(U32 mask, BitStream* stream) {
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        const Sound& sound = mSoundThread[i];
        // Two flags per slot: the first says the slot changed, the second that it plays. A stopped
        // sound is sent as 1 then 0 with no id, and the second flag is written only after a set
        // first one, which is the order unpackSounds reads.
        if (stream->writeBool((mask & (SoundMask0 << i)) != 0) &&
            stream->writeBool(sound.play && sound.profile)) {
            DataBlockWire::writeId(stream, sound.profile->getId());
        }
    }
}

void ShapeBase::packImages(NetConnection* connection, U32 mask, BitStream* stream) {
    for (U32 i = 0; i < MaxMountedImages; ++i) {
        if (!stream->writeBool((mask & (ImageMask0 << i)) != 0)) {
            continue;
        }
        const MountedImage& image = mMountedImages[i];
        // An emptied slot still sends its record, with this flag clear and no id. The client reads
        // that as a null image and so clears its own slot.
        if (stream->writeBool(image.dataBlock != nullptr)) {
            DataBlockWire::writeId(stream, image.dataBlock->getId());
        }
        writeGhostTag(connection, stream, image.skinTag);
        stream->writeBool(image.wet);
        stream->writeBool(image.ammo);
        stream->writeBool(image.loaded);
        stream->writeBool(image.target);
        stream->writeBool(image.triggerDown);
        stream->writeUnsigned(image.fireCount, FireCountBits);
        // This extra bit exists only in a ghost's first update. unpackImages decides whether to
        // read it from isProperlyAdded(), so the two conditions must agree or all bits after it
        // shift by one.
        if (mask & InitialUpdateMask) {
            stream->writeBool(isImageFiring(i));
        }
    }
}

void ShapeBase::packMisc(NetConnection* connection, U32 mask, BitStream* stream) {
    if (stream->writeBool((mask & CloakMask) != 0)) {
        stream->writeBool(mCloaked);
        stream->writeUnsigned(mCloakMode, CloakModeBits);
        stream->writeBool(mControllingClient != nullptr);
        // A fade still waiting out its delay is not announced. Until the delay has passed the
        // other branch sends the resting value, and the client, which starts a fade as soon as it
        // hears of it, stays in step.
        if (stream->writeBool(mFading && mFadeDelay <= mFadeElapsedTime)) {
            stream->writeBool(mFadeOut);
            // A longer fade would wrap in the field; it is sent as the longest it holds.
            stream->writeSignedUnitFloat(std::min(mFadeTime, 1.0f), FadeTimeBits);
        } else {
            // One bit for the resting state: exactly 1 arrives as 1, and any other value arrives
            // as 0.
            stream->writeBool(mFadeValue == 1.0f);
        }
    }
    if (stream->writeBool((mask & NameMask) != 0)) {
        writeGhostTag(connection, stream, mShapeNameTag);
    }
    // The second flag is mEmap itself and is written only when the block is present. The cube map
    // name follows only when mEmap is set.
    if (stream->writeBool((mask & MediaMask) != 0) && stream->writeBool(mEmap)) {
        stream->writeSizedString(mCubeMapName);
    }
    if (stream->writeBool((mask & SkinMask) != 0)) {
        TaggedStringTable* table = TaggedStringTable::get();
        // The largest count the field can hold. Names beyond it are left out, so the count written
        // and the number of tags that follow still match.
        const U32 limit = (1u << SkinCountBits) - 1;
        // Without a shape instance or a string table the count is 0, and the loop below then
        // touches neither pointer.
        const U32 count = mShapeInstance && table
                              ? std::min(U32(mShapeInstance->getBaseMaterialNames().size()), limit)
                              : 0;
        stream->writeUnsigned(count, SkinCountBits);
        for (U32 i = 0; i < count; ++i) {
            const U32 tag = table->intern(mShapeInstance->getBaseMaterialNames()[i]);
            writeGhostTag(connection, stream, tag);
            // The reference taken by intern is given back only after the tag is written, so the
            // tag stays held while writeGhostTag uses it.
            table->release(tag, false);
        }
    }
    if (stream->writeBool((mask & MeshMask) != 0)) {
        // Clamped for the same reason as the skin count: the reader takes exactly as many indices
        // as the count says.
        const U32 count = std::min(U32(mVisibleMeshes.size()), (1u << MeshBits) - 1);
        stream->writeUnsigned(count, MeshBits);
        for (U32 i = 0; i < count; ++i) {
            stream->writeUnsigned(U32(mVisibleMeshes[i]), MeshBits);
        }
    }
}

// Writes one of three forms: 0 for no news, 1 1 with ghost index and node for a mount, 1 0 for an
// unmount. The return value is the set of mask bits that must be sent again later.
U32 ShapeBase::packMount(NetConnection* connection, U32 mask, BitStream* stream) {
    if (!(mask & MountedMask)) {
        stream->writeBool(false);
        return 0;
    }
    if (mMount.object) {
        const S32 index = connection ? connection->getGhostIndex(mMount.object) : -1;
        // The mount has no ghost on this client yet, so it cannot be named. The packet says no
        // news, and returning MountedMask keeps the bit pending through packUpdate's result until
        // the mount can be named.
        if (index < 0) {
            stream->writeBool(false);
            return MountedMask;
        }
        stream->writeBool(true);
        stream->writeBool(true);
        stream->writeUnsigned(U32(index), MountGhostBits);
        stream->writeUnsigned(U32(mMount.node), MountNodeBits);
    } else if (!(mask & InitialUpdateMask)) {
        stream->writeBool(true);
        stream->writeBool(false);
    } else {
        // A first update of an unmounted shape says no news, since a new ghost has no mount to
        // undo.
        stream->writeBool(false);
    }
    return 0;
}

// Each block flag is written here and the block's own bits in its helper. The order must stay that
// of unpackUpdate, since nothing in the stream marks where a block begins.
U32 ShapeBase::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 retry = Parent::packUpdate(connection, mask, stream);
    // The parent has already packed with the mask as it came in. The trimming works on this call's
    // copy and affects only the blocks below.
    if (mask & InitialUpdateMask) {
        adjustInitialMask(mask);
    }
    if (!stream->writeBool((mask & AnyMask) != 0)) {
        return retry;
    }
    if (stream->writeBool((mask & DamageMask) != 0)) {
        packDamage(stream);
    }
    if (stream->writeBool((mask & ThreadMasks) != 0)) {
        packThreads(mask, stream);
    }
    if (stream->writeBool((mask & SoundMasks) != 0)) {
        packSounds(mask, stream);
    }
    if (stream->writeBool((mask & ImageMasks) != 0)) {
        packImages(connection, mask, stream);
    }
    if (stream->writeBool((mask & MiscMasks) != 0)) {
        packMisc(connection, mask, stream);
    }
    // No block flag is written here because packMount writes its own. Its result is joined with
    // the parent's, so neither loses bits that are to be sent again.
    return retry | packMount(connection, mask, stream);
}

// ---- Reading ------------------------------------------------------------------------------

bool ShapeBase::unpackDamage(BitStream* stream) {
    // This is the client's own datablock maximum. The fraction 0.25 gives 50 when the maximum is
    // 200.
    const F32 ceiling = mShapeData ? mShapeData->maxDamage : 1.0f;
    const F32 level = stream->readUnitFloat(DamageBits);
    const U32 state = stream->readUnsigned(DamageStateBits);
    Point3F direction;
    stream->readDirection(direction, DamageDirectionBits);
    if (stream->hasError()) {
        return false;
    }
    // The field can hold values outside the enumeration, so the range is tested before the cast
    // further down.
    if (state >= DamageStateCount) {
        return refuse(stream, __LINE__);
    }
    mDamage = std::min(std::max(level * ceiling, 0.0f), std::max(ceiling, 0.0f));
    const DamageState before = mDamageState;
    mDamageState = DamageState(state);
    mDamageDir = direction;
    // Explodes only on the step into Destroyed, and only for a ghost already in the world. One
    // that arrives destroyed, or hears the same state again, just takes the state.
    if (before != Destroyed && mDamageState == Destroyed && isProperlyAdded()) {
        explode();
    }
    // Both calls come after the new damage and state are stored, so they work from the current
    // values.
    refreshDamageThread();
    refreshDestroyedThread();
    return true;
}

// Handles one slot at a time. A refusal at a later slot leaves the earlier slots with their new
// values.
bool ShapeBase::unpackThreads(BitStream* stream) {
    for (U32 i = 0; i < MaxScriptThreads; ++i) {
        if (!stream->readBool()) {
            continue;
        }
        const S32 sequence = S32(stream->readUnsigned(SequenceBits));
        const U32 state = stream->readUnsigned(ThreadStateBits);
        const bool forward = stream->readBool();
        const bool atEnd = stream->readBool();
        const F32 position = stream->readUnitFloat(PausePositionBits);
        const bool forceReplay = stream->readBool();
        if (stream->hasError()) {
            return false;
        }
        // Before the shape is loaded only the fixed limit can be tested. Once there is an
        // instance, the index must also be below its sequence count: with 10 sequences, 9 passes
        // and 10 is refused.
        if (sequence > MaxSequenceIndex ||
            (mShapeInstance && sequence >= S32(mShapeInstance->getShape()->sequences.size()))) {
            return refuse(stream, __LINE__);
        }
        Thread& thread = mScriptThread[i];
        thread.state = Thread::State(state);
        thread.forward = forward;
        thread.atEnd = atEnd;
        thread.position = position;
        // The same sequence without a forced replay only refreshes state, direction and position,
        // so a running animation is not restarted by each update. A new sequence or a forced
        // replay goes through setThreadSequence.
        if (sequence == thread.sequence && !forceReplay) {
            updateThread(thread);
            continue;
        }
        setThreadSequence(i, sequence, false, forceReplay);
        thread.forceReplay = false;
    }
    return true;
}

bool ShapeBase::unpackSounds(BitStream* stream) {
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        if (!stream->readBool()) {
            continue;
        }
        Sound& sound = mSoundThread[i];
        sound.play = stream->readBool();
        // A stop carries no id, so the slot keeps the profile it had.
        if (sound.play) {
            sound.profile = AudioProfile::lookup(DataBlockWire::readId(stream));
        }
        if (stream->hasError()) {
            return false;
        }
        // Before the ghost is added the slot is only filled in, and no sound is started or stopped
        // from here.
        if (isProperlyAdded()) {
            updateSoundSlot(i);
        }
    }
    return true;
}

// A ghost replays firing when the server's fire counter moves; its first update says
// whether the image is firing now.
bool ShapeBase::unpackImages(NetConnection* connection, BitStream* stream) {
    for (U32 i = 0; i < MaxMountedImages; ++i) {
        if (!stream->readBool()) {
            continue;
        }
        ShapeBaseImageData* image = nullptr;
        if (stream->readBool()) {
            image = asShapeBaseImageData(readDataBlock(stream));
            if (!image) {
                // A stream error has already been recorded by the stream, so only a well-read id
                // that names no image datablock is reported as a refusal.
                return stream->hasError() ? false : refuse(stream, __LINE__);
            }
        }
        U32 tag = 0;
        if (!readGhostTag(connection, stream, tag)) {
            return refuse(stream, __LINE__);
        }
        const bool wet = stream->readBool();
        const bool ammo = stream->readBool();
        const bool loaded = stream->readBool();
        const bool target = stream->readBool();
        const bool triggerDown = stream->readBool();
        const U32 fireCount = stream->readUnsigned(FireCountBits);
        // The bit is read only for a ghost not yet added, which matches the bit packImages writes
        // in the first update. The order of the test matters: for a live ghost readBool must not
        // run.
        const bool firing = !isProperlyAdded() && stream->readBool();
        if (stream->hasError()) {
            // From here on the tag read above is held, so every way out must release it, this one
            // as well as the normal path below.
            releaseGhostTag(tag);
            return false;
        }
        MountedImage& mounted = mMountedImages[i];
        mounted.wet = wet;
        mounted.ammo = ammo;
        mounted.loaded = loaded;
        mounted.target = target;
        mounted.triggerDown = triggerDown;
        // setImage runs only when the datablock or the skin differs. An update that changes just a
        // flag, such as ammo, leaves the mounted image in place.
        if (mounted.dataBlock != image || mounted.skinTag != tag) {
            setImage(i, image, tag, loaded, ammo, triggerDown, false);
        }
        releaseGhostTag(tag);
        if (isProperlyAdded()) {
            // The test is for a difference, not for a larger number, so a step from 7 to 0 still
            // replays the shot. Several shots between two updates replay as one.
            if (fireCount != mounted.fireCount) {
                mounted.fireCount = fireCount;
                setImageState(i, U32(getImageFireState(i)), true);
                // Restarts the flash time only for images whose light belongs to firing, and only
                // when the counter moved.
                if (image && image->lightType == ShapeBaseImageData::WeaponFireLight) {
                    mLightTimeMs = Sim::currentTime();
                }
            }
            updateImageState(i, 0.0f);
        } else if (mounted.dataBlock) {
            // The first count is stored as a starting point and not compared, so shots fired
            // before the ghost existed are not replayed.
            mounted.fireCount = fireCount;
            if (firing) {
                setImageState(i, U32(getImageFireState(i)), true);
            }
        }
    }
    return true;
}

bool ShapeBase::unpackMisc(NetConnection* connection, BitStream* stream) {
    if (stream->readBool()) {
        const bool cloaked = stream->readBool();
        const U32 mode = stream->readUnsigned(CloakModeBits);
        setCloakState(cloaked, mode);
        mHasControllingClient = stream->readBool();
        if (stream->readBool()) {
            // The client runs the fade itself from its start value, 1 when fading out and 0 when
            // fading in. The delay is 0 because the server announces a fade only once its own
            // delay is over.
            mFading = true;
            mFadeOut = stream->readBool();
            mFadeValue = mFadeOut ? 1.0f : 0.0f;
            mFadeTime = stream->readSignedUnitFloat(FadeTimeBits);
            mFadeDelay = 0.0f;
            mFadeElapsedTime = 0.0f;
        } else {
            mFading = false;
            mFadeValue = stream->readBool() ? 1.0f : 0.0f;
        }
    }
    if (stream->readBool()) {
        U32 tag = 0;
        if (!readGhostTag(connection, stream, tag)) {
            return refuse(stream, __LINE__);
        }
        // The old name's tag is released before it is overwritten. The new tag is kept, not
        // released, because the object now holds it.
        releaseGhostTag(mShapeNameTag);
        mShapeNameTag = tag;
    }
    if (stream->readBool()) {
        mEmap = stream->readBool();
        // Starts empty so that a cleared mEmap also replaces the old cube map name with an empty
        // one.
        char name[Stream::SizedStringBufferSize] = "";
        if (mEmap) {
            stream->readSizedString(name);
        }
        mCubeMapName = internString(name);
        if (isProperlyAdded()) {
            loadCubeMap();
        }
    }
    if (stream->readBool()) {
        const U32 count = stream->readUnsigned(SkinCountBits);
        // The count comes from the packet, so the loop also stops at the first stream error.
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            U32 tag = 0;
            if (!readGhostTag(connection, stream, tag)) {
                return refuse(stream, __LINE__);
            }
            const TaggedStringTable* table = TaggedStringTable::get();
            const char* skin = table ? table->textOf(tag) : nullptr;
            if (mShapeInstance && skin) {
                mShapeInstance->setSkin(skin);
            }
            releaseGhostTag(tag);
        }
        // Runs once after all skins are set, because queueShapeImage builds its texture key from
        // this hash.
        recomputeSkinHash();
    }
    if (stream->readBool()) {
        const U32 count = stream->readUnsigned(MeshBits);
        // The list in the packet replaces the old one whole and is not merged with it.
        mVisibleMeshes.clear();
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            mVisibleMeshes.pushBack(S32(stream->readUnsigned(MeshBits)));
        }
        applyMeshVisibility();
    }
    return !stream->hasError();
}

bool ShapeBase::unpackMount(NetConnection* connection, BitStream* stream) {
    if (!stream->readBool()) {
        return !stream->hasError();
    }
    if (!stream->readBool()) {
        if (!stream->hasError()) {
            unmount();
        }
        return !stream->hasError();
    }
    const S32 index = S32(stream->readUnsigned(MountGhostBits));
    const U32 node = stream->readUnsigned(MountNodeBits);
    if (stream->hasError()) {
        return false;
    }
    NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
    // The type is tested before the cast below, since the index may name a ghost of another kind
    // or none at all.
    if (!ghost || !(ghost->getTypeMask() & ShapeBaseObjectType)) {
        return refuse(stream, __LINE__);
    }
    ShapeBase* mount = static_cast<ShapeBase*>(ghost);
    // A mount on itself or on one of its riders would make the chain a loop.
    if (carries(mount)) {
        return refuse(stream, __LINE__);
    }
    mount->mountObject(this, node);
    return true;
}

void ShapeBase::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // Stamps the current frame, so didRenderLastRender counts a ghost updated in this frame as
    // rendered.
    mLastRenderFrame = currentRenderFrame();
    // The parent returns nothing, so its failure has to be looked up in both the stream and the
    // packet error text. Only after that is the flag for any of this class's bits read.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    if (stream->readBool() && !unpackDamage(stream)) {
        return;
    }
    if (stream->readBool() && !unpackThreads(stream)) {
        return;
    }
    if (stream->readBool() && !unpackSounds(stream)) {
        return;
    }
    if (stream->readBool() && !unpackImages(connection, stream)) {
        return;
    }
    if (stream->readBool() && !unpackMisc(connection, stream)) {
        return;
    }
    // The result can be dropped, as nothing is read after this block here and a refusal has
    // already been recorded.
    unpackMount(connection, stream);
}
