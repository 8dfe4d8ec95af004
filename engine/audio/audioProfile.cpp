// The profile datablock: its fields, the checks and preload when it is added, and its
// network transfer.
#include "audio/audioProfile.h"

#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioSampleEnvironment.h"
#include "audio/openAL.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

IMPLEMENT_CO_DATABLOCK(AudioProfile);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioProfile);

namespace {

template <class T> T* lookupAs(SimObjectId id) {
    return id ? dynamic_cast<T*>(Sim::lookupObjectById(id)) : nullptr;
}

} // namespace

void AudioProfile::registerFields() {
    Parent::registerFields();
    declareScalarField("description", TypeAudioDescriptionPtr, Offset(mDescription, AudioProfile));
    declareScalarField("environment", TypeAudioSampleEnvironmentPtr,
                       Offset(mEnvironment, AudioProfile));
    declareScalarField("filename", TypeFilename, Offset(mFilename, AudioProfile));
    declareScalarField("preload", TypeBool, Offset(mPreload, AudioProfile));
}

AudioProfile* AudioProfile::lookup(SimObjectId id) {
    return lookupAs<AudioProfile>(id);
}

bool AudioProfile::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!mDescription) {
        mDescription = lookupAs<AudioDescription>(mPendingDescriptionId);
    }
    if (mDescription && DataBlockWire::isSentId(getId()) &&
        !DataBlockWire::isSentId(mDescription->getId())) {
        Con::logError("AudioProfile: data dataBlock not networkable (use datablock to create).");
        return false;
    }
    if (mPreload && mFilename && mFilename[0] && gOpenAL.alcGetCurrentContext()) {
        mBuffer.assign(AudioBuffer::acquire(mFilename));
        if (AudioBuffer* buffer = dynamic_cast<AudioBuffer*>(mBuffer.getInstance())) {
            buffer->ensureLoaded();
        }
    }
    return true;
}

void AudioProfile::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    const SimObjectId descriptionId = mDescription ? mDescription->getId() : mPendingDescriptionId;
    DataBlockWire::writeReference(stream, descriptionId);
    DataBlockWire::writeReference(stream, mEnvironment, 0);
    stream->writeSizedString(mFilename ? mFilename : "");
    stream->writeBool(mPreload);
}

void AudioProfile::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mPendingDescriptionId = DataBlockWire::readReference(stream);
    mDescription = lookupAs<AudioDescription>(mPendingDescriptionId);
    mEnvironment = lookupAs<AudioSampleEnvironment>(DataBlockWire::readReference(stream));
    mFilename = stream->readInternedString(false);
    mPreload = stream->readBool();
}
