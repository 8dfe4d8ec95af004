// The network forms of PathedInterior and PathedInteriorData (layouts in the header).
#include "game/pathedInterior.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/pathManager.h"
#include "math/mFinite.h"
#include "sim/netConnection.h"

#include <algorithm>
#include <cmath>

// ---- PathedInteriorData -------------------------------------------------------------------

// The three sounds, registered and sent in the order of the list, each a reference whose
// received id waits in soundId for the preload. Until then a received block sends the ids it
// received, even beside sounds of its own; otherwise it sends its own sounds only, never an id
// an earlier transfer left in soundId for a sound since cleared.
namespace {

// Writes the sounds of the data block and the state of the object to bit streams and reads them
// back. Each reading function takes its values in the order the writing one puts them, so the two
// must change together. Path positions go without their width: each side works it out from the
// total time in its own path manager, so the client needs the path before an update that uses it.
// When a section cannot be read, the rest of the update is left unread.
typedef PathedInteriorData Pathed;

DataBlockField pathedSound(const char* name, Pathed::Sound which, U32 offset, U32 idOffset) {
    return dataBlockField(name, TypeAudioProfilePtr, offset)
        .referenceSent(U8(which + 1), idOffset)
        .heldWhile(GameBaseData::packedFlagOffset());
}

const DataBlockField PathedInteriorFields[] = {
    pathedSound("StartSound", Pathed::StartSound, Offset(sound[Pathed::StartSound], Pathed),
                Offset(soundId[Pathed::StartSound], Pathed)),
    pathedSound("SustainSound", Pathed::SustainSound, Offset(sound[Pathed::SustainSound], Pathed),
                Offset(soundId[Pathed::SustainSound], Pathed)),
    pathedSound("StopSound", Pathed::StopSound, Offset(sound[Pathed::StopSound], Pathed),
                Offset(soundId[Pathed::StopSound], Pathed)),
};

// Registration, packing and unpacking share this list, so a field added to the array reaches all
// three.
const DataBlockFieldList PathedInteriorFieldList = dataBlockFieldList(PathedInteriorFields);

} // namespace

void PathedInteriorData::registerFields() {
    declareFieldList(PathedInteriorFieldList);
    Parent::registerFields();
}

void PathedInteriorData::packToStream(BitStream* stream) {
    packDataBlockFields(PathedInteriorFieldList, this, stream);
    Parent::packToStream(stream);
}

void PathedInteriorData::unpackFromStream(BitStream* stream) {
    unpackDataBlockFields(PathedInteriorFieldList, this, stream);
    Parent::unpackFromStream(stream);
}

bool PathedInteriorData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!server) {
        for (U32 i = 0; i < SoundCount; ++i) {
            // An id of 0 means that no sound was received, and the pointer keeps what it has.
            if (soundId[i] != 0) {
                sound[i] = AudioProfile::lookup(soundId[i]);
            }
        }
    }
    return Parent::preloadResources(server, errorText, errorTextSize);
}

// ---- PathedInterior -----------------------------------------------------------------------

U32 PathedInterior::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // Binds the path before anything that depends on it: the id in the initial block, the bit
    // count and both flags below.
    resolvePath();
    if (stream->writeBool(mask & InitialUpdateMask)) {
        writeInitialBlock(stream);
    }
    const U32 bits = pathTimeBits();
    if (stream->writeBool((mask & PositionMask) && mPathId != NoPath)) {
        // The cast drops any fraction. A total of 5000 gives 13 bits, which hold up to 8191.
        stream->writeUnsigned(U32(mPathPosition), bits);
    }
    if (stream->writeBool((mask & TargetMask) && mPathId != NoPath)) {
        // Target -1 goes as the flags 1 and 1, -2 as 1 and 0; a target of 1500 goes as 0 and then
        // the milliseconds.
        if (stream->writeBool(mTargetPosition < 0)) {
            stream->writeBool(mTargetPosition == RunForward);
        } else {
            stream->writeUnsigned(U32(mTargetPosition), bits);
        }
    }
    return remaining;
}

void PathedInterior::writeInitialBlock(BitStream* stream) {
    stream->writeSizedString(mInteriorResource ? mInteriorResource : "", MaxFileNameLength);
    stream->write(mInteriorIndex);
    stream->writeTransformQuat(mBaseTransform);
    stream->writePoint3F(mBaseScale);
    stream->write(mPathId);
}

void PathedInterior::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Read before the sections below, since knownPathBits looks up the path id that may have just
    // arrived.
    if (stream->readBool() && !readInitialBlock(stream)) {
        return;
    }
    U32 bits = 0;
    if (stream->readBool()) {
        if (!knownPathBits(bits)) {
            return;
        }
        const U32 position = stream->readUnsigned(bits);
        if (stream->hasError()) {
            return;
        }
        mPathPosition = F64(position);
        // Before registration the object is not placed yet; onAdd then applies the offset.
        if (isProperlyAdded()) {
            applyBaseOffset();
        }
    }
    if (!stream->readBool()) {
        return;
    }
    if (stream->readBool()) {
        mTargetPosition = stream->readBool() ? RunForward : RunBackward;
        return;
    }
    // Asked again because the position section, which also gets the count, may have been absent.
    if (!knownPathBits(bits)) {
        return;
    }
    const U32 target = stream->readUnsigned(bits);
    if (!stream->hasError()) {
        // A count of 32 bits can carry values above the S32 range, which the cast could turn into
        // a negative target and so into a run.
        mTargetPosition = S32(std::min(target, U32(0x7FFFFFFF)));
    }
}

bool PathedInterior::readInitialBlock(BitStream* stream) {
    char file[Stream::SizedStringBufferSize];
    stream->readSizedString(file);
    S32 index = 0;
    stream->read(&index);
    Matrix44F transform;
    stream->readTransformQuat(transform);
    Point3F scale;
    stream->readPoint3F(&scale);
    S32 pathId = NoPath;
    stream->read(&pathId);
    // Members change only after this test and the next, so a bad block leaves them as they were.
    if (stream->hasError()) {
        return false;
    }
    // A path id of -1 passes as no path, while -2 fails.
    if (!isFinite(transform) || !isFinite(scale) || pathId < NoPath) {
        NetConnection::setPacketError("PathedInterior::unpackUpdate: bad placement or path %d",
                                      pathId);
        return false;
    }
    // The buffer ends with this call, so the member needs the interned string.
    mInteriorResource = internString(file);
    mInteriorIndex = index;
    mBaseTransform = transform;
    mBaseScale = scale;
    mPathId = pathId;
    return true;
}

// The positions are sized by the path's length: a path this side does not know leaves the
// rest of the update unreadable, which ends it.
bool PathedInterior::knownPathBits(U32& bits) const {
    const PathManager* manager = PathManager::managerFor(isServerObject());
    if (!manager || !manager->isValidPath(mPathId)) {
        NetConnection::setPacketError("PathedInterior::unpackUpdate: unknown path %d", mPathId);
        return false;
    }
    // Must equal the writer's count: with a total of 4000 here and 5000 there, 12 bits would be
    // read of the 13 written, and all that follows would be shifted.
    bits = manager->pathTimeBits(U32(mPathId));
    return true;
}
