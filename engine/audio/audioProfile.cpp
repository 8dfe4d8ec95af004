// The profile datablock: its fields, the checks and preload when it is added, and its
// network transfer.
#include "audio/audioProfile.h"

#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioSampleEnvironment.h"
#include "audio/openAL.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

IMPLEMENT_CO_DATABLOCK(AudioProfile);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioProfile);

namespace {

// Id 0 means no object and is answered without a lookup. An object of another type gives null as
// well.
template <class T> T* lookupAs(SimObjectId id) {
    return id ? dynamic_cast<T*>(Sim::lookupObjectById(id)) : nullptr;
}

typedef DataBlockField::Wire W;

// One table serves script fields and transfer alike. The two references travel as ids, which
// arrive in mPendingDescriptionId and mReceivedEnvironmentId and become pointers in
// unpackFromStream.
const DataBlockField AudioProfileFields[] = {
    dataBlockField("description", TypeAudioDescriptionPtr, Offset(mDescription, AudioProfile))
        .referenceSent(1, Offset(mPendingDescriptionId, AudioProfile)),
    dataBlockField("environment", TypeAudioSampleEnvironmentPtr, Offset(mEnvironment, AudioProfile))
        .referenceSent(2, Offset(mReceivedEnvironmentId, AudioProfile)),
    dataBlockField("filename", TypeFilename, Offset(mFilename, AudioProfile))
        .sent(W::TextAnyCase, 3),
    dataBlockField("preload", TypeBool, Offset(mPreload, AudioProfile)).sent(W::Bool, 4),
};

const DataBlockFieldList AudioProfileFieldList = dataBlockFieldList(AudioProfileFields);

} // namespace

void AudioProfile::registerFields() {
    Parent::registerFields();
    declareFieldList(AudioProfileFieldList);
}

AudioProfile* AudioProfile::lookup(SimObjectId id) {
    return lookupAs<AudioProfile>(id);
}

bool AudioProfile::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // A second try for a description that was not there yet when unpackFromStream looked for it.
    if (!mDescription) {
        mDescription = lookupAs<AudioDescription>(mPendingDescriptionId);
    }
    // A profile whose own id is sent must not refer to a description whose id is not, since the
    // receiver could not resolve it. A profile without a description passes.
    if (mDescription && DataBlockWire::isSentId(getId()) &&
        !DataBlockWire::isSentId(mDescription->getId())) {
        Con::logError("AudioProfile: data dataBlock not networkable (use datablock to create).");
        return false;
    }
    if (mPreload && mFilename && mFilename[0] && gOpenAL.alcGetCurrentContext()) {
        mBuffer.assign(AudioBuffer::acquire(mFilename));
        if (AudioBuffer* buffer = dynamic_cast<AudioBuffer*>(mBuffer.getInstance())) {
            // The result is not looked at, so a failed preload does not keep the profile from
            // being added.
            buffer->ensureLoaded();
        }
    }
    return true;
}

void AudioProfile::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(AudioProfileFieldList, this, stream);
}

// Both references are looked up at once. An environment not found is dropped with its id,
// so that it travels no further.
void AudioProfile::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(AudioProfileFieldList, this, stream);
    // Null is not final here: the id stays in mPendingDescriptionId for onAdd. The environment
    // gets no such second lookup.
    mDescription = lookupAs<AudioDescription>(mPendingDescriptionId);
    mEnvironment = lookupAs<AudioSampleEnvironment>(mReceivedEnvironmentId);
    mReceivedEnvironmentId = 0;
}
