// The sound and mission-CRC events of the game connection.
#include "game/gameConnectionEvents.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/dataBlockWire.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "math/mQuat.h"

#include <cmath>

// Carries sounds and the mission's CRC from the server to a client. A constructor captures the
// values on the sending side, write puts them on the stream, unpack reads them back on the
// receiving side and process acts on them. The fields carry no tags, so each write and its unpack
// must keep the same order, widths and scales. A sound travels as its profile's id: the sender
// uses only mProfileId, and the receiver only the mProfile looked up from it.
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(Sim2DAudioEvent);
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(Sim3DAudioEvent);
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(SetMissionCRCEvent);

namespace {

constexpr U32 RotationBits = 8;
constexpr F32 GameConnectionEventsPositionScale = 0.5f;

SimObjectId idOf(const AudioProfile* profile) {
    // The id travels less 3, so 0 for a null profile would fall below the range that can be sent.
    return profile ? profile->getId() : SimDataBlock::FirstId;
}

// None when the id names no profile.
AudioProfile* readProfile(BitStream* stream) {
    return AudioProfile::lookup(DataBlockWire::readId(stream));
}

bool hasCone(const AudioProfile* profile) {
    const AudioDescription* description = profile ? profile->mDescription : nullptr;
    // One nonzero angle is enough: inside 0 and outside 90 is a cone, 0 and 0 is not. Without a
    // profile or description there is none.
    return description && (description->getSettings().coneInsideAngle != 0 ||
                           description->getSettings().coneOutsideAngle != 0);
}

} // namespace

// ---- Sim2DAudioEvent ----------------------------------------------------------------------

Sim2DAudioEvent::Sim2DAudioEvent(AudioProfile* profile) : mProfileId(idOf(profile)) {}

void Sim2DAudioEvent::write(NetConnection* connection, BitStream* stream) {
    DataBlockWire::writeId(stream, mProfileId);
}

void Sim2DAudioEvent::unpack(NetConnection* connection, BitStream* stream) {
    mProfile = readProfile(stream);
}

void Sim2DAudioEvent::process(NetConnection* connection) {
    // An id that named no profile on this client plays nothing.
    if (mProfile) {
        alxPlay(mProfile);
    }
}

// ---- Sim3DAudioEvent ----------------------------------------------------------------------

Sim3DAudioEvent::Sim3DAudioEvent(AudioProfile* profile, const Matrix44F& transform)
    : mProfileId(idOf(profile)), mHasCone(hasCone(profile)), mTransform(transform) {}

void Sim3DAudioEvent::write(NetConnection* connection, BitStream* stream) {
    DataBlockWire::writeId(stream, mProfileId);
    // writeBool returns the flag it wrote, so the bit on the wire and the branch taken here cannot
    // disagree. A sound without a cone has no use for a direction and saves the rotation's bits.
    if (stream->writeBool(mHasCone)) {
        Quat4F rotation;
        rotation.setFromMatrix(mTransform);
        // Unit length keeps x, y and z within -1 to 1, as the signed unit floats require, and lets
        // the reader rebuild w from them.
        rotation.normalizeInPlace();
        stream->writeSignedUnitFloat(rotation.x, RotationBits);
        stream->writeSignedUnitFloat(rotation.y, RotationBits);
        stream->writeSignedUnitFloat(rotation.z, RotationBits);
        // Only the sign of w is sent; its size follows from the other three.
        stream->writeBool(rotation.w < 0.0f);
    }
    Point3F position;
    mTransform.getColumn(3, position);
    stream->writePackedPoint(position, GameConnectionEventsPositionScale);
}

void Sim3DAudioEvent::unpack(NetConnection* connection, BitStream* stream) {
    mProfile = readProfile(stream);
    // Starts from the identity, so a sound sent without a rotation still gets a defined one.
    mTransform = Matrix44F(true);
    if (stream->readBool()) {
        Quat4F rotation;
        rotation.x = stream->readSignedUnitFloat(RotationBits);
        rotation.y = stream->readSignedUnitFloat(RotationBits);
        rotation.z = stream->readSignedUnitFloat(RotationBits);
        const F32 squared =
            rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
        // Unit length gives w: x = 0.6 with y = z = 0 leaves sqrt(1 - 0.36) = 0.8. Rounding to 8
        // bits can push the sum slightly above 1; it is then held to 1, giving w = 0 instead of
        // the root of a negative number.
        rotation.w = std::sqrt(1.0f - (squared < 1.0f ? squared : 1.0f));
        if (stream->readBool()) {
            rotation.w = -rotation.w;
        }
        rotation.toMatrix(mTransform);
    }
    Point3F position;
    stream->readPackedPoint(position, GameConnectionEventsPositionScale);
    // Set after toMatrix, so the rotation cannot overwrite the position.
    mTransform.setColumn(3, position);
}

void Sim3DAudioEvent::process(NetConnection* connection) {
    if (mProfile) {
        alxPlay(mProfile, &mTransform);
    }
}

// ---- SetMissionCRCEvent -------------------------------------------------------------------

void SetMissionCRCEvent::write(NetConnection* connection, BitStream* stream) {
    stream->write(mCrc);
}

void SetMissionCRCEvent::unpack(NetConnection* connection, BitStream* stream) {
    stream->read(&mCrc);
}

void SetMissionCRCEvent::process(NetConnection* connection) {
    // The cast below is unchecked, so the class is tested first; on another kind of connection the
    // CRC is dropped.
    if (connection->isClassGameConnection()) {
        static_cast<GameConnection*>(connection)->storeMissionCRC(mCrc);
    }
}
