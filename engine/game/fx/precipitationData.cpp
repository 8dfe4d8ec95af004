// PrecipitationData: its fields, its transfer to clients and the resolution of the
// received sound profile id.
#include "game/fx/precipitationData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameBase.h"

IMPLEMENT_CO_DATABLOCK(PrecipitationData);
IMPLEMENT_DATABLOCK_PTR_TYPE(PrecipitationData);

PrecipitationData* asPrecipitationData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(PrecipitationData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<PrecipitationData*>(object);
}

void PrecipitationData::registerFields() {
    Parent::registerFields();
    typedef PrecipitationData D;
    declareScalarField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, D));
    declareScalarField("dropTexture", TypeFilename, Offset(dropTexture, D));
    declareScalarField("splashTexture", TypeFilename, Offset(splashTexture, D));
    declareScalarField("dropSize", TypeF32, Offset(dropSize, D));
    declareScalarField("splashSize", TypeF32, Offset(splashSize, D));
    declareScalarField("useTrueBillboards", TypeBool, Offset(useTrueBillboards, D));
    declareScalarField("splashMS", TypeS32, Offset(splashMS, D));
}

bool PrecipitationData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!soundProfile && soundProfileId != 0) {
        soundProfile = AudioProfile::lookup(soundProfileId);
        if (!soundProfile) {
            Con::logError("Error, unable to load sound profile for precipitation datablock");
        }
    }
    return true;
}

void PrecipitationData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    DataBlockWire::writeReference(stream, soundProfile, soundProfileId);
    stream->writeSizedString(dropTexture ? dropTexture : "");
    stream->writeSizedString(splashTexture ? splashTexture : "");
    stream->write(dropSize);
    stream->write(splashSize);
    stream->write(splashMS);
    stream->writeBool(useTrueBillboards);
}

void PrecipitationData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    soundProfileId = DataBlockWire::readReference(stream);
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    dropTexture = internString(text, true);
    stream->readSizedString(text);
    splashTexture = internString(text, true);
    stream->read(&dropSize);
    stream->read(&splashSize);
    stream->read(&splashMS);
    useTrueBillboards = stream->readBool();
}
