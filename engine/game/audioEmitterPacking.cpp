// AudioEmitter: the ghost update. The first update carries every field that differs from
// the defaults; later ones the transform when moved and the fields an inspector edit
// changed, each behind its flag in the order of the dirty bits.
#include "game/audioEmitter.h"

#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"

// Carries an emitter's sound fields over a connection: packUpdate settles on a set of dirty bits
// and writes one flag per bit, with the value behind each flag that is set, and unpackUpdate reads
// the same sequence back. The set starts from initialDirtyFields, thinned by dropDefaultFields, or
// from mDirty after an edit. Nothing in the stream names a field, so packUpdate and packFields
// must change in step with unpackUpdate and unpackFields. Received values go straight into the
// members and mark their bits in mDirty; a stream error puts the saved values back.
U32 AudioEmitter::initialDirtyFields() const {
    U32 dirty = AllBits;
    // Each test gives either all ones, which leave the set alone, or the complement of one bit,
    // which clears it. A null pointer, an empty name or a false switch thus goes unsent.
    dirty &= mProfile ? ~0u : ~U32(ProfileBit);
    dirty &= mDescription ? ~0u : ~U32(DescriptionBit);
    dirty &= mFileName && mFileName[0] ? ~0u : ~U32(FileNameBit);
    dirty &= mUseProfileDescription ? ~0u : ~U32(UseProfileDescriptionBit);
    dirty &= mOutsideAmbient ? ~0u : ~U32(OutsideAmbientBit);
    return dirty;
}

// The fields of an initial update that hold their defaults stay unsent.
void AudioEmitter::dropDefaultFields(U32& dirty) const {
    const SoundSettings& s = mSettings;
    // Loop and 3-D details count only while their switch is on: with isLooping false the third row
    // clears LoopingBits and the three rows after it clear nothing. A switch that is on is itself
    // the default, so its bit goes too, and packFields then does not add the whole group again.
    const struct {
        bool isDefault;
        U32 bits;
    } fields[] = {
        {s.volume == 1.0f, VolumeBit},
        {s.isLooping, IsLoopingBit},
        {!s.isLooping, LoopingBits},
        {s.isLooping && s.loopCount == -1, LoopCountBit},
        {s.isLooping && s.minLoopGap == 0, MinLoopGapBit},
        {s.isLooping && s.maxLoopGap == 0, MaxLoopGapBit},
        {s.is3D, Is3DBit},
        {!s.is3D, ThreeDBits},
        {s.is3D && s.referenceDistance == 1.0f, ReferenceDistanceBit},
        {s.is3D && s.maxDistance == 100.0f, MaxDistanceBit},
        {s.is3D && s.coneInsideAngle == 360, ConeInsideAngleBit},
        {s.is3D && s.coneOutsideAngle == 360, ConeOutsideAngleBit},
        {s.is3D && s.coneOutsideVolume == 1.0f, ConeOutsideVolumeBit},
        {s.is3D && s.coneVector == Point3F(0.0f, 0.0f, 1.0f), ConeVectorBit},
        {s.type == 0, TypeBit},
    };
    // A looping emitter with loopCount 3 and both gaps 0 loses the bits of isLooping and the gaps
    // but keeps LoopCountBit, so of the loop fields only the 3 is sent.
    for (const auto& field : fields) {
        dirty &= field.isDefault ? ~field.bits : ~0u;
    }
}

// For a move alone dirty is 0, and after the parent's part the stream holds false, true, the
// transform, 18 false flags and the feedback byte. Packing can also change the object:
// mUseProfileDescription is cleared when its bit is dirty but there is no profile.
U32 AudioEmitter::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const bool initial = (mask & InitialUpdateMask) != 0;
    // The edited fields stay recorded for every connection that has not had the edit yet.
    U32 dirty = initial ? initialDirtyFields() : ((mask & EditUpdateMask) ? mDirty : 0);
    stream->writeBool(initial);
    // writeBool hands back the flag it wrote, so a value follows exactly where the reader will
    // find true.
    if (stream->writeBool(initial || (mask & TransformUpdateMask))) {
        stream->writeTransformQuat(getTransform());
    }
    if (stream->writeBool(dirty & ProfileBit)) {
        DataBlockWire::writeReference(stream, mProfile, 0);
    }
    if (stream->writeBool(dirty & DescriptionBit)) {
        DataBlockWire::writeReference(stream, mDescription, 0);
    }
    if (stream->writeBool(dirty & FileNameBit)) {
        stream->writeSizedString(mFileName ? mFileName : "", MaxFileNameLength);
    }
    if (stream->writeBool(dirty & UseProfileDescriptionBit)) {
        // With the profile's description in use the emitter's own fields are not needed. An update
        // that sent the switch as true left them out, so sending it as false must bring them all.
        if (mUseProfileDescription && mProfile) {
            dirty &= ~U32(DescriptionFieldBits);
        } else {
            mUseProfileDescription = false;
            dirty |= DescriptionFieldBits;
        }
        stream->writeBool(mUseProfileDescription);
    }
    // Tested after the switch has been settled, since the branch above may just have cleared it. A
    // description of the emitter's own then replaces the single fields, even those just added.
    if (mDescription && !mUseProfileDescription) {
        dirty &= ~U32(DescriptionFieldBits);
    }
    // Only an initial update may skip defaults: after an edit, a field set back to its default
    // must still be sent, or the receiver would keep the old value.
    if (initial && !mUseProfileDescription) {
        dropDefaultFields(dirty);
    }
    packFields(dirty, stream);
    // Written without a flag in every update, so the reader takes this byte unconditionally.
    stream->write(U8(mEnableVisualFeedback ? 1 : 0));
    return retry;
}

// dirty is a copy here, so widening or cutting the groups below affects neither mDirty nor the
// caller's set.
void AudioEmitter::packFields(U32 dirty, BitStream* stream) {
    const SoundSettings& s = mSettings;
    if (stream->writeBool(dirty & VolumeBit)) {
        stream->write(s.volume);
    }
    if (stream->writeBool(dirty & IsLoopingBit)) {
        stream->writeBool(s.isLooping);
        // Switching looping on sends the loop count and gaps along with it, even if only
        // IsLoopingBit was dirty; switching it off suppresses them. This must come before the
        // integers below test their bits.
        dirty = s.isLooping ? (dirty | LoopingBits) : (dirty & ~U32(LoopingBits));
    }
    if (stream->writeBool(dirty & Is3DBit)) {
        stream->writeBool(s.is3D);
        // Same rule for the 3-D group, whose distances and cone fields are tested next.
        dirty = s.is3D ? (dirty | ThreeDBits) : (dirty & ~U32(ThreeDBits));
    }
    if (stream->writeBool(dirty & ReferenceDistanceBit)) {
        stream->write(s.referenceDistance);
    }
    if (stream->writeBool(dirty & MaxDistanceBit)) {
        stream->write(s.maxDistance);
    }
    if (stream->writeBool(dirty & ConeInsideAngleBit)) {
        stream->write(s.coneInsideAngle);
    }
    if (stream->writeBool(dirty & ConeOutsideAngleBit)) {
        stream->write(s.coneOutsideAngle);
    }
    if (stream->writeBool(dirty & ConeOutsideVolumeBit)) {
        stream->write(s.coneOutsideVolume);
    }
    if (stream->writeBool(dirty & ConeVectorBit)) {
        stream->writePoint3F(s.coneVector);
    }
    const struct {
        U32 bit;
        S32 value;
    } integers[] = {
        {LoopCountBit, s.loopCount},
        {MinLoopGapBit, s.minLoopGap},
        {MaxLoopGapBit, s.maxLoopGap},
        {TypeBit, s.type},
    };
    // The loop fields and the type come after the cone fields in the stream, in the order of this
    // table, which unpackFields repeats.
    for (const auto& field : integers) {
        if (stream->writeBool(dirty & field.bit)) {
            stream->write(field.value);
        }
    }
    if (stream->writeBool(dirty & OutsideAmbientBit)) {
        stream->writeBool(mOutsideAmbient);
    }
}

void AudioEmitter::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // Leaves before this class reads or changes anything if the parent's part has already failed.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    const bool initial = stream->readBool();
    const bool moved = stream->readBool();
    Matrix44F transform;
    if (moved) {
        stream->readTransformQuat(transform);
    }
    // Read over a copy of the fields, so that a short update changes nothing.
    const Fields kept = fields();
    unpackFields(stream);
    U8 feedback = 1;
    stream->read(&feedback);
    // One check after the last read covers the whole update. The feedback switch and the transform
    // are set only past this point, so restoreFields need not cover them.
    if (stream->hasError()) {
        restoreFields(kept);
        return;
    }
    mEnableVisualFeedback = feedback != 0;
    if (moved) {
        SceneObject::setTransform(transform);
        mDirty |= TransformBit;
    }
    // update() is left out for the initial update and for an object not yet registered; the values
    // are then only stored.
    if (!initial && isProperlyAdded()) {
        update();
    }
}

// The list is positional and must follow the order of the members of Fields. Whatever unpackFields
// writes has to be here and in restoreFields, or a failed read would leave it half changed.
AudioEmitter::Fields AudioEmitter::fields() const {
    return {mProfileId, mDescriptionId,  mFileName, mUseProfileDescription,
            mSettings,  mOutsideAmbient, mDirty};
}

void AudioEmitter::restoreFields(const Fields& kept) {
    mProfileId = kept.profileId;
    mDescriptionId = kept.descriptionId;
    mFileName = kept.fileName;
    mUseProfileDescription = kept.useProfileDescription;
    mSettings = kept.settings;
    mOutsideAmbient = kept.outsideAmbient;
    mDirty = kept.dirty;
}

// Writes straight into the members and relies on unpackUpdate to undo it on an error. A false flag
// leaves the field and its dirty bit as they were.
void AudioEmitter::unpackFields(BitStream* stream) {
    SoundSettings& s = mSettings;
    if (stream->readBool()) {
        mProfileId = DataBlockWire::readReference(stream);
        mDirty |= ProfileBit;
    }
    if (stream->readBool()) {
        mDescriptionId = DataBlockWire::readReference(stream);
        mDirty |= DescriptionBit;
    }
    if (stream->readBool()) {
        char name[256] = {};
        stream->readSizedString(name);
        // Interning gives the name storage that outlasts the local buffer.
        mFileName = internString(name);
        mDirty |= FileNameBit;
    }
    if (stream->readBool()) {
        mUseProfileDescription = stream->readBool();
        mDirty |= UseProfileDescriptionBit;
    }
    if (stream->readBool()) {
        stream->read(&s.volume);
        mDirty |= VolumeBit;
    }
    if (stream->readBool()) {
        s.isLooping = stream->readBool();
        mDirty |= IsLoopingBit;
    }
    if (stream->readBool()) {
        s.is3D = stream->readBool();
        mDirty |= Is3DBit;
    }
    const struct {
        U32 bit;
        F32* value;
    } distances[] = {{ReferenceDistanceBit, &s.referenceDistance},
                     {MaxDistanceBit, &s.maxDistance}};
    for (const auto& field : distances) {
        if (stream->readBool()) {
            stream->read(field.value);
            mDirty |= field.bit;
        }
    }
    const struct {
        U32 bit;
        S32* value;
    } angles[] = {{ConeInsideAngleBit, &s.coneInsideAngle},
                  {ConeOutsideAngleBit, &s.coneOutsideAngle}};
    for (const auto& field : angles) {
        if (stream->readBool()) {
            stream->read(field.value);
            mDirty |= field.bit;
        }
    }
    if (stream->readBool()) {
        stream->read(&s.coneOutsideVolume);
        mDirty |= ConeOutsideVolumeBit;
    }
    if (stream->readBool()) {
        stream->readPoint3F(&s.coneVector);
        mDirty |= ConeVectorBit;
    }
    const struct {
        U32 bit;
        S32* value;
    } integers[] = {{LoopCountBit, &s.loopCount},
                    {MinLoopGapBit, &s.minLoopGap},
                    {MaxLoopGapBit, &s.maxLoopGap},
                    {TypeBit, &s.type}};
    for (const auto& field : integers) {
        if (stream->readBool()) {
            stream->read(field.value);
            mDirty |= field.bit;
        }
    }
    // The limits are applied on every update, whether or not the values were in it: a gap of -5
    // becomes 0, and a type outside 0 to ChannelCount - 1 becomes 0.
    s.minLoopGap = s.minLoopGap < 0 ? 0 : s.minLoopGap;
    s.maxLoopGap = s.maxLoopGap < 0 ? 0 : s.maxLoopGap;
    if (s.type < 0 || s.type >= ChannelCount) {
        s.type = 0;
    }
    if (stream->readBool()) {
        mOutsideAmbient = stream->readBool();
        mDirty |= OutsideAmbientBit;
    }
}
