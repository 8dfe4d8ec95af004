// The profile datablock: its fields, the checks and preload when it is added, and its
// network transfer.
#include "audio/audioProfile.h"

#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioSampleEnvironment.h"
#include "audio/openAL.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

IMPLEMENT_CO_DATABLOCK(AudioProfile);
IMPLEMENT_DATABLOCK_PTR_TYPE(AudioProfile);

namespace {

bool isInDataBlockRange(SimObjectId id) {
    return id >= SimDataBlock::FirstId && id <= SimDataBlock::LastId;
}

template <class T> T* lookupAs(SimObjectId id) {
    return id ? dynamic_cast<T*>(Sim::lookupObjectById(id)) : nullptr;
}

// A datablock id sent in 12 bits as id - 3; the reader refuses an id beyond the range.
void writeDataBlockId(BitStream* stream, SimObjectId id) {
    const SimObjectId clamped = id < SimDataBlock::FirstId  ? SimDataBlock::FirstId
                                : id > SimDataBlock::LastId ? SimDataBlock::LastId
                                                            : id;
    stream->writeIntInRange(static_cast<S32>(clamped), SimDataBlock::FirstId, SimDataBlock::LastId);
}

SimObjectId readDataBlockId(BitStream* stream) {
    return static_cast<SimObjectId>(
        stream->readIntInRange(SimDataBlock::FirstId, SimDataBlock::LastId));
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
    if (mDescription && isInDataBlockRange(getId()) && !isInDataBlockRange(mDescription->getId())) {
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
    if (stream->writeBool(descriptionId != 0)) {
        writeDataBlockId(stream, descriptionId);
    }
    if (stream->writeBool(mEnvironment != nullptr)) {
        writeDataBlockId(stream, mEnvironment->getId());
    }
    stream->writeSizedString(mFilename ? mFilename : "");
    stream->writeBool(mPreload);
}

void AudioProfile::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mPendingDescriptionId = stream->readBool() ? readDataBlockId(stream) : 0;
    mDescription = lookupAs<AudioDescription>(mPendingDescriptionId);
    const SimObjectId environmentId = stream->readBool() ? readDataBlockId(stream) : 0;
    mEnvironment = lookupAs<AudioSampleEnvironment>(environmentId);
    mFilename = stream->readInternedString(false);
    mPreload = stream->readBool();
}
